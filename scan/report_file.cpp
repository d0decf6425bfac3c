// SPDX-License-Identifier: MIT
#include "scan/report_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace vz {

// Opens the output, gathers text in a small buffer and pushes it to the descriptor. Create() and
// Adopt() both end in Attach() when they succeed; the append calls then fill the buffer, and
// WriteOut() empties it through WriteAll(), which loops until the system has taken every byte. An
// append returns no result, so a failure shows only in the shared pending I/O error.
bool WriteAll(int fd, const char* data, std::size_t size, const WriteFunction& write) {
  while (size > 0) {
    const ssize_t n = write ? write(fd, data, size) : ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Waits without a time limit until the descriptor is ready, so the loop does not spin. The
      // result of poll can be ignored because the next write reports a real failure.
      pollfd pfd{fd, POLLOUT, 0};  // a non-blocking standard output
      ::poll(&pfd, 1, -1);
    } else {
      // A write that takes nothing leaves errno unset, yet callers read it after false.
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

// Links are not followed, so one with a missing target still counts as existing; a directory does
// not.
bool ReportExists(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return false;
  return S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode);
}

int OpenReportFile(const std::string& name) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) {
    flags |= O_EXCL;  // nothing there: a link slipped in meanwhile fails the open
  } else {
    flags |= O_TRUNC;
    // A file without any write permission bit is read-only, also for root.
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      errno = EACCES;
      return -1;
    }
  }
  // Non-blocking, so that a FIFO without a reader is refused instead of waited for.
  const int fd = ::open(name.c_str(), flags, 0666);
  if (fd < 0) return -1;
  const int status = ::fcntl(fd, F_GETFL);
  // Only the open needed the flag; with it cleared, later writes wait as usual.
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

ReportFile::ReportFile(PendingIoError& io, WriteFunction write)
    : io_(io), write_(std::move(write)) {}

ReportFile::~ReportFile() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
}

void ReportFile::Create(const std::string& name) {
  createErrno_ = 0;
  const int fd = OpenReportFile(name);
  if (fd < 0) {
    createErrno_ = errno;
    io_.SetErrno(errno, IoFile::kReport);
    return;
  }
  Attach(fd, true);
}

void ReportFile::Adopt(int fd) {
  createErrno_ = 0;
  // F_GETFD merely probes the number, so a closed descriptor is refused here and not at the first
  // write-out.
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
    createErrno_ = EBADF;
    io_.SetErrno(EBADF, IoFile::kReport);
    return;
  }
  Attach(fd, false);
}

void ReportFile::Attach(int fd, bool owns) {
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  fd_ = fd;
  ownsFd_ = owns;
  count_ = 0;
}

bool ReportFile::WriteOut() {
  const std::size_t n = count_;
  // Reset before the write, so that a later flush cannot repeat bytes that a partly completed
  // write already delivered.
  count_ = 0;
  if (!WriteAll(fd_, buffer_, n, write_)) {
    io_.SetErrno(errno, IoFile::kReport);
    return false;
  }
  return true;
}

void ReportFile::AppendText(std::string_view text) {
  if (fd_ < 0) {
    io_.Set(kIoNotOpen);
    return;
  }
  while (!text.empty()) {
    // With 120 bytes held and 20 to add, 8 fill the buffer, it is written out, and the other 12
    // start it afresh.
    const std::size_t n = std::min(text.size(), kBufferSize - count_);
    std::memcpy(buffer_ + count_, text.data(), n);
    count_ += n;
    text.remove_prefix(n);
    // A refused write-out drops the buffer and the rest of this text.
    if (count_ == kBufferSize && !WriteOut()) return;
  }
}

void ReportFile::AppendChar(char c) {
  // Stops one short of full: at 127 held bytes the character goes through AppendText(), which also
  // does the write-out.
  if (fd_ >= 0 && count_ + 1 < kBufferSize) {
    buffer_[count_++] = c;
    return;
  }
  AppendText(std::string_view(&c, 1));
}

void ReportFile::AppendInt(std::int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion always fits.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  AppendText(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void ReportFile::Flush() {
  if (fd_ < 0) {
    io_.Set(kIoNotOpen);
    return;
  }
  if (count_ > 0) WriteOut();
}

void ReportFile::Close() {
  if (fd_ < 0) {
    io_.Set(kIoNotOpen);
    return;
  }
  if (count_ > 0) WriteOut();
  if (ownsFd_ && ::close(fd_) != 0 && errno != EINTR) io_.SetErrno(errno, IoFile::kReport);
  fd_ = -1;
  ownsFd_ = false;
}

}  // namespace vz
