// SPDX-License-Identifier: MIT
#include "scan/catalog/sample_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

// Checks the sample line chosen for a face from the character ranges it maps. Each row of the
// table gives ranges, the expected line and its language, and one parameterised test runs them all
// through ExemplarSample. MapsSomeOf is checked on its own and also against every line given.
struct SampleCase {
  const char* name;
  // Both ends of a range are included: {0x386, 0x386} maps the single letter Ά.
  std::vector<CodeRange> mapped;
  const char* text;  // nullptr: no sample
  const char* language;
};

// Expected lines follow ICU 72's CLDR data and collation (Debian 12).
const SampleCase kSampleCases[] = {
    {"LatinGivesEachLetterAfterItsCapital", {{0x20, 0x7E}}, "AaBbCcDdEeFfGgHhIiJj", "en"},
    {"NoCapitalsLeavesThemOut", {{'a', 'z'}}, "abcdefghij", "en"},
    {"GreekFace", {{'A', 'Z'}, {0x386, 0x386}, {0x388, 0x3CE}}, "ΑαΆάΒβΓγΔδΕεΈέΖζΗηΉή", "el"},
    {"ArabicInWordsWithMarksOnAJoiningLetter",
     {{0x621, 0x652}, {0x670, 0x670}},
     "ءأؤإئ اآبةت ثجحخد ئً ئٌ ئٍ ئَ ئُ ئِ",
     "ar"},
    {"DevanagariMarksOnAConsonantAndAConjunct",
     {{0x900, 0x97F}},
     "ॐअआइई उऊऋऌऍ एऐऑओऔ क्ख का कि की कु कू",
     "hi"},
    {"ScriptWithoutALanguageGivesTheFacesOwnLetters", {{0x1680, 0x169C}}, "ᚁᚂᚃᚄᚅ ᚆᚇᚈᚉᚊ ᚋᚌᚍᚎᚏ", ""},
    {"MostLettersChooseTheScript", {{'a', 'c'}, {0x5D0, 0x5EA}}, "אבגדה וזחטי כךלמם", "he"},
    {"NoLetterNoSample", {{0x20, 0x40}, {0x2190, 0x21FF}}, nullptr, ""},
    {"NothingMappedNoSample", {}, nullptr, ""},
};

class SampleCases : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleCases, GivesTheLineOfALanguageTheFaceCovers) {
  const std::optional<SampleLine> line = ExemplarSample(GetParam().mapped);
  // A row without text ends here, before anything reads the empty optional.
  if (GetParam().text == nullptr) {
    EXPECT_FALSE(line.has_value()) << line->text;
    return;
  }
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(GetParam().text, line->text);
  EXPECT_EQ(GetParam().language, line->language);
  // Ties the two functions together: a sample must hold at least one character that the face maps.
  EXPECT_TRUE(MapsSomeOf(GetParam().mapped, line->text));
}

INSTANTIATE_TEST_SUITE_P(Faces, SampleCases, testing::ValuesIn(kSampleCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MapsSomeOf, LooksAtCharactersOnly) {
  const std::vector<CodeRange> latin = {{'A', 'Z'}};
  EXPECT_TRUE(MapsSomeOf(latin, "xyz Q"));
  // Case is not folded: a to z lie outside A to Z.
  EXPECT_FALSE(MapsSomeOf(latin, "abc \t\n"));
  EXPECT_FALSE(MapsSomeOf({{0x20, 0x20}}, "   "));  // white space does not count
  EXPECT_FALSE(MapsSomeOf(latin, "\xFF\xFE"));      // nor bytes that are not UTF-8
}

}  // namespace
}  // namespace vz
