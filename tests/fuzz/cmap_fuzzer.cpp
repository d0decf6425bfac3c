// SPDX-License-Identifier: MIT
// Fuzz target over the table decoders of a face's coverage: the bytes are a
// font file (its cmap and fvar tables are cut out) or, otherwise, one table.
// Each table is decoded from a copy of exactly its size. The cmap reader's
// ranges must be sorted, disjoint and within Unicode, and their count equal
// that of an independent walk of the same subtable, code by code. Without
// libFuzzer, main() replays files and folders of inputs.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scan/be_field.h"
#include "scan/cmap_table.h"
#include "scan/fvar_table.h"
#include "tests/fuzz/replay_main.h"

namespace {

[[noreturn]] void Fail(const char* what, unsigned long long a = 0, unsigned long long b = 0) {
  std::fprintf(stderr, "cmap_fuzzer: %s (%llu, %llu)\n", what, a, b);
  std::abort();
}

std::uint32_t U16(std::string_view b, std::size_t at) {
  return at + 2 <= b.size() ? vz::BigEndian16(reinterpret_cast<const std::uint8_t*>(b.data()) + at)
                            : 0;
}
std::uint32_t U32(std::string_view b, std::size_t at) {
  return at + 4 <= b.size() ? vz::BigEndian32(reinterpret_cast<const std::uint8_t*>(b.data()) + at)
                            : 0;
}

/// The subtable the reader should choose, as far as the table holds it; empty
/// when there is none.
std::string_view ChosenSubtable(std::string_view table) {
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
bool WalkCount(std::string_view table, std::uint64_t* count) {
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
      for (std::size_t i = 0; s.size() >= 14 && ranges + 2 * i + 2 <= s.size(); ++i) {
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
      for (std::size_t k = 0; k < U16(s, 8) && 10 + 2 * k + 2 <= s.size(); ++k)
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

void CheckCmap(std::string_view table) {
  const vz::CmapCoverage got = vz::ReadCmap(table);
  for (std::size_t i = 0; i < got.ranges.size(); ++i) {
    const vz::CodeRange& r = got.ranges[i];
    if (r.first > r.last || r.last > 0x10FFFF) Fail("bad range", r.first, r.last);
    if (i > 0 && std::uint64_t{got.ranges[i - 1].last} + 1 >= r.first)
      Fail("ranges not sorted, disjoint and apart", got.ranges[i - 1].last, r.first);
  }
  std::uint64_t walked = 0;
  if (WalkCount(table, &walked) && walked != vz::CodePointCount(got.ranges))
    Fail("count differs from the walk", vz::CodePointCount(got.ranges), walked);
}

void CheckFvar(std::string_view table) {
  const vz::FvarSummary got = vz::ReadFvar(table);
  for (char c : got.axes)
    if (c < 0x20 || c > 0x7E) Fail("axes text not printable ASCII", std::uint8_t(c));
  if (got.axes.size() > table.size() * 8) Fail("more axes than the table holds", got.axes.size());
  if (got.instances > table.size() / 4) Fail("more instances than the table holds", got.instances);
}

/// Runs `check` on a copy of exactly the table's size, so that
/// AddressSanitizer sees any read past it.
void OnExactCopy(std::string_view table, void (*check)(std::string_view)) {
  std::unique_ptr<char[]> exact(new char[table.size() + 1]);
  std::memcpy(exact.get(), table.data(), table.size());
  check(std::string_view(exact.get(), table.size()));
}

/// The table `tag` of the face whose directory starts at `face`, as far as
/// the file holds it; false when there is none.
bool FindTable(std::string_view file, std::size_t face, const char* tag, std::string_view* out) {
  const std::size_t numTables = U16(file, face + 4);
  for (std::size_t i = 0; i < numTables; ++i) {
    const std::size_t at = face + 12 + 16 * i;
    if (at > file.size() || file.size() - at < 16) return false;
    if (file.compare(at, 4, tag) != 0) continue;
    const std::size_t offset = U32(file, at + 8);
    if (offset > file.size()) return false;
    *out = file.substr(offset, U32(file, at + 12));
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::size_t> faces;
  if (bytes.substr(0, 4) == "ttcf") {
    for (std::size_t i = 0; i < U32(bytes, 8) && i < 8; ++i)
      faces.push_back(U32(bytes, 12 + 4 * i));
  } else if (bytes.substr(0, 4) == std::string_view("\0\1\0\0", 4) ||
             bytes.substr(0, 4) == "true" || bytes.substr(0, 4) == "OTTO") {
    faces.push_back(0);
  }
  if (faces.empty()) {  // one table
    OnExactCopy(bytes, CheckCmap);
    OnExactCopy(bytes, CheckFvar);
    return 0;
  }
  for (std::size_t face : faces) {
    std::string_view table;
    if (FindTable(bytes, face, "cmap", &table)) OnExactCopy(table, CheckCmap);
    if (FindTable(bytes, face, "fvar", &table)) OnExactCopy(table, CheckFvar);
  }
  return 0;
}

#ifndef VZ_FUZZ_NO_MAIN
int main(int argc, char** argv) {
  return vz::test::ReplayInputs(argc, argv, LLVMFuzzerTestOneInput);
}
#endif
