// SPDX-License-Identifier: MIT
#include "scan/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "scan/io_error.h"

namespace vz {
namespace {

unsigned char UpperAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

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

class Walker {
 public:
  Walker(int top, const ListingOptions& options, std::vector<ListedEntry>* entries)
      : top_(top), options_(options), entries_(entries) {}

  /// Lists the folder `fd` (closed here), whose path relative to the top is
  /// `prefix` ("" or "sub/"); returns 0 or the errno of its own failure.
  int Walk(int fd, const std::string& prefix) {
    std::vector<DirName> names;
    if (const int err = ReadNames(fd, &names); err != 0) return err;
    std::sort(names.begin(), names.end(),
              [](const DirName& a, const DirName& b) { return ListsBefore(a.name, b.name); });
    for (const DirName& n : names) {
      const std::string path = prefix + n.name;
      const bool wanted = Wanted(options_, n.name);
      if (!options_.recursive || !IsFolder(path, n.type)) {
        if (wanted) entries_->push_back({path, KindOf(n.type), 0, 0});
        continue;
      }
      // Opened by its path from the top, as the scan opens the entries, and
      // never through a link (O_NOFOLLOW), whatever happened since readdir().
      const int sub = ::openat(top_, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      const std::size_t at = entries_->size();
      const int err = sub < 0 ? errno : Walk(sub, path + "/");
      if (err != 0) {
        entries_->resize(at);  // what a failing folder gave is not kept, its row says why
        entries_->push_back({path, EntryKind::kNotRegular, IoCodeFromErrno(err), err});
      } else if (wanted) {
        entries_->insert(entries_->begin() + static_cast<std::ptrdiff_t>(at),
                         {path, EntryKind::kNotRegular, 0, 0});
      }
    }
    return 0;
  }

 private:
  bool IsFolder(const std::string& path, unsigned char type) const {
    if (type != DT_UNKNOWN) return type == DT_DIR;
    struct stat st;
    return ::fstatat(top_, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
  }

  int top_;
  const ListingOptions& options_;
  std::vector<ListedEntry>* entries_;
};

/// One "[...]" set at the start of `pattern` (after its "["): whether `c`
/// is in it, and the length of the set with its "]"; 0 when it has no "]".
std::size_t MatchSet(std::string_view pattern, unsigned char c, bool* in) {
  std::size_t i = 0;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool found = false;
  bool first = true;
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    unsigned char lo = static_cast<unsigned char>(pattern[i]);
    if (lo == '\\' && i + 1 < pattern.size()) lo = static_cast<unsigned char>(pattern[++i]);
    ++i;
    unsigned char hi = lo;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      std::size_t at = i + 1;
      if (pattern[at] == '\\' && at + 1 < pattern.size()) ++at;
      hi = static_cast<unsigned char>(pattern[at]);
      i = at + 1;
    }
    const unsigned char up = UpperAscii(c);
    const unsigned char low = up >= 'A' && up <= 'Z' ? static_cast<unsigned char>(up + 32) : up;
    if ((c >= lo && c <= hi) || (up >= lo && up <= hi) || (low >= lo && low <= hi)) found = true;
  }
  if (i >= pattern.size()) return 0;
  *in = found != negate;
  return i + 1;
}

}  // namespace

bool MatchesFontPattern(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  const auto upper = [&](std::size_t i) { return UpperAscii(static_cast<unsigned char>(tail[i])); };
  return tail[0] == '.' && upper(1) == 'T' && upper(2) == 'T' && upper(3) == 'F';
}

bool MatchesGlob(std::string_view pattern, std::string_view name) {
  // Greedy matching with one backtrack point, the last "*": linear in practice.
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    const unsigned char c = static_cast<unsigned char>(name[n]);
    if (p < pattern.size()) {
      const char pc = pattern[p];
      if (pc == '*') {
        starP = ++p;
        starN = n;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++n;
        continue;
      }
      if (pc == '[') {
        bool in = false;
        const std::size_t len = MatchSet(pattern.substr(p + 1), c, &in);
        if (len != 0) {
          if (in) {
            p += 1 + len;
            ++n;
            continue;
          }
        } else if (c == '[') {
          ++p;
          ++n;
          continue;
        }
      } else {
        std::size_t q = p;
        if (pc == '\\' && q + 1 < pattern.size()) ++q;
        if (UpperAscii(static_cast<unsigned char>(pattern[q])) == UpperAscii(c)) {
          p = q + 1;
          ++n;
          continue;
        }
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool ListsBefore(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ua = UpperAscii(static_cast<unsigned char>(a[i]));
    const unsigned char ub = UpperAscii(static_cast<unsigned char>(b[i]));
    if (ua != ub) return ua < ub;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // std::string_view compares bytes as unsigned
}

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
  Walker walker(fd, options, &entries_);
  if (const int err = walker.Walk(walkFd, ""); err != 0) {
    entries_.clear();
    ::close(fd);
    return Fail(err);
  }
  fd_ = fd;
  return 0;
}

int Listing::Fail(int err) {
  failedErrno_ = err;
  return IoCodeFromErrno(err);
}

void Listing::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failedErrno_ = 0;
  entries_.clear();
}

int Listing::FolderOf(const ListedEntry& entry, std::string* leaf) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  *leaf = entry.name;
  return fd_;
}

}  // namespace vz
