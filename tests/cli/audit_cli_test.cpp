// SPDX-License-Identifier: MIT
// vezuzada-scan --audit run as a program: the exit statuses that the levels
// and --fail-on give, and the checks that --checks and --skip select.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/scan/audit/audit_fonts.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

/// The identifiers of the findings, one per line of the text, in order.
std::string Checks(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    // A line counts as a finding when it opens with a level word and one space. A JSON object
    // opens with a brace and adds nothing, which is why the jsonl row below expects an empty
    // string although its status is 5.
    for (const char* level : {"erreur ", "avertissement ", "info "}) {
      const std::string prefix = level;
      if (line.rfind(prefix, 0) != 0) continue;
      // Two spaces end the identifier: in "erreur glyphes-rognes  Fam Italic" the prefix takes 7
      // characters, the gap is found at 21, and the 14 characters between them are copied.
      const std::size_t end = line.find("  ", prefix.size());
      out += (out.empty() ? "" : " ") + line.substr(prefix.size(), end - prefix.size());
    }
  }
  return out;
}

TEST(AuditCli, LevelsFailOnChecksAndSkip) {
  TempDir fonts, work;
  MadeFont bold = MadeFont().Bold(), italic = MadeFont().Italic();
  bold.ascender = 2000;  // metriques-verticales-famille, avertissement
  // Above the font's usWinAscent of 1901, so the glyphs count as clipped; the yMax of 1800 that
  // the other faces keep stays below it.
  italic.yMax = 2000;    // glyphes-rognes, erreur
  fonts.Write("Fam-Regular.ttf", MadeFont().Bytes());
  fonts.Write("Fam-Bold.ttf", bold.Bytes());
  fonts.Write("Fam-Italic.ttf", italic.Bytes());
  // The sfnt header takes 12 bytes and each table record 16, so 30 bytes end inside the second
  // record.
  fonts.Write("Broken.ttf", MadeFont().Bytes().substr(0, 30));  // lecture, erreur
  const struct {
    std::vector<std::string> args;
    // 5 when a finding reaches the --fail-on level, "erreur" by default. Otherwise 4 while
    // Broken.ttf is among the files, even with "lecture" skipped, and 0 once --include leaves it
    // out. The first row meets both conditions and gives 5.
    int status;
    const char* checks;
  } cases[] = {
      {{}, 5, "metriques-verticales-famille glyphes-rognes lecture"},
      {{"--skip", "glyphes-rognes,lecture"}, 4, "metriques-verticales-famille"},
      {{"--include", "Fam-*", "--skip", "glyphes-rognes"}, 0, "metriques-verticales-famille"},
      {{"--skip", "glyphes-rognes", "--skip", "lecture", "--fail-on", "avertissement"},
       5,
       "metriques-verticales-famille"},
      {{"--checks", "metriques-verticales-famille,unites-em-famille", "--fail-on", "info"},
       5,
       "metriques-verticales-famille"},
      {{"--skip", "lecture,glyphes-rognes,metriques-verticales-famille"}, 4, ""},
      {{"--checks", "doublons", "--fail-on", "info"}, 4, ""},
      {{"--checks", "glyphes-rognes", "--format", "jsonl"}, 5, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {VZ_SCAN_PATH, "--audit", "-o", "-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Must come before the trace below: the first row has no arguments of its own, so args[4]
    // exists there only because the folder was added.
    args.push_back(fonts.path());
    SCOPED_TRACE(args[4]);
    const ProgramRun run = RunProgram(work, args);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.checks, Checks(run.out)) << run.out;
    // The unreadable file adds no message here: it shows as a finding and in the exit status.
    EXPECT_EQ("Début de l'exploration.\nFin de l'exploration.\n", run.err);
  }
}

TEST(AuditCli, JsonLinesAFindingAndTheSummary) {
  TempDir fonts, work;
  MadeFont italic = MadeFont().Italic();
  // Lowered beneath the head.yMax of 1800, the other way to set off the same check.
  italic.os2.usWinAscent = 1000;
  fonts.Write("Fam-Italic.ttf", italic.Bytes());
  const ProgramRun run = RunProgram(work, {VZ_SCAN_PATH, "--audit", "--format", "jsonl", "--checks",
                                           "glyphes-rognes", "-o", "-", fonts.path()});
  EXPECT_EQ(5, run.status);
  // The whole output is compared, so the order of the keys and the place of the summary after the
  // findings count too. The path is relative to the scanned folder.
  EXPECT_EQ(
      "{\"check\":\"glyphes-rognes\",\"level\":\"erreur\",\"family\":\"Fam\",\"subject\":\"Fam "
      "Italic\",\"message\":\"usWinAscent 1000 < head.yMax 1800\",\"faces\":[{\"path\":\"Fam-"
      "Italic.ttf\",\"index\":null,\"style\":\"Italic\"}],\"values\":{\"usWinAscent\":[1000],"
      "\"head.yMax\":[1800]}}\n"
      "{\"summary\":{\"faces\":1,\"files\":1,\"families\":1,\"findings\":{\"glyphes-rognes\":1},"
      "\"levels\":{\"erreur\":1,\"avertissement\":0,\"info\":0},\"embedding\":{\"installable\":1,"
      "\"restricted\":0,\"preview_print\":0,\"editable\":0,\"no_subsetting\":0,\"bitmap_only\":0,"
      "\"unknown\":0}}}\n",
      run.out);
}

TEST(AuditCli, PathsAsTheRowsTakeThem) {
  TempDir fonts, work;
  MadeFont italic = MadeFont().Italic();
  italic.yMax = 2000;
  // The extension is not a font's: a file named in a list is read all the same.
  fonts.Write("x.bin", italic.Bytes());
  const std::string list = fonts.Write("list", fonts / "x.bin" + "\n");
  const ProgramRun run = RunProgram(work, {VZ_SCAN_PATH, "--audit", "--checks", "glyphes-rognes",
                                           "--files-from", list, "-o", "-"});
  EXPECT_EQ(5, run.status);
  // Cuts out the second line with its line end. With line ends at 10 and 50, the text starts at 11
  // and runs for 40 characters, up to and including the one at 50. The path appears in full, as
  // the list gave it.
  EXPECT_EQ("erreur glyphes-rognes  Fam Italic : usWinAscent 1901 < head.yMax 2000 — " +
                fonts / "x.bin" + "\n",
            run.out.substr(run.out.find('\n') + 1,
                           run.out.find('\n', run.out.find('\n') + 1) - run.out.find('\n')));
}

}  // namespace
}  // namespace vz
