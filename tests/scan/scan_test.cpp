// SPDX-License-Identifier: MIT
// Whole scans of generated folders: rows, questions, status texts and stops.
#include "scan/scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "scan/report/report_file.h"
#include "scan/scan_seams.h"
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
  ScanResult Scan(const std::string& report) {
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = report;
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
  const std::string fontCells = Utf16Be("Abc") + "|" + Utf16Be("Regular") + "|" + Utf16Be("Abc-1") +
                                "|" + Utf16Be("Version 1.0") + "|";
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
            report.find("\r\nzero.ttf|Erreur lors de l'ouverture du fichier : Erreur N\xB0"
                        "5|-1|"));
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

/// The write-outs that a 128-byte buffer gives for `report` when it is also
/// written out after the file cells of every row, before each naming string
/// and at the close. Rows are read back from the report itself: in these
/// fonts no name holds a "|", so the cells can be told apart.
std::vector<std::size_t> ModelWriteOuts(const std::string& report, std::size_t firstRow) {
  std::vector<std::size_t> writes;
  std::size_t held = 0;
  const auto append = [&](std::size_t n) {
    for (; n > 0; --n) {
      if (++held == 128) writes.push_back(std::exchange(held, 0));
    }
  };
  const auto flush = [&] {
    if (held > 0) writes.push_back(std::exchange(held, 0));
  };
  append(firstRow);
  for (std::size_t at = firstRow; at < report.size();) {
    const std::size_t end = report.find("\r\n", at) + 2;
    const std::string row = report.substr(at, end - at);
    const bool opened = row.find("Erreur lors") == std::string::npos;
    std::size_t cell = 0;
    for (int i = 0; i < (opened ? 3 : 4); ++i) cell = row.find('|', cell) + 1;
    append(cell);  // the file cells, or the name, open error, "-1" and date
    flush();
    if (opened && row.compare(cell, 8, "Name Tab") != 0) {
      for (int i = 0; i < 4; ++i) {
        const std::size_t next = row.find('|', cell) + 1;
        if (row.compare(cell, 3, "ND|") != 0) flush();  // before the string is read
        append(next - cell);
        cell = next;
      }
    }
    append(row.size() - cell);
    at = end;
  }
  flush();
  return writes;
}

TEST_F(ScanTest, WriteOutsHappenAtTheirPoints) {
  Font("a.ttf", SimpleFont(std::string(150, 'L')));  // a string longer than the buffer
  Font("b.ttf", SimpleFont());
  Font("c.ttf", SfntBuilder().AddTable("name", NameTable({{3, 1, 1033, 1, "Solo"}})).Bytes());
  Font("d.ttf", SfntBuilder().Bytes());
  ASSERT_EQ(0, ::mkdir((fonts / "e.ttf").c_str(), 0755));
  SetDate(fonts / "e.ttf");
  std::vector<std::size_t> writes;
  ScanRequest request;
  request.directory = fonts.path();
  request.reportName = out / "r.txt";
  ScanSeams seams;
  seams.write = [&](int fd, const void* data, std::size_t size) {
    writes.push_back(size);
    return ::write(fd, data, size);
  };
  ASSERT_EQ(ScanResult::Outcome::kFinished, RunScan(request, host, seams).outcome);
  const std::string report = ReadFile(out / "r.txt");
  EXPECT_EQ(ModelWriteOuts(report, FirstLines(fonts.path()).size()), writes);
  EXPECT_EQ(report.size(), std::accumulate(writes.begin(), writes.end(), std::size_t{0}));
}

// A write-out of the report that the system refuses once (a full disk, then
// room again), wherever it falls: in the first two lines, in a file-name cell,
// at a flush, at the close. The scan stops at that row's check with "Disk
// full." and nothing later reaches the file: it is a prefix of the report.
TEST_F(ScanTest, RefusedWriteOutStopsAndTheFileStaysAPrefix) {
  Font("a.ttf", SimpleFont(std::string(150, 'L')));
  Font("b.ttf", SimpleFont());
  Font("c.ttf", SfntBuilder().AddTable("name", NameTable({{3, 1, 1033, 1, "Solo"}})).Bytes());
  ASSERT_EQ(0, ::mkdir((fonts / "e.ttf").c_str(), 0755));
  SetDate(fonts / "e.ttf");
  Font(std::string(140, 'n') + ".ttf", SimpleFont());  // a file-name cell longer than the buffer
  std::vector<std::size_t> writes;
  ScanRequest request;
  ScanSeams seams;
  request.directory = fonts.path();
  request.reportName = out / "whole.txt";
  seams.write = [&](int fd, const void* data, std::size_t size) {
    writes.push_back(size);
    return ::write(fd, data, size);
  };
  ASSERT_EQ(ScanResult::Outcome::kFinished, RunScan(request, host, seams).outcome);
  const std::string whole = ReadFile(out / "whole.txt");
  const std::size_t firstRow = FirstLines(fonts.path()).size();

  std::size_t before = 0;  // the bytes of the write-outs before the refused one
  for (std::size_t refused = 0; refused < writes.size(); before += writes[refused++]) {
    SCOPED_TRACE(refused);
    // The row whose check comes next: the one that holds the refused write-out's
    // last byte (the first row for the first two lines); none for the close's.
    const std::size_t last = before + writes[refused] - 1;
    std::string entry;
    if (refused + 1 < writes.size() || writes[refused] == ReportFile::kBufferSize) {
      const std::size_t row = whole.rfind("\r\n", last - 2);
      const std::size_t start = last < firstRow ? firstRow : row + 2;
      entry = whole.substr(start, whole.find('|', start) - start);
    }
    std::size_t call = 0;
    request.reportName = out / "r.txt";
    seams.write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
      if (call++ == refused) {
        errno = ENOSPC;
        return -1;
      }
      return ::write(fd, data, size);
    };
    host.statuses.clear();
    host.stops.clear();
    const ScanResult result = RunScan(request, host, seams);
    EXPECT_EQ(ScanResult::Outcome::kStopped, result.outcome);
    EXPECT_EQ(101, result.code);
    EXPECT_EQ(std::vector<std::string>{"Disk full."}, host.stops);
    EXPECT_EQ(std::vector<std::string>{"Début de l'exploration."}, host.statuses);
    EXPECT_EQ(entry, result.entry);
    EXPECT_NE(std::string::npos, result.reason.find(std::strerror(ENOSPC))) << result.reason;
    EXPECT_EQ(whole.substr(0, before), ReadFile(out / "r.txt"));
  }
}

struct HostileName {
  const char* label;
  const char* name;
  const char* cell;
};
constexpr HostileName kHostileNames[] = {
    {"Bar", "x.ttf|1|z.ttf", "x.ttf\\1\\z.ttf"},
    {"CarriageReturn", "a\rb.ttf", "a\\b.ttf"},
    {"LineFeed", "a\nb.ttf", "a\\b.ttf"},
    {"CrLfForgesARow", "x.ttf|1|\r\nz.ttf", "x.ttf\\1\\\\\\z.ttf"},
};

// A name that holds "|", CR or LF never breaks a cell or a row, in the
// file-name cell and in the first line's folder.
TEST_F(ScanTest, NamesNeverBreakCellsOrRows) {
  for (const HostileName& c : kHostileNames) {
    SCOPED_TRACE(c.label);
    TempDir parent;
    const std::string folder = parent / (std::string("d") + c.name);
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    SetDate(parent.Write(std::string("d") + c.name + "/" + c.name, SimpleFont()));
    ScanRequest request;
    request.directory = folder;
    request.reportName = out / "r.txt";
    ASSERT_EQ(ScanResult::Outcome::kFinished, RunScan(request, host).outcome);
    const std::string report = ReadFile(out / "r.txt");
    EXPECT_EQ(3, std::count(report.begin(), report.end(), '\n'));
    EXPECT_EQ(3, std::count(report.begin(), report.end(), '\r'));
    EXPECT_EQ(0u, report.find("Exploration du r\xE9pertoire : " + parent.path() + "/d" + c.cell +
                              "\r\n"));
    const std::string row = report.substr(FirstLines(folder).size());
    EXPECT_EQ(0u, row.find(std::string(c.cell) + "|"));
    EXPECT_EQ(49, std::count(row.begin(), row.end(), '|'));
  }
}

// No byte that a font holds adds a cell or a row either: each "|", CR and LF
// of a naming string or of the vendor identifier is written as "\\".
TEST_F(ScanTest, FontBytesNeverBreakCellsOrRows) {
  Os2Fields os2;
  const char vendor[4] = {'A', '|', '\r', '\n'};
  std::copy(vendor, vendor + 4, os2.vendor);
  SfntBuilder font;
  font.AddTable("OS/2", Os2Table(os2));
  font.AddTable("name", NameTable({{1, 0, 0, 1, "a|b"},
                                   {3, 1, 1033, 2, Utf16Be("x|y")},
                                   {1, 0, 0, 3, "p\r\n|q"},
                                   {1, 0, 0, 5, "|"}}));
  const std::string bytes = font.Bytes();
  Font("f.ttf", bytes);
  ASSERT_EQ(ScanResult::Outcome::kFinished, Scan(out / "r.txt").outcome);
  const std::string report = ReadFile(out / "r.txt");
  EXPECT_EQ(3, std::count(report.begin(), report.end(), '\n'));
  EXPECT_EQ(3, std::count(report.begin(), report.end(), '\r'));
  const std::string row = report.substr(FirstLines(fonts.path()).size());
  EXPECT_EQ(49, std::count(row.begin(), row.end(), '|'));
  const std::string names = "a\\b|" + Utf16Be("x\\y") + "|p\\\\\\q|\\|";
  EXPECT_EQ("f.ttf|" + std::to_string(bytes.size()) + "|" + kDate + "|" + names,
            row.substr(0, row.find("|1|") + 1));
  EXPECT_NE(std::string::npos, row.find("'11111111111111111111111111111111|A\\\\\\|64|"));
}

// A file-size limit is a full disk: the scan stops with "Disk full." and the
// report keeps every byte up to the limit.
TEST(ScanDeathTest, FileSizeLimitStopsAsAFullDisk) {
  TempDir fonts, out;
  for (int i = 0; i < 100; ++i) fonts.Write("f" + std::to_string(i) + ".ttf", SimpleFont());
  const auto child = [&](rlim_t size) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{size, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RecordingHost host;
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = out / (size == RLIM_INFINITY ? "whole.txt" : "cut.txt");
    const ScanResult result = RunScan(request, host);
    const bool told = result.code != 101 || host.stops == std::vector<std::string>{"Disk full."};
    std::_Exit(told ? result.code : 99);
  };
  EXPECT_EXIT(child(RLIM_INFINITY), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(child(20000), testing::ExitedWithCode(101), "");
  const std::string whole = ReadFile(out / "whole.txt"), cut = ReadFile(out / "cut.txt");
  EXPECT_EQ(20000u, cut.size());
  EXPECT_EQ(whole.substr(0, 20000), cut);
}

// A folder that cannot be listed stops the scan with the system's code; the
// report keeps its two first lines.
TEST(ScanDeathTest, ListingThatFailsStops) {
  TempDir fonts, out, empty;
  fonts.Write("a.ttf", SimpleFont());
  const auto child = [&] {
    RecordingHost host;
    // The sanitizers' type checks may need a file the first time they meet
    // a type (the host's, the writer's): a whole scan meets them all before
    // the limit comes down.
    ScanRequest warm;
    warm.directory = empty.path();
    warm.reportName = "/dev/null";
    RunScan(warm, host);
    host.statuses.clear();
    host.questions.clear();
    // Room for the report and nothing more: the folder cannot be opened.
    const int spare = ::dup(0);
    ::close(spare);
    rlimit limit;
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(spare) + 1;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(98);
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = out / "r.txt";
    const ScanResult result = RunScan(request, host);
    const bool told = host.stops == std::vector<std::string>{"Too many open files."} &&
                      host.statuses.size() == 1 && result.entry == fonts.path() &&
                      !result.reason.empty();
    std::_Exit(told ? result.code : 99);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(4), "");
  EXPECT_EQ(FirstLines(fonts.path()), ReadFile(out / "r.txt"));
}

// A symbolic link as the report's name, dangling or not, is an existing
// report: the question comes first, and No leaves the link's target alone.
TEST_F(ScanTest, LinkAsReportNameIsAnExistingReport) {
  const std::string target = out / "target.txt";
  const std::string link = out / "link.txt";
  ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
  host.answer = false;
  EXPECT_EQ(ScanResult::Outcome::kDeclined, Scan(link).outcome);
  EXPECT_EQ(1u, host.questions.size());
  struct stat st;
  EXPECT_NE(0, ::lstat(target.c_str(), &st));
  host.answer = true;  // Yes replaces what the link names, as for any existing report
  EXPECT_EQ(ScanResult::Outcome::kFinished, Scan(link).outcome);
  EXPECT_EQ(FirstLines(fonts.path()), ReadFile(target));
  EXPECT_EQ(2u, host.questions.size());
}

// At a stop the result names the entry and, where the system gave one, the reason.
TEST_F(ScanTest, StopNamesTheEntryAndTheReason) {
  Font("a.ttf", SimpleFont());
  ScanResult result = Scan(out / "missing/r.txt");
  EXPECT_EQ("a.ttf", result.entry);
  EXPECT_NE(std::string::npos, result.reason.find(std::strerror(ENOENT))) << result.reason;
  std::string cut = SimpleFont();
  cut.resize(15);
  Font("b.ttf", cut);
  result = Scan(out / "r.txt");
  EXPECT_EQ(100, result.code);
  EXPECT_EQ("b.ttf", result.entry);
  EXPECT_EQ("", result.reason);  // a code of the program's own
}

}  // namespace
}  // namespace vz
