// SPDX-License-Identifier: MIT
// The bytes of a font table as its parsers read them: every read is checked
// against their size, so that no offset, length or count that the table
// holds can lead a read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "scan/sfnt/be_field.h"

namespace vz {

/// The bytes of a table, or of a part of one, read by position. Each read
/// checks its span in the overflow-safe form `n > size || at > size - n`
/// (never `at + n > size`, which can wrap). A read outside gives 0 for a
/// field and nothing for a span: never a byte that is not there.
class TableBytes {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  TableBytes() = default;
  explicit TableBytes(std::string_view bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::string_view view() const { return bytes_; }

  /// Whether the `n` bytes at `at` all lie inside.
  bool Holds(std::size_t at, std::size_t n) const {
    return !(n > bytes_.size() || at > bytes_.size() - n);
  }
  /// How many whole items of `itemSize` bytes lie from `at` to the end: 0
  /// when `at` is past it (or `itemSize` is 0).
  std::size_t CountFrom(std::size_t at, std::size_t itemSize) const {
    return itemSize == 0 || at > bytes_.size() ? 0 : (bytes_.size() - at) / itemSize;
  }

  /// Big-endian fields at `at`; 0 when they do not lie inside.
  std::uint8_t U8(std::size_t at) const { return Holds(at, 1) ? Data()[at] : 0; }
  std::uint16_t U16(std::size_t at) const { return Holds(at, 2) ? BigEndian16(Data() + at) : 0; }
  std::int16_t S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const { return Holds(at, 4) ? BigEndian32(Data() + at) : 0; }

  /// The `n` bytes at `at`; empty when they do not all lie inside.
  std::string_view View(std::size_t at, std::size_t n) const {
    return Holds(at, n) ? bytes_.substr(at, n) : std::string_view();
  }
  /// The bytes from `at` on, at most `n` of them; empty when `at` is past the end.
  TableBytes Sub(std::size_t at, std::size_t n = npos) const {
    return at >= bytes_.size() ? TableBytes() : TableBytes(bytes_.substr(at, n));
  }

  /// Copies the record at `at` (a struct of byte fields, whose layout is the
  /// file's); false, leaving `*out` as it was, when it does not lie inside.
  template <typename Record>
  bool Read(std::size_t at, Record* out) const {
    static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
    if (!Holds(at, sizeof(Record))) return false;
    std::memcpy(out, bytes_.data() + at, sizeof(Record));
    return true;
  }

 private:
  const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(bytes_.data()); }

  std::string_view bytes_;
};

}  // namespace vz
