// SPDX-License-Identifier: MIT
#include "scan/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "scan/io_error.h"

namespace vz {
namespace {

unsigned char UpperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

FontFile::Kind KindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return FontFile::Kind::kRegular;
    case DT_DIR:
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return FontFile::Kind::kNotRegular;
    default:  // a symbolic link, or a file system that does not say
      return FontFile::Kind::kUnknown;
  }
}

}  // namespace

bool MatchesFontPattern(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && UpperAscii(tail[1]) == 'T' && UpperAscii(tail[2]) == 'T' &&
         UpperAscii(tail[3]) == 'F';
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

int Listing::Open(const std::string& directory) {
  Release();
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  // The stream works on its own copy, so that fd_ stays usable for the entries.
  const int streamFd = ::dup(fd);
  DIR* dir = streamFd >= 0 ? ::fdopendir(streamFd) : nullptr;
  if (dir == nullptr) {
    const int err = errno;
    if (streamFd >= 0) ::close(streamFd);
    ::close(fd);
    return Fail(err);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (MatchesFontPattern(name)) entries_.push_back({std::string(name), KindOf(entry->d_type)});
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) {
    ::close(fd);
    entries_.clear();
    return Fail(err);
  }
  std::sort(entries_.begin(), entries_.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return ListsBefore(a.name, b.name); });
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

}  // namespace vz
