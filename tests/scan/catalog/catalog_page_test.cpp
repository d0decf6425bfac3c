// SPDX-License-Identifier: MIT
#include "scan/catalog/catalog_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/scan/catalog/page_text.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// A font that maps the digits only (to glyph 1, which has no outline).
std::string DigitsFont() {
  // A maxp of version 0.5 holds just the version and the glyph count, here glyphs 0 and 1. With no
  // letter in the cmap, the page has no sample to fall back on and must give a reason instead.
  std::string maxp;
  test::PutU32(maxp, 0x00005000);
  test::PutU16(maxp, 2);
  test::SfntBuilder font;
  font.AddTable("cmap", test::CmapTable({{3, 10, test::CmapFormat12({{'0', '9', 1}})}}));
  font.AddTable("maxp", maxp);
  return font.Bytes();
}

class CatalogPageTest : public testing::Test {
 protected:
  // A skip in SetUp returns before the read and keeps the test body from running.
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is missing";
    dejavu_ = test::ReadFile(kDejaVu);
  }

  // Builds a whole page in the order the calls need: head, faces, tail. One CatalogPage serves all
  // the faces, which lets it keep their ids distinct.
  std::string Page(CatalogPage& page, const std::vector<std::pair<CatalogFace, FaceBytes>>& faces) {
    std::string out;
    page.AppendHead(out, "/fonts & more");
    for (const auto& [face, bytes] : faces) page.AppendFace(out, face, bytes);
    page.AppendTail(out);
    return out;
  }

  std::string dejavu_;
};

TEST_F(CatalogPageTest, EveryFaceHasAnEntryWithItsDrawingOrItsReason) {
  // Each face is a copy of the one before, so whatever must not carry over is cleared: `more` for
  // b, the index for big, the error for digits.
  CatalogFace a;
  a.path = "sub/a\"<b>&.ttf";
  a.family = "DejaVu Sans";
  a.weight = 400;
  a.more = {{"cmap.languages", "en fr vi"}, {"cmap.scripts", "Latn:840 Zyyy:310"}};
  CatalogFace b = a;
  b.path = "c.ttc";
  b.index = "2";
  b.more.clear();
  CatalogFace big = b;
  big.path = "big.ttf";
  big.index.clear();
  big.error = "Erreur : lu jusqu'à la borne";
  CatalogFace digits = big;
  digits.error.clear();
  digits.path = "digits.ttf";
  const std::string digitBytes = DigitsFont();
  CatalogPage page;
  const std::string html = Page(page, {{a, {dejavu_, 0, {}}},
                                       {b, {dejavu_, 0, {}}},
                                       {big, {{}, 0, "fichier de plus de 16 Mio"}},
                                       {digits, {digitBytes, 0, {}}}});

  EXPECT_EQ(
      (std::vector<std::string>{"sub/a&quot;&lt;b&gt;&amp;.ttf", "c.ttc", "big.ttf", "digits.ttf"}),
      test::Between(html, " data-path=\"", "\""));
  EXPECT_EQ((std::vector<std::string>{"", "2", "", ""}),
            test::Between(html, " data-index=\"", "\""));
  // Only the first face has languages and scripts; the others get no attribute at all, not an
  // empty one. Script counts are dropped, so "Latn:840 Zyyy:310" becomes "Latn Zyyy".
  EXPECT_EQ((std::vector<std::string>{"en fr vi"}), test::Between(html, " data-langs=\"", "\""));
  EXPECT_EQ((std::vector<std::string>{"Latn Zyyy"}), test::Between(html, " data-scripts=\"", "\""));
  // The first reason is handed in with the bytes, the second is found by the page from the font
  // itself.
  EXPECT_EQ((std::vector<std::string>{"fichier de plus de 16 Mio",
                                      "la fonte n&#39;associe de glyphe à aucune lettre"}),
            test::Between(html, "<p class=\"reason\">Non dessinée : ", "</p>"));
  EXPECT_NE(std::string::npos,
            html.find("<dd data-k=\"error\">Erreur : lu jusqu&#39;à la borne</dd>"));
  // Both drawn faces write their own paths: no id twice in the page.
  const std::vector<std::string> ids = test::Between(html, " id=\"", "\"");
  // A set drops repeats, so equal sizes mean unique ids. The two drawn faces share the same font
  // bytes, and their glyph numbers alone would collide.
  EXPECT_EQ(ids.size(), std::set<std::string>(ids.begin(), ids.end()).size());
  EXPECT_EQ(2u, test::Count(html, "<svg class=\"s\""));
  // The second face names no languages, yet gets the letters of "en" as well.
  EXPECT_EQ(2u, test::Count(html, "<p class=\"note\">lettres de « en »</p>"));
  // Nothing outside the file: no link, no source, no address.
  for (const char* outside : {"<link", " src=", "http:", "https:", "url(", "@import"}) {
    EXPECT_EQ(std::string::npos, html.find(outside)) << outside;
  }
  EXPECT_EQ(0u, html.find("<!DOCTYPE html>\n<html lang=\"fr\">"));
  EXPECT_NE(std::string::npos,
            html.find("<title>Catalogue des fontes — /fonts &amp; more</title>"));
  // The two closing lines are 8 characters each, so a match at size - 16 means that nothing
  // follows them.
  EXPECT_EQ(html.size() - 16, html.rfind("</body>\n</html>\n"));
}

// Follows the choice of sample. A face's own text is used if the font maps it; U+E000 alone leaves
// nothing to draw, so the default letters step in.
TEST_F(CatalogPageTest, SampleIsTheOneAskedForElseTheFacesOwnElseLetters) {
  CatalogFace own;
  own.path = "own.ttf";
  own.sampleText = "Vezuzada";
  CatalogFace unmapped = own;
  unmapped.sampleText = "\xEE\x80\x80";  // U+E000: DejaVu does not map it
  CatalogPage page;
  const std::string html = Page(page, {{own, {dejavu_, 0, {}}}, {unmapped, {dejavu_, 0, {}}}});
  EXPECT_EQ((std::vector<std::string>{"Vezuzada", "AaBbCcDdEeFfGgHhIiJj"}),
            test::Between(html, "role=\"img\" aria-label=\"", "\""));

  // The text given to the page beats the face's "Vezuzada". It is kept although one character has
  // no glyph: the label shows it whole, and the note counts the one left out.
  CatalogPage asked("Zz \xEE\x80\x80");
  const std::string other = Page(asked, {{own, {dejavu_, 0, {}}}});
  EXPECT_EQ((std::vector<std::string>{"Zz \xEE\x80\x80"}),
            test::Between(other, "role=\"img\" aria-label=\"", "\""));
  EXPECT_EQ((std::vector<std::string>{"1 caractère sans glyphe, laissé de côté"}),
            test::Between(other, "<p class=\"note\">", "</p>"));
}

}  // namespace
}  // namespace vz
