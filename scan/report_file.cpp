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

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n > 0) {
      p += n;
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

ReportFile::~ReportFile() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
}

void ReportFile::Create(const std::string& name) {
  // A file without any write permission bit is read-only, also for root.
  struct stat st;
  if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    io_.Set(kIoAccessDenied);
    return;
  }
  // Non-blocking, so that a FIFO without a reader is refused instead of waited for.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                        0666);
  if (fd < 0) {
    io_.Set(IoCodeFromErrno(errno));
    return;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (::fstat(fd, &st) == 0) {
    regular_ = S_ISREG(st.st_mode);
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  fd_ = fd;
  ownsFd_ = true;
  count_ = 0;
}

void ReportFile::Adopt(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    io_.Set(IoCodeFromErrno(fd < 0 ? EBADF : errno));
    return;
  }
  regular_ = S_ISREG(st.st_mode);
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  fd_ = fd;
  ownsFd_ = false;
  count_ = 0;
}

bool ReportFile::WriteOut() {
  const std::size_t n = count_;
  count_ = 0;
  if (staging_) {
    stage_.append(buffer_, n);
    return true;
  }
  if (!WriteAll(fd_, buffer_, n)) {
    io_.Set(IoCodeFromErrno(errno));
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
    const std::size_t n = std::min(text.size(), kBufferSize - count_);
    std::memcpy(buffer_ + count_, text.data(), n);
    count_ += n;
    text.remove_prefix(n);
    // A refused write-out drops the buffer and the rest of this text.
    if (count_ == kBufferSize && !WriteOut()) return;
  }
}

void ReportFile::AppendChar(char c) { AppendText(std::string_view(&c, 1)); }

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
  if (staging_ && !CommitStage()) io_.Set(IoCodeFromErrno(errno));
  if (count_ > 0) WriteOut();
  if (ownsFd_ && ::close(fd_) != 0 && errno != EINTR) io_.Set(IoCodeFromErrno(errno));
  fd_ = -1;
  ownsFd_ = false;
}

ReportFile::StageMark ReportFile::BeginStage() {
  StageMark mark;
  mark.fileOffset = ::lseek(fd_, 0, SEEK_CUR);
  mark.count = count_;
  std::memcpy(mark.buffer, buffer_, count_);
  stage_.clear();
  staging_ = mark.fileOffset >= 0;
  return mark;
}

bool ReportFile::CommitStage() {
  staging_ = false;
  const bool ok = WriteAll(fd_, stage_.data(), stage_.size());
  stage_.clear();
  return ok;
}

void ReportFile::RollBack(const StageMark& mark) {
  staging_ = false;
  stage_.clear();
  // Should the truncation fail, the redo still overwrites from the mark on.
  [[maybe_unused]] const int truncated = ::ftruncate(fd_, mark.fileOffset);
  ::lseek(fd_, mark.fileOffset, SEEK_SET);
  count_ = mark.count;
  std::memcpy(buffer_, mark.buffer, mark.count);
}

}  // namespace vz
