// SPDX-License-Identifier: MIT
// The reads of one font file for its record rows: every byte asked of the
// source is counted, and no read goes past the file's end or a fixed bound
// per file, whatever the file's length fields say.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/base/read_fault.h"
#include "scan/record/byte_source.h"

namespace vz {

/// The most bytes read from one font file for its rows, a collection's
/// members all together; enough for the headers and names of any real font.
inline constexpr std::uint64_t kReadBoundPerFile = std::uint64_t{16} << 20;

/// Where a table lies in a file: its offset, how many of its bytes the file
/// holds and how many its record declares.
struct TableSpan {
  bool present = false;
  std::uint64_t offset = 0;
  std::uint64_t held = 0;
  std::uint64_t length = 0;
};

/// The bounded reads of one file.
class FileReads {
 public:
  explicit FileReads(ByteSource& source, std::uint64_t bound = kReadBoundPerFile)
      : source_(source), bound_(bound) {}

  std::uint64_t Size() const { return source_.Size(); }
  /// How many of the `n` bytes at `offset` the file holds.
  std::uint64_t Held(std::uint64_t offset, std::uint64_t n) const {
    return offset >= Size() ? 0 : std::min(n, Size() - offset);
  }
  /// Reads into `out` the n bytes at `offset`, as many as the file holds;
  /// false, with the reason in `error` (unless it holds one), when it holds fewer, when the read
  /// fails, or when the read would pass the file's bound (then `out` is empty).
  /// `until` is the end of the table whose other bytes are read next (the
  /// source may read that far at once); by default, nothing past these.
  bool Fetch(std::uint64_t offset, std::uint64_t n, std::string* out, std::string_view what,
             ReadFault& error, std::uint64_t until = 0);
  /// Whether a read was refused for the bound: nothing more of the file is read.
  bool Exhausted() const { return exhausted_; }
  std::uint64_t Used() const { return used_; }

 private:
  ByteSource& source_;
  std::uint64_t bound_;
  std::uint64_t used_ = 0;
  bool exhausted_ = false;
};

}  // namespace vz
