// SPDX-License-Identifier: MIT
// Naming strings and font bytes as UTF-8.
#include "scan/record/name_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

using namespace std::string_literals;

struct DecodeCase {
  const char* name;
  std::uint16_t platformID, encodingID;
  std::string bytes;
  std::string text;
};

TEST(DecodeNameString, DecodesByPlatformAndEncoding) {
  const DecodeCase cases[] = {
      {"Latin", 3, 1, "\0A\0b\0c"s, "Abc"},
      {"Accent", 3, 1, "\0\xE9"s, "\xC3\xA9"},
      {"BmpCjk", 0, 3, "\x4E\x2D"s, "\xE4\xB8\xAD"},
      {"SurrogatePair", 3, 10, "\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80"},
      {"LoneHigh", 3, 1, "\xD8\x3D\0A"s,
       "\xEF\xBF\xBD"
       "A"},
      {"LoneLow", 3, 1, "\xDE\x00\0A"s,
       "\xEF\xBF\xBD"
       "A"},
      {"HighAtEnd", 3, 1, "\0A\xD8\x00"s, "A\xEF\xBF\xBD"},
      {"TwoHighs", 3, 1, "\xD8\x00\xD8\x3D\xDE\x00"s, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"OddByte", 3, 1, "\0A\0"s, "A\xEF\xBF\xBD"},
      {"ZeroUnit", 3, 0, "\0\0"s, "\0"s},
      {"Symbol", 3, 0, "\xF0\x41"s, "\xEF\x81\x81"},
      {"MacRoman", 1, 0, "Caf\x8E \xDB \xF0 \xA5"s,
       "Caf\xC3\xA9 \xE2\x82\xAC \xEF\xA3\xBF \xE2\x80\xA2"},
      {"MacJapanese", 1, 1, "\x82\xA0"s, "hex:82a0"},
      {"Iso", 2, 0, "Ab"s, "hex:4162"},
      {"OtherPlatform", 4, 0, ""s, "hex:"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(c.text, DecodeNameString(c.platformID, c.encodingID, c.bytes)) << c.name;
  }
}

TEST(DecodeMacRoman, EveryByteGivesOneCharacter) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string text = DecodeMacRoman(all);
  EXPECT_EQ(ValidUtf8(text), text);
  EXPECT_EQ(all.substr(0, 128), text.substr(0, 128));
  EXPECT_EQ("\xCB\x87", text.substr(text.size() - 2));  // 0xFF is U+02C7
}

TEST(ValidUtf8, ReplacesEachInvalidByte) {
  EXPECT_EQ("a\xC3\xA9", ValidUtf8("a\xC3\xA9"));
  EXPECT_EQ(
      "\xEF\xBF\xBD"
      "a",
      ValidUtf8("\xE9"
                "a"));
  EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD", ValidUtf8("\xC0\xAF"));                  // overlong
  EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", ValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", ValidUtf8("\xF0\x9F\x98"));  // cut short
}

// Valid UTF-8 stays; every other byte and the backslash are written so that
// they can be read back.
TEST(EscapeFileName, KeepsUtf8AndGivesOtherBytesBack) {
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"caf\xC3\xA9.ttf", "caf\xC3\xA9.ttf"},
      {"caf\xE9.ttf", "caf\\xE9.ttf"},
      {"a\\xE9", "a\\\\xE9"},  // a name that looks like an escape stays apart from one
      {"\xC0\xAF\xED\xA0\x80\xF0\x9F\x98", "\\xC0\\xAF\\xED\\xA0\\x80\\xF0\\x9F\\x98"},
      {"\x01\x7F", "\x01\x7F"},  // control characters are valid UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, EscapeFileName(c.bytes)) << c.text;
  }
  EXPECT_NE(EscapeFileName("\xE9"), EscapeFileName("\xEF\xBF\xBD"));  // no longer both U+FFFD
}

TEST(EscapeBytes, KeepsPrintableAsciiOnly) {
  EXPECT_EQ("Pf\\x00\\x00", EscapeBytes("Pf\0\0"s));
  EXPECT_EQ("a\\\\b\\x7f\\xe9 ", EscapeBytes("a\\b\x7F\xE9 "));
}

}  // namespace
}  // namespace vz
