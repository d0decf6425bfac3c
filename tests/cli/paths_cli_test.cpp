// SPDX-License-Identifier: MIT
// vezuzada-scan --format csv|jsonl over several paths and lists of paths, its
// closing line and -q, run as a program.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_font_builder.h"

namespace vz {
namespace {

using namespace vz::test;

ProgramRun Scan(const TempDir& work, std::vector<std::string> args,
                const char* input = "/dev/null") {
  args.insert(args.begin(), VZ_SCAN_PATH);
  return RunProgram(work, std::move(args), input);
}

/// The lines of a text, each without its line feed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The rows of a csv output, its header left out.
std::vector<std::string> Rows(const ProgramRun& run) {
  std::vector<std::string> lines = Lines(run.out);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

class PathsCli : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(work / "one");
    std::filesystem::create_directory(work / "one/sub");
    std::filesystem::create_directory(work / "two");
    work.Write("one/a.ttf", SimpleFont("Abc"));
    work.Write("one/b.OTF", SimpleFont("Bcd"));
    work.Write("one/sub/c.woff2", Woff2Of(SimpleFont("Cde")));
    work.Write("one/notes.txt", "not a font");
    work.Write("two/d.ttc",
               Collection({SfntBuilder().AddTable("name", SimpleFont()), SfntBuilder()}));
    // A file named on the command line is read whatever its name.
    work.Write("loose.font", WoffOf(SimpleFont("Loose")));
  }
  TempDir work;
};

// Files, folders and lists in one run give the rows of each, scanned one by
// one, in the order given: the operands, then the list.
TEST_F(PathsCli, FilesFoldersAndListsGiveTheRowsOfEach) {
  const std::vector<std::string> paths = {work / "one", work / "loose.font", work / "two"};
  std::vector<std::string> alone;
  for (const std::string& path : paths) {
    const ProgramRun run = Scan(work, {"--format", "csv", "-r", "-o", "-", path});
    ASSERT_EQ(0, run.status) << path << run.err;
    for (const std::string& row : Rows(run)) alone.push_back(row);
  }
  ASSERT_EQ(6u, alone.size());  // a, b, c, loose, two members
  EXPECT_EQ(0u, alone[3].find("loose.font,"));
  EXPECT_NE(std::string::npos, alone[3].find(",Loose,Regular,"));
  EXPECT_NE(std::string::npos, alone[2].find(",sub/c.woff2,"));

  const ProgramRun mixed =
      Scan(work, {"--format", "csv", "-r", "-o", "-", paths[0], paths[1], paths[2]});
  EXPECT_EQ(0, mixed.status) << mixed.err;
  EXPECT_EQ(alone, Rows(mixed));

  const std::string list = work.Write("list.txt", paths[1] + "\n\n" + paths[2] + "\n");
  const ProgramRun listed =
      Scan(work, {"--format", "csv", "-r", "--files-from", list, "-o", "-", paths[0]});
  EXPECT_EQ(alone, Rows(listed)) << listed.err;

  const std::string nul = work.Write("list0", paths[0] + '\0' + paths[1] + '\0' + paths[2]);
  const ProgramRun fromInput =
      Scan(work, {"--format", "csv", "-r", "--files-from", "-", "-0", "-o", "-"}, nul.c_str());
  EXPECT_EQ(alone, Rows(fromInput)) << fromInput.err;
}

// A path that leads nowhere has its row with the error, and the scan goes on;
// the closing line counts the rows, the files read and the rows in error.
TEST_F(PathsCli, MissingPathGivesItsRowAndTheClosingLineCounts) {
  const ProgramRun run =
      Scan(work, {"--format", "csv", "-o", "-", "missing.ttf", work / "one", "missing/"});
  EXPECT_EQ(4, run.status) << run.err;
  const std::vector<std::string> rows = Rows(run);
  ASSERT_EQ(4u, rows.size());
  EXPECT_EQ(0u, rows[0].find("missing.ttf,,,"));
  EXPECT_EQ(
      ",missing.ttf,,Erreur N°2 : File not found. (" + std::string(std::strerror(ENOENT)) + ")",
      rows[0].substr(rows[0].rfind(",miss")));
  EXPECT_EQ(0u, rows[1].find("a.ttf,"));
  EXPECT_EQ(0u, rows[2].find("b.OTF,"));
  EXPECT_NE(std::string::npos, rows[3].find(",missing/,,Erreur N°2 : File not found."));
  EXPECT_EQ(
      "Début de l'exploration.\nFin de l'exploration.\n"
      "4 fontes écrites, 2 fichiers lus, 2 lignes avec une Erreur.\n",
      run.err);
  // The counts are those of the rows, in every format; one of each is singular.
  const ProgramRun one =
      Scan(work, {"--format", "jsonl", "-o", "-", work / "one/a.ttf", "nowhere"});
  EXPECT_EQ(4, one.status);
  EXPECT_EQ(2u, Lines(one.out).size());
  EXPECT_EQ("2 fontes écrites, 1 fichier lu, 1 ligne avec une Erreur.", Lines(one.err).back());
}

// -q leaves standard error empty on a clean scan, and on one with rows in
// error; a stop is still told.
TEST_F(PathsCli, QuietSilencesAllButErrors) {
  const ProgramRun clean = Scan(work, {"--format", "csv", "-q", "-o", "-", work / "one"});
  EXPECT_EQ(0, clean.status);
  EXPECT_EQ("", clean.err);
  EXPECT_EQ(3u, Lines(clean.out).size());
  const ProgramRun rows =
      Scan(work, {"--format", "jsonl", "-q", "-o", "-", work / "one", "nowhere"});
  EXPECT_EQ(4, rows.status);
  EXPECT_EQ("", rows.err);
  const ProgramRun report = Scan(work, {"-q", "-o", "-", work / "one"});
  EXPECT_EQ(0, report.status);
  EXPECT_EQ("", report.err);
  const ProgramRun stopped =
      Scan(work, {"--format", "csv", "-q", "-y", "-o", "/dev/full", work / "one"});
  EXPECT_EQ(1, stopped.status);
  EXPECT_EQ(0u, stopped.err.find("Disk full.\n")) << stopped.err;
  const ProgramRun noList =
      Scan(work, {"--format", "csv", "-q", "--files-from", work / "absent.txt", "-o", "-"});
  EXPECT_EQ(2, noList.status);
  EXPECT_EQ("vezuzada-scan : liste « " + work / "absent.txt" + " » : No such file or directory\n",
            noList.err);
}

}  // namespace
}  // namespace vz
