// SPDX-License-Identifier: MIT
// Whole scans of generated folders: rows, questions, status texts and stops.
#include "scan/scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

const std::string kHeaderLine =
    "Nom Fichier|Taille|Date|Nom|Style|ID|Version|OS2Version|xAvgCharWidth|usWeightClass|"
    "usWidthClass|fsType|ySubScriptXSize|ySubScriptYSize|ySubScriptXOffset|ySubScriptYOffset|"
    "ySuperScriptXSize|ySuperScriptYSize|ySuperScriptXOffset|ySuperScriptYOffset|yStrikeOutSize|"
    "yStrikeOutPosition|sFamilyClass-Class|sFamilyClass-SubClass|bFamilyType|bSerifStyle|bWeight|"
    "bProportion|bContrast|bStrokeVariation|bArmStyle|bLetterForm|bMidline|bXHeight|"
    "ulUnicodeRange1|ulUnicodeRange2|ulUnicodeRange3|ulUnicodeRange4|achVenID|fsSelection|"
    "usFirstCharIndex|usLastCharIndex|sTypoAscender|sTypoDecender|sTypoLineGap|usWinAscent|"
    "usWinDescent|ulCodePageRange1|ulCodePageRange2|";

std::string FirstLines(const std::string& directory) {
  return "Exploration du r\xE9pertoire : " + directory + "\r\n" + kHeaderLine + "\r\n";
}

class RecordingHost : public ScanHost {
 public:
  bool AskReplace(std::string_view caption, std::string_view text) override {
    questions.push_back(std::string(caption) + "/" + std::string(text));
    return answer;
  }
  void SetStatus(std::string_view text) override { statuses.emplace_back(text); }
  void ShowStop(std::string_view message) override { stops.emplace_back(message); }

  bool answer = true;
  std::vector<std::string> questions, statuses, stops;
};

/// Sets the last-write time of a path (of a symbolic link itself) to 2026-12-15 12:00 UTC.
void SetDate(const std::string& path) {
  const timespec times[2] = {{1797336000, 0}, {1797336000, 0}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW));
}
constexpr char kDate[] = "12/15/26";  // the C locale's short date, in UTC

class ScanTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::mkdir(fonts.path().c_str(), 0755);
  }
  ScanResult Scan(const std::string& report, bool staged = true) {
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = report;
    request.stageWrites = staged;
    return RunScan(request, host);
  }
  std::string Font(const std::string& name, const std::string& bytes) {
    const std::string path = fonts.Write(name, bytes);
    SetDate(path);
    return path;
  }

  TempDir fonts, out;
  RecordingHost host;
};

TEST_F(ScanTest, EmptyFolderGivesTheTwoFirstLines) {
  fonts.Write("notes.txt", "not a font");
  const ScanResult result = Scan(out / "r.txt");
  EXPECT_EQ(ScanResult::Outcome::kFinished, result.outcome);
  EXPECT_EQ(652u, kHeaderLine.size());
  EXPECT_EQ(FirstLines(fonts.path()), ReadFile(out / "r.txt"));
  EXPECT_EQ((std::vector<std::string>{"Début de l'exploration.", "Fin de l'exploration."}),
            host.statuses);
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(ScanTest, ExistingReportAsksFirst) {
  const std::string report = out.Write("r.txt", "old");
  host.answer = false;
  EXPECT_EQ(ScanResult::Outcome::kDeclined, Scan(report).outcome);
  EXPECT_EQ("old", ReadFile(report));
  EXPECT_TRUE(host.statuses.empty());
  ASSERT_EQ(1u, host.questions.size());
  EXPECT_EQ("Fichier existant/Le fichier spécifié existe déja.\n\rEcraser le fichier existant ?",
            host.questions[0]);

  host.answer = true;
  EXPECT_EQ(ScanResult::Outcome::kFinished, Scan(report).outcome);
  EXPECT_EQ(FirstLines(fonts.path()), ReadFile(report));
  EXPECT_EQ(2u, host.questions.size());
  // A directory of that name is no existing report.
  EXPECT_EQ(ScanResult::Outcome::kStopped, Scan(out.path()).outcome);
  EXPECT_EQ(2u, host.questions.size());
}

TEST_F(ScanTest, RowsOfEveryKindOfEntry) {
  const std::string simple = SimpleFont("Abc");
  Font("b.ttf", simple);
  Font("A.TTF", simple);
  Font(".hidden.ttf", SfntBuilder().Bytes());
  ::chmod(Font("ro.ttf", simple).c_str(), 0444);
  ASSERT_EQ(0, ::mkdir((fonts / "dir.ttf").c_str(), 0755));
  SetDate(fonts / "dir.ttf");
  ASSERT_EQ(0, ::mkfifo((fonts / "fifo.ttf").c_str(), 0644));
  SetDate(fonts / "fifo.ttf");
  ASSERT_EQ(0, ::symlink("nowhere", (fonts / "gone.ttf").c_str()));
  SetDate(fonts / "gone.ttf");
  fonts.Write("x.ttf.bak", simple);

  ASSERT_EQ(ScanResult::Outcome::kFinished, Scan(out / "r.txt").outcome);
  const std::string dateCell = std::string(kDate) + "|";
  const std::string fontCells = Utf16Be("Abc") + "|" + Utf16Be("Regular") + "|" +
                                Utf16Be("Abc-1") + "|" + Utf16Be("Version 1.0") + "|";
  const std::string size = std::to_string(simple.size()) + "|";
  const std::string openError = "Erreur lors de l'ouverture du fichier : Erreur N\xB0";
  const std::string report = ReadFile(out / "r.txt");
  ASSERT_EQ(0u, report.find(FirstLines(fonts.path())));
  std::vector<std::string> rows;
  for (std::size_t at = FirstLines(fonts.path()).size(); at < report.size();) {
    const std::size_t end = report.find("\r\n", at);
    ASSERT_NE(std::string::npos, end);
    rows.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(7u, rows.size());
  EXPECT_EQ(".hidden.ttf|12|" + dateCell + "Name Table Missing !!!!!||||OS/2 Table Missing !!!!!",
            rows[0]);
  EXPECT_EQ("A.TTF|" + size + dateCell + fontCells, rows[1].substr(0, rows[1].find("1|1038|")));
  EXPECT_EQ(49, std::count(rows[1].begin(), rows[1].end(), '|'));
  EXPECT_EQ("b.ttf|", rows[2].substr(0, 6));
  EXPECT_EQ(rows[1].substr(5), rows[2].substr(5));
  EXPECT_EQ("dir.ttf|" + openError + "5|-1|" + dateCell, rows[3]);
  EXPECT_EQ("fifo.ttf|" + openError + "5|-1|" + dateCell, rows[4]);
  EXPECT_EQ("gone.ttf|" + openError + "2|-1|" + dateCell, rows[5]);
  EXPECT_EQ("ro.ttf|", rows[6].substr(0, 7));
  EXPECT_EQ(rows[1].substr(5), rows[6].substr(6));
}

TEST_F(ScanTest, LinkToADeviceIsRefusedWithoutHanging) {
  ASSERT_EQ(0, ::symlink("/dev/zero", (fonts / "zero.ttf").c_str()));
  Font("z.ttf", SimpleFont());
  ASSERT_EQ(ScanResult::Outcome::kFinished, Scan(out / "r.txt").outcome);
  const std::string report = ReadFile(out / "r.txt");
  EXPECT_NE(std::string::npos,
            report.find("\r\nzero.ttf|Erreur lors de l'ouverture du fichier : Erreur N\xB0" "5|-1|"));
}

TEST_F(ScanTest, ReportThatCannotBeCreatedStopsWith103) {
  for (bool withFonts : {false, true}) {
    SCOPED_TRACE(withFonts);
    if (withFonts) Font("a.ttf", SimpleFont());
    host.statuses.clear();
    host.stops.clear();
    const ScanResult result = Scan(out / "missing/r.txt");
    EXPECT_EQ(ScanResult::Outcome::kStopped, result.outcome);
    EXPECT_EQ(103, result.code);
    EXPECT_EQ(std::vector<std::string>{"Début de l'exploration."}, host.statuses);
    EXPECT_EQ(std::vector<std::string>{"I/O error 103."}, host.stops);
  }
  host.stops.clear();
  EXPECT_EQ(103, Scan("").code);  // an empty name, and no question
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(ScanTest, FullDiskStops) {
  Font("a.ttf", SimpleFont());
  const ScanResult result = Scan("/dev/full");
  EXPECT_EQ(ScanResult::Outcome::kStopped, result.outcome);
  EXPECT_EQ(std::vector<std::string>{"Disk full."}, host.stops);
}

TEST_F(ScanTest, TruncatedFontStopsAtItsFirstCheck) {
  const std::string good = SimpleFont();
  Font("a.ttf", good);
  std::string cut = good;
  cut.resize(12 + 3);  // the directory runs past the end, inside the first tag
  Font("b.ttf", cut);
  Font("c.ttf", good);
  const ScanResult result = Scan(out / "r.txt");
  EXPECT_EQ(ScanResult::Outcome::kStopped, result.outcome);
  EXPECT_EQ(std::vector<std::string>{"Read beyond end of file."}, host.stops);
  EXPECT_EQ(std::vector<std::string>{"Début de l'exploration."}, host.statuses);
  const std::string report = ReadFile(out / "r.txt");
  const std::string tail = "\r\nb.ttf|15|" + std::string(kDate) +
                           "|Name Table Missing !!!!!||||OS/2 Table Missing !!!!!";
  ASSERT_GT(report.size(), tail.size());
  EXPECT_EQ(tail, report.substr(report.size() - tail.size()));
  EXPECT_NE(std::string::npos, report.find("\r\na.ttf|"));
}

/// Fills the folder with fonts of varied sizes and the report itself.
void FillForStaging(TempDir& dir, bool stopAtEnd) {
  for (int i = 0; i < 300; ++i) {
    std::string family(static_cast<std::size_t>(1 + (i * 37) % 500), static_cast<char>('a' + i % 26));
    dir.Write("f" + std::to_string(i) + ".ttf", SimpleFont(family));
  }
  if (stopAtEnd) dir.Write("zzz.ttf", "short");
}

// Staged write-outs give the report that writing each 128 bytes as they come
// gives, the report itself read among the fonts included.
TEST_F(ScanTest, StagedAndUnstagedReportsAreTheSame) {
  for (bool stopAtEnd : {false, true}) {
    SCOPED_TRACE(stopAtEnd);
    TempDir a, b;
    FillForStaging(a, stopAtEnd);
    FillForStaging(b, stopAtEnd);
    ScanRequest request;
    request.directory = a.path();
    request.reportName = a / "m.ttf";  // listed, and read while it grows
    const ScanResult staged = RunScan(request, host);
    request.directory = b.path();
    request.reportName = b / "m.ttf";
    request.stageWrites = false;
    const ScanResult unstaged = RunScan(request, host);
    EXPECT_EQ(unstaged.outcome, staged.outcome);
    EXPECT_EQ(unstaged.code, staged.code);
    const std::string expected = ReadFile(b / "m.ttf");
    EXPECT_GT(expected.size(), 100000u);
    EXPECT_EQ(expected.substr(expected.find("\r\n")), ReadFile(a / "m.ttf").substr(expected.find("\r\n")));
  }
}

// When the disk refuses a staged run, the run is undone and written again
// one write-out at a time, which stops exactly where an unstaged scan stops.
TEST(ScanDeathTest, RefusedStagedRunStopsLikeAnUnstagedScan) {
  TempDir a, b, out;
  FillForStaging(a, false);
  FillForStaging(b, false);
  for (bool staged : {true, false}) {
    const auto child = [&] {
          std::signal(SIGXFSZ, SIG_IGN);
          rlimit limit{50000, RLIM_INFINITY};
          ::setrlimit(RLIMIT_FSIZE, &limit);
          RecordingHost host;
          ScanRequest request;
          request.directory = (staged ? a : b).path();
          request.reportName = out / (staged ? "a.txt" : "b.txt");
          request.stageWrites = staged;
          std::_Exit(RunScan(request, host).code);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(31), "");
  }
  const std::string staged = ReadFile(out / "a.txt"), unstaged = ReadFile(out / "b.txt");
  EXPECT_EQ(50000u, unstaged.size());
  const std::size_t firstRow = unstaged.find("\r\n");
  EXPECT_EQ(unstaged.substr(firstRow), staged.substr(firstRow));
}

}  // namespace
}  // namespace vz
