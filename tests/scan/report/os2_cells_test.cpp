// SPDX-License-Identifier: MIT
// The OS/2 cells of one font, for every version and length of the table.
#include "scan/report/os2_cells.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/report_reader.h"
#include "tests/support/sfnt_builder.h"

namespace vz {
namespace {

using namespace vz::test;

// ---- OS/2 cells ----

const std::string kZeros32(32, '0');
const std::string kOnes32(32, '1');

std::string DefaultOs2Cells() {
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
  EXPECT_EQ("OS/2 Table Missing !!!!!", r.Report());
}

TEST(WriteOS2Cells, VersionZeroTableTakesTheBytesAfterIt) {
  Os2Fields fields;
  fields.version = 0;
  SfntBuilder f;
  f.AddTable("OS/2", Os2Table(fields, 78));
  f.AddTable("post", std::string("\x80\0\0\x01\0\0\0\x03", 8));
  Reader r(f.Bytes());
  EXPECT_TRUE(WriteOS2Cells(r.font, f.OffsetOf(0), r.report, r.io));
  // The 8 bytes after the table: its 2 bytes of padding, then 80 00 00 01 00 00.
  const std::string cells = r.Report();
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
  ASSERT_LT(apostrophe + 16, ReportFile::kBufferSize);
  for (std::size_t last : {apostrophe, apostrophe + 16}) {  // the byte that fills the buffer
    SCOPED_TRACE(last);
    Reader r(SfntBuilder().AddTable("OS/2", Os2Table()).Bytes());
    const auto child = [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      r.report.AppendText(std::string(ReportFile::kBufferSize - 1 - last, 'p'));
      rlimit limit{0, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const bool went_on = WriteOS2Cells(r.font, 12 + 16, r.report, r.io);
      const int code = r.io.Take();
      limit.rlim_cur = RLIM_INFINITY;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // Nothing was appended after the failed write-out.
      std::_Exit(!went_on && code == 101 && r.Report().empty() ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace vz
