// SPDX-License-Identifier: MIT
#include "scan/walk/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "scan/base/io_error.h"

namespace vz {
namespace {

EntryKind KindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryKind::kRegular;
    case DT_DIR:
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return EntryKind::kNotRegular;
    default:  // a symbolic link, or a file system that does not say
      return EntryKind::kUnknown;
  }
}

/// One name read from a folder, with what readdir() says of its type.
struct DirName {
  std::string name;
  unsigned char type;
};

/// Reads every name of the folder `fd` (which it closes) but "." and "..";
/// returns 0 or the errno of the failure, also of one part way.
int ReadNames(int fd, std::vector<DirName>* names) {
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    names->push_back({std::string(name), entry->d_type});
  }
  const int err = errno;
  ::closedir(dir);
  return err;
}

/// Whether `name` is one of the entries the options ask for.
bool Wanted(const ListingOptions& options, std::string_view name) {
  if (options.patterns.empty()) return MatchesFontPattern(name);
  return std::any_of(options.patterns.begin(), options.patterns.end(),
                     [&](const std::string& p) { return MatchesGlob(p, name); });
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

/// Opens the folder `path` ("a/b", no "." or ".." part) below the folder
/// `base`, following no link on the way; -1 with errno set on failure.
int OpenBeneath(int base, const std::string& path) {
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;  // a link, the last part too, is ELOOP
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, base, path.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  // A kernel or a sandbox without openat2: one part at a time, each opened
  // without following a link from the one before.
  int at = base;
  for (std::size_t from = 0; from <= path.size();) {
    std::size_t to = path.find('/', from);
    if (to == std::string::npos) to = path.size();
    const std::string part = path.substr(from, to - from);
    int next = -1;
    if (part == "..") {
      errno = EXDEV;
    } else {
      next = ::openat(at, part.c_str(), kFolderFlags);
    }
    int err = errno;
    struct stat st;
    if (err == ENOTDIR && ::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
      err = ELOOP;  // as openat2 says of a link
    if (at != base) ::close(at);
    if (next < 0) {
      errno = err;
      return -1;
    }
    at = next;
    from = to + 1;
  }
  return at;
}

/// Folders below the top that keep their descriptor during a walk, the
/// deepest ones; a shallower folder is reopened from the top when needed.
constexpr std::size_t kHeldFolders = 8;

/// A depth-first walk on an explicit stack: one frame per folder being
/// listed, each with its names in the folder order.
class Walker {
 public:
  Walker(const ListingOptions& options, std::vector<ListedEntry>* entries)
      : options_(options), entries_(entries) {}
  ~Walker() {
    for (const Frame& f : stack_) {
      if (f.fd >= 0) ::close(f.fd);
    }
  }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  /// Lists the folder `top` (closed here); returns 0 or the errno of its own
  /// failure. A subfolder that cannot be listed is one entry with its error.
  int Walk(int top) {
    stack_.push_back({"", {}, 0, top});
    if (const int err = ReadFolder(&stack_.back()); err != 0) return err;
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.next == frame.names.size()) {
        const int fd = frame.fd;
        stack_.pop_back();
        if (fd >= 0) {
          TakeBackParent(fd);
          ::close(fd);
        }
        continue;
      }
      const DirName n = std::move(frame.names[frame.next++]);
      std::string path = frame.prefix + n.name;
      const bool wanted = Wanted(options_, n.name);
      if (!options_.recursive || !IsFolder(path, n)) {
        if (wanted) entries_->push_back({std::move(path), KindOf(n.type), 0, 0});
        continue;
      }
      Frame sub{path + "/", {}, 0, -1};
      int err = 0;
      if (path.size() >= PATH_MAX) {
        err = ENAMETOOLONG;  // what opening it by its path from the top gives
      } else if (const int parent = HeldFd(); parent < 0) {
        err = errno;
      } else if (sub.fd = ::openat(parent, n.name.c_str(), kFolderFlags); sub.fd < 0) {
        err = errno;  // a link swapped in since readdir() is not entered: ELOOP
      } else {
        err = ReadFolder(&sub);
      }
      if (err != 0) {
        if (sub.fd >= 0) ::close(sub.fd);
        entries_->push_back({std::move(path), EntryKind::kNotRegular, IoCodeFromErrno(err), err});
        continue;
      }
      if (wanted) entries_->push_back({std::move(path), EntryKind::kNotRegular, 0, 0});
      stack_.push_back(std::move(sub));
      GiveBackShallowest();
    }
    return 0;
  }

 private:
  struct Frame {
    std::string prefix;  ///< "" or "sub/"
    std::vector<DirName> names;
    std::size_t next;
    int fd;  ///< -1 once given back
    /// The folder's identity, kept when its descriptor is given back.
    dev_t dev = 0;
    ino_t ino = 0;
  };

  /// When the folder left for the child `fd` gave back its descriptor and
  /// still has names to walk, reopens it as the child's ".." if that is still
  /// the same folder (else HeldFd() reopens it from the top): climbing out of
  /// a deep tree costs one open per level.
  void TakeBackParent(int fd) {
    if (stack_.size() < 2) return;  // the top keeps its descriptor
    Frame& parent = stack_.back();
    if (parent.fd >= 0 || parent.next == parent.names.size() || parent.ino == 0) return;
    const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (up >= 0 && ::fstat(up, &st) == 0 && st.st_dev == parent.dev && st.st_ino == parent.ino) {
      parent.fd = up;
      GiveBackShallowest();
    } else if (up >= 0) {
      ::close(up);
    }
  }

  /// Reads and orders the names of `frame`, whose descriptor it keeps.
  static int ReadFolder(Frame* frame) {
    if (const int err = ReadNames(::fcntl(frame->fd, F_DUPFD_CLOEXEC, 0), &frame->names); err != 0)
      return err;
    std::sort(frame->names.begin(), frame->names.end(),
              [](const DirName& a, const DirName& b) { return ListsBefore(a.name, b.name); });
    return 0;
  }

  /// The descriptor of the deepest frame, reopened from the top when it was
  /// given back; -1 with errno set on failure.
  int HeldFd() {
    Frame& frame = stack_.back();
    if (frame.fd < 0) {
      const Frame& top = stack_.front();
      frame.fd = OpenBeneath(top.fd, frame.prefix.substr(0, frame.prefix.size() - 1));
      if (frame.fd < 0) return -1;
      GiveBackShallowest();
    }
    return frame.fd;
  }

  /// Keeps at most kHeldFolders descriptors below the top.
  void GiveBackShallowest() {
    std::size_t held = 0;
    for (std::size_t i = stack_.size(); i-- > 1;) {
      if (stack_[i].fd < 0) continue;
      if (++held > kHeldFolders) {
        struct stat st;
        if (::fstat(stack_[i].fd, &st) == 0) {
          stack_[i].dev = st.st_dev;
          stack_[i].ino = st.st_ino;
        }
        ::close(stack_[i].fd);
        stack_[i].fd = -1;
      }
    }
  }

  bool IsFolder(const std::string& path, const DirName& n) {
    if (n.type != DT_UNKNOWN) return n.type == DT_DIR;
    if (path.size() >= PATH_MAX) return false;
    const int parent = HeldFd();
    struct stat st;
    return parent >= 0 && ::fstatat(parent, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
  }

  const ListingOptions& options_;
  std::vector<ListedEntry>* entries_;
  std::vector<Frame> stack_;
};

}  // namespace

int Listing::Open(const std::string& directory, const ListingOptions& options) {
  Release();
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  // The walk reads through its own descriptor, so that fd_ stays usable for the entries.
  const int walkFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (walkFd < 0) {
    const int err = errno;
    ::close(fd);
    return Fail(err);
  }
  Walker walker(options, &entries_);
  if (const int err = walker.Walk(walkFd); err != 0) {
    entries_.clear();
    ::close(fd);
    return Fail(err);
  }
  fd_ = fd;
  return 0;
}

int Listing::FolderOf(const ListedEntry& entry, std::string* leaf) {
  return FolderIn(current_, entry, leaf);
}

int Listing::FolderAhead(const ListedEntry& entry, std::string* leaf) {
  return FolderIn(ahead_, entry, leaf);
}

int Listing::FolderIn(HeldFolder& held, const ListedEntry& entry, std::string* leaf) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  const std::size_t slash = entry.name.rfind('/');
  if (slash == std::string::npos) {
    *leaf = entry.name;
    return fd_;
  }
  if (entry.name.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const std::string_view folder = std::string_view(entry.name).substr(0, slash);
  if (held.fd < 0 || folder != held.path) {
    // Entries come in walk order: a folder below the last one opens from
    // there, any other from the listed directory.
    int base = fd_;
    std::string path(folder);
    if (held.fd >= 0 && folder.size() > held.path.size() && folder[held.path.size()] == '/' &&
        folder.substr(0, held.path.size()) == held.path) {
      base = held.fd;
      path.erase(0, held.path.size() + 1);
    }
    const int fd = OpenBeneath(base, path);
    if (fd < 0) return -1;
    held.Close();
    held.fd = fd;
    held.path.assign(folder);
  }
  leaf->assign(entry.name, slash + 1);
  return held.fd;
}

void Listing::HeldFolder::Close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  path.clear();
}

int Listing::Fail(int err) {
  failedErrno_ = err;
  return IoCodeFromErrno(err);
}

void Listing::Release() {
  current_.Close();
  ahead_.Close();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failedErrno_ = 0;
  entries_.clear();
}

}  // namespace vz
