// SPDX-License-Identifier: MIT
// The naming cells of one font: the record chosen for each name ID and its bytes.
#include "scan/report/naming_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/report_reader.h"
#include "tests/support/sfnt_builder.h"

namespace vz {
namespace {

using namespace vz::test;

// ---- naming cells ----

/// The naming cells of a font whose naming table holds these records.
std::string NamingCells(const std::vector<NameEntry>& records, int* code = nullptr) {
  SfntBuilder f;
  f.AddTable("name", NameTable(records));
  Reader r(f.Bytes());
  WriteNamingCells(r.font, f.OffsetOf(0), r.report);
  if (code != nullptr) *code = r.io.code();
  return r.Report();
}

TEST(WriteNamingCells, ChoosesByPreference) {
  // The fields are platform, encoding, language, name ID and string. On platform 3, 1033 is
  // English, 1036 French, 1031 German and 1040 Italian.
  const NameEntry mac{1, 0, 0, 1, "mac"}, uni{0, 3, 0, 1, Utf16Be("uni")}, iso{2, 1, 0, 1, "iso"},
      en{3, 1, 1033, 1, Utf16Be("en")}, fr{3, 1, 1036, 1, Utf16Be("fr")},
      de{3, 1, 1031, 1, Utf16Be("de")}, it{3, 1, 1040, 1, Utf16Be("it")},
      symbol{3, 0, 1033, 1, "sym"}, symbolFr{3, 0, 1036, 1, "symfr"};
  // Every record here has name ID 1, so the other three cells stay ND.
  const std::string rest = "ND|ND|ND|";
  // Records are offered in table order, and each either replaces the one kept so far or is
  // dropped. In {symbol, mac, de, en}, "sym" survives mac and de, then gives way to en. Ties
  // depend on the kind: a later French or Macintosh record wins, but a later German one does not.
  const struct {
    const char* what;
    std::vector<NameEntry> records;
    std::string family;
  } cases[] = {
      {"Microsoft English over Macintosh", {mac, en}, Utf16Be("en")},
      {"Macintosh does not replace Microsoft", {en, mac}, Utf16Be("en")},
      {"French over English", {en, fr}, Utf16Be("fr")},
      {"English does not replace French", {fr, en}, Utf16Be("fr")},
      {"the first of two other languages", {mac, de, it}, Utf16Be("de")},
      {"a symbol record offered first stays", {symbol, mac, de}, "sym"},
      {"English replaces a symbol record", {symbol, mac, de, en}, Utf16Be("en")},
      {"unless the symbol record is French", {symbolFr, en}, "symfr"},
      {"Unicode over ISO", {iso, uni}, Utf16Be("uni")},
      {"ISO only when first", {uni, iso}, Utf16Be("uni")},
      {"Macintosh over Unicode", {uni, mac}, "mac"},
      {"the later of two French", {fr, {3, 1, 1036, 1, Utf16Be("fr2")}}, Utf16Be("fr2")},
      {"the later of two Macintosh", {mac, {1, 0, 0, 1, "mac2"}}, "mac2"},
      {"the earlier of two German", {de, {3, 1, 1031, 1, Utf16Be("de2")}}, Utf16Be("de")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.family + "|" + rest, NamingCells(c.records));
  }
}

TEST(WriteNamingCells, CellsComeInNameIdOrder) {
  // Only name IDs 1, 2, 3 and 5 have a cell, in that order whatever the order of the records; IDs
  // 0, 4 and 6 are passed over.
  EXPECT_EQ("a|b|c|d|", NamingCells({{1, 0, 0, 5, "d"},
                                     {1, 0, 0, 3, "c"},
                                     {1, 0, 0, 2, "b"},
                                     {1, 0, 0, 1, "a"},
                                     {1, 0, 0, 4, "full"},
                                     {1, 0, 0, 0, "copyright"},
                                     {1, 0, 0, 6, "ps"}}));
  EXPECT_EQ("ND|ND|ND|ND|", NamingCells({}));
  EXPECT_EQ("ND|ND|ND|ND|", NamingCells({{3, 1, 1033, 4, "x"}, {3, 1, 1033, 6, "y"}}));
}

// Bytes as they stand, but "|", CR and LF become "\": no font adds a cell or a row.
TEST(WriteNamingCells, CopiesStringBytesAsTheyStand) {
  // The explicit length keeps the bytes after the NUL.
  const std::string zeroAndBar("a\0|b", 4);
  // The replacement works byte by byte, so CR LF gives two backslashes and the LF half of a UTF-16
  // unit is changed too. A record with an empty string gives an empty cell, not ND.
  EXPECT_EQ(
      "one\\\\two|" + std::string("a\0\\b", 4) + "||" + Utf16Be("x") + std::string("\0\\|", 3),
      NamingCells({{1, 0, 0, 1, "one\r\ntwo"},
                   {1, 0, 0, 2, zeroAndBar},
                   {1, 0, 0, 3, ""},
                   {3, 1, 1033, 5, Utf16Be("x") + std::string("\0\n", 2)}}));
}

TEST(WriteNamingCells, LongStringsArriveWhole) {
  std::string longText;
  // 60000 bytes still fit the 16-bit length of a name record. The cycling letters make most lost
  // or repeated stretches show up as a mismatch.
  for (int i = 0; i < 60000; ++i) longText.push_back(static_cast<char>('a' + i % 26));
  EXPECT_EQ("ND|" + longText + "|ND|ND|", NamingCells({{1, 0, 0, 2, longText}}));
}

TEST(WriteNamingCells, MissingTableAndPositionAfterwards) {
  Reader missing(SimpleFont());
  WriteNamingCells(missing.font, kMissingTable, missing.report);
  // The marker fills the first cell and the other three are empty, so the row keeps its four bars.
  EXPECT_EQ("Name Table Missing !!!!!||||", missing.Report());

  SfntBuilder f;
  f.AddTable("name", NameTable({{1, 0, 0, 1, "a"}, {1, 0, 0, 2, "b"}}));
  Reader r(f.Bytes());
  // The starting position must not matter, since the table is found from the offset passed in.
  r.font.Seek(3);
  WriteNamingCells(r.font, f.OffsetOf(0), r.report);
  // The position ends just after the 6-byte header and the two 12-byte records, not after the
  // strings, which lie further on.
  EXPECT_EQ(static_cast<std::int32_t>(f.OffsetOf(0) + 6 + 2 * 12), r.font.Position());
  EXPECT_EQ(0, r.io.code());
}

TEST(WriteNamingCells, StringCutByTheEndOfTheFile) {
  SfntBuilder f;
  f.AddTable("name", NameTable({{1, 0, 0, 1, "abcdef"}, {1, 0, 0, 2, "ghijkl"}}));
  std::string bytes = f.Bytes();
  // Cuts the file two bytes into the second string; the header and the records before the strings
  // stay whole.
  bytes.resize(bytes.find("ghijkl") + 2);
  Reader r(bytes);
  WriteNamingCells(r.font, f.OffsetOf(0), r.report);
  EXPECT_EQ(100, r.io.code());
  // The bytes that were read stay in the cell, and the remaining cells are still written, so the
  // row is complete despite the error code.
  EXPECT_EQ("abcdef|gh|ND|ND|", r.Report());
}

TEST(WriteNamingCells, TableOffsetPastTwoGigabytesFailsItsSeek) {
  Reader r(SimpleFont());
  // As a signed 32-bit position this offset is negative; the seek is refused and the position
  // stays at 0.
  WriteNamingCells(r.font, 0x80000000u, r.report);
  // The header is then read at position 0: 00 01 00 00 00 02 is format 1, count 0.
  EXPECT_EQ(131, r.io.code());
  // A count of 0 gives the same cells as an empty table, so only the error code tells the two
  // apart.
  EXPECT_EQ("ND|ND|ND|ND|", r.Report());
}

}  // namespace
}  // namespace vz
