// SPDX-License-Identifier: MIT
#include "scan/font_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vz {
namespace {

/// Reads up to n bytes at offset, going on after partial reads, until n bytes
/// or the end of the file. -1 with errno set if the first call fails.
ssize_t ReadAt(int fd, std::uint8_t* dst, std::size_t n, std::int64_t offset) {
  // The count of bytes already placed moves both the destination and the file offset, so a partial
  // read or an interrupted call resumes where it stopped.
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, dst + done, n - done, static_cast<off_t>(offset + done));
    if (r > 0) {
      done += static_cast<std::size_t>(r);
    } else if (r == 0) {
      break;
    } else if (errno == EINTR) {
      continue;
    } else {
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

FontFile::FontFile(PendingIoError& io) : io_(io) {
  // The windows are allocated once and reused for each file opened; their bytes are uninitialised
  // until a read fills them, which length tells.
  for (Window& w : windows_) w.bytes.reset(new std::uint8_t[kWindowSize]);
}

FontFile::~FontFile() {
  if (fd_ >= 0) ::close(fd_);
}

void FontFile::Open(int dirFd, const char* name, Kind kind) {
  // The position, the windows and the known end all belong to one file. Leaving a window's length
  // set would serve the previous file's bytes.
  if (fd_ >= 0) Close();
  position_ = 0;
  windowed_ = true;
  for (Window& w : windows_) w.length = 0;
  // Negative means that the end is not known yet.
  end_ = -1;
  if (kind == Kind::kNotRegular) {
    io_.Set(kIoAccessDenied);
    return;
  }
  if (kind == Kind::kUnknown) {
    // Devices and FIFOs are never opened, so that none of them can hang the scan.
    struct stat st;
    // Flag 0 follows symbolic links, so a link to a regular file is accepted.
    if (::fstatat(dirFd, name, &st, 0) != 0) {
      io_.Set(IoCodeFromErrno(errno));
      return;
    }
    if (!S_ISREG(st.st_mode)) {
      io_.Set(kIoAccessDenied);
      return;
    }
  }
  // O_NONBLOCK keeps the open from waiting if the name has become a FIFO since the check, and
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    io_.Set(IoCodeFromErrno(errno));
    return;
  }
  if (::fstat(fd, &status_) != 0) {
    // Recorded before close, which may change errno.
    io_.Set(IoCodeFromErrno(errno));
    ::close(fd);
    return;
  }
  if (!S_ISREG(status_.st_mode)) {  // swapped since it was looked at
    io_.Set(kIoAccessDenied);
    ::close(fd);
    return;
  }
  // Set only once all checks have passed; after an earlier return fd_ stays negative and Read,
  // Seek and Close report kIoNotOpen.
  fd_ = fd;
}

// Each turn copies from a window that holds the current byte, reads straight into dst, or fills a
// window and lets the next turn copy from it.
std::size_t FontFile::Read(void* dst, std::size_t n) {
  if (fd_ < 0) {
    io_.Set(kIoNotOpen);
    return 0;
  }
  auto* out = static_cast<std::uint8_t*>(dst);
  std::size_t done = 0;
  while (done < n) {
    const std::int64_t at = position_ + static_cast<std::int64_t>(done);
    const std::size_t want = n - done;
    if (windowed_) {
      int hit = -1;
      for (int i = 0; i < 2; ++i) {
        const Window& w = windows_[i];
        if (at >= w.start && at < w.start + static_cast<std::int64_t>(w.length)) hit = i;
      }
      if (hit >= 0) {
        const Window& w = windows_[hit];
        const std::size_t offset = static_cast<std::size_t>(at - w.start);
        const std::size_t take = std::min(want, w.length - offset);
        std::memcpy(out + done, w.bytes.get() + offset, take);
        done += take;
        recent_ = hit;
        continue;
      }
    }
    if (windowed_ && end_ >= 0 && at >= end_) break;
    // A request at least as large as a window would gain nothing from the extra copy.
    if (!windowed_ || want >= kWindowSize) {
      const ssize_t r = ReadAt(fd_, out + done, want, at);
      if (r < 0) {
        // The position moves past the bytes delivered before the failure, matching the returned
        // count.
        position_ += static_cast<std::int64_t>(done);
        io_.Set(IoCodeFromErrno(errno));
        return done;
      }
      done += static_cast<std::size_t>(r);
      if (static_cast<std::size_t>(r) < want) {
        if (windowed_) end_ = at + r;
        break;
      }
      continue;
    }
    // The window not used last is replaced, so reads that alternate between two places in the file
    // keep both cached.
    Window& w = windows_[1 - recent_];
    const ssize_t r = ReadAt(fd_, w.bytes.get(), kWindowSize, at);
    if (r < 0) {
      position_ += static_cast<std::int64_t>(done);
      io_.Set(IoCodeFromErrno(errno));
      return done;
    }
    // Start and length change only after a successful read, so a failed one leaves the old window
    // valid.
    w.start = at;
    w.length = static_cast<std::size_t>(r);
    recent_ = 1 - recent_;
    if (w.length < kWindowSize) end_ = at + r;
    if (r == 0) break;
  }
  position_ += static_cast<std::int64_t>(done);
  if (done < n) io_.Set(kIoReadShort);
  return done;
}

void FontFile::Seek(std::int32_t position) {
  if (fd_ < 0) {
    io_.Set(kIoNotOpen);
    return;
  }
  if (position < 0) {
    io_.Set(kIoNegativeSeek);
    return;
  }
  // A position past the end is accepted; the next Read then comes up short.
  position_ = position;
}

void FontFile::Close() {
  if (fd_ < 0) {
    io_.Set(kIoNotOpen);
    return;
  }
  // An interrupted close is not repeated, as the descriptor's number may already belong to another
  // file.
  if (::close(fd_) != 0 && errno != EINTR) io_.Set(IoCodeFromErrno(errno));
  fd_ = -1;
}

}  // namespace vz
