// SPDX-License-Identifier: MIT
#include "scan/walk/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
constexpr int kOutputFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

/// Opens an existing output that the question agreed to replace, emptied:
/// through the link when `follow`, else never through a link. A file gone
/// since it was seen (or a link's missing target) is created.
UniqueFd OpenAgreed(const char* name, bool follow) {
  const int flags = kOutputFlags | (follow ? 0 : O_NOFOLLOW);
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

OutputFile::Opened OutputFile::Open(const std::string& name,
                                    const std::function<bool()>& askReplace,
                                    const std::function<void()>& beforeOpen) {
  const char* path = name.c_str();
  UniqueFd fd;
  // At most two looks: the second one after someone else made the name meanwhile.
  for (bool raced = false;; raced = true) {
    struct stat st;
    const bool seen = ::lstat(path, &st) == 0;
    if (seen && S_ISDIR(st.st_mode)) {
      errno = EISDIR;
    } else if (!seen && !raced) {
      if (beforeOpen) beforeOpen();
      fd.Reset(::open(path, kOutputFlags | O_CREAT | O_EXCL, 0666));
      if (!fd.IsOpen() && errno == EEXIST) continue;  // an existing file from now on
    } else {
      if (askReplace && !askReplace()) return Opened::kDeclined;
      if (beforeOpen) beforeOpen();
      fd = OpenAgreed(path, seen && S_ISLNK(st.st_mode));
    }
    break;
  }
  if (!fd.IsOpen()) {
    openErrno_ = errno;
    return Opened::kRefused;
  }
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status >= 0) ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
  const int raw = fd.get();
  Attach(raw, std::move(fd));
  return Opened::kOpen;
}

bool OutputFile::Adopt(int fd) {
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
    openErrno_ = EBADF;
    return false;
  }
  Attach(fd, UniqueFd());
  return true;
}

void OutputFile::Attach(int fd, UniqueFd owned) {
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  fd_ = fd;
  owned_ = std::move(owned);
  openErrno_ = 0;
  refusedErrno_ = 0;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (refusedErrno_ == 0) {
    if (WriteAll(fd_, data, size, write_)) return true;
    refusedErrno_ = errno;
  }
  errno = refusedErrno_;
  return false;
}

int OutputFile::Close() {
  fd_ = -1;
  return owned_.Close();
}

}  // namespace vz
