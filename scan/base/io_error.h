// SPDX-License-Identifier: MIT
// The pending I/O error that the report and the font file share during a scan.
#pragma once

#include <string>
#include <utility>

namespace vz {

/// Codes of the program's own, beside the system codes of IoCodeFromErrno.
inline constexpr int kIoReadShort = 100;     ///< a read returned fewer bytes than asked
inline constexpr int kIoDiskFull = 101;      ///< the disk or the quota is full
inline constexpr int kIoNotOpen = 103;       ///< an operation on a file that is not open
inline constexpr int kIoNegativeSeek = 131;  ///< a seek to a negative position
inline constexpr int kIoAccessDenied = 5;    ///< also: not a regular file, a read-only report

/// Which file a system failure concerns, for the words that explain a stop.
enum class IoFile { kNone, kFont, kReport, kDirectory };

/// One error code for a whole scan. File operations never look at it before
/// they run: a failing operation replaces whatever is pending, and work goes on.
class PendingIoError {
 public:
  /// Records a failure of the program's own; the newest failure replaces the older one.
  void Set(int code) {
    code_ = code;
    errno_ = 0;
    file_ = IoFile::kNone;
  }
  /// Records a failed system call by its errno, and the file it concerns.
  void SetErrno(int err, IoFile file);
  /// Returns the pending code and clears it: after a font file is opened, and at a stop.
  int Take() {
    errno_ = 0;
    file_ = IoFile::kNone;
    return std::exchange(code_, 0);
  }
  int code() const { return code_; }
  /// The errno behind the pending code when a system call set it, else 0.
  int systemErrno() const { return errno_; }
  /// The file of that system call.
  IoFile file() const { return file_; }

 private:
  int code_ = 0;
  int errno_ = 0;
  IoFile file_ = IoFile::kNone;
};

/// The I/O check: true when nothing is pending, false when the scan must stop.
[[nodiscard]] inline bool IoCheck(const PendingIoError& io) { return io.code() == 0; }

/// Translates an errno value into the code that reports and messages use.
int IoCodeFromErrno(int err);

/// The error box's text for a code, period included ("Disk full.", "I/O error 103.").
std::string IoMessage(int code);

}  // namespace vz
