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

/// One error code for a whole scan. File operations never look at it before
/// they run: a failing operation replaces whatever is pending, and work goes on.
class PendingIoError {
 public:
  /// Records a failure; the newest failure replaces the older one.
  void Set(int code) { code_ = code; }
  /// Returns the pending code and clears it: after a font file is opened, and at a stop.
  int Take() { return std::exchange(code_, 0); }
  int code() const { return code_; }

 private:
  int code_ = 0;
};

/// The I/O check: true when nothing is pending, false when the scan must stop.
[[nodiscard]] inline bool IoCheck(const PendingIoError& io) { return io.code() == 0; }

/// Translates an errno value into the code that reports and messages use.
int IoCodeFromErrno(int err);

/// The error box's text for a code, period included ("Disk full.", "I/O error 103.").
std::string IoMessage(int code);

}  // namespace vz
