// SPDX-License-Identifier: MIT
// The table directory of one font, whatever its counts and offsets say.
#include "scan/report/sfnt_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/report/naming_cells.h"
#include "scan/report/os2_cells.h"
#include "tests/support/report_reader.h"
#include "tests/support/sfnt_builder.h"

namespace vz {
namespace {

using namespace vz::test;

// ---- table directory ----

TEST(LocateTables, FindsBothTablesWhereverTheyStand) {
  for (bool nameFirst : {false, true}) {
    SfntBuilder f;
    f.AddTable("cmap", "abcd");
    f.AddTable(nameFirst ? "name" : "OS/2", "x");
    f.AddTable("head", "y");
    f.AddTable(nameFirst ? "OS/2" : "name", "z");
    Reader r(f.Bytes());
    // In both orders the two tables sit at records 1 and 3, with an unrelated record before and
    // between them, so neither is found by its position.
    const TableOffsets t = LocateTables(r.font);
    EXPECT_EQ(f.OffsetOf(nameFirst ? 1 : 3), t.nameOffset);
    EXPECT_EQ(f.OffsetOf(nameFirst ? 3 : 1), t.os2Offset);
    // The offset table is 12 bytes and each record 16, so the position is 76: every record is
    // read, even once both tables are found.
    EXPECT_EQ(12 + 4 * 16, r.font.Position());
    EXPECT_EQ(0, r.io.code());
  }
}

// Counts of 65535 in a file that ends right after them: the reads stop at
// the end of the file, with the code and the cells that reading on would give.
TEST(FontTables, HostileCountsStopAtTheEndOfTheFile) {
  std::string directory;
  PutU32(directory, 0x00010000);
  // numTables, the 65535 announced records; the three fields after it complete the 12-byte offset
  // table, so the first record read already meets the end.
  PutU16(directory, 0xFFFF);
  PutU16(directory, 0);
  PutU16(directory, 0);
  PutU16(directory, 0);
  std::string naming = SfntBuilder().AddTable("name", "").Bytes();
  // The directory ends at 12 + 16 = 28, and the naming table's 6-byte header starts there because
  // the table was added empty.
  PutU16(naming, 0);
  PutU16(naming, 0xFFFF);  // count
  PutU16(naming, 6);
  naming += std::string(12, '\0');
  // The name ID is at byte 6 of its 12-byte record, hence byte 40 of a 46-byte file. The second
  // record announced would start at 46, the end.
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
    OutputFile output;
    output.Open(dir / "r.txt", {});
    ReportFile report(io, output);
    const TableOffsets t = LocateTables(font);
    WriteNamingCells(font, t.nameOffset, report);
    report.Flush();
    output.Close();
    // A loop that kept trying for each of the 65535 records would go far past this bound.
    EXPECT_LT(reads, 16);
    EXPECT_EQ(100, io.code());
    EXPECT_EQ(bytes == directory ? "Name Table Missing !!!!!||||" : "|ND|ND|ND|",
              ReadFile(dir / "r.txt"));
  }
}

// "Name" and "os/2" differ from the real tags only in case and must not match; of the two "name"
// records, index 3 wins over index 2.
TEST(LocateTables, TagsMatchByteForByteAndTheLastWins) {
  SfntBuilder f;
  f.AddTable("Name", "a").AddTable("os/2", "b").AddTable("name", "c").AddTable("name", "d");
  Reader r(f.Bytes());
  const TableOffsets t = LocateTables(r.font);
  EXPECT_EQ(f.OffsetOf(3), t.nameOffset);
  EXPECT_EQ(kMissingTable, t.os2Offset);
}

TEST(LocateTables, OddDirectories) {
  std::string allOnes = SfntBuilder().AddTable("name", "a").AddTable("OS/2", "b").Bytes();
  // The offset field is at byte 8 of a record, and the records start at 12 and 28.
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
    // In the directory cut short, the "name" record is read before the end is met, so with a code
    // set its offset is left unchecked.
    if (c.code == 0) {
      EXPECT_EQ(kMissingTable, t.nameOffset);
    }
    EXPECT_EQ(c.code, r.io.code());
    EXPECT_EQ(c.position, r.font.Position());
  }
}

}  // namespace
}  // namespace vz
