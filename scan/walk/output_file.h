// SPDX-License-Identifier: MIT
// The output of a scan, the metrics report or the csv/jsonl rows: opened once
// by the driver, written by the writer it is lent to, closed by the driver.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "scan/base/unique_fd.h"

namespace vz {

/// The system call that writes the output out; tests watch write-outs through it.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

/// Writes all of `size` bytes to `fd`, going on after partial writes,
/// interruptions and a full non-blocking pipe, through `write` when given.
/// False with errno set if the system refused.
bool WriteAll(int fd, const char* data, std::size_t size, const WriteFunction& write = {});

/// The output file. No operation raises; each says how it went.
class OutputFile {
 public:
  explicit OutputFile(WriteFunction write = {}) : write_(std::move(write)) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// How Open() ended.
  enum class Opened { kOpen, kDeclined, kRefused };

  /// Opens `name` for writing, emptied, close-on-exec. What is there is
  /// looked at once (lstat), and the open acts on that with its own flags:
  /// - nothing: the file is created exclusively (O_EXCL, mode 0666 less the
  ///   umask). If something was made there meanwhile, it is an existing file
  ///   from then on;
  /// - a directory: refused (EISDIR), without a question;
  /// - anything else exists, a symbolic link too, dangling or not:
  ///   `askReplace` decides first (empty: Yes). A link is then followed;
  ///   anything else is opened without following a link (O_NOFOLLOW), so that
  ///   a link swapped in after the question is refused, not followed.
  /// A file without any write permission bit (also for root) and a FIFO
  /// without a reader are refused (EACCES, ENXIO). kDeclined touches nothing;
  /// kRefused keeps the errno in openErrno(). `beforeOpen`, for tests, runs
  /// between each look and the open that acts on it.
  Opened Open(const std::string& name, const std::function<bool()>& askReplace,
              const std::function<void()>& beforeOpen = {});
  /// Writes to a descriptor that is already open, such as standard output;
  /// Close() leaves it open. False, with EBADF in openErrno(), when `fd` is
  /// not an open descriptor.
  bool Adopt(int fd);
  bool IsOpen() const { return fd_ >= 0; }
  /// The errno of a refused Open() or Adopt(), else 0.
  int openErrno() const { return openErrno_; }

  /// Writes all of `size` bytes, in as many system calls as it takes. Once a
  /// write is refused (a full disk, a file size limit, a reader gone), no
  /// later one reaches the file, even if room comes back: the file stays a
  /// prefix of what was written. False, with the errno in refusedErrno(),
  /// for that write and every later one; false with EBADF when not open.
  bool Write(const char* data, std::size_t size);
  /// The errno of the first refused write since the file was opened, or 0.
  int refusedErrno() const { return refusedErrno_; }

  /// Closes the file (an adopted descriptor stays open); it is not open
  /// afterwards. 0, or the errno of a failed close (UniqueFd's rule for EINTR).
  int Close();

  /// Whether the open file is the one of `dev` and `ino`: the output itself,
  /// listed among the fonts.
  bool Is(dev_t dev, ino_t ino) const { return fd_ >= 0 && dev == dev_ && ino == ino_; }

 private:
  void Attach(int fd, UniqueFd owned);

  WriteFunction write_;
  int fd_ = -1;     ///< the output's descriptor, -1 when not open
  UniqueFd owned_;  ///< fd_ when the output opened it; none when adopted
  int openErrno_ = 0;
  int refusedErrno_ = 0;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

}  // namespace vz
