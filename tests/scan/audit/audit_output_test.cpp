// SPDX-License-Identifier: MIT
// The whole audit's output: families in order, each with its findings, the
// collection's, the counts and embedding rights; the JSON form; the levels
// that --fail-on reaches; the text handed on in pieces.
#include "scan/audit/audit_output.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/audit/finding_values.h"
#include "tests/scan/audit/audit_faces.h"

namespace vz {
namespace {

using namespace vz::test;
using F = AuditField;

/// Allerta's two faces, as Debian 12 installs the first, and a fine family.
AuditCollection SmallCollection() {
  // The expected texts in the tests below depend on each value set here. The regular face is
  // sound: yMax 1032 stays under usWinAscent 1034, and -yMin 246 under the good face's
  // usWinDescent of 300. The medium one is cut at the top and the bottom.
  AuditCollection c;
  AuditFace medium = GoodFace(c, "allerta/allerta_medium.otf", "Medium");
  AuditFace regular = GoodFace(c, "allerta/allerta_regular.otf", "Regular");
  // The shared values go to both faces first. The medium face's usWinAscent of 1034 is then
  // replaced by 0 further down, so that override has to stay after this loop.
  for (AuditFace* f : {&medium, &regular}) {
    SetName(c, *f, AuditName::kFamily, "Allerta");
    f->Set(F::kYMax, 1032);
    f->Set(F::kYMin, -246);
    f->Set(F::kWinAscent, 1034);
  }
  // Distinct PostScript names keep the two faces out of the same-name checks, whose expected
  // counts are 0.
  SetName(c, medium, AuditName::kPostScript, "Allerta-Medium");
  SetName(c, regular, AuditName::kPostScript, "Allerta-Regular");
  medium.Set(F::kWeightClass, 500);
  medium.Set(F::kWinAscent, 0);
  medium.Set(F::kWinDescent, 0);
  // This bit puts the face under preview and print in the embedding counts. The regular face and
  // Fam make the 2 installable ones, and the broken file, which has no fsType, is the unknown one.
  medium.Set(F::kFsType, 0x0004);
  // Regular goes in before medium, while the expected output lists medium first, so the tests also
  // show that the output does not follow the order of insertion.
  c.AddFace(regular);
  c.AddFace(medium);
  c.AddFace(GoodFace(c, "fam/Fam-Regular.ttf"));
  // A file that could not be read carries only its path and its error. Having no family name, it
  // lands in the nameless group and is not counted as a family.
  AuditFace broken;
  broken.file = c.AddFile("broken.ttf");
  broken.error = c.strings().Intern("Erreur N°100 : Read beyond end of file. (table des offsets)");
  c.AddFace(broken);
  return c;
}

// Within a family the findings that compare its faces come before those of a single face, and the
// nameless group follows the named families. Fam has no finding, so it gets no heading, yet it
// still counts among the 2 families. Selected checks that found nothing are listed with 0. The 4
// findings are two clipped or unreadable faces as errors and two family metrics as warnings.
TEST(AuditOutput, TextByFamilyThenFace) {
  EXPECT_EQ(
      "Famille Allerta : 2 fontes\n"
      "avertissement metriques-verticales-famille  Allerta : usWinAscent 0 (Medium) ≠ 1034 "
      "(Regular) — allerta/allerta_medium.otf, allerta/allerta_regular.otf\n"
      "avertissement metriques-verticales-famille  Allerta : usWinDescent 0 (Medium) ≠ 300 "
      "(Regular) — allerta/allerta_medium.otf, allerta/allerta_regular.otf\n"
      "erreur glyphes-rognes  Allerta Medium : usWinAscent 0 < head.yMax 1032, usWinDescent 0 < "
      "-head.yMin 246 — allerta/allerta_medium.otf\n"
      "\n"
      "Sans nom de famille : 1 fonte\n"
      "erreur lecture  broken.ttf : Erreur N°100 : Read beyond end of file. (table des offsets) — "
      "broken.ttf\n"
      "\n"
      "Constats : 4 (erreur 2, avertissement 2, info 0) ; 4 fontes, 4 fichiers, 2 familles\n"
      "  metriques-verticales-famille (avertissement) : 2\n"
      "  unites-em-famille (avertissement) : 0\n"
      "  versions-famille (avertissement) : 0\n"
      "  style-en-double (erreur) : 0\n"
      "  panose-famille (avertissement) : 0\n"
      "  chasse-famille (avertissement) : 0\n"
      "  lecture (erreur) : 1\n"
      "  glyphes-rognes (erreur) : 1\n"
      "  graisse-hors-limites (erreur) : 0\n"
      "  graisse-nom-style (avertissement) : 0\n"
      "  selection-macstyle (avertissement) : 0\n"
      "  selection-nom-style (avertissement) : 0\n"
      "  selection-regular (avertissement) : 0\n"
      "  angle-italique (avertissement) : 0\n"
      "  bits-fstype (avertissement) : 0\n"
      "  selection-os2-ancienne (avertissement) : 0\n"
      "  chasse-panose (avertissement) : 0\n"
      "  nom-postscript (erreur) : 0\n"
      "  incorporation-restreinte (info) : 0\n"
      "  doublons (info) : 0\n"
      "  conflit-version (erreur) : 0\n"
      "  homonymes-postscript (avertissement) : 0\n"
      "Droits d'incorporation (fsType) :\n"
      "  installable : 2\n"
      "  licence restreinte : 0\n"
      "  aperçu et impression : 1\n"
      "  modifiable : 0\n"
      "  sans sous-ensemble : 0\n"
      "  bitmap seulement : 0\n"
      "  sans fsType : 1\n",
      AuditText(SmallCollection()));
}

TEST(AuditOutput, JsonOneObjectPerFindingThenTheSummary) {
  // The summary names only the selected checks, while its face, file, family and embedding counts
  // still cover the whole collection. Absent values become null: the index of a plain font file,
  // and the family and style of the broken one. The values keep the sign stored in the font, so
  // head.yMin is -246 where the message shows 246.
  AuditOptions options;
  options.jsonl = true;
  // An empty set replaces the default selection, so that only the two checks set below run. They
  // are set in the opposite order to the one the summary prints, which is therefore not the order
  // of selection.
  options.checks = CheckSet();
  options.checks.Set(CheckId::kClippedGlyphs, true);
  options.checks.Set(CheckId::kRead, true);
  EXPECT_EQ(
      "{\"check\":\"glyphes-rognes\",\"level\":\"erreur\",\"family\":\"Allerta\",\"subject\":"
      "\"Allerta Medium\",\"message\":\"usWinAscent 0 < head.yMax 1032, usWinDescent 0 < "
      "-head.yMin 246\",\"faces\":[{\"path\":\"allerta/allerta_medium.otf\",\"index\":null,"
      "\"style\":\"Medium\"}],\"values\":{\"usWinAscent\":[0],\"head.yMax\":[1032],"
      "\"usWinDescent\":[0],\"head.yMin\":[-246]}}\n"
      "{\"check\":\"lecture\",\"level\":\"erreur\",\"family\":null,\"subject\":\"broken.ttf\","
      "\"message\":\"Erreur N°100 : Read beyond end of file. (table des offsets)\",\"faces\":[{"
      "\"path\":\"broken.ttf\",\"index\":null,\"style\":null}],\"values\":{\"Erreur\":[\"Erreur "
      "N°100 : Read beyond end of file. (table des offsets)\"]}}\n"
      "{\"summary\":{\"faces\":4,\"files\":4,\"families\":2,\"findings\":{\"lecture\":1,"
      "\"glyphes-rognes\":1},\"levels\":{\"erreur\":2,\"avertissement\":0,\"info\":0},"
      "\"embedding\":{\"installable\":2,\"restricted\":0,\"preview_print\":1,\"editable\":0,"
      "\"no_subsetting\":0,\"bitmap_only\":0,\"unknown\":1}}}\n",
      AuditText(SmallCollection(), options));
}

TEST(AuditOutput, FailOnTheLevelReached) {
  // The level is a threshold: a warning fails the audit at kWarning and at kInfo but not at
  // kError. A check without findings, or no check at all, does not fail even at kInfo, the lowest
  // level.
  struct Case {
    std::vector<CheckId> checks;
    Level failOn;
    bool failed;
  };
  const Case cases[] = {
      {{CheckId::kClippedGlyphs}, Level::kError, true},
      {{CheckId::kFamilyVerticalMetrics}, Level::kError, false},
      {{CheckId::kFamilyVerticalMetrics}, Level::kWarning, true},
      {{CheckId::kFamilyVerticalMetrics}, Level::kInfo, true},
      {{CheckId::kFamilyUnitsPerEm}, Level::kInfo, false},
      {{}, Level::kInfo, false},
  };
  const AuditCollection c = SmallCollection();
  for (const Case& test : cases) {
    AuditOptions options;
    options.checks = CheckSet();
    for (const CheckId id : test.checks) options.checks.Set(id, true);
    options.failOn = test.failOn;
    // A new tally for each case keeps one case's failure from showing in the next. The returned
    // text is dropped, as only the tally matters here.
    AuditTally tally;
    AuditText(c, options, &tally);
    EXPECT_EQ(test.failed, tally.failed) << static_cast<int>(test.failOn);
  }
}

TEST(AuditOutput, CopiesCountOnceInTheirFamily) {
  // Two files with one fingerprint are one font installed twice. They must give a single
  // duplicates finding, and neither a doubled style in the family nor a shared PostScript name.
  AuditCollection c;
  for (const char* dir : {"a", "b"}) {
    AuditFace regular = GoodFace(c, std::string(dir) + "/Fam-Regular.ttf");
    regular.fingerprint = 0xAA;
    c.AddFace(regular);
  }
  AuditOptions options;
  AuditTally tally;
  const std::string text = AuditText(c, options, &tally);
  EXPECT_EQ(1u, tally.byCheck[static_cast<std::size_t>(CheckId::kDuplicates)]);
  EXPECT_EQ(0u, tally.byCheck[static_cast<std::size_t>(CheckId::kFamilyDuplicateStyle)]);
  EXPECT_EQ(0u, tally.byCheck[static_cast<std::size_t>(CheckId::kSamePostScriptName)]);
  // The collection's heading must be followed directly by the duplicates line, hence one search
  // for both together.
  EXPECT_NE(std::string::npos, text.find("Collection : 2 fontes, 2 fichiers\n"
                                         "info doublons  Fam Regular : 2 copies identiques"));
  // The only finding is of level info, which does not fail the audit under the default options.
  EXPECT_FALSE(tally.failed);
}

TEST(AuditOutput, HandsTheTextOnInPieces) {
  // Each face has its own family and a usWinAscent of 0 under yMax 950, so each adds a heading and
  // at least one finding. That makes the text long enough for several pieces.
  AuditCollection c;
  for (int i = 0; i < 2000; ++i) {
    AuditFace face = GoodFace(c, "f" + std::to_string(i) + ".ttf");
    SetName(c, face, AuditName::kFamily, "F" + std::to_string(i));
    face.Set(F::kWinAscent, 0);
    c.AddFace(face);
  }
  std::string all, out;
  int calls = 0;
  AuditTally tally;
  ASSERT_TRUE(WriteAudit(
      c, {}, out,
      [&] {
        // The bound checks that the buffer is handed on as it fills and does not grow with the
        // collection: at most just under 80 KiB may wait in it.
        EXPECT_LT(out.size(), 80u * 1024);
        all += out;
        // The callback has to empty the buffer itself; otherwise the next piece would hold the
        // previous text again.
        out.clear();
        // Returning false asks the audit to stop. The limit of 100 calls ends a runaway loop, and
        // the assertion on the result would then fail.
        return ++calls < 100;
      },
      &tally));
  // More than two calls are also what the second half needs: it refuses the second piece, which
  // must come before the text ends.
  EXPECT_GT(calls, 2);
  EXPECT_EQ(2000u, tally.byCheck[static_cast<std::size_t>(CheckId::kClippedGlyphs)]);
  // What is left in the buffer after the last call is not handed to the callback. The caller
  // writes it, so the whole text is the pieces plus this rest.
  EXPECT_EQ(AuditText(c), all + out);
  // A failed write-out stops the audit.
  calls = 0;
  // The buffer still holds the rest of the first run.
  out.clear();
  EXPECT_FALSE(WriteAudit(
      c, {}, out,
      [&] {
        out.clear();
        // The first piece is accepted and the second refused. The count staying at 2 shows that
        // the callback is not called again after it has failed.
        return ++calls < 2;
      },
      &tally));
  EXPECT_EQ(2, calls);
}

TEST(AuditOutput, ControlCharactersOfNamesAreWrittenOut) {
  // A line feed in a path would split a finding over two lines, and an escape sequence in a name
  // would reach the terminal. Control characters are therefore written as \xHH, byte by byte:
  // U+0085, in UTF-8 the bytes C2 85, becomes \xC2\x85.
  AuditCollection c;
  AuditFace face = GoodFace(c, "new\nline.ttf");
  SetName(c, face, AuditName::kFamily, "Fam\r\x1B[31m\xC2\x85");
  face.Set(F::kWinAscent, 0);
  c.AddFace(face);
  AuditOptions options;
  options.checks = CheckSet();
  options.checks.Set(CheckId::kClippedGlyphs, true);
  const std::string text = AuditText(c, options);
  // Position 0 means the text starts with the escaped heading, and the finding follows directly
  // because a single check is selected.
  EXPECT_EQ(0u,
            text.find("Famille Fam\\x0D\\x1B[31m\\xC2\\x85 : 1 fonte\n"
                      "erreur glyphes-rognes  Fam\\x0D\\x1B[31m\\xC2\\x85 Regular : usWinAscent "
                      "0 < head.yMax 950 — new\\x0Aline.ttf\n"))
      << text;
}

TEST(CheckList, ParsesIdentifiers) {
  // The identifiers are the ones printed in the findings, and the list keeps the order in which
  // they were given. An unrecognised one makes the parse fail and is handed back for the error
  // message.
  std::vector<CheckId> ids;
  std::string unknown;
  EXPECT_TRUE(ParseCheckList("glyphes-rognes,doublons", &ids, &unknown));
  EXPECT_EQ((std::vector<CheckId>{CheckId::kClippedGlyphs, CheckId::kDuplicates}), ids);
  EXPECT_FALSE(ParseCheckList("glyphes-rognes,clipped", &ids, &unknown));
  EXPECT_EQ("clipped", unknown);
  // Neither an empty list nor the empty item after a trailing comma is accepted, so a mistyped
  // option cannot pass as a shorter selection.
  EXPECT_FALSE(ParseCheckList("", &ids, &unknown));
  EXPECT_FALSE(ParseCheckList("doublons,", &ids, &unknown));
  // Starting from a level other than the expected one shows that a successful parse writes the
  // result. Levels too are known by their printed French names only.
  Level level = Level::kInfo;
  EXPECT_TRUE(ParseLevel("avertissement", &level));
  EXPECT_EQ(Level::kWarning, level);
  EXPECT_FALSE(ParseLevel("warning", &level));
}

TEST(CheckList, VersionNumbers) {
  // The number starts at the first digit and runs over digits and dots, without a dot at its end:
  // "Version 3." gives 3, and "Version .5" gives 5 because its dot comes before the first digit.
  // Later numbers, such as that of ttfautohint, are ignored. Text without a digit comes back
  // whole, so two such versions can still be compared.
  const std::pair<const char*, const char*> cases[] = {
      {"Version 1.07.4", "1.07.4"},
      {"Version 2.00.1; ttfautohint (v1.8)", "2.00.1"},
      {"1.0;PS 1.0;hotconv 1.0.70", "1.0"},
      {"Version 3.", "3"},
      {"Version .5", "5"},
      {"Release A", "Release A"},
      {"", ""},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(number, VersionNumber(name)) << name;
}

}  // namespace
}  // namespace vz
