// SPDX-License-Identifier: MIT
// The table directory, the naming cells and the OS/2 cells of one font.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "scan/naming_cells.h"
#include "scan/os2_cells.h"
#include "scan/sfnt_directory.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

/// One font file, open, and a report to append to.
struct Reader {
  explicit Reader(const std::string& fontBytes) {
    const std::string path = dir.Write("f.ttf", fontBytes);
    font.Open(AT_FDCWD, path.c_str());
    report.Create(dir / "r.txt");
  }
  std::string Report() {
    // Closing comes first so that text still in the report's buffer is in the file when it is
    // read.
    report.Close();
    return ReadFile(dir / "r.txt");
  }
  TempDir dir;
  // Font and report are both built on io, so it must be declared before them. Sharing it means
  // that code() tells of a failure in either.
  PendingIoError io;
  FontFile font{io};
  ReportFile report{io};
};

// ---- table directory ----

TEST(LocateTables, FindsBothTablesWhereverTheyStand) {
  for (bool nameFirst : {false, true}) {
    SfntBuilder f;
    f.AddTable("cmap", "abcd");
    f.AddTable(nameFirst ? "name" : "OS/2", "x");
    f.AddTable("head", "y");
    f.AddTable(nameFirst ? "OS/2" : "name", "z");
    Reader r(f.Bytes());
    const TableOffsets t = LocateTables(r.font);
    // OffsetOf takes the place in order of adding. The two tables swap places 1 and 3 between the
    // rounds.
    EXPECT_EQ(f.OffsetOf(nameFirst ? 1 : 3), t.nameOffset);
    EXPECT_EQ(f.OffsetOf(nameFirst ? 3 : 1), t.os2Offset);
    // The position is 76, just past the 12-byte header and the four 16-byte records.
    EXPECT_EQ(12 + 4 * 16, r.font.Position());
    EXPECT_EQ(0, r.io.code());
  }
}

// Counts of 65535 in a file that ends right after them: the reads stop at
// the end of the file, with the code and the cells that reading on would give.
TEST(FontTables, HostileCountsStopAtTheEndOfTheFile) {
  std::string directory;
  PutU32(directory, 0x00010000);
  // The number of tables. The file ends at byte 12, so not one of the 65535 records is there.
  PutU16(directory, 0xFFFF);
  PutU16(directory, 0);
  PutU16(directory, 0);
  PutU16(directory, 0);
  // The naming table is added empty as the only table, so what is appended below becomes its
  // content.
  std::string naming = SfntBuilder().AddTable("name", "").Bytes();
  PutU16(naming, 0);
  PutU16(naming, 0xFFFF);  // count
  PutU16(naming, 6);
  naming += std::string(12, '\0');
  // Byte 40 is the name ID: 12 bytes of file header, 16 of table record, 6 of naming header, then
  // 6 into the record for platform, encoding and language.
  PatchU16(naming, 12 + 16 + 6 + 6, 1);  // one record of name ID 1, length 0
  for (const std::string& bytes : {directory, naming}) {
    TempDir dir;
    const std::string path = dir.Write("f.ttf", bytes);
    int reads = 0;
    PendingIoError io;
    FontFile font(io, [&](int fd, void* dst, std::size_t n, off_t offset) {
      ++reads;
      return ::pread(fd, dst, n, offset);
    });
    font.Open(AT_FDCWD, path.c_str());
    font.DisableWindow();
    ReportFile report(io);
    report.Create(dir / "r.txt");
    const TableOffsets t = LocateTables(font);
    WriteNamingCells(font, t.nameOffset, report);
    report.Close();
    // Going through the announced 65535 records would take far more reads than this.
    EXPECT_LT(reads, 16);
    EXPECT_EQ(100, io.code());
    // An empty string and an absent one differ: the record of name ID 1 has length 0 and gives an
    // empty cell, while the IDs without a record give ND.
    EXPECT_EQ(bytes == directory ? "Name Table Missing !!!!!||||" : "|ND|ND|ND|",
              ReadFile(dir / "r.txt"));
  }
}

TEST(LocateTables, TagsMatchByteForByteAndTheLastWins) {
  SfntBuilder f;
  // The first two tags differ from the real ones only in case, so OS/2 stays missing. Of the two
  // exact "name" tables the one at place 3 is taken.
  f.AddTable("Name", "a").AddTable("os/2", "b").AddTable("name", "c").AddTable("name", "d");
  Reader r(f.Bytes());
  const TableOffsets t = LocateTables(r.font);
  EXPECT_EQ(f.OffsetOf(3), t.nameOffset);
  EXPECT_EQ(kMissingTable, t.os2Offset);
}

TEST(LocateTables, OddDirectories) {
  std::string allOnes = SfntBuilder().AddTable("name", "a").AddTable("OS/2", "b").Bytes();
  // Byte 20 is the offset field of the first table record; byte 36 below is that of the second. A
  // found table with such an offset cannot be told from a missing one.
  PatchU32(allOnes, 12 + 8, 0xFFFFFFFF);
  PatchU32(allOnes, 28 + 8, 0xFFFFFFFF);
  std::string pastEnd = SfntBuilder().AddTable("name", "a").Bytes().substr(0, 12 + 16);
  PatchU16(pastEnd, 4, 3);  // three records announced, one present
  std::string noTables = SfntBuilder().Bytes() + "trailing bytes that are never read";
  const struct {
    const char* what;
    std::string bytes;
    int code;
    std::int32_t position;
  } cases[] = {
      {"offsets of all ones count as missing", allOnes, 0, 12 + 32},
      {"numTables 0 reads nothing after the offset table", noTables, 0, 12},
      {"a directory past the end of the file", pastEnd, 100, 12 + 16},
      {"fewer than 12 bytes", std::string("\0\1\0\0\0\5", 6), 100, 6},
      {"an empty file", "", 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reader r(c.bytes);
    const TableOffsets t = LocateTables(r.font);
    EXPECT_EQ(kMissingTable, t.os2Offset);
    // The name offset is checked only where the directory was read without error. The file with
    // one record out of three does hold a "name" record, found before the read that fails.
    if (c.code == 0) {
      EXPECT_EQ(kMissingTable, t.nameOffset);
    }
    EXPECT_EQ(c.code, r.io.code());
    EXPECT_EQ(c.position, r.font.Position());
  }
}

// ---- naming cells ----

/// The naming cells of a font whose naming table holds these records.
std::string NamingCells(const std::vector<NameEntry>& records, int* code = nullptr) {
  SfntBuilder f;
  f.AddTable("name", NameTable(records));
  Reader r(f.Bytes());
  // The offset is passed straight from the builder, so these tests do not depend on LocateTables.
  WriteNamingCells(r.font, f.OffsetOf(0), r.report);
  // Taken before Report closes the file, so the code tells only of writing the cells.
  if (code != nullptr) *code = r.io.code();
  return r.Report();
}

TEST(WriteNamingCells, ChoosesByPreference) {
  // The fields are platform, encoding, language, name ID and string. Together the cases rank
  // French first, then English, another Microsoft language, Macintosh, Unicode and ISO. A symbol
  // record that comes first holds its place against all but English, and against that too if it is
  // French.
  const NameEntry mac{1, 0, 0, 1, "mac"}, uni{0, 3, 0, 1, Utf16Be("uni")}, iso{2, 1, 0, 1, "iso"},
      en{3, 1, 1033, 1, Utf16Be("en")}, fr{3, 1, 1036, 1, Utf16Be("fr")},
      de{3, 1, 1031, 1, Utf16Be("de")}, it{3, 1, 1040, 1, Utf16Be("it")},
      symbol{3, 0, 1033, 1, "sym"}, symbolFr{3, 0, 1036, 1, "symfr"};
  // Every record here has name ID 1, so the other three cells stay ND.
  const std::string rest = "ND|ND|ND|";
  const struct {
    const char* what;
    std::vector<NameEntry> records;
    std::string family;
  } cases[] = {
      {"Microsoft English over Macintosh", {mac, en}, Utf16Be("en")},
      {"Macintosh does not replace Microsoft", {en, mac}, Utf16Be("en")},
      {"French over English", {en, fr}, Utf16Be("fr")},
      {"English does not replace French", {fr, en}, Utf16Be("fr")},
      {"the first of two other languages", {mac, de, it}, Utf16Be("de")},
      {"a symbol record offered first stays", {symbol, mac, de}, "sym"},
      {"English replaces a symbol record", {symbol, mac, de, en}, Utf16Be("en")},
      {"unless the symbol record is French", {symbolFr, en}, "symfr"},
      {"Unicode over ISO", {iso, uni}, Utf16Be("uni")},
      {"ISO only when first", {uni, iso}, Utf16Be("uni")},
      {"Macintosh over Unicode", {uni, mac}, "mac"},
      {"the later of two French", {fr, {3, 1, 1036, 1, Utf16Be("fr2")}}, Utf16Be("fr2")},
      {"the later of two Macintosh", {mac, {1, 0, 0, 1, "mac2"}}, "mac2"},
      {"the earlier of two German", {de, {3, 1, 1031, 1, Utf16Be("de2")}}, Utf16Be("de")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.family + "|" + rest, NamingCells(c.records));
  }
}

TEST(WriteNamingCells, CellsComeInNameIdOrder) {
  // Only IDs 1, 2, 3 and 5 have cells. The records come in another order, and those with IDs 4, 0
  // and 6 are passed over.
  EXPECT_EQ("a|b|c|d|", NamingCells({{1, 0, 0, 5, "d"},
                                     {1, 0, 0, 3, "c"},
                                     {1, 0, 0, 2, "b"},
                                     {1, 0, 0, 1, "a"},
                                     {1, 0, 0, 4, "full"},
                                     {1, 0, 0, 0, "copyright"},
                                     {1, 0, 0, 6, "ps"}}));
  EXPECT_EQ("ND|ND|ND|ND|", NamingCells({}));
  EXPECT_EQ("ND|ND|ND|ND|", NamingCells({{3, 1, 1033, 4, "x"}, {3, 1, 1033, 6, "y"}}));
}

// Bytes as they stand, but "|", CR and LF become "\": no font adds a cell or a row.
TEST(WriteNamingCells, CopiesStringBytesAsTheyStand) {
  // The explicit length of 4 keeps the zero byte and what follows it, which a plain literal would
  // drop.
  const std::string zeroAndBar("a\0|b", 4);
  // Each byte is replaced by one byte, so CR LF gives two backslashes. The string of length 0
  // gives an empty cell, not ND.
  EXPECT_EQ(
      "one\\\\two|" + std::string("a\0\\b", 4) + "||" + Utf16Be("x") + std::string("\0\\|", 3),
      NamingCells({{1, 0, 0, 1, "one\r\ntwo"},
                   {1, 0, 0, 2, zeroAndBar},
                   {1, 0, 0, 3, ""},
                   {3, 1, 1033, 5, Utf16Be("x") + std::string("\0\n", 2)}}));
}

TEST(WriteNamingCells, LongStringsArriveWhole) {
  std::string longText;
  // The length field of a name record has 16 bits, so 60000 is near its limit of 65535. The
  // running alphabet makes a lost or shifted piece show.
  for (int i = 0; i < 60000; ++i) longText.push_back(static_cast<char>('a' + i % 26));
  EXPECT_EQ("ND|" + longText + "|ND|ND|", NamingCells({{1, 0, 0, 2, longText}}));
}

TEST(WriteNamingCells, MissingTableAndPositionAfterwards) {
  Reader missing(SimpleFont());
  WriteNamingCells(missing.font, kMissingTable, missing.report);
  EXPECT_EQ("Name Table Missing !!!!!||||", missing.Report());

  SfntBuilder f;
  f.AddTable("name", NameTable({{1, 0, 0, 1, "a"}, {1, 0, 0, 2, "b"}}));
  Reader r(f.Bytes());
  // An arbitrary position beforehand shows that the cells depend on the offset given and not on
  // where the file stands.
  r.font.Seek(3);
  WriteNamingCells(r.font, f.OffsetOf(0), r.report);
  // The end position is just past the 6-byte header and the two 12-byte records, although the
  // strings read lie beyond it.
  EXPECT_EQ(static_cast<std::int32_t>(f.OffsetOf(0) + 6 + 2 * 12), r.font.Position());
  EXPECT_EQ(0, r.io.code());
}

TEST(WriteNamingCells, StringCutByTheEndOfTheFile) {
  SfntBuilder f;
  f.AddTable("name", NameTable({{1, 0, 0, 1, "abcdef"}, {1, 0, 0, 2, "ghijkl"}}));
  std::string bytes = f.Bytes();
  // Leaves "gh" of the second string. The bytes that are there still go into the cell, its bar
  // follows, and the cells after it are written as ND.
  bytes.resize(bytes.find("ghijkl") + 2);
  Reader r(bytes);
  WriteNamingCells(r.font, f.OffsetOf(0), r.report);
  EXPECT_EQ(100, r.io.code());
  EXPECT_EQ("abcdef|gh|ND|ND|", r.Report());
}

TEST(WriteNamingCells, TableOffsetPastTwoGigabytesFailsItsSeek) {
  Reader r(SimpleFont());
  // 2^31 is the first offset that a signed 32-bit position cannot hold.
  WriteNamingCells(r.font, 0x80000000u, r.report);
  // The header is then read at position 0: 00 01 00 00 00 02 is format 1, count 0.
  EXPECT_EQ(131, r.io.code());
  EXPECT_EQ("ND|ND|ND|ND|", r.Report());
}

// ---- OS/2 cells ----

const std::string kZeros32(32, '0');
const std::string kOnes32(32, '1');

std::string DefaultOs2Cells() {
  // The 42 cells cover 86 bytes of table: 15 numbers, the two family class bytes, ten PANOSE
  // bytes, four Unicode ranges of 32 digits, the vendor's four bytes as they stand, eight numbers
  // and two code page ranges. The apostrophe opens each cell of binary digits. The length of 5
  // keeps the vendor's two zero bytes.
  return "1|1038|400|5|0|1331|1433|0|286|1331|1433|0|983|102|530|8|1|2|11|6|3|3|8|4|2|2|4|'" +
         std::string(30, '0') + "11|'1" + std::string(31, '0') + "|'" + kZeros32 + "|'" + kOnes32 +
         "|" + std::string("Pf\0\0|", 5) + "64|32|65535|1556|-492|410|1901|483|'1" +
         std::string(30, '0') + "1|'" + kZeros32 + "|";
}

TEST(WriteOS2Cells, DecodesEveryCell) {
  SfntBuilder f;
  f.AddTable("OS/2", Os2Table());
  Reader r(f.Bytes());
  EXPECT_TRUE(WriteOS2Cells(r.font, f.OffsetOf(0), r.report, r.io));
  const std::string cells = r.Report();
  EXPECT_EQ(DefaultOs2Cells(), cells);
  EXPECT_EQ(42, std::count(cells.begin(), cells.end(), '|'));
}

TEST(WriteOS2Cells, SignedUnsignedAndBytes) {
  Os2Fields fields;
  fields.version = 4;
  // The same bits read differently by field: the average width is signed and gives -1, the weight
  // below is unsigned and gives 65535. Single bytes are unsigned, so 0xFF gives 255.
  fields.xAvgCharWidth = 0xFFFF;
  fields.usWeightClass = 0xFFFF;
  fields.panose[0] = 0xFF;
  fields.familyClass[0] = 0xFF;
  SfntBuilder f;
  f.AddTable("OS/2", Os2Table(fields, 96));  // only the first 86 bytes count
  Reader r(f.Bytes());
  EXPECT_TRUE(WriteOS2Cells(r.font, f.OffsetOf(0), r.report, r.io));
  EXPECT_EQ(
      0u, r.Report().find("4|-1|65535|5|0|1331|1433|0|286|1331|1433|0|983|102|530|255|1|255|11|"));
}

TEST(WriteOS2Cells, MissingTableMarkerHasNoBar) {
  Reader r(SimpleFont());
  EXPECT_TRUE(WriteOS2Cells(r.font, kMissingTable, r.report, r.io));
  // The marker stands alone here, whereas the one for a missing naming table is followed by four
  // bars. A missing table is also no error: the call returns true.
  EXPECT_EQ("OS/2 Table Missing !!!!!", r.Report());
}

TEST(WriteOS2Cells, VersionZeroTableTakesTheBytesAfterIt) {
  Os2Fields fields;
  fields.version = 0;
  SfntBuilder f;
  // The cells take 86 bytes, so a table of 78 leaves the two code page cells to the 8 bytes behind
  // it.
  f.AddTable("OS/2", Os2Table(fields, 78));
  f.AddTable("post", std::string("\x80\0\0\x01\0\0\0\x03", 8));
  Reader r(f.Bytes());
  EXPECT_TRUE(WriteOS2Cells(r.font, f.OffsetOf(0), r.report, r.io));
  // The 8 bytes after the table: its 2 bytes of padding, then 80 00 00 01 00 00.
  const std::string cells = r.Report();
  // The bytes 00 00 80 00 set digit 17 of the first cell, and 00 01 00 00 set digit 16 of the
  // second. The last 68 characters are these two cells, each of 32 digits with an apostrophe and a
  // bar.
  EXPECT_EQ("'" + std::string(16, '0') + "1" + std::string(15, '0') + "|'" + std::string(15, '0') +
                "1" + std::string(16, '0') + "|",
            cells.substr(cells.size() - 68));
}

TEST(WriteOS2Cells, StopsAfterTheFirstCellOnAReadError) {
  Os2Fields fields;
  fields.version = 0;
  SfntBuilder f;
  f.AddTable("OS/2", Os2Table(fields, 78));  // the table ends the file
  const struct {
    const char* what;
    std::uint32_t offset;
    int code;
    const char* cells;
  } cases[] = {
      {"a version 0 table that ends the file", f.OffsetOf(0), 100, "0|"},
      // The 86 bytes are then read at position 0, where 00 01 00 00 begins the file.
      {"an offset of 2^31 or more", 0x80000000u, 131, "1|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reader r(f.Bytes());
    // The version cell is out before the error is looked at, so it is all that the report holds.
    // In the second case the failed seek alone is enough to stop the rest.
    EXPECT_FALSE(WriteOS2Cells(r.font, c.offset, r.report, r.io));
    EXPECT_EQ(c.code, r.io.code());
    EXPECT_EQ(c.cells, r.Report());
  }
}

// A write-out that fails inside a bit-string cell stops the cell at once:
// after the apostrophe, or after its first 16 digits. The file size limit of
// a child process makes the write-out fail.
TEST(WriteOS2CellsDeathTest, ChecksInsideBitStringCells) {
  const std::string cells = DefaultOs2Cells();
  const std::size_t apostrophe = cells.find('\'');
  // Both stopping points must fall within the first buffer, or the padding length below would
  // wrap.
  ASSERT_LT(apostrophe + 16, ReportFile::kBufferSize);
  for (std::size_t last : {apostrophe, apostrophe + 16}) {  // the byte that fills the buffer
    SCOPED_TRACE(last);
    Reader r(SfntBuilder().AddTable("OS/2", Os2Table()).Bytes());
    const auto child = [&] {
      // Ignored, the signal no longer kills the process, and the write past the limit fails with
      // an error instead.
      std::signal(SIGXFSZ, SIG_IGN);
      // The padding leaves last + 1 free bytes, so the cell byte at index last is the one that
      // fills the buffer and sets off the write-out.
      r.report.AppendText(std::string(ReportFile::kBufferSize - 1 - last, 'p'));
      // Only the soft limit is 0. The hard one stays unlimited, so that the child may raise the
      // soft one again.
      rlimit limit{0, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // The only table starts right after the 12-byte header and its single 16-byte record.
      const bool went_on = WriteOS2Cells(r.font, 12 + 16, r.report, r.io);
      const int code = r.io.Take();
      // With the limit lifted, anything appended after the failure would reach the file when
      // Report closes it, and the check for an empty report would catch it.
      limit.rlim_cur = RLIM_INFINITY;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // Nothing was appended after the failed write-out.
      std::_Exit(!went_on && code == 101 && r.Report().empty() ? 0 : 1);
    };
    // The call runs in the child process, so its limit and signal setting do not touch the test
    // process.
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace vz
