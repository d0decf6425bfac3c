// SPDX-License-Identifier: MIT
#include "scan/sfnt/cmap_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/sfnt_builder.h"

namespace vz {

// Checks the cmap reader on font tables built in memory, so each expected result can be worked out
// from the segments, groups and glyph numbers written in the test. Cases builds well-formed and
// damaged tables, and a single loop passes them to ReadCmap and compares the code ranges, the
// chosen subtable and the fault text. A second test cuts a good table at each shorter length, and
// the last one checks range merging and counting directly. PrintTo lets GoogleTest show a
// mismatched range in hexadecimal; it stands outside the unnamed namespace so that
// argument-dependent lookup can find it.
void PrintTo(const CodeRange& r, std::ostream* os) { *os << std::hex << r.first << '-' << r.last; }

namespace {

using test::CmapFormat0;
using test::CmapFormat10;
using test::CmapFormat12;
using test::CmapFormat4;
using test::CmapFormat6;
using test::CmapTable;
using test::PatchU16;
using test::PatchU32;

// Format 4 requires a last segment that ends at 0xFFFF. The delta of 1 turns 0xFFFF into 0x10000,
// which is 0 in 16 bits, so this segment maps to the missing glyph and adds no range to a case.
constexpr test::Cmap4Segment kClosing{0xFFFF, 0xFFFF, 1, 0};

/// A format 4 subtable mapping first..last to glyphs 1, 2...
std::string Simple4(std::uint16_t first, std::uint16_t last) {
  // Deltas are added modulo 65536, so a negative one is stored wrapped. For first = 0x41 the delta
  // is -64, stored as 0xFFC0: 0x41 + 0xFFC0 = 0x10001, which leaves glyph 1, and 0x43 gives glyph
  // 3. The range offset of 0 means the glyph comes from the delta alone.
  return CmapFormat4({{first, last, static_cast<std::uint16_t>(1 - first), 0}, kClosing});
}

/// The table with its 16-bit or 32-bit field at `at` set to v.
std::string WithPatch(std::string table, std::size_t at, std::uint32_t v, bool wide) {
  // The offset counts from the start of the whole table, not of a subtable. The width must match
  // the field, since a wide patch on a 16-bit field would also overwrite its neighbour. The table
  // is a by-value copy, so f12 can be patched in one case and used intact in another.
  if (wide) {
    PatchU32(table, at, v);
  } else {
    PatchU16(table, at, static_cast<std::uint16_t>(v));
  }
  return table;
}

// One table and what ReadCmap must report for it. Ranges and error are independent: a damaged
// table may still yield the ranges that could be read, so a case can expect both.
struct CmapCase {
  CmapCase(const char* n, std::string t, std::vector<CodeRange> r, std::uint16_t p, std::uint16_t e,
           std::uint16_t f, std::string err = "")
      : name(n),
        table(std::move(t)),
        ranges(std::move(r)),
        platformID(p),
        encodingID(e),
        format(f),
        error(std::move(err)) {}
  const char* name;
  std::string table;
  std::vector<CodeRange> ranges;
  std::uint16_t platformID, encodingID, format;  // format 0xFFFF: nothing found
  // Empty means that no fault may be reported; the constructor's default makes that the
  // expectation for well-formed tables.
  std::string error;
};

std::vector<CmapCase> Cases() {
  // The cmap header takes 4 bytes and each encoding record 8. With two records the first subtable
  // starts at 4 + 16 = 20 instead, which is why ZeroLengthNotChosen spells out its own sum.
  constexpr std::size_t kFirst = 4 + 8;  // the first subtable of a one-record table
  // A format 12 group numbers its glyphs upwards from its start glyph, so 0x30 gets glyph 0 and
  // counts as unmapped, while 0x31 and 0x32 get 1 and 2.
  const std::string f12 = CmapTable({{3, 10, CmapFormat12({{0x30, 0x32, 0}, {0x50, 0x50, 9}})}});
  std::vector<std::uint16_t> ones(0x4000, 1);
  std::vector<test::Cmap4Segment> overlapping;
  for (std::uint16_t i = 0; i < 2000; ++i) {
    // A range offset counts bytes from its own slot to the glyph array. With 2001 slots, slot 0
    // needs 4002 and slot 1999 needs 4, so all 2000 segments read the same entries and code c
    // finds ones[c].
    overlapping.push_back({0, 0x3FFF, 0, static_cast<std::uint16_t>(2 * (2001 - i))});
  }
  // This is the 2001st segment, already counted in the offsets above; without it they would all
  // point one entry too far.
  overlapping.push_back(kClosing);
  // A glyph array entry of 0 stays missing, and the delta applies only to the others. In
  // Format4GlyphArrayWithDelta, 0xFFF9 acts as -7: entries 5, 0, 7, 8 become 0xFFFE, missing, 0
  // and 1, leaving 0x61 and 0x64.
  return {
      {"Format4Delta", CmapTable({{3, 1, Simple4(0x41, 0x43)}}), {{0x41, 0x43}}, 3, 1, 4},
      {"Format4DeltaGivesZeroOnce",
       CmapTable({{3, 1, CmapFormat4({{0x20, 0x30, 0x10000 - 0x25, 0}, kClosing})}}),
       {{0x20, 0x24}, {0x26, 0x30}},
       3,
       1,
       4},
      // idRangeOffset 4 from the first of two: glyphIdArray[0] for 0x61.
      {"Format4GlyphArray",
       CmapTable({{3, 1, CmapFormat4({{0x61, 0x64, 0, 4}, kClosing}, {5, 0, 7, 8})}}),
       {{0x61, 0x61}, {0x63, 0x64}},
       3,
       1,
       4},
      {"Format4GlyphArrayWithDelta",
       CmapTable({{3, 1, CmapFormat4({{0x61, 0x64, 0xFFF9, 4}, kClosing}, {5, 0, 7, 8})}}),
       {{0x61, 0x61}, {0x64, 0x64}},
       3,
       1,
       4},
      {"Format4NeverCountsFFFF",
       CmapTable({{3, 1, CmapFormat4({{0xFFF0, 0xFFFF, 1, 0}})}}),
       {{0xFFF0, 0xFFFE}},
       3,
       1,
       4},
      {"Format12BeforeFormat4",
       CmapTable({{3, 1, Simple4(0x41, 0x43)},
                  {3, 10, CmapFormat12({{0x1F600, 0x1F601, 10}, {0x41, 0x41, 3}})}}),
       {{0x41, 0x41}, {0x1F600, 0x1F601}},
       3,
       10,
       12},
      {"Format12FirstGlyphZero", f12, {{0x31, 0x32}, {0x50, 0x50}}, 3, 10, 12},
      {"Format13GlyphZeroWholeGroup",
       CmapTable({{0, 6, CmapFormat12({{0x100, 0x1FF, 0}, {0x2000, 0x2002, 9}}, 13)}}),
       {{0x2000, 0x2002}},
       0,
       6,
       13},
      {"Unicode04BeforeWindowsBmp",
       CmapTable({{3, 1, Simple4(0x41, 0x41)}, {0, 4, CmapFormat12({{0x42, 0x42, 1}})}}),
       {{0x42, 0x42}},
       0,
       4,
       12},
      {"Format0",
       CmapTable({{1, 0, CmapFormat0({1, 1})}, {0, 3, CmapFormat0({0, 2, 0, 3, 4})}}),
       {{1, 1}, {3, 4}},
       0,
       3,
       0},
      {"Format6",
       CmapTable({{3, 1, CmapFormat6(0x391, {1, 2, 0, 4})}}),
       {{0x391, 0x392}, {0x394, 0x394}},
       3,
       1,
       6},
      {"Format10",
       CmapTable({{0, 4, CmapFormat10(0x10000, {0, 3, 4})}}),
       {{0x10001, 0x10002}},
       0,
       4,
       10},
      {"SymbolFont",
       CmapTable({{1, 0, CmapFormat0({1, 1})}, {3, 0, Simple4(0xF020, 0xF07E)}}),
       {{0xF020, 0xF07E}},
       3,
       0,
       4},
      {"UnicodeBeforeSymbol",
       CmapTable({{3, 0, Simple4(0xF020, 0xF07E)}, {3, 1, Simple4(0x41, 0x41)}}),
       {{0x41, 0x41}},
       3,
       1,
       4},
      {"NoUnicodeSubtable", CmapTable({{1, 0, CmapFormat0({1, 1})}}), {}, 0, 0, 0xFFFF},
      {"FirstOfAPairWins",
       CmapTable({{3, 1, Simple4(0x41, 0x41)}, {3, 1, Simple4(0x42, 0x42)}}),
       {{0x41, 0x41}},
       3,
       1,
       4},
      {"ZeroLengthNotChosen",
       WithPatch(CmapTable({{3, 10, CmapFormat12({{0x42, 0x42, 1}})}, {3, 1, Simple4(0x41, 0x41)}}),
                 4 + 16 + 4, 0, true),
       {{0x41, 0x41}},
       3,
       1,
       4},
      {"Format14NotChosen",
       CmapTable(
           {{3, 10, std::string("\0\x0e\0\0\0\x0a\0\0\0\0", 10)}, {3, 1, Simple4(0x41, 0x41)}}),
       {{0x41, 0x41}},
       3,
       1,
       4},
      {"AboveUnicodeDropped",
       CmapTable({{3, 10, CmapFormat12({{0x10FFFE, 0x110005, 1}})}}),
       {{0x10FFFE, 0x10FFFF}},
       3,
       10,
       12},
      {"Format2NotRead",
       CmapTable({{3, 1, std::string("\0\x02\x02\x06", 4) + std::string(514, '\0')}}),
       {},
       3,
       1,
       2,
       "format 2 de sous-table cmap non lu"},
      // Faults: the error, and what the bytes give safely.
      {"TableTooShort", std::string(3, '\0'), {}, 0, 0, 0xFFFF, "table cmap tronquée"},
      {"MoreRecordsThanFit",
       WithPatch(CmapTable({{3, 1, Simple4(0x41, 0x41)}}), 2, 0xFFFF, false),
       {{0x41, 0x41}},
       3,
       1,
       4,
       "table cmap tronquée"},
      {"SubtableOutsideTable",
       WithPatch(CmapTable({{3, 10, CmapFormat12({{0x42, 0x42, 1}})}, {3, 1, Simple4(0x41, 0x41)}}),
                 8, 0xFFFFFFF0, true),
       {{0x41, 0x41}},
       3,
       1,
       4,
       "sous-table cmap hors de la table"},
      {"SubtableLengthPastTable",
       WithPatch(CmapTable({{3, 1, Simple4(0x41, 0x43)}}), kFirst + 2, 0xFFF0, false),
       {{0x41, 0x43}},
       3,
       1,
       4,
       "sous-table cmap hors de la table"},
      {"GroupCountPastSubtable",
       WithPatch(f12, kFirst + 12, 0xFFFFFFFF, true),
       {{0x31, 0x32}, {0x50, 0x50}},
       3,
       10,
       12,
       "groupes cmap hors de la sous-table"},
      {"SegmentCountPastSubtable",
       WithPatch(CmapTable({{3, 1, Simple4(0x41, 0x43)}}), kFirst + 6, 0xFFFE, false),
       {},
       3,
       1,
       4,
       "segments cmap hors de la sous-table"},
      {"GlyphIndexPastSubtable",
       CmapTable({{3, 1, CmapFormat4({{0x61, 0x64, 0, 0x1000}, kClosing}, {5})}}),
       {},
       3,
       1,
       4,
       "glyphes cmap hors de la sous-table"},
      {"Format6CountPastSubtable",
       WithPatch(CmapTable({{3, 1, CmapFormat6(0x391, {1, 2})}}), kFirst + 8, 0xFFFF, false),
       {{0x391, 0x392}},
       3,
       1,
       6,
       "glyphes cmap hors de la sous-table"},
      // A 16-bit subtable never maps past U+FFFF.
      {"Format6PastFFFF",
       CmapTable({{3, 1, CmapFormat6(0xFFF8, std::vector<std::uint16_t>(16, 1))}}),
       {{0xFFF8, 0xFFFF}},
       3,
       1,
       6,
       "codes cmap au-delà de U+FFFF"},
      {"Format10CountPastSubtable",
       WithPatch(CmapTable({{0, 4, CmapFormat10(0x10000, {1})}}), kFirst + 16, 0xFFFFFFFF, true),
       {{0x10000, 0x10000}},
       0,
       4,
       10,
       "glyphes cmap hors de la sous-table"},
      {"Format0Short",
       CmapTable({{0, 3, CmapFormat0({0, 2, 0, 3, 4})}}).substr(0, kFirst + 6 + 4),
       {{1, 1}, {3, 3}},
       0,
       3,
       0,
       "sous-table cmap hors de la table"},
      {"OverlappingSegments",
       CmapTable({{3, 1, CmapFormat4({{0x41, 0x45, 0, 0}, {0x43, 0x48, 0, 0}, kClosing})}}),
       {{0x41, 0x48}},
       3,
       1,
       4,
       "segments cmap qui se chevauchent"},
      // The second segment's glyphs are found from its own start, 0x43.
      {"OverlapKeepsGlyphPositions",
       CmapTable(
           {{3, 1,
             CmapFormat4({{0x41, 0x45, 0, 0}, {0x43, 0x48, 0, 4}, kClosing}, {0, 0, 0, 9, 9, 0})}}),
       {{0x41, 0x47}},
       3,
       1,
       4,
       "segments cmap qui se chevauchent"},
      {"UnsortedDisjointSegments",
       CmapTable({{3, 1, CmapFormat4({{0x61, 0x62, 0, 0}, {0x41, 0x42, 0, 0}, kClosing})}}),
       {{0x41, 0x42}, {0x61, 0x62}},
       3,
       1,
       4},
      // 2000 segments over the same 16384 codes: each code is looked up once.
      {"ManyOverlappingSegments",
       CmapTable({{3, 1, CmapFormat4(overlapping, ones)}}),
       {{0, 0x3FFF}},
       3,
       1,
       4,
       "segments cmap qui se chevauchent"},
  };
}

TEST(ReadCmap, Cases) {
  for (const CmapCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const CmapCoverage got = ReadCmap(c.table);
    EXPECT_EQ(c.ranges, got.ranges);
    // Compared for good tables too, so an unexpected fault fails a case even when its ranges are
    // right.
    EXPECT_EQ(c.error, got.fault.detail);
    EXPECT_EQ(c.format != 0xFFFF, got.found);
    // When nothing is found, the zero IDs in the case are only fillers and are not compared.
    if (c.format != 0xFFFF) {
      EXPECT_EQ(c.platformID, got.platformID);
      EXPECT_EQ(c.encodingID, got.encodingID);
      EXPECT_EQ(c.format, got.format);
    }
  }
}

// Every shorter copy of a good table either decodes the same or says why not.
TEST(ReadCmap, EveryTruncationGivesTheRangesOrAnError) {
  const std::string table =
      CmapTable({{3, 1, CmapFormat4({{0x61, 0x64, 0, 4}, kClosing}, {5, 0, 7, 8})},
                 {3, 10, CmapFormat12({{0x20, 0x7E, 1}, {0x1F600, 0x1F64F, 100}})}});
  const CmapCoverage full = ReadCmap(table);
  // The full table must be free of faults, or its ranges would be no measure for the shorter
  // copies.
  ASSERT_FALSE(full.fault);
  for (std::size_t n = 0; n < table.size(); ++n) {
    SCOPED_TRACE(n);
    const std::string prefix = table.substr(0, n);  // its own buffer: ASan sees a read past it
    const CmapCoverage got = ReadCmap(prefix);
    // A cut may lose the preferred format 12 subtable and leave other ranges; that is accepted
    // only with a fault set.
    EXPECT_TRUE(got.fault || got.ranges == full.ranges);
  }
}

TEST(NormalizeRanges, SortsAndMergesOverlappingAndTouching) {
  // Unsorted on purpose: {1, 3} and {4, 4} merely touch, {10, 12} and {11, 20} overlap, and {30,
  // 30} stays apart because 21 to 29 are absent.
  std::vector<CodeRange> r = {{10, 12}, {1, 3}, {4, 4}, {11, 20}, {30, 30}, {0x10FFFF, 0x10FFFF}};
  NormalizeRanges(&r);
  EXPECT_EQ((std::vector<CodeRange>{{1, 4}, {10, 20}, {30, 30}, {0x10FFFF, 0x10FFFF}}), r);
  // Both ends of a range count, so 10 to 20 is 11 code points and the total is 17.
  EXPECT_EQ(4u + 11u + 1u + 1u, CodePointCount(r));
}

}  // namespace
}  // namespace vz
