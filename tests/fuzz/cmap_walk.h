// SPDX-License-Identifier: MIT
// An independent walk of a cmap table for the fuzz targets: the subtable
// chosen by the reader's preference, its mapped code points counted one by
// one.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "scan/sfnt/be_field.h"

namespace vz::test {

inline std::uint32_t U16(std::string_view b, std::size_t at) {
  return at + 2 <= b.size() ? vz::BigEndian16(reinterpret_cast<const std::uint8_t*>(b.data()) + at)
                            : 0;
}
inline std::uint32_t U32(std::string_view b, std::size_t at) {
  return at + 4 <= b.size() ? vz::BigEndian32(reinterpret_cast<const std::uint8_t*>(b.data()) + at)
                            : 0;
}

/// The subtable the reader should choose, as far as the table holds it; empty
/// when there is none.
inline std::string_view ChosenSubtable(std::string_view table) {
  const std::size_t n =
      table.size() < 4 ? 0 : std::min<std::size_t>(U16(table, 2), (table.size() - 4) / 8);
  const std::uint32_t pairs[][2] = {{3, 10}, {0, 6}, {0, 4}, {3, 1}, {0, 3},
                                    {0, 2},  {0, 1}, {0, 0}, {3, 0}};
  for (const auto& pair : pairs) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t offset = U32(table, 8 + 8 * i);
      if (U16(table, 4 + 8 * i) != pair[0] || U16(table, 6 + 8 * i) != pair[1]) continue;
      if (offset >= table.size() || table.size() - offset < 4) continue;
      const std::uint32_t format = U16(table, offset);
      const std::size_t header = (format == 8 || format == 10 || format == 12 || format == 13) ? 8
                                 : format == 14                                                ? 6
                                                                                               : 4;
      if (table.size() - offset < header) continue;
      const std::uint64_t length =
          header == 4 ? U16(table, offset + 2) : U32(table, offset + header - 4);
      if (length == 0 || format == 14) continue;
      return table.substr(offset, length);
    }
  }
  return {};
}

/// The code points the chosen subtable maps to a glyph other than 0, counted
/// one by one; false when the walk would be too long or the segments of a
/// format 4 overlap (the reader then looks each code up once only).
inline bool WalkCount(std::string_view table, std::uint64_t* count) {
  const std::string_view s = ChosenSubtable(table);
  static std::vector<std::uint64_t> mapped(0x110000 / 64), seen(0x10000 / 64);
  std::fill(mapped.begin(), mapped.end(), 0);
  std::fill(seen.begin(), seen.end(), 0);
  std::uint64_t work = 0;
  const auto mark = [&](std::uint64_t c, std::uint64_t glyph) {
    if (c <= 0x10FFFF && glyph != 0) mapped[c / 64] |= std::uint64_t{1} << (c % 64);
  };
  switch (U16(s, 0)) {
    case 0:
      for (std::size_t c = 0; c < 256 && 6 + c < s.size(); ++c) mark(c, std::uint8_t(s[6 + c]));
      break;
    case 4: {
      const std::size_t segCount = U16(s, 6) / 2, ranges = 16 + 6 * segCount;
      for (std::size_t i = 0; i < segCount && s.size() >= 14 && ranges + 2 * i + 2 <= s.size();
           ++i) {
        const std::uint32_t end = U16(s, 14 + 2 * i), start = U16(s, 16 + 2 * segCount + 2 * i);
        const std::uint32_t delta = U16(s, 16 + 4 * segCount + 2 * i);
        const std::uint32_t rangeOffset = U16(s, ranges + 2 * i);
        for (std::uint32_t c = start; c <= end && c <= 0xFFFE; ++c) {
          if ((seen[c / 64] >> (c % 64) & 1) != 0 || ++work > (1u << 18)) return false;
          seen[c / 64] |= std::uint64_t{1} << (c % 64);
          std::uint32_t glyph = (c + delta) & 0xFFFF;
          if (rangeOffset != 0) {
            const std::size_t at = ranges + 2 * i + (rangeOffset & ~1u) + 2 * (c - start);
            glyph = U16(s, at);
            if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
          }
          mark(c, glyph);
        }
      }
      break;
    }
    case 6:
      for (std::size_t k = 0;
           k < U16(s, 8) && 10 + 2 * k + 2 <= s.size() && U16(s, 6) + k <= 0xFFFF; ++k)
        mark(U16(s, 6) + k, U16(s, 10 + 2 * k));
      break;
    case 10:
      for (std::uint64_t k = 0; k < U32(s, 16) && 20 + 2 * k + 2 <= s.size(); ++k)
        mark(U32(s, 12) + k, U16(s, 20 + 2 * k));
      break;
    case 12:
    case 13:
      for (std::uint64_t g = 0; g < U32(s, 12) && 16 + 12 * g + 12 <= s.size(); ++g) {
        const std::uint64_t first = U32(s, 16 + 12 * g), last = U32(s, 20 + 12 * g);
        const std::uint64_t glyph = U32(s, 24 + 12 * g);
        for (std::uint64_t c = first; c <= last && c <= 0x10FFFF; ++c) {
          if (++work > (1u << 18)) return false;
          mark(c, U16(s, 0) == 12 ? glyph + (c - first) : glyph);
        }
      }
      break;
    default:
      break;
  }
  *count = 0;
  for (std::uint64_t word : mapped) *count += static_cast<std::uint64_t>(std::popcount(word));
  return true;
}

}  // namespace vz::test
