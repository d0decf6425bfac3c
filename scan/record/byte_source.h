// SPDX-License-Identifier: MIT
// Where the record reader takes a font file's bytes from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "scan/base/pread_function.h"
#include "scan/base/read_fault.h"

namespace vz {

/// Where a font file's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  /// Reads n bytes at `offset` into dst; offset + n never exceeds Size().
  /// `until` is where the bytes that belong with these end (their table's
  /// end, at least offset + n): a source that reads ahead, to serve the next
  /// reads without a call, reads no further, so that no byte that the
  /// reader will not use is fetched from the disk. Returns the fault of a
  /// failed read (its detail empty), or none.
  virtual ReadFault ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst,
                           std::uint64_t until) = 0;
};

/// Bytes already in memory.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  ReadFault ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst,
                   std::uint64_t until) override;

 private:
  std::string_view bytes_;
};

/// An open regular file, read with pread(); its first bytes are read once
/// and kept, since a font's directory and most of its small tables lie there.
/// A small read elsewhere reads a window from its offset on, up to the end
/// of its table, and keeps it, so that a table's header, records and strings
/// take one system call, not one each.
class FileSource : public ByteSource {
 public:
  /// Bytes read at a time past the head: a small read takes up to this many
  /// from where it starts, within its table.
  static constexpr std::size_t kWindowSize = 8192;

  FileSource(int fd, std::uint64_t size, PreadFunction pread = {})
      : fd_(fd), size_(size), pread_(std::move(pread)) {}
  std::uint64_t Size() const override { return size_; }
  ReadFault ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst,
                   std::uint64_t until) override;
  /// Reads the whole file, Size() bytes, into dst in as few calls as it
  /// takes; the fault of a failed or short read, or none.
  ReadFault ReadAll(std::uint8_t* dst) {
    return ReadFully(0, static_cast<std::size_t>(size_), dst);
  }

 private:
  ReadFault ReadFully(std::uint64_t offset, std::size_t n, std::uint8_t* dst);

  int fd_;
  std::uint64_t size_;
  PreadFunction pread_;
  // Filled by the reads alone: only their first *Length_ bytes are read.
  std::array<std::uint8_t, 4096> head_;
  std::size_t headLength_ = 0;
  bool headRead_ = false;
  std::array<std::uint8_t, kWindowSize> window_;
  std::size_t windowLength_ = 0;
  std::uint64_t windowStart_ = 0;
};

}  // namespace vz
