// SPDX-License-Identifier: MIT
// The report's reader and the record reader agree: for the system's TrueType
// fonts and for fonts made here, the naming and OS/2 cells that the report
// writes and the values of the record are the same numbers and the same
// chosen strings, the values being turned back into the report's text here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scan/record/face_reader.h"
#include "scan/record/name_text.h"
#include "scan/report/naming_cells.h"
#include "scan/report/os2_cells.h"
#include "scan/report/sfnt_directory.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

/// The report's naming and OS/2 cells of one font, split at the bars.
std::vector<std::string> ReportCells(const std::string& path) {
  TempDir dir;
  PendingIoError io;
  FontFile font(io);
  OutputFile output;
  output.Open(dir / "r.txt", {});
  ReportFile report(io, output);
  font.Open(AT_FDCWD, path.c_str());
  const TableOffsets offsets = LocateTables(font);
  WriteNamingCells(font, offsets.nameOffset, report);
  const bool wentOn = WriteOS2Cells(font, offsets.os2Offset, report, io);
  font.Close();
  report.Flush();
  output.Close();
  EXPECT_TRUE(wentOn) << path;
  std::vector<std::string> cells(1);
  for (char c : ReadFile(dir / "r.txt")) {
    if (c == '|') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

/// The record's row of one font.
std::vector<Cell> RecordRow(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  ::fstat(fd, &st);
  FileSource source(fd, static_cast<std::uint64_t>(st.st_size));
  std::vector<Cell> row(RecordColumns({}).size());
  ReadFaces(source, {}, row, [] { return true; });
  ::close(fd);
  return row;
}

/// The columns whose report cells are signed 16-bit decimals.
bool SignedInReport(std::string_view title) {
  return title == "xAvgCharWidth" || title == "fsType" || title.starts_with("ySub") ||
         title.starts_with("ySuper") || title.starts_with("yStrike") || title.starts_with("sTypo");
}

/// A record value in the report's text: decimals, "'" and 32 digits for bits.
std::string AsReportText(std::string_view title, const Cell& cell) {
  if (cell.kind == Cell::Kind::kBits) {
    std::string out = "'";
    for (int bit = 31; bit >= 0; --bit) out += (cell.number >> bit) & 1 ? '1' : '0';
    return out;
  }
  if (SignedInReport(title)) {
    return std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(cell.number)));
  }
  return std::to_string(cell.number);
}

/// Whether a naming value is the report's string: the same bytes under one of
/// the decodings, line breaks written "\" as the report does.
bool SameName(const std::string& reportBytes, std::string value) {
  for (char& c : value) c = (c == '|' || c == '\r' || c == '\n') ? '\\' : c;
  for (auto [platform, encoding] : {std::pair{3, 1}, {1, 0}, {2, 0}}) {
    if (DecodeNameString(static_cast<std::uint16_t>(platform), static_cast<std::uint16_t>(encoding),
                         reportBytes) == value)
      return true;
  }
  return false;
}

/// The record's vendor id (its bytes, "\\" and "\xhh" escaped) as the report
/// writes it: the bytes, each "|", CR and LF as "\".
std::string VendorAsReportText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'x' && i + 3 < text.size()) {
      c = static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else if (c == '\\' && i + 1 < text.size()) {
      c = text[++i];
    }
    out += (c == '|' || c == '\r' || c == '\n') ? '\\' : c;
  }
  return out;
}

void ExpectAgreement(const std::string& path) {
  SCOPED_TRACE(path);
  const std::vector<std::string> report = ReportCells(path);
  const std::vector<Cell> row = RecordRow(path);
  const std::vector<std::string> titles = RecordColumns({});
  EXPECT_EQ(Cell::Kind::kNull, row.back().kind) << row.back().text;
  ASSERT_GE(report.size(), 5u);
  const bool noNames = report[0] == "Name Table Missing !!!!!";
  for (std::size_t i = 0; i < 4; ++i) {
    const Cell& value = row[kFirstFontColumn + i];
    if (noNames || report[i] == "ND") {
      EXPECT_EQ(Cell::Kind::kNull, value.kind) << titles[kFirstFontColumn + i];
    } else {
      EXPECT_TRUE(SameName(report[i], value.text))
          << titles[kFirstFontColumn + i] << ": " << value.text;
    }
  }
  if (report[4] == "OS/2 Table Missing !!!!!") {
    for (std::size_t i = 0; i < 42; ++i)
      EXPECT_EQ(Cell::Kind::kNull, row[kFirstOS2Column + i].kind);
    return;
  }
  ASSERT_EQ(4u + 42u + 1u, report.size());
  for (std::size_t i = 0; i < 42; ++i) {
    const std::string& title = titles[kFirstOS2Column + i];
    const Cell& value = row[kFirstOS2Column + i];
    const std::string& cell = report[4 + i];
    if (title == "achVenID") {
      EXPECT_EQ(cell, VendorAsReportText(value.text));
    } else if (value.kind == Cell::Kind::kNull) {
      // A table of version 0 has no code pages; the report shows what follows it.
      EXPECT_TRUE(title.starts_with("ulCodePageRange") && row[kFirstOS2Column].number == 0)
          << title;
    } else {
      EXPECT_EQ(cell, AsReportText(title, value)) << title;
    }
  }
}

TEST(ReadersAgree, OnTheSystemsTrueTypeFonts) {
  std::error_code error;
  std::size_t fonts = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           "/usr/share/fonts/truetype", std::filesystem::directory_options::none, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.size() < 4) continue;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".ttf") continue;
    ExpectAgreement(entry.path().string());
    ++fonts;
  }
  if (fonts == 0) GTEST_SKIP() << "no TrueType font under /usr/share/fonts/truetype";
}

TEST(ReadersAgree, OnFontsMadeHere) {
  Os2Fields negative;
  negative.fsType = 0x8000;  // signed in the report, unsigned in the record
  negative.xAvgCharWidth = 0xFFFF;
  negative.usWinAscent = 0xFFFF;
  negative.panose[0] = 0xFF;
  negative.vendor[0] = '\n';
  Os2Fields v0;
  v0.version = 0;
  std::vector<std::string> fonts = {SimpleFont("Abc")};
  fonts.push_back(SfntBuilder()
                      .AddTable("OS/2", Os2Table(negative))
                      .AddTable("name", NameTable({{1, 0, 0, 1, "Mac\r\nRoman \xA5"},
                                                   {3, 1, 1036, 2, Utf16Be("Gras")},
                                                   {3, 1, 1033, 2, Utf16Be("Bold")},
                                                   {2, 0, 0, 3, "iso"}}))
                      .Bytes());
  fonts.push_back(SfntBuilder()
                      .AddTable("OS/2", Os2Table(v0, 78))
                      .AddTable("zzzz", std::string(16, '\x5A'))
                      .Bytes());
  fonts.push_back(SfntBuilder().AddTable("name", NameTable({})).Bytes());
  TempDir dir;
  for (std::size_t i = 0; i < fonts.size(); ++i)
    ExpectAgreement(dir.Write("f" + std::to_string(i) + ".ttf", fonts[i]));
}

}  // namespace
}  // namespace vz
