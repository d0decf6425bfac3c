// SPDX-License-Identifier: MIT
// The metrics report being written: a 128-byte buffer in front of a file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/io_error.h"

namespace vz {

/// The open report. Text is appended into a buffer of 128 bytes that is
/// written out whenever it is full, at each flush and at the close. No
/// operation raises: a failure only sets the pending I/O error.
///
/// Write-outs may be staged: between BeginStage() and CommitStage() every
/// write-out that would go to the file is kept in memory instead, and the
/// commit writes them all with one system call. The bytes, their order and
/// the points at which the buffer is written out stay exactly those of an
/// unstaged run; only the moment at which they reach the disk moves. If the
/// commit fails, RollBack() restores the file and the buffer to the mark so
/// that the caller can redo the same work unstaged, one write-out at a time.
class ReportFile {
 public:
  static constexpr std::size_t kBufferSize = 128;

  explicit ReportFile(PendingIoError& io) : io_(io) {}
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  /// Creates the file, or empties an existing one. A directory, a file
  /// without any write permission bit and a FIFO without a reader are refused
  /// with code 5; any refusal leaves the report not open.
  void Create(const std::string& name);
  /// Writes to a descriptor that is already open, such as standard output.
  /// Close() leaves that descriptor open.
  void Adopt(int fd);
  bool IsOpen() const { return fd_ >= 0; }

  void AppendText(std::string_view text);
  void AppendChar(char c);
  /// Appends a decimal integer: "-" for a negative value, no leading zeros.
  void AppendInt(std::int64_t value);
  /// Appends the line end, a carriage return and a line feed.
  void EndLine() { AppendText("\r\n"); }
  void Flush();
  void Close();

  /// Where a staged run started: enough to undo it.
  struct StageMark {
    off_t fileOffset = 0;
    std::size_t count = 0;
    char buffer[kBufferSize] = {};
  };
  /// True for a report that this object created as a regular file and that
  /// is not already staging: only such a file can be rolled back.
  bool CanStage() const { return fd_ >= 0 && ownsFd_ && regular_ && !staging_; }
  StageMark BeginStage();
  std::size_t StagedBytes() const { return stage_.size(); }
  /// Writes the staged write-outs. False if the system refused any of them;
  /// the pending I/O error is left alone and RollBack() must follow.
  [[nodiscard]] bool CommitStage();
  void RollBack(const StageMark& mark);

  /// The identity of the open report file, to recognise it among the fonts.
  bool Is(dev_t dev, ino_t ino) const { return fd_ >= 0 && dev == dev_ && ino == ino_; }

 private:
  /// Empties the buffer into the file (or the stage); false if the system refused.
  bool WriteOut();

  PendingIoError& io_;
  int fd_ = -1;
  bool ownsFd_ = false;
  bool regular_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::size_t count_ = 0;
  char buffer_[kBufferSize];
  bool staging_ = false;
  std::string stage_;
};

/// Writes all of `size` bytes to `fd`, going on after partial writes and
/// interruptions. False with errno set if the system refused.
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace vz
