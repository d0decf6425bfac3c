// SPDX-License-Identifier: MIT
#include "scan/record/coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace vz {
namespace {

// Checks what is derived from a face's code point ranges: counts by script, the languages covered
// and whether a needed text is mapped. The same range type runs through it all, since the text
// parser produces ranges that the cover test then looks for in those of a face. Results given as
// text are split into words here, so that a language tag is compared whole. Hand-made ranges stand
// in for fonts, and single letters are left out to show which one decides.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Compares whole words, so "sr" would not be found in a list that holds only "sr-Latn".
bool Has(const std::vector<std::string>& words, const std::string& w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

// Counts add up across ranges: A-Z and a-z give 26 + 26 = 52 for Latn. Three scripts tie at 2 and
// come in the order of their codes, Cyrl, Grek, Zinh.
TEST(ScriptCounts, LargestFirstTiesByCodeCommonAndInheritedIncluded) {
  const std::vector<CodeRange> ranges = {
      {'0', '9'},       // Zyyy
      {'A', 'Z'},       // Latn
      {'a', 'z'},       // Latn
      {0x300, 0x301},   // Zinh
      {0x391, 0x392},   // Grek
      {0x410, 0x411},   // Cyrl
      {0xE000, 0xE000}  // private use: Zzzz
  };
  EXPECT_EQ("Latn:52 Zyyy:10 Cyrl:2 Grek:2 Zinh:2 Zzzz:1", ScriptCounts(ranges));
  EXPECT_EQ("", ScriptCounts({}));
}

// One range over the whole code space meets every script run once.
TEST(ScriptCounts, RangeAcrossEveryScriptRun) {
  const std::string all = ScriptCounts({{0, 0x10FFFF}});
  std::uint64_t total = 0;
  // Each word has the form "Latn:52", so the number starts after the colon. The sum must be
  // 0x110000, or 1,114,112: a code point skipped or counted twice at the border of two runs would
  // change it.
  for (const std::string& w : Words(all)) total += std::stoull(w.substr(w.find(':') + 1));
  EXPECT_EQ(0x110000u, total);
}

TEST(CoveredLanguages, NeedsEveryExemplarInBothCases) {
  std::vector<CodeRange> latin1 = {{0x20, 0x7E}, {0xA0, 0xFF}};
  std::vector<std::string> got = Words(CoveredLanguages(latin1));
  EXPECT_TRUE(Has(got, "en"));
  EXPECT_TRUE(Has(got, "de"));   // ß, and "SS" as its upper case needs only S
  EXPECT_FALSE(Has(got, "fr"));  // œ, Œ and Ÿ lie outside Latin-1
  EXPECT_FALSE(Has(got, "ru"));
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));

  latin1.push_back({0x152, 0x153});
  latin1.push_back({0x178, 0x178});
  EXPECT_TRUE(Has(Words(CoveredLanguages(latin1)), "fr"));
  // Replaces only the range added last, U+0178, and leaves œ and Œ in place, so the lost match is
  // due to Ÿ alone.
  latin1.back() = {0x179, 0x179};  // Ÿ gone: the upper case counts too
  EXPECT_FALSE(Has(Words(CoveredLanguages(latin1)), "fr"));

  EXPECT_EQ("", CoveredLanguages({}));
}

// Simple case mappings only: Turkish needs İ and ı, not the U+0307 of İ's
// full lowercase; Greek needs ΐ and ΰ, not the U+0308 and U+0301 of their
// full uppercase.
TEST(CoveredLanguages, SimpleCaseMappingsOnly) {
  const std::vector<CodeRange> turkish = {
      {0x20, 0x7E}, {0xA0, 0xFF}, {0x11E, 0x11F}, {0x130, 0x131}, {0x15E, 0x15F}};
  EXPECT_TRUE(Has(Words(CoveredLanguages(turkish)), "tr"));
  // Differs from the range set above by U+0130 only; ı at U+0131 is still there.
  const std::vector<CodeRange> noDotted = {
      {0x20, 0x7E}, {0xA0, 0xFF}, {0x11E, 0x11F}, {0x131, 0x131}, {0x15E, 0x15F}};
  EXPECT_FALSE(Has(Words(CoveredLanguages(noDotted)), "tr"));  // İ is a letter of its own

  const std::vector<CodeRange> greek = {{0x20, 0x7E}, {0x370, 0x3FF}};
  EXPECT_TRUE(Has(Words(CoveredLanguages(greek)), "el"));
  // The gap between 0x3C1 and 0x3C3 removes just U+03C2, the final sigma.
  const std::vector<CodeRange> noFinalSigma = {{0x20, 0x7E}, {0x370, 0x3C1}, {0x3C3, 0x3FF}};
  EXPECT_FALSE(Has(Words(CoveredLanguages(noFinalSigma)), "el"));

  // The ids and the text agree.
  std::string joined;
  // An id is an index into KnownLanguages(), and the ids come in the same order as the tags of the
  // text.
  for (const std::uint16_t id : CoveredLanguageIds(greek))
    joined += (joined.empty() ? "" : " ") + KnownLanguages()[id];
  EXPECT_EQ(CoveredLanguages(greek), joined);
}

TEST(FindLanguage, TagsCaseIgnoredAndNearestForUnknown) {
  const std::vector<std::string>& tags = KnownLanguages();
  // Stops the test on -1, which the cast to size_t below would turn into a huge index.
  ASSERT_GE(FindLanguage("vi"), 0);
  EXPECT_EQ("vi", tags[static_cast<std::size_t>(FindLanguage("vi"))]);
  // Hyphen and underscore count as the same separator when a tag is looked up.
  EXPECT_EQ(FindLanguage("sr-Latn"), FindLanguage("SR_latn"));
  EXPECT_EQ(-1, FindLanguage("fr-CA"));
  EXPECT_EQ(-1, FindLanguage("xx-nowhere"));
  EXPECT_EQ(-1, FindLanguage(""));

  const std::vector<std::string> near = NearestLanguages("sr-latin");
  EXPECT_TRUE(Has(near, "sr-Latn"));
  EXPECT_LE(near.size(), 5u);
  // Suggestions number five at most and are sorted as text, so the first is not necessarily the
  // closest.
  EXPECT_TRUE(std::is_sorted(near.begin(), near.end()));
  EXPECT_TRUE(Has(NearestLanguages("EL"), "el"));
}

TEST(CountScripts, SameAsTheText) {
  // 26 letters, 10 digits and 2 Greek letters have distinct counts, so no tie affects the order.
  const std::vector<ScriptCount> counts = CountScripts({{'0', '9'}, {'A', 'Z'}, {0x391, 0x392}});
  ASSERT_EQ(3u, counts.size());
  EXPECT_STREQ("Latn", counts[0].code);
  EXPECT_EQ(26u, counts[0].count);
  EXPECT_STREQ("Zyyy", counts[1].code);
  EXPECT_STREQ("Grek", counts[2].code);
}

TEST(KnownLanguages, LanguagesAndScriptsWithoutRegionsAsTags) {
  const std::vector<std::string> tags = KnownLanguages();
  EXPECT_GT(tags.size(), 100u);
  EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
  EXPECT_TRUE(Has(tags, "fr"));
  EXPECT_TRUE(Has(tags, "sr-Latn"));
  EXPECT_TRUE(Has(tags, "zh-Hant"));
  EXPECT_FALSE(Has(tags, "fr-CA"));
  EXPECT_FALSE(Has(tags, "es-419"));
  for (const std::string& tag : tags) EXPECT_EQ(std::string::npos, tag.find('_')) << tag;
}

struct TextCase {
  const char* name;
  std::string text;
  bool valid;
  std::vector<CodeRange> needed;
};

TEST(ParseNeededText, Cases) {
  // Ranges come out sorted, with neighbours merged and repeats dropped: "abc" becomes one range,
  // and the two "i" of the Vietnamese text one entry. The ignored characters include U+00A0 and
  // U+2028. Among the rejected inputs, C0 80 is a two-byte form of U+0000, ED A0 80 encodes U+D800
  // and F4 90 80 80 would be U+110000, one past the end.
  const TextCase cases[] = {
      {"Ascii", "abc", true, {{'a', 'c'}}},
      {"SpacesAndControlsIgnored", " a\tb\nc\r\x7F\xC2\xA0\xE2\x80\xA8", true, {{'a', 'c'}}},
      {"Vietnamese",
       "Tiếng Việt",
       true,
       {{'T', 'T'},
        {'V', 'V'},
        {'g', 'g'},
        {'i', 'i'},
        {'n', 'n'},
        {'t', 't'},
        {0x1EBF, 0x1EBF},
        {0x1EC7, 0x1EC7}}},
      {"Emoji", "\xF0\x9F\x98\x80", true, {{0x1F600, 0x1F600}}},
      {"Empty", "", true, {}},
      {"Truncated", "a\xC3", false, {}},
      {"Overlong", "\xC0\x80", false, {}},
      {"Surrogate", "\xED\xA0\x80", false, {}},
      {"AboveUnicode", "\xF4\x90\x80\x80", false, {}},
      {"StrayByte", "\xFF", false, {}},
      {"StrayContinuation", "\x80", false, {}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CodeRange> needed;
    EXPECT_EQ(c.valid, ParseNeededText(c.text, &needed));
    // After a failed parse the content of the output is left unchecked, so callers should not rely
    // on it.
    if (c.valid) {
      EXPECT_EQ(c.needed, needed);
    }
  }
}

TEST(CoversAll, EveryNeededRangeInsideOneRange) {
  // A needed range must fit inside a single range of the face. 0x7E to 0x400 fails although both
  // ends are mapped, because the code points between them are not. Needing nothing is covered.
  const std::vector<CodeRange> face = {{0x20, 0x7E}, {0x400, 0x45F}, {0x1F600, 0x1F64F}};
  struct {
    std::vector<CodeRange> needed;
    bool covered;
  } cases[] = {
      {{}, true},
      {{{'a', 'z'}}, true},
      {{{'a', 'a'}, {0x410, 0x44F}, {0x1F600, 0x1F600}}, true},
      {{{0x1F, 0x20}}, false},   // starts before the range
      {{{0x7E, 0x7F}}, false},   // ends after it
      {{{0x7E, 0x400}}, false},  // across a gap
      {{{'a', 'a'}, {0x500, 0x500}}, false},
      {{{0x1F650, 0x1F650}}, false},  // after every range
      {{{0x10, 0x10}}, false},        // before every range
  };
  for (const auto& c : cases) EXPECT_EQ(c.covered, CoversAll(face, c.needed));
  EXPECT_FALSE(CoversAll({}, {{'a', 'a'}}));
}

}  // namespace
}  // namespace vz
