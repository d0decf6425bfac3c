// SPDX-License-Identifier: MIT
#include "scan/walk/report_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace vz {

bool WriteAll(int fd, const char* data, std::size_t size, const WriteFunction& write) {
  while (size > 0) {
    const ssize_t n = write ? write(fd, data, size) : ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pfd{fd, POLLOUT, 0};  // a non-blocking standard output
      ::poll(&pfd, 1, -1);
    } else {
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

namespace {

// Non-blocking, so that a FIFO without a reader is refused instead of waited for.
constexpr int kReportFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

/// Opens an existing report that the question agreed to replace, emptied:
/// through the link when `follow`, else never through a link. A file gone
/// since it was seen (or a link's missing target) is created.
UniqueFd OpenAgreed(const char* name, bool follow) {
  const int flags = kReportFlags | (follow ? 0 : O_NOFOLLOW);
  UniqueFd fd(::open(name, flags));
  if (!fd.IsOpen()) {
    if (errno != ENOENT) return fd;
    return UniqueFd(::open(name, flags | O_CREAT | (follow ? 0 : O_EXCL), 0666));
  }
  // Emptied only once the file that was opened is known to be writable: a
  // file without any write permission bit is read-only, also for root.
  struct stat st;
  int err = 0;
  if (::fstat(fd.get(), &st) != 0) {
    err = errno;
  } else if (S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    err = EACCES;
  } else if (S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0) {
    err = errno;
  }
  if (err == 0) return fd;
  fd.Reset();
  errno = err;
  return fd;
}

}  // namespace

OpenedReport OpenReport(const std::string& name, const std::function<bool()>& askReplace,
                        const std::function<void()>& beforeOpen) {
  const char* path = name.c_str();
  OpenedReport result;
  UniqueFd fd;
  // At most two looks: the second one after someone else made the name meanwhile.
  for (bool raced = false;; raced = true) {
    struct stat st;
    const bool seen = ::lstat(path, &st) == 0;
    if (seen && S_ISDIR(st.st_mode)) {
      errno = EISDIR;
    } else if (!seen && !raced) {
      if (beforeOpen) beforeOpen();
      fd.Reset(::open(path, kReportFlags | O_CREAT | O_EXCL, 0666));
      if (!fd.IsOpen() && errno == EEXIST) continue;  // an existing report from now on
    } else {
      if (askReplace && !askReplace()) {
        result.declined = true;
        return result;
      }
      if (beforeOpen) beforeOpen();
      fd = OpenAgreed(path, seen && S_ISLNK(st.st_mode));
    }
    break;
  }
  if (!fd.IsOpen()) {
    result.error = errno;
    return result;
  }
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status >= 0) ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
  result.fd = std::move(fd);
  return result;
}

ReportFile::ReportFile(PendingIoError& io, WriteFunction write)
    : io_(io), write_(std::move(write)) {}

bool ReportFile::Create(const std::string& name, const std::function<bool()>& askReplace) {
  createErrno_ = 0;
  OpenedReport opened = OpenReport(name, askReplace);
  if (opened.declined) return false;
  if (!opened.fd.IsOpen()) {
    createErrno_ = opened.error;
    io_.SetErrno(opened.error, IoFile::kReport);
  } else {
    const int fd = opened.fd.get();
    Attach(fd, std::move(opened.fd));
  }
  return true;
}

void ReportFile::Adopt(int fd) {
  createErrno_ = 0;
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
    createErrno_ = EBADF;
    io_.SetErrno(EBADF, IoFile::kReport);
    return;
  }
  Attach(fd, UniqueFd());
}

void ReportFile::Attach(int fd, UniqueFd owned) {
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  fd_ = fd;
  owned_ = std::move(owned);
  count_ = 0;
  refusedErrno_ = 0;
}

bool ReportFile::WriteOut() {
  const std::size_t n = count_;
  count_ = 0;
  if (refusedErrno_ == 0) {
    if (WriteAll(fd_, buffer_, n, write_)) return true;
    refusedErrno_ = errno;
  }
  // After a refusal nothing reaches the file any more, so that it holds a
  // prefix of the report, never one with a gap.
  io_.SetErrno(refusedErrno_, IoFile::kReport);
  return false;
}

void ReportFile::AppendText(std::string_view text) {
  if (fd_ < 0) {
    io_.Set(kIoNotOpen);
    return;
  }
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), kBufferSize - count_);
    std::memcpy(buffer_ + count_, text.data(), n);
    count_ += n;
    text.remove_prefix(n);
    // A refused write-out drops the buffer and the rest of this text.
    if (count_ == kBufferSize && !WriteOut()) return;
  }
}

void ReportFile::AppendChar(char c) {
  if (fd_ >= 0 && count_ + 1 < kBufferSize) {
    buffer_[count_++] = c;
    return;
  }
  AppendText(std::string_view(&c, 1));
}

void ReportFile::AppendInt(std::int64_t value) {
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
  if (const int err = owned_.Close(); err != 0) io_.SetErrno(err, IoFile::kReport);
  fd_ = -1;
}

}  // namespace vz
