// SPDX-License-Identifier: MIT
#include "scan/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "scan/io_error.h"

namespace vz {
namespace {

/// pread() of all n bytes; 0 or the code of the failure.
int ReadFully(int fd, std::uint64_t offset, std::size_t n, std::uint8_t* dst) {
  // pread may return fewer bytes than asked, so each pass moves the target, the offset and the
  // remaining count by what arrived.
  while (n > 0) {
    const ssize_t got = ::pread(fd, dst, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return IoCodeFromErrno(errno);
    if (got == 0) return kIoReadShort;  // the file shrank since its size was taken
    dst += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return 0;
}

}  // namespace

int MemorySource::ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst) {
  // Subtracting after the first test avoids offset + n, which could wrap around and pass.
  if (offset > bytes_.size() || n > bytes_.size() - offset) return kIoReadShort;
  std::memcpy(dst, bytes_.data() + offset, n);
  return 0;
}

int FileSource::ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst) {
  constexpr std::size_t kHeadSize = 4096;
  if (!headRead_ && offset < kHeadSize) {
    // Set before the read: after a failure, later reads near the start go to the file directly
    // instead of loading the head again.
    headRead_ = true;
    head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeadSize)));
    if (const int code =
            ReadFully(fd_, 0, head_.size(), reinterpret_cast<std::uint8_t*>(head_.data()));
        code != 0) {
      head_.clear();
      return code;
    }
  }
  // A read across the head's end is not split: with a 4096-byte head, 200 bytes at 4000 exceed the
  // 96 left and come from the file.
  if (offset <= head_.size() && n <= head_.size() - offset) {
    std::memcpy(dst, head_.data() + offset, n);
    return 0;
  }
  return ReadFully(fd_, offset, n, dst);
}

}  // namespace vz
