// SPDX-License-Identifier: MIT
// vezuzada-scan --format csv|jsonl, -r, --include and --tables, run as a program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

using Finished = ProgramRun;
using namespace std::string_literals;

/// vezuzada-scan with these arguments, no terminal, in the C locale and UTC
/// (or the time zone `tz`).
Finished Scan(const TempDir& work, std::vector<std::string> args, const char* tz = "UTC") {
  // The program's path goes in front, so callers pass only options and paths. The vector is taken
  // by value and can be changed here.
  args.insert(args.begin(), VZ_SCAN_PATH);
  // With /dev/null as standard input, a question to the user meets end of file at once instead of
  // blocking the test.
  return RunProgram(work, std::move(args), "/dev/null", {}, tz);
}

// Splits at line feeds only. A final line feed adds no empty line, so "a\nb\n" gives two, and an
// empty text gives none. A carriage return stays at the end of its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fonts scanned and the files written live in separate directories, so an output file can
// never turn up as an entry of the scan and upset the row counts.
class TableCli : public testing::Test {
 protected:
  // a.ttf has full names, b.TTF a single family name. The upper-case extension makes every test
  // that expects both files also check that case is ignored when files are picked.
  void SetUp() override {
    fonts.Write("a.ttf", SimpleFont("Abc"));
    SfntBuilder other;
    // A Macintosh Roman record (platform 1, encoding 0) for name 1, the family. Byte 8E is é in
    // that encoding, so the output must hold the UTF-8 bytes C3 A9.
    other.AddTable("name", NameTable({{1, 0, 0, 1, "Caf\x8E"}}));
    fonts.Write("b.TTF", other.Bytes());
  }
  TempDir fonts, work;
};

// Dates are local times with the offset of their own moment, also across a
// change of offset, of an hour or of half an hour, within one local hour.
TEST(TableCliDates, LocalTimeWithTheOffsetOfItsMoment) {
  // The second moment is the change itself, the first one second before it, the third half an hour
  // before it. In Lord Howe, 1775313000 and 1775314800 are 1800 seconds apart yet both read
  // 01:30:00, and only the offsets +11:00 and +10:30 tell them apart. As the third file goes back
  // before the change, an offset kept from the second would show.
  const struct {
    const char* tz;
    std::time_t when[3];
    const char* text[3];
  } cases[] = {
      {"Europe/Paris",
       {1774745999, 1774746000, 1774744200},
       {"2026-03-29T01:59:59+01:00", "2026-03-29T03:00:00+02:00", "2026-03-29T01:30:00+01:00"}},
      {"Australia/Lord_Howe",
       {1775314799, 1775314800, 1775313000},
       {"2026-04-05T01:59:59+11:00", "2026-04-05T01:30:00+10:30", "2026-04-05T01:30:00+11:00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    // The expected offsets need the zone's own data. The skip leaves the whole test, so zones
    // later in the table are not tried either.
    if (::access((std::string("/usr/share/zoneinfo/") + c.tz).c_str(), R_OK) != 0) {
      GTEST_SKIP() << "no time zone data for " << c.tz;
    }
    TempDir fonts, work;
    // The names a, b and c put the rows in the order of the moments. The date comes from the file
    // system, so one byte of content is enough to get a row with it.
    for (int i = 0; i < 3; ++i) {
      const std::string path =
          fonts.Write(std::string(1, static_cast<char>('a' + i)) + ".ttf", "x");
      // Access and modification times are set alike, to the whole second.
      const timespec times[2] = {{c.when[i], 0}, {c.when[i], 0}};
      ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
    }
    const Finished run = Scan(work, {"--format", "jsonl", "-o", "-", fonts.path()}, c.tz);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(3u, lines.size()) << run.err;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(std::string::npos, lines[i].find(std::string("\"Date\":\"") + c.text[i] + "\""))
          << lines[i];
    }
  }
}

// Looks at both ends of each line, where columns are easiest to pin: a match at position 0 fixes
// the start, and a substr of the last characters fixes the end.
TEST_F(TableCli, CsvHasAHeaderAndOneRowPerFont) {
  const Finished run = Scan(work, {"--format", "csv", "-o", "-", fonts.path()});
  EXPECT_EQ(0, run.status) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(0u, lines[0].find("Nom Fichier,Taille,Date,Nom,Style,ID,Version,OS2Version,"));
  EXPECT_NE(std::string::npos, lines[0].find(",ulCodePageRange2,Chemin,Index,Erreur"));
  EXPECT_EQ(0u, lines[1].find("a.ttf,"));
  EXPECT_NE(std::string::npos, lines[1].find(",Abc,Regular,Abc-1,Version 1.0,1,1038,"));
  EXPECT_NE(std::string::npos, lines[1].find(",0x00000003,0x80000000,0x00000000,0xFFFFFFFF,"));
  // The row ends with the path, then an empty Index, as the file is no collection, then an empty
  // Erreur.
  EXPECT_EQ(",a.ttf,,", lines[1].substr(lines[1].size() - 8));
  // The é decoded from Mac Roman, followed by empty columns for the names this font lacks.
  EXPECT_NE(std::string::npos, lines[2].find(",Caf\xC3\xA9,,,,"));
  // Rows end with a bare line feed, unlike those of the report, which end with a carriage return
  // too.
  EXPECT_EQ(std::string::npos, run.out.find('\r'));
}

// Numbers must be bare JSON numbers and absent values null, neither of them quoted. The output
// goes to a file here, so it is read back from disk rather than from standard output.
TEST_F(TableCli, JsonlHasOneObjectPerFont) {
  const Finished run = Scan(work, {"--format", "jsonl", "--tables", "head,os2", "-y", "-o",
                                   work / "r.jsonl", fonts.path()});
  EXPECT_EQ(0, run.status) << run.err;
  const std::vector<std::string> lines = Lines(ReadFile(work / "r.jsonl"));
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(0u, lines[0].find("{\"Nom Fichier\":\"a.ttf\",\"Taille\":"));
  // The date is the moment the test wrote the file, so only the century can be checked.
  EXPECT_NE(std::string::npos, lines[0].find("\"Date\":\"20"));
  EXPECT_NE(std::string::npos, lines[0].find("\"ulUnicodeRange1\":3,"));
  // A column asked for with --tables keeps its key, with null, when the font has no value for it.
  EXPECT_NE(std::string::npos, lines[0].find("\"head.unitsPerEm\":null,"));
  EXPECT_NE(std::string::npos, lines[0].find("\"Index\":null,"));
  EXPECT_EQ(",\"Erreur\":null}", lines[0].substr(lines[0].size() - 15));
}

// Puts a truncated font, a directory with a font's name and a two-member collection beside the two
// good fonts. Each failure must cost its own row only, with the entries after it still read.
TEST_F(TableCli, ErrorRowsGiveExitFourAndTheScanGoesOn) {
  fonts.Write("c.ttf", SimpleFont("Cde").substr(0, 40));
  // The name matches the pattern but the entry cannot be read as a file, so its row has an empty
  // size and an error.
  std::filesystem::create_directory(fonts / "d.ttf");
  fonts.Write(
      "e.ttc",
      Collection({SfntBuilder().AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("M")}})),
                  SfntBuilder()}));
  const Finished run =
      Scan(work, {"--format", "csv", "--include", "*.tt?", "-o", "-", fonts.path()});
  EXPECT_EQ(4, run.status) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // The header, one row each for a, b, c and d, and two for the members of e.ttc. The pattern
  // takes b.TTF as well, so it ignores case.
  ASSERT_EQ(7u, lines.size());
  EXPECT_EQ(0u, lines[3].find("c.ttf,"));
  EXPECT_NE(std::string::npos, lines[3].find(",Erreur N°100 : Read beyond end of file. ("));
  EXPECT_EQ(0u, lines[4].find("d.ttf,,"));
  EXPECT_NE(std::string::npos, lines[4].find(",d.ttf,,Erreur N°5 : File access denied."));
  EXPECT_NE(std::string::npos, lines[5].find(",M,,,,"));
  EXPECT_EQ(",e.ttc,0,", lines[5].substr(lines[5].size() - 9));
  // Members count from 0. The second has no tables at all and still gets a row, with Erreur empty.
  EXPECT_EQ(",e.ttc,1,", lines[6].substr(lines[6].size() - 9));
  EXPECT_NE(std::string::npos, run.err.find("Fin de l'exploration."));
}

// --has lists the faces that map the text and nothing else: entries that
// cannot be read give no row, and the exit status counts the rows written.
TEST_F(TableCli, HasListsOnlyTheFacesThatMapTheText) {
  // Builds a font whose cmap is one format 12 subtable for full Unicode (platform 3, encoding 10).
  // Each group is first character, last character, first glyph. A name table passed in is used as
  // it is, and the family is then ignored.
  const auto font = [](std::string_view family, const std::vector<CmapGroup>& groups,
                       std::string name = {}) {
    SfntBuilder b;
    b.AddTable("cmap", CmapTable({{3, 10, CmapFormat12(groups)}}));
    b.AddTable("name", name.empty() ? NameTable({{3, 1, 1033, 1, Utf16Be(family)}}) : name);
    return b;
  };
  // Space to tilde is 95 characters and U+1EBF to U+1EC7 is 9 more, from ế to ệ, the two letters
  // of the text that the Latin font lacks.
  const SfntBuilder vietnamese = font("Viet", {{' ', '~', 1}, {0x1EBF, 0x1EC7, 100}});
  fonts.Write("viet.ttf", vietnamese.Bytes());
  fonts.Write("latin.ttf", font("Latin", {{' ', '~', 1}}).Bytes());
  // In a scan without --has this directory gives an error row and status 4; here it must give
  // neither.
  std::filesystem::create_directory(fonts / "d.ttf");
  const auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"--format", "csv", "--has", "Tiếng Việt"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-o", "-", fonts.path()});
    return Scan(work, args);
  };
  const Finished plain = run({});
  EXPECT_EQ(0, plain.status) << plain.err;
  std::vector<std::string> lines = Lines(plain.out);
  ASSERT_EQ(2u, lines.size()) << plain.out;
  EXPECT_EQ(0u, lines[1].find("viet.ttf,"));

  const Finished covered = run({"--coverage", "--has", "ệ"});
  EXPECT_EQ(0, covered.status) << covered.err;
  lines = Lines(covered.out);
  ASSERT_EQ(2u, lines.size());
  EXPECT_NE(std::string::npos,
            lines[0].find(",cmap.characters,cmap.scripts,cmap.languages,Erreur"));
  // 95 plus 9 make 104 characters. The 52 ASCII letters and the 9 Vietnamese ones make Latn 61;
  // the other 43, space, digits and signs, are Zyyy.
  EXPECT_NE(std::string::npos, lines[1].find(",104,Latn:61 Zyyy:43,")) << lines[1];

  // A matching face whose name string lies outside its table: its row, and 4.
  std::string broken = NameTable({{3, 1, 1033, 1, Utf16Be("Broken")}});
  // The name table's header takes 6 bytes, and a record keeps its string offset at byte 10. The
  // new offset, 16384, points far past this small table, while the cmap stays whole and the face
  // still matches.
  PatchU16(broken, 6 + 10, 0x4000);
  fonts.Write("broken.ttf", font("", {{' ', '~', 1}, {0x1EBF, 0x1EC7, 100}}, broken).Bytes());
  fonts.Write("x.ttc", Collection({font("Latin", {{' ', '~', 1}}), vietnamese}));
  const Finished errors = run({"--include", "*.tt?"});
  EXPECT_EQ(4, errors.status) << errors.err;
  lines = Lines(errors.out);
  // The header, broken.ttf, viet.ttf and one member of x.ttc. The Latin faces, the fixture's fonts
  // and the directory give nothing.
  ASSERT_EQ(4u, lines.size()) << errors.out;
  EXPECT_EQ(0u, lines[1].find("broken.ttf,"));
  EXPECT_NE(std::string::npos, lines[1].find("hors de la table name"));
  EXPECT_EQ(0u, lines[3].find("x.ttc,"));
  // The matching member keeps its index in the collection, 1, though it is the only one listed.
  EXPECT_EQ(",x.ttc,1,", lines[3].substr(lines[3].size() - 9));
}

// Repeated --include patterns add up, and each ignores case: *.ttf takes b.TTF and *.OTF takes
// x.otf.
TEST_F(TableCli, ReportTakesRecursionAndPatterns) {
  std::filesystem::create_directory(fonts / "sub");
  fonts.Write("sub/x.otf", SimpleFont("Xyz"));
  const Finished run =
      Scan(work, {"-r", "--include", "*.ttf", "--include", "*.OTF", "-o", "-", fonts.path()});
  EXPECT_EQ(0, run.status) << run.err;
  // The line break in front ties the name to the start of a line; a file in a folder is listed
  // with its relative path.
  EXPECT_NE(std::string::npos, run.out.find("\r\na.ttf|"));
  EXPECT_NE(std::string::npos, run.out.find("\r\nb.TTF|"));
  EXPECT_NE(std::string::npos, run.out.find("\r\nsub/x.otf|"));
  // Three fonts and two lines around them; the plain scan below, which does not enter sub, has one
  // fewer.
  EXPECT_EQ(5u, Lines(run.out).size());
  // Without options the report is as it always was.
  const Finished plain = Scan(work, {"-o", "-", fonts.path()});
  EXPECT_EQ(std::string::npos, plain.out.find("sub/"));
  EXPECT_EQ(4u, Lines(plain.out).size());
}

// Status 2 stands for refused arguments, 3 for an output that exists without --yes, and 1 for an
// output that fails once the scan is under way or cannot be created.
TEST_F(TableCli, UsageErrorsAndOutputErrors) {
  // No terminal can confirm the overwrite, so the run must end with this content untouched, as
  // checked after the loop.
  const std::string existing = work.Write("old.csv", "old");
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {"tables with the report", {"--tables", "head", "-o", "-", fonts.path()}, 2, "--tables"},
      {"tables, report named",
       {"--format", "report", "--tables", "os2", "-o", "-", fonts.path()},
       2,
       "--tables"},
      {"unknown format", {"--format", "xml", "-o", "-", fonts.path()}, 2, "format"},
      {"unknown table",
       {"--format", "csv", "--tables", "glyf", "-o", "-", fonts.path()},
       2,
       "--tables"},
      {"names with the report", {"--names", "all", "-o", "-", fonts.path()}, 2, "--names"},
      {"coverage with the report", {"--coverage", "-o", "-", fonts.path()}, 2, "--coverage"},
      {"has with the report",
       {"--format", "report", "--has", "a", "-o", "-", fonts.path()},
       2,
       "--has"},
      {"unknown name",
       {"--format", "csv", "--names", "1,fullname,nom", "-o", "-", fonts.path()},
       2,
       "--names"},
      {"empty name item",
       {"--format", "csv", "--names", "1,", "-o", "-", fonts.path()},
       2,
       "--names"},
      {"text not UTF-8",
       {"--format", "jsonl", "--has", "caf\xE9", "-o", "-", fonts.path()},
       2,
       "UTF-8"},
      {"text of spaces only",
       {"--format", "csv", "--has", " \t", "-o", "-", fonts.path()},
       2,
       "--has"},
      {"existing output", {"--format", "csv", "-o", existing, fonts.path()}, 3, "--yes"},
      {"full disk", {"--format", "jsonl", "-y", "-o", "/dev/full", fonts.path()}, 1, "Disk full."},
      {"missing folder",
       {"--format", "csv", "-o", work / "no/r.csv", fonts.path()},
       1,
       "I/O error 103.\nvezuzada-scan : rapport « " + work / "no/r.csv" +
           " » non créé : No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished run = Scan(work, c.args);
    EXPECT_EQ(c.status, run.status);
    EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
    // Refused arguments must be caught before any output, so not even a header may reach standard
    // output.
    if (c.status == 2) {
      EXPECT_EQ("", run.out);
    }
  }
  EXPECT_EQ("old", ReadFile(existing));
  const Finished help = Scan(work, {"--help"});
  for (const char* option : {"--format", "--recursive", "--include", "--tables", "--names",
                             "--coverage", "--has", "--yes", "--output"}) {
    EXPECT_NE(std::string::npos, help.out.find(option)) << option;
  }
}

}  // namespace
}  // namespace vz
