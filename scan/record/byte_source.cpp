// SPDX-License-Identifier: MIT
#include "scan/record/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "scan/base/io_error.h"

namespace vz {

/// pread() of all n bytes; the fault of a failure, or none.
ReadFault FileSource::ReadFully(std::uint64_t offset, std::size_t n, std::uint8_t* dst) {
  while (n > 0) {
    const off_t at = static_cast<off_t>(offset);
    const ssize_t got = pread_ ? pread_(fd_, dst, n, at) : ::pread(fd_, dst, n, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadFault::System(errno);
    if (got == 0) return ReadFault::Code(kIoReadShort);  // the file shrank since its size was taken
    dst += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return {};
}

ReadFault MemorySource::ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst,
                               std::uint64_t /*until*/) {
  if (offset > bytes_.size() || n > bytes_.size() - offset) return ReadFault::Code(kIoReadShort);
  std::memcpy(dst, bytes_.data() + offset, n);
  return {};
}

ReadFault FileSource::ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst,
                             std::uint64_t until) {
  if (!headRead_ && offset < head_.size()) {
    headRead_ = true;
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(size_, head_.size()));
    if (ReadFault fault = ReadFully(0, length, head_.data())) return fault;
    headLength_ = length;
  }
  if (offset <= headLength_ && n <= headLength_ - offset) {
    std::memcpy(dst, head_.data() + offset, n);
    return {};
  }
  const auto inWindow = [&] {
    return offset >= windowStart_ && offset - windowStart_ <= windowLength_ &&
           n <= windowLength_ - (offset - windowStart_);
  };
  // A window only where bytes past these are to be read too.
  const std::uint64_t end = std::min(until, size_);
  if (!inWindow() && end > offset && end - offset > n && n < window_.size()) {
    const auto length =
        static_cast<std::size_t>(std::min<std::uint64_t>(end - offset, window_.size()));
    windowStart_ = offset;
    // On a failure the read of its own bytes below tells what fails.
    windowLength_ = ReadFully(offset, length, window_.data()) ? 0 : length;
  }
  if (inWindow()) {
    std::memcpy(dst, window_.data() + (offset - windowStart_), n);
    return {};
  }
  return ReadFully(offset, n, dst);
}

}  // namespace vz
