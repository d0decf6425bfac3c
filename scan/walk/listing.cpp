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
#include "scan/base/unique_fd.h"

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

/// Reads every name of the folder `fd` but "." and "..";
/// returns 0 or the errno of the failure, also of one part way.
int ReadNames(UniqueFd fd, std::vector<DirName>* names) {
  if (!fd.IsOpen()) return errno;
  DIR* dir = ::fdopendir(fd.get());
  if (dir == nullptr) return errno;
  fd.Release();  // closedir() closes it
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
/// `base`, following no link on the way; none with errno set on failure.
UniqueFd OpenBeneath(int base, const std::string& path) {
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;  // a link, the last part too, is ELOOP
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, base, path.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return UniqueFd(static_cast<int>(fd));
  // A kernel or a sandbox without openat2: one part at a time, each opened
  // without following a link from the one before.
  UniqueFd at;  // the part reached, none while it is `base`
  for (std::size_t from = 0; from <= path.size();) {
    std::size_t to = path.find('/', from);
    if (to == std::string::npos) to = path.size();
    const std::string part = path.substr(from, to - from);
    const int parent = at.IsOpen() ? at.get() : base;
    UniqueFd next;
    if (part == "..") {
      errno = EXDEV;
    } else {
      next.Reset(::openat(parent, part.c_str(), kFolderFlags));
    }
    int err = errno;
    struct stat st;
    if (err == ENOTDIR && ::fstatat(parent, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
      err = ELOOP;  // as openat2 says of a link
    if (!next.IsOpen()) {
      at.Reset();
      errno = err;
      return next;
    }
    at = std::move(next);
    from = to + 1;
  }
  return at;
}

/// Folders below the top that keep their descriptor during a walk, the
/// deepest ones; a shallower folder is reopened from the top when needed.
constexpr std::size_t kHeldFolders = 8;

bool OutOfDescriptors(int err) { return err == EMFILE || err == ENFILE; }

/// A depth-first walk on an explicit stack: one frame per folder being
/// listed, each with its names in the folder order.
class Walker {
 public:
  Walker(const ListingOptions& options, std::vector<ListedEntry>* entries)
      : options_(options), entries_(entries) {}
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  /// Lists the folder `top`; returns 0 or the errno of its own failure. A
  /// subfolder that cannot be listed is one entry with its error.
  int Walk(UniqueFd top) {
    stack_.push_back({"", {}, 0, std::move(top)});
    if (const int err = ReadFolder(&stack_.back()); err != 0) return err;
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.next == frame.names.size()) {
        const UniqueFd fd = std::move(frame.fd);
        stack_.pop_back();
        if (fd.IsOpen()) TakeBackParent(fd.get());
        continue;
      }
      const DirName n = std::move(frame.names[frame.next++]);
      std::string path = frame.prefix + n.name;
      const bool wanted = Wanted(options_, n.name);
      if (!options_.recursive || !IsFolder(path, n)) {
        if (wanted) entries_->push_back({std::move(path), KindOf(n.type), 0, 0});
        continue;
      }
      Frame sub{path + "/", {}, 0, UniqueFd()};
      // A path that the system cannot take gives what opening it from the top would.
      const int err = path.size() >= PATH_MAX ? ENAMETOOLONG : OpenFolder(path, n.name, &sub);
      if (err != 0) {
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
    UniqueFd fd;  ///< none once given back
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
    if (parent.fd.IsOpen() || parent.next == parent.names.size() || parent.ino == 0) return;
    UniqueFd up(::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (up.IsOpen() && ::fstat(up.get(), &st) == 0 && st.st_dev == parent.dev &&
        st.st_ino == parent.ino) {
      parent.fd = std::move(up);
      GiveBackShallowest();
    }
  }

  /// Opens and reads the subfolder `name`, at `path`, of the deepest frame
  /// into `sub`; 0 or the errno. Out of descriptors, the walk gives back
  /// every one it holds below the top and opens the subfolder from there.
  int OpenFolder(const std::string& path, const std::string& name, Frame* sub) {
    int err = 0;
    if (const int parent = HeldFd(); parent < 0) {
      err = errno;
    } else if (sub->fd.Reset(::openat(parent, name.c_str(), kFolderFlags)); !sub->fd.IsOpen()) {
      err = errno;  // a link swapped in since readdir() is not entered: ELOOP
    } else {
      err = ReadFolder(sub);
    }
    if (!OutOfDescriptors(err)) return err;
    sub->fd.Reset();
    sub->names.clear();
    GiveBackAll();
    sub->fd = OpenBeneath(stack_.front().fd.get(), path);  // a link in the path is ELOOP
    return sub->fd.IsOpen() ? ReadFolder(sub) : errno;
  }

  /// Reads and orders the names of `frame`, whose descriptor it keeps.
  static int ReadFolder(Frame* frame) {
    if (const int err =
            ReadNames(UniqueFd(::fcntl(frame->fd.get(), F_DUPFD_CLOEXEC, 0)), &frame->names);
        err != 0)
      return err;
    std::sort(frame->names.begin(), frame->names.end(),
              [](const DirName& a, const DirName& b) { return ListsBefore(a.name, b.name); });
    return 0;
  }

  /// The descriptor of the deepest frame, reopened from the top when it was
  /// given back; -1 with errno set on failure.
  int HeldFd() {
    Frame& frame = stack_.back();
    if (!frame.fd.IsOpen()) {
      const std::string path = frame.prefix.substr(0, frame.prefix.size() - 1);
      frame.fd = OpenBeneath(stack_.front().fd.get(), path);
      if (!frame.fd.IsOpen() && OutOfDescriptors(errno)) {
        GiveBackAll();
        frame.fd = OpenBeneath(stack_.front().fd.get(), path);
      }
      if (!frame.fd.IsOpen()) return -1;
      GiveBackShallowest();
    }
    return frame.fd.get();
  }

  /// Keeps at most held_ descriptors below the top, the deepest ones.
  void GiveBackShallowest() {
    std::size_t held = 0;
    for (std::size_t i = stack_.size(); i-- > 1;) {
      if (stack_[i].fd.IsOpen() && ++held > held_) GiveBack(stack_[i]);
    }
  }

  /// The process is out of descriptors: gives back every one held below the
  /// top, and holds half as many from then on (the deepest at least).
  void GiveBackAll() {
    std::size_t held = 0;
    for (std::size_t i = 1; i < stack_.size(); ++i) {
      if (!stack_[i].fd.IsOpen()) continue;
      ++held;
      GiveBack(stack_[i]);
    }
    held_ = std::max<std::size_t>(1, std::min(held_, held) / 2);
  }

  /// Closes the descriptor of `frame`, keeping its identity.
  static void GiveBack(Frame& frame) {
    struct stat st;
    if (::fstat(frame.fd.get(), &st) == 0) {
      frame.dev = st.st_dev;
      frame.ino = st.st_ino;
    }
    frame.fd.Reset();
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
  std::size_t held_ = kHeldFolders;  ///< descriptors held below the top at most
};

}  // namespace

int Listing::Open(const std::string& directory, const ListingOptions& options) {
  Release();
  UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsOpen()) return Fail(errno);
  // The walk reads through its own descriptor, so that fd_ stays usable for the entries.
  UniqueFd walkFd(::openat(fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!walkFd.IsOpen()) return Fail(errno);
  Walker walker(options, &entries_);
  if (const int err = walker.Walk(std::move(walkFd)); err != 0) {
    entries_.clear();
    return Fail(err);
  }
  fd_ = std::move(fd);
  return 0;
}

int Listing::FolderOf(const ListedEntry& entry, std::string* leaf) {
  return FolderIn(current_, entry, leaf);
}

int Listing::FolderAhead(const ListedEntry& entry, std::string* leaf) {
  return FolderIn(ahead_, entry, leaf);
}

int Listing::FolderIn(HeldFolder& held, const ListedEntry& entry, std::string* leaf) {
  if (!fd_.IsOpen()) {
    errno = EBADF;
    return -1;
  }
  const std::size_t slash = entry.name.rfind('/');
  if (slash == std::string::npos) {
    *leaf = entry.name;
    return fd_.get();
  }
  if (entry.name.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const std::string_view folder = std::string_view(entry.name).substr(0, slash);
  if (!held.fd.IsOpen() || folder != held.path) {
    // Entries come in walk order: a folder below the last one opens from
    // there, any other from the listed directory.
    int base = fd_.get();
    std::string path(folder);
    if (held.fd.IsOpen() && folder.size() > held.path.size() && folder[held.path.size()] == '/' &&
        folder.substr(0, held.path.size()) == held.path) {
      base = held.fd.get();
      path.erase(0, held.path.size() + 1);
    }
    UniqueFd fd = OpenBeneath(base, path);
    if (!fd.IsOpen() && OutOfDescriptors(errno)) {
      // Out of descriptors: the folder held before is given back (for the
      // entry read, that of the entries ahead too, which is in use only while
      // one of them opens), and this one opens from the listed directory.
      held.Close();
      if (&held == &current_) ahead_.Close();
      path.assign(folder);
      fd = OpenBeneath(fd_.get(), path);
    }
    if (!fd.IsOpen()) return -1;
    held.Close();
    held.fd = std::move(fd);
    held.path.assign(folder);
  }
  leaf->assign(entry.name, slash + 1);
  return held.fd.get();
}

void Listing::HeldFolder::Close() {
  fd.Reset();
  path.clear();
}

int Listing::Fail(int err) {
  failedErrno_ = err;
  return IoCodeFromErrno(err);
}

void Listing::Release() {
  current_.Close();
  ahead_.Close();
  fd_.Reset();
  failedErrno_ = 0;
  entries_.clear();
}

}  // namespace vz
