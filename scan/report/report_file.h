// SPDX-License-Identifier: MIT
// The metrics report being written: a 128-byte buffer in front of the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan/base/io_error.h"
#include "scan/walk/output_file.h"

namespace vz {

/// The open report, written to the output that the scan lends it. Text is
/// appended into a buffer of 128 bytes that is written out, in one write,
/// whenever it is full and at each flush: at those points the file holds
/// everything appended so far. Once a write-out is refused, no later one
/// reaches the file (OutputFile). No operation raises: a failure only sets
/// the pending I/O error, the system's code, or 103 for any operation while
/// the output is not open (never created, or closed).
class ReportFile {
 public:
  static constexpr std::size_t kBufferSize = 128;

  ReportFile(PendingIoError& io, OutputFile& output) : io_(io), output_(output) {}
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  bool IsOpen() const { return output_.IsOpen(); }

  void AppendText(std::string_view text);
  void AppendChar(char c);
  /// Appends a decimal integer: "-" for a negative value, no leading zeros.
  void AppendInt(std::int64_t value);
  /// Appends the line end, a carriage return and a line feed.
  void EndLine() { AppendText("\r\n"); }
  /// Writes out what the buffer holds (nothing when it is empty).
  void Flush();

 private:
  /// Empties the buffer into the file; false if the system refused, now or earlier.
  bool WriteOut();

  PendingIoError& io_;
  OutputFile& output_;
  std::size_t count_ = 0;
  char buffer_[kBufferSize];
};

}  // namespace vz
