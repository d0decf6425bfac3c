// SPDX-License-Identifier: MIT
// csv quoting, JSON escaping and the number forms of a row.
#include "scan/record/row_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

using namespace std::string_literals;

TEST(AppendCsvField, QuotesOnlyWhatNeedsIt) {
  // A comma, a quote, LF or CR makes the field quoted, and inner quotes are doubled. Spaces at the
  // ends and UTF-8 bytes do not.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" spaced ", " spaced "},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& [text, field] : cases) {
    std::string out;
    AppendCsvField(out, text);
    EXPECT_EQ(field, out) << text;
  }
}

TEST(AppendJsonString, EscapesQuotesBackslashesAndControls) {
  // The s suffix on the control case keeps its leading NUL; as a plain C string it would be empty.
  // DEL is escaped like the controls below 0x20, while the slash and UTF-8 bytes pass through.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {"\0\x01\x1F\x7F"s, "\"\\u0000\\u0001\\u001f\\u007f\""},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"/", "\"/\""},
  };
  for (const auto& [text, json] : cases) {
    std::string out;
    AppendJsonString(out, text);
    EXPECT_EQ(json, out) << text;
  }
}

TEST(FixedText, WritesTheExactDecimal) {
  // Values are 16.16 fixed point: 0x00020042 is 2 + 66/65536 = 2.001007080078125. Sixteen fraction
  // bits need at most 16 decimals, so nothing is rounded. INT32_MIN is an edge case because its
  // magnitude does not fit an int32_t.
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "0.0"},
      {0x00010000, "1.0"},
      {0x00018000, "1.5"},
      {-0x00018000, "-1.5"},
      {-12 * 65536, "-12.0"},
      {1, "0.0000152587890625"},
      {0x00020042, "2.001007080078125"},
      {INT32_MIN, "-32768.0"},
      {INT32_MAX, "32767.9999847412109375"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(text, FixedText(value)) << value;
}

std::vector<Cell> SampleCells() {
  std::vector<Cell> cells(5);
  cells[0].SetText("a,\"b\"");
  cells[1].SetInt(-42);
  // Bits and fixed cells both hold a raw integer, and the kind selects its form: this 3 is
  // 0x00000003 in csv but 3 in JSON.
  cells[2].kind = Cell::Kind::kBits;
  cells[2].number = 3;
  cells[3].kind = Cell::Kind::kFixed;
  cells[3].number = -0x00018000;
  return cells;  // cells[4] stays null
}

TEST(AppendCsvRow, OneFieldPerCellBitsInHex) {
  std::string out;
  AppendCsvHeader(out, {"Nom", "Taille", "ulUnicodeRange1", "post.italicAngle", "Erreur"});
  // The null last cell becomes an empty field, hence the comma that ends the expected row.
  AppendCsvRow(out, SampleCells());
  EXPECT_EQ(
      "Nom,Taille,ulUnicodeRange1,post.italicAngle,Erreur\n\"a,\"\"b\"\"\",-42,0x00000003,-1.5,\n",
      out);
}

TEST(AppendJsonRow, KeysNumbersAndNull) {
  std::string out;
  AppendJsonRow(out, {"Nom", "Taille", "ulUnicodeRange1", "post.italicAngle", "Erreur"},
                SampleCells());
  EXPECT_EQ(
      "{\"Nom\":\"a,\\\"b\\\"\",\"Taille\":-42,\"ulUnicodeRange1\":3,"
      "\"post.italicAngle\":-1.5,\"Erreur\":null}\n",
      out);
}

}  // namespace
}  // namespace vz
