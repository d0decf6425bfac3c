// SPDX-License-Identifier: MIT
#include "scan/sfnt/cmap_table.h"

#include <algorithm>
#include <iterator>

#include "scan/sfnt/table_bytes.h"

namespace vz {
namespace {

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

/// The Unicode (platform, encoding) pairs, best first; a symbol font's 3/0 comes after.
constexpr std::uint16_t kUnicodePairs[][2] = {{3, 10}, {0, 6}, {0, 4}, {3, 1},
                                              {0, 3},  {0, 2}, {0, 1}, {0, 0}};

/// Collects the mapped code points of one subtable and its first fault.
class Decoder {
 public:
  explicit Decoder(CmapCoverage* out) : out_(out) {}

  /// Keeps the first fault; `outside` for a part that lies outside the table.
  void Fail(std::string_view what, bool outside = true) {
    if (!out_->fault) out_->fault.Fail(outside ? kIoReadShort : 0, std::string(what));
  }
  /// Adds first..last, both 32-bit code values; what lies above U+10FFFF is dropped.
  void Add(std::uint64_t first, std::uint64_t last) {
    if (first > last || first > kLastCodePoint) return;
    last = std::min<std::uint64_t>(last, kLastCodePoint);
    std::vector<CodeRange>& r = out_->ranges;
    if (!r.empty() && r.back().last + std::uint64_t{1} == first) {
      r.back().last = static_cast<std::uint32_t>(last);
    } else {
      r.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
    }
  }
  /// Adds the codes first, first+1... whose 16-bit glyph ID, one of the
  /// `count` at `at` (already bounded), is not 0.
  void AddGlyphArray(const TableBytes& s, std::size_t at, std::size_t count, std::uint64_t first) {
    for (std::size_t k = 0; k < count; ++k) {
      if (s.U16(at + 2 * k) != 0) Add(first + k, first + k);
    }
  }

  void Format0(const TableBytes& s);
  void Format4(const TableBytes& s);
  void Format6(const TableBytes& s);
  void Format10(const TableBytes& s);
  void Format12Or13(const TableBytes& s, bool sameGlyph);
  /// Decodes the subtable `s` of the given format.
  void Decode(const TableBytes& s, std::uint16_t format);

 private:
  CmapCoverage* out_;
};

// Format 0: 256 byte-sized glyph IDs after a 6-byte header.
void Decoder::Format0(const TableBytes& s) {
  const std::size_t held = std::min<std::size_t>(s.CountFrom(6, 1), 256);
  if (held < 256) Fail("glyphes cmap hors de la sous-table");
  for (std::size_t c = 0; c < held; ++c) {
    if (s.U8(6 + c) != 0) Add(c, c);
  }
}

// Format 4: segCount segments of four parallel 16-bit arrays after a 14-byte
// header (endCode, a pad, startCode, idDelta, idRangeOffset), then glyph IDs.
void Decoder::Format4(const TableBytes& s) {
  if (!s.Holds(0, 14)) {
    Fail("segments cmap hors de la sous-table");
    return;
  }
  const std::size_t segCount = s.U16(6) / 2;
  const std::size_t endAt = 14, startAt = 16 + 2 * segCount, deltaAt = 16 + 4 * segCount,
                    rangeAt = 16 + 6 * segCount;
  struct Segment {
    std::uint32_t start, end;
    std::size_t index;
  };
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < segCount; ++i) {
    if (!s.Holds(rangeAt + 2 * i, 2)) {
      Fail("segments cmap hors de la sous-table");
      break;
    }
    segments.push_back({s.U16(startAt + 2 * i), s.U16(endAt + 2 * i), i});
  }
  // Segments should come sorted and disjoint. They are taken by their start,
  // and codes a segment shares with an earlier one are not looked up again,
  // so the work stays within 65536 codes whatever the table says.
  std::stable_sort(segments.begin(), segments.end(),
                   [](const Segment& a, const Segment& b) { return a.start < b.start; });
  std::uint32_t next = 0;  // the lowest code no segment has covered yet
  for (const Segment& seg : segments) {
    if (seg.start > seg.end) continue;
    if (seg.start < next) Fail("segments cmap qui se chevauchent", false);
    const std::uint32_t from = std::max(seg.start, next);
    const std::uint32_t last = std::min<std::uint32_t>(seg.end, 0xFFFE);  // U+FFFF closes the table
    next = std::max(next, seg.end + 1);
    if (from > last) continue;
    const std::uint16_t delta = s.U16(deltaAt + 2 * seg.index);
    const std::uint16_t rangeOffset = s.U16(rangeAt + 2 * seg.index);
    if (rangeOffset == 0) {
      // Glyph (c + idDelta) mod 65536: 0 for exactly one code, c = -idDelta mod 65536.
      const std::uint32_t zero = (0x10000u - delta) & 0xFFFFu;
      if (zero < from || zero > last) {
        Add(from, last);
      } else {
        if (zero > from) Add(from, zero - 1);
        if (zero < last) Add(zero + 1, last);
      }
      continue;
    }
    // The glyph ID of c lies idRangeOffset bytes past idRangeOffset[i], plus
    // 2 (c - start): index rangeOffset/2 + (c - start) + i - segCount of the
    // array after the segments; a glyph of 0 stays 0, others get idDelta.
    const std::size_t base = rangeAt + 2 * seg.index + (rangeOffset & ~1u);
    for (std::uint32_t c = from; c <= last; ++c) {
      const std::size_t at = base + 2 * std::size_t{c - seg.start};
      if (!s.Holds(at, 2)) {
        Fail("glyphes cmap hors de la sous-table");
        break;
      }
      const std::uint16_t glyph = s.U16(at);
      if (glyph != 0 && static_cast<std::uint16_t>(glyph + delta) != 0) Add(c, c);
    }
  }
}

// Format 6: firstCode and entryCount, then entryCount 16-bit glyph IDs.
void Decoder::Format6(const TableBytes& s) {
  if (!s.Holds(0, 10)) {
    Fail("glyphes cmap hors de la sous-table");
    return;
  }
  const std::size_t first = s.U16(6), count = s.U16(8), held = s.CountFrom(10, 2);
  if (count > held) Fail("glyphes cmap hors de la sous-table");
  // A 16-bit mapping: the entries past U+FFFF are a fault, not characters.
  const std::size_t below = 0x10000 - first;
  if (std::min(count, held) > below) Fail("codes cmap au-delà de U+FFFF", false);
  AddGlyphArray(s, 10, std::min({count, held, below}), first);
}

// Format 10: a 32-bit startCharCode and numChars, then 16-bit glyph IDs.
void Decoder::Format10(const TableBytes& s) {
  if (!s.Holds(0, 20)) {
    Fail("glyphes cmap hors de la sous-table");
    return;
  }
  const std::uint64_t count = s.U32(16), held = s.CountFrom(20, 2);
  if (count > held) Fail("glyphes cmap hors de la sous-table");
  AddGlyphArray(s, 20, static_cast<std::size_t>(std::min(count, held)), s.U32(12));
}

// Formats 12 and 13: nGroups groups of startCharCode, endCharCode and a glyph
// ID, which format 12 steps along the group and format 13 keeps.
void Decoder::Format12Or13(const TableBytes& s, bool sameGlyph) {
  if (!s.Holds(0, 16)) {
    Fail("groupes cmap hors de la sous-table");
    return;
  }
  const std::uint64_t count = s.U32(12), held = s.CountFrom(16, 12);
  if (count > held) Fail("groupes cmap hors de la sous-table");
  for (std::size_t g = 0; g < std::min(count, held); ++g) {
    const std::size_t at = 16 + 12 * g;
    const std::uint32_t first = s.U32(at), last = s.U32(at + 4), glyph = s.U32(at + 8);
    if (glyph != 0) {
      Add(first, last);
    } else if (!sameGlyph && first < last) {
      Add(std::uint64_t{first} + 1, last);  // only the group's first code has glyph 0
    }
  }
}

/// Where a subtable starts and how many bytes it declares.
struct Subtable {
  std::uint16_t platformID, encodingID, format;
  std::size_t offset;
  std::uint64_t length;
};

/// The subtables of `t` that can be chosen, in file order; the faults of
/// their records go to `decoder`.
std::vector<Subtable> ListSubtables(const TableBytes& t, Decoder& decoder) {
  std::vector<Subtable> subtables;
  if (!t.Holds(0, 4)) {
    decoder.Fail("table cmap tronquée");
    return subtables;
  }
  const std::size_t numTables = t.U16(2), held = t.CountFrom(4, 8);
  if (numTables > held) decoder.Fail("table cmap tronquée");
  for (std::size_t i = 0; i < std::min(numTables, held); ++i) {
    const std::size_t at = 4 + 8 * i;
    Subtable sub{t.U16(at), t.U16(at + 2), 0, t.U32(at + 4), 0};
    if (!t.Holds(sub.offset, 4)) {
      decoder.Fail("sous-table cmap hors de la table");
      continue;
    }
    sub.format = t.U16(sub.offset);
    std::size_t header = 4;  // formats 0, 2, 4, 6: a 16-bit length at 2
    if (sub.format == 8 || sub.format == 10 || sub.format == 12 || sub.format == 13) header = 8;
    if (sub.format == 14) header = 6;
    if (!t.Holds(sub.offset, header)) {
      decoder.Fail("sous-table cmap hors de la table");
      continue;
    }
    sub.length = header == 4 ? t.U16(sub.offset + 2) : t.U32(sub.offset + header - 4);
    if (sub.length > t.size() - sub.offset) decoder.Fail("sous-table cmap hors de la table");
    if (sub.length == 0 || sub.format == 14) continue;
    subtables.push_back(sub);
  }
  return subtables;
}

/// The first subtable of the best Unicode pair, else the first 3/0 one; null for none.
const Subtable* ChooseSubtable(const std::vector<Subtable>& subtables) {
  const auto first = [&](std::uint16_t platformID, std::uint16_t encodingID) -> const Subtable* {
    for (const Subtable& sub : subtables) {
      if (sub.platformID == platformID && sub.encodingID == encodingID) return &sub;
    }
    return nullptr;
  };
  for (const auto& pair : kUnicodePairs) {
    if (const Subtable* sub = first(pair[0], pair[1])) return sub;
  }
  return first(3, 0);
}

void Decoder::Decode(const TableBytes& s, std::uint16_t format) {
  switch (format) {
    case 0:
      Format0(s);
      break;
    case 4:
      Format4(s);
      break;
    case 6:
      Format6(s);
      break;
    case 10:
      Format10(s);
      break;
    case 12:
    case 13:
      Format12Or13(s, format == 13);
      break;
    default:
      Fail("format " + std::to_string(format) + " de sous-table cmap non lu", false);
  }
}

}  // namespace

CmapCoverage ReadCmap(std::string_view table) {
  CmapCoverage out;
  Decoder decoder(&out);
  const TableBytes t(table);
  const std::vector<Subtable> subtables = ListSubtables(t, decoder);
  const Subtable* best = ChooseSubtable(subtables);
  if (best == nullptr) return out;
  out.found = true;
  out.platformID = best->platformID;
  out.encodingID = best->encodingID;
  out.format = best->format;
  // The subtable as far as its length and the table hold it.
  decoder.Decode(t.Sub(best->offset, static_cast<std::size_t>(std::min<std::uint64_t>(
                                         best->length, t.size() - best->offset))),
                 best->format);
  NormalizeRanges(&out.ranges);
  return out;
}

void NormalizeRanges(std::vector<CodeRange>* ranges) {
  std::vector<CodeRange>& r = *ranges;
  const auto byFirst = [](const CodeRange& a, const CodeRange& b) { return a.first < b.first; };
  if (!std::is_sorted(r.begin(), r.end(), byFirst)) std::sort(r.begin(), r.end(), byFirst);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (kept > 0 && std::uint64_t{r[i].first} <= std::uint64_t{r[kept - 1].last} + 1) {
      r[kept - 1].last = std::max(r[kept - 1].last, r[i].last);
    } else {
      r[kept++] = r[i];
    }
  }
  r.resize(kept);
}

std::uint64_t CodePointCount(const std::vector<CodeRange>& ranges) {
  std::uint64_t n = 0;
  for (const CodeRange& r : ranges) n += std::uint64_t{r.last} - r.first + 1;
  return n;
}

}  // namespace vz
