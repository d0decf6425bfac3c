// SPDX-License-Identifier: MIT
// The font file being read: bytes addressed by signed 32-bit positions.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "scan/base/io_error.h"
#include "scan/base/pread_function.h"
#include "scan/base/unique_fd.h"
#include "scan/walk/entry_kind.h"
#include "scan/walk/entry_open.h"

namespace vz {

/// An open font file, read only. Read, seek and position never raise: a
/// failure sets the pending I/O error (100 for a read that comes short) and
/// work goes on.
///
/// Reads are served from two windows of the file, each filled by one system
/// call (a font is read at its directory, its naming table and, mostly near
/// the start again, its OS/2 table); every read, seek and position behaves
/// exactly as if each were its own system call. A file that changes while it is read (the report
/// itself, listed among the fonts) is read with the window turned off.
class FontFile {
 public:
  /// What is known of a directory entry before it is opened.
  using Kind = EntryKind;

  static constexpr std::size_t kWindowSize = 4096;

  explicit FontFile(PendingIoError& io, PreadFunction pread = {});
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  /// Opens `name`, relative to the directory `dirFd` (AT_FDCWD for the
  /// working directory), for reading; its position is 0. Anything but a
  /// regular file, once symbolic links are followed, is refused with code 5.
  void Open(int dirFd, const char* name, Kind kind = Kind::kUnknown);
  /// Reads the entry that an EntryOpener opened (taking its descriptor), or
  /// makes its failure the pending I/O error, as Open() would.
  void Adopt(OpenedEntry& entry);
  bool IsOpen() const { return fd_.IsOpen(); }
  /// What fstat() said of the open file: its size, last write and identity.
  const struct stat& Status() const { return status_; }
  /// Reads every later byte straight from the file.
  void DisableWindow() { windowed_ = false; }

  /// Reads n bytes at the position into dst and advances by the bytes read,
  /// which it returns. Fewer bytes than asked leave code 100, or the system's
  /// code when the system refused.
  std::size_t Read(void* dst, std::size_t n);
  /// True when the last read came short because the file ended there: every
  /// later read at or past the position comes short as well.
  bool HitEnd() const { return hitEnd_; }
  /// Moves to an absolute position; a negative one fails with code 131 and
  /// leaves the position where it was. A position past the end is accepted.
  void Seek(std::int32_t position);
  std::int32_t Position() const { return static_cast<std::int32_t>(position_); }
  void Close();

 private:
  /// Copies what a window holds at `at`; 0 when no window holds it.
  std::size_t FromWindows(std::int64_t at, std::uint8_t* out, std::size_t want);

  PendingIoError& io_;
  PreadFunction pread_;
  UniqueFd fd_;
  struct stat status_ {};
  std::int64_t position_ = 0;
  bool windowed_ = true;
  struct Window {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::int64_t start = 0;
    std::size_t length = 0;
  };
  Window windows_[2];
  int recent_ = 0;          ///< the window that served the last read; a refill takes the other
  std::int64_t size_ = -1;  ///< the size that fstat() gave at the open
  std::int64_t end_ = -1;   ///< the file's end once a read has met it, else -1
  bool hitEnd_ = false;
};

}  // namespace vz
