// SPDX-License-Identifier: MIT
#include "scan/catalog/face_drawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/scan/catalog/page_text.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using test::CmapFormat12;
using test::CmapTable;
using test::Count;
using test::PutU16;
using test::PutU32;
using test::SfntBuilder;

// Debian's fonts-dejavu-core and fonts-noto-core (scripts/install-deps.sh).
constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kNotoArabic[] = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

std::string FontBytes(const char* path) {
  return std::filesystem::exists(path) ? test::ReadFile(path) : std::string();
}

/// A font that maps `first`..`last` all to glyph 1 but has no outlines at all.
std::string FontWithoutOutlines(std::uint32_t first, std::uint32_t last) {
  std::string maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, 100);  // HarfBuzz maps no more code points from a group than there are glyphs
  SfntBuilder font;
  font.AddTable("cmap", CmapTable({{3, 10, CmapFormat12({{first, last, 1}}, 13)}}));
  font.AddTable("maxp", maxp);
  return font.Bytes();
}

TEST(FaceDrawing, DrawsEachGlyphOnceAndUsesItWherePlaced) {
  const std::string bytes = FontBytes(kDejaVu);
  if (bytes.empty()) GTEST_SKIP() << kDejaVu << " is missing";
  const FaceDrawing face(bytes, 0);
  ASSERT_EQ("", face.fault());
  const DrawnLine line = face.Draw("Hello", "en", nullptr, "f7");
  EXPECT_EQ("", line.reason);
  EXPECT_EQ(0u, line.missing);
  EXPECT_FALSE(line.rightToLeft);
  // H, e, l, o: four paths; five uses, both l's the same path.
  EXPECT_EQ(4u, Count(line.svg, "<path id="));
  EXPECT_EQ(5u, Count(line.svg, "<use "));
  EXPECT_EQ(2u, Count(line.svg, "href=\"#f7g79\""));
  EXPECT_EQ(1u, Count(line.svg, "<path id=\"f7g43\" d=\"m"));
  // Advances in thousandths of an em: DejaVu's H is 1540 of 2048 units wide.
  EXPECT_NE(std::string::npos, line.svg.find("<use href=\"#f7g72\" x=\"752\"/>"));
  EXPECT_EQ(0u, line.svg.find("<svg class=\"s\" viewBox=\"-50 -1300 "));
  EXPECT_NE(std::string::npos, line.svg.find("aria-label=\"Hello\""));
}

TEST(FaceDrawing, ReadsTheVerticalMetricsAndDrawsThemToScale) {
  const std::string bytes = FontBytes(kDejaVu);
  if (bytes.empty()) GTEST_SKIP() << kDejaVu << " is missing";
  const FaceDrawing face(bytes, 0);
  const FaceMetrics& m = face.metrics();
  EXPECT_EQ(2048, m.unitsPerEm);
  EXPECT_EQ(1901, m.ascender.value_or(0));
  EXPECT_EQ(-483, m.descender.value_or(0));
  EXPECT_EQ(1556, m.typoAscender.value_or(0));
  EXPECT_EQ(-492, m.typoDescender.value_or(0));
  EXPECT_EQ(1901, m.winAscent.value_or(0));
  EXPECT_EQ(-483, m.winDescent.value_or(0));
  EXPECT_FALSE(m.xHeight.has_value());  // OS/2 version 1
  const std::string svg = face.Draw("H", "", nullptr, "a").svg;
  // 1556 / 2048 em is 760 thousandths above the baseline: y -760 in SVG.
  const std::vector<std::string> typo = test::Between(svg, "<path class=\"mt\" d=\"", "\"");
  ASSERT_EQ(1u, typo.size());
  EXPECT_EQ(0u, typo[0].find("M-50 -760H")) << typo[0];
  EXPECT_NE(std::string::npos, typo[0].find("M-50 240H")) << typo[0];
  const std::vector<std::string> hhea = test::Between(svg, "<path class=\"mh\" d=\"", "\"");
  ASSERT_EQ(1u, hhea.size());
  EXPECT_EQ(0u, hhea[0].find("M-50 -928H")) << hhea[0];
  EXPECT_NE(std::string::npos, hhea[0].find("M-50 236H")) << hhea[0];
  EXPECT_EQ(std::string::npos, svg.find("class=\"mx\""));
}

TEST(FaceDrawing, LeavesOutWhatTheFaceDoesNotMap) {
  const std::string bytes = FontBytes(kDejaVu);
  if (bytes.empty()) GTEST_SKIP() << kDejaVu << " is missing";
  const FaceDrawing face(bytes, 0);
  // U+E000 and U+10FFFD are not in DejaVu Sans: no .notdef box is drawn.
  const DrawnLine line = face.Draw(
      "A\xEE\x80\x80"
      "B\xF4\x8F\xBF\xBD",
      "", nullptr, "x");
  EXPECT_EQ(2u, line.missing);
  EXPECT_EQ(2u, Count(line.svg, "<use "));
  EXPECT_EQ(std::string::npos, line.svg.find("#xg0\""));
  const DrawnLine none = face.Draw("\xEE\x80\x80", "", nullptr, "x");
  EXPECT_EQ("", none.svg);
  EXPECT_EQ("aucun caractère du texte n'a de glyphe", none.reason);
}

TEST(FaceDrawing, ShapesRightToLeftJoined) {
  const std::string bytes = FontBytes(kNotoArabic);
  if (bytes.empty()) GTEST_SKIP() << kNotoArabic << " is missing";
  const FaceDrawing face(bytes, 0);
  const DrawnLine isolated = face.Draw("\xD8\xA8", "ar", nullptr, "i");                // ب alone
  const DrawnLine joined = face.Draw("\xD8\xA8\xD8\xA8\xD8\xA8", "ar", nullptr, "j");  // ببب
  EXPECT_TRUE(joined.rightToLeft);
  // Initial, medial and final forms: three glyphs, none of them the isolated one.
  EXPECT_EQ(3u, Count(joined.svg, "<path id="));
  const std::vector<std::string> isolatedId = test::Between(isolated.svg, "<path id=\"ig", "\"");
  ASSERT_EQ(1u, isolatedId.size());
  EXPECT_EQ(std::string::npos, joined.svg.find("\"jg" + isolatedId[0] + "\""));
}

TEST(FaceDrawing, FaceWithoutOutlinesSaysSo) {
  const std::string bytes = FontWithoutOutlines('A', 'Z');
  const FaceDrawing face(bytes, 0);
  EXPECT_EQ("", face.fault());
  ASSERT_EQ(1u, face.Characters().size());
  EXPECT_EQ((CodeRange{'A', 'Z'}), face.Characters()[0]);
  const DrawnLine line = face.Draw("ABC", "", nullptr, "f");
  EXPECT_EQ("", line.svg);
  EXPECT_EQ("aucun contour lisible (fonte bitmap ou contours vides)", line.reason);
  EXPECT_EQ(0u, face.InstanceCount());
}

// Hostile input: whatever the bytes, HarfBuzz reads only them and the
// drawing either comes or says why; the sanitizer build checks the rest.
TEST(FaceDrawing, AnyCutOrGarbageIsDrawnOrRefusedWithinItsBytes) {
  const std::string dejavu = FontBytes(kDejaVu);
  std::vector<std::string> inputs = {"", std::string(12, '\0'), std::string(4096, '\xFF'),
                                     FontWithoutOutlines(0, 0xFFFFFFFF)};
  for (const std::size_t cut : {12u, 200u, 5000u, 50000u, 300000u}) {
    if (cut < dejavu.size()) inputs.push_back(dejavu.substr(0, cut));
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    // A copy of exactly its size, so that a read past it is caught.
    const auto copy = std::make_unique<char[]>(inputs[i].size() + 1);
    std::copy(inputs[i].begin(), inputs[i].end(), copy.get());
    const FaceDrawing face(std::string_view(copy.get(), inputs[i].size()), 0);
    const DrawnLine line = face.Draw("Hamburgefonstiv", "", nullptr, "h");
    EXPECT_NE(line.svg.empty(), line.reason.empty());
    face.Characters();
    face.Instances(4);
  }
}

}  // namespace
}  // namespace vz
