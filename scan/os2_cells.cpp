// SPDX-License-Identifier: MIT
#include "scan/os2_cells.h"

#include <string_view>

#include "scan/report_layout.h"

namespace vz {
namespace {

/// Appends a 16-bit value as 16 characters "0" or "1", bit 15 first.
void WriteBits16(ReportFile& report, std::uint16_t value) {
  char digits[16];
  for (int bit = 15; bit >= 0; --bit) digits[15 - bit] = (value >> bit) & 1 ? '1' : '0';
  report.AppendText(std::string_view(digits, sizeof digits));
}

/// Appends cells, checking for a pending error after each one. The type of a
/// field says how its cell is written.
class CellWriter {
 public:
  CellWriter(ReportFile& report, const PendingIoError& io) : report_(report), io_(io) {}

  /// Decimal cells: unsigned and signed 16-bit fields, single bytes.
  [[nodiscard]] bool operator()(Field16 field) {
    ToHost16(field);
    return Number(HostValue(field));
  }
  [[nodiscard]] bool operator()(FieldS16 field) {
    ToHost16(field);
    return Number(HostValue(field));
  }
  [[nodiscard]] bool operator()(std::uint8_t byte) { return Number(byte); }
  /// An apostrophe, the 32 bits, most significant first, and the bar; the
  /// check also runs after the apostrophe and after the first 16 digits.
  [[nodiscard]] bool operator()(Field32 field) {
    ToHost32(field);
    const std::uint32_t value = HostValue(field);
    report_.AppendChar('\'');
    if (!IoCheck(io_)) return false;
    WriteBits16(report_, static_cast<std::uint16_t>(value >> 16));
    if (!IoCheck(io_)) return false;
    WriteBits16(report_, static_cast<std::uint16_t>(value));
    report_.AppendChar('|');
    return IoCheck(io_);
  }
  /// The vendor identifier: four bytes as stored, "|", CR and LF as "\".
  [[nodiscard]] bool operator()(const char (&bytes)[4]) {
    AppendNameText(report_, std::string_view(bytes, 4));
    report_.AppendChar('|');
    return IoCheck(io_);
  }

 private:
  [[nodiscard]] bool Number(std::int64_t value) {
    report_.AppendInt(value);
    report_.AppendChar('|');
    return IoCheck(io_);
  }

  ReportFile& report_;
  const PendingIoError& io_;
};

}  // namespace

bool WriteOS2Cells(FontFile& font, std::uint32_t os2Offset, ReportFile& report,
                   const PendingIoError& io) {
  if (os2Offset == kMissingTable) {
    report.AppendText("OS/2 Table Missing !!!!!");
    return IoCheck(io);
  }
  OS2Record r{};
  font.Seek(SeekPosition(os2Offset));
  font.Read(&r, sizeof r);

  CellWriter cell(report, io);
  const std::uint8_t* p = r.panose;
  return cell(r.version) && cell(r.xAvgCharWidth) && cell(r.usWeightClass) &&
         cell(r.usWidthClass) && cell(r.fsType) && cell(r.ySubscriptXSize) &&
         cell(r.ySubscriptYSize) && cell(r.ySubscriptXOffset) && cell(r.ySubscriptYOffset) &&
         cell(r.ySuperscriptXSize) && cell(r.ySuperscriptYSize) && cell(r.ySuperscriptXOffset) &&
         cell(r.ySuperscriptYOffset) && cell(r.yStrikeoutSize) && cell(r.yStrikeoutPosition) &&
         cell(r.sFamilyClass[0]) && cell(r.sFamilyClass[1]) && cell(p[0]) && cell(p[1]) &&
         cell(p[2]) && cell(p[3]) && cell(p[4]) && cell(p[5]) && cell(p[6]) && cell(p[7]) &&
         cell(p[8]) && cell(p[9]) && cell(r.ulUnicodeRange1) && cell(r.ulUnicodeRange2) &&
         cell(r.ulUnicodeRange3) && cell(r.ulUnicodeRange4) && cell(r.achVendID) &&
         cell(r.fsSelection) && cell(r.usFirstCharIndex) && cell(r.usLastCharIndex) &&
         cell(r.sTypoAscender) && cell(r.sTypoDescender) && cell(r.sTypoLineGap) &&
         cell(r.usWinAscent) && cell(r.usWinDescent) && cell(r.ulCodePageRange1) &&
         cell(r.ulCodePageRange2);
}

}  // namespace vz
