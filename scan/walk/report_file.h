// SPDX-License-Identifier: MIT
// The metrics report being written: a 128-byte buffer in front of a file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "scan/base/io_error.h"
#include "scan/base/unique_fd.h"

namespace vz {

/// The system call that writes the report out; tests watch write-outs through it.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

/// Writes all of `size` bytes to `fd`, going on after partial writes,
/// interruptions and a full non-blocking pipe, through `write` when given.
/// False with errno set if the system refused.
bool WriteAll(int fd, const char* data, std::size_t size, const WriteFunction& write = {});

/// How OpenReport ended: the report open, the question answered No, or an error.
struct OpenedReport {
  UniqueFd fd;            ///< the report, open for writing and emptied; none otherwise
  bool declined = false;  ///< it exists and the question was answered No
  int error = 0;          ///< the errno of a refused opening
};

/// Opens the report `name` for writing, emptied. What is there is looked at
/// once (lstat), and the open acts on that with its own flags:
/// - nothing: the report is created exclusively (O_EXCL). If something was
///   made there meanwhile, it is an existing report from then on;
/// - a directory: refused (EISDIR), without a question;
/// - anything else is an existing report, a symbolic link too, dangling or
///   not: `askReplace` decides first (empty: Yes). A link is then followed;
///   anything else is opened without following a link (O_NOFOLLOW), so that a
///   link swapped in after the question is refused, not followed.
/// A file without any write permission bit (also for root) and a FIFO without
/// a reader are refused (EACCES, ENXIO). `beforeOpen`, for tests, runs between
/// each look and the open that acts on it.
OpenedReport OpenReport(const std::string& name, const std::function<bool()>& askReplace,
                        const std::function<void()>& beforeOpen = {});

/// The open report. Text is appended into a buffer of 128 bytes that is
/// written out, in one write, whenever it is full, at each flush and at the
/// close: at those points the file holds everything appended so far. Once a
/// write-out is refused, no later one reaches the file: it stays a prefix of
/// the report. No operation raises: a failure only sets the pending I/O error.
class ReportFile {
 public:
  static constexpr std::size_t kBufferSize = 128;

  explicit ReportFile(PendingIoError& io, WriteFunction write = {});
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  /// Creates the file, or empties an existing one once `askReplace` (empty:
  /// Yes) agreed, as OpenReport does. A directory, a file without any write
  /// permission bit and a FIFO without a reader are refused with code 5; any
  /// refusal leaves the report not open. False only when the question was
  /// answered No: nothing is touched then and no error is set.
  bool Create(const std::string& name, const std::function<bool()>& askReplace = {});
  /// Writes to a descriptor that is already open, such as standard output.
  /// Close() leaves that descriptor open.
  void Adopt(int fd);
  bool IsOpen() const { return fd_ >= 0; }
  /// The system's errno of the failed creation, or 0.
  int createErrno() const { return createErrno_; }
  /// The system's errno of the first refused write-out since the report was
  /// opened, or 0. Every later write-out is dropped and sets it again.
  int refusedErrno() const { return refusedErrno_; }

  void AppendText(std::string_view text);
  void AppendChar(char c);
  /// Appends a decimal integer: "-" for a negative value, no leading zeros.
  void AppendInt(std::int64_t value);
  /// Appends the line end, a carriage return and a line feed.
  void EndLine() { AppendText("\r\n"); }
  void Flush();
  void Close();

  /// The identity of the open report file, to recognise it among the fonts.
  bool Is(dev_t dev, ino_t ino) const { return fd_ >= 0 && dev == dev_ && ino == ino_; }

 private:
  /// Writes to `fd`, which `owned` holds when the report owns it.
  void Attach(int fd, UniqueFd owned);
  /// Empties the buffer into the file; false if the system refused, now or earlier.
  bool WriteOut();

  PendingIoError& io_;
  WriteFunction write_;
  int fd_ = -1;     ///< the report's descriptor, -1 when not open
  UniqueFd owned_;  ///< fd_ when the report created it; none when adopted
  int createErrno_ = 0;
  int refusedErrno_ = 0;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::size_t count_ = 0;
  char buffer_[kBufferSize];
};

}  // namespace vz
