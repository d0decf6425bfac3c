// SPDX-License-Identifier: MIT
#include "scan/os2_cells.h"

#include <string_view>

namespace vz {
namespace {

/// Appends cells, checking for a pending error after each one.
class CellWriter {
 public:
  CellWriter(ReportFile& report, const PendingIoError& io) : report_(report), io_(io) {}

  [[nodiscard]] bool Unsigned(Field16 field) {
    ToHost16(field);
    return Number(HostValue(field));
  }
  [[nodiscard]] bool Signed(Field16 field) {
    ToHost16(field);
    return Number(static_cast<std::int16_t>(HostValue(field)));
  }
  [[nodiscard]] bool Number(std::int64_t value) {
    report_.AppendInt(value);
    report_.AppendChar('|');
    return IoCheck(io_);
  }
  /// An apostrophe, the 32 bits, most significant first, and the bar; the
  /// check also runs after the apostrophe and after the first 16 digits.
  [[nodiscard]] bool Bits(Field32 field) {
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
  [[nodiscard]] bool Raw(const char (&bytes)[4]) {
    report_.AppendText(std::string_view(bytes, 4));
    report_.AppendChar('|');
    return IoCheck(io_);
  }

 private:
  ReportFile& report_;
  const PendingIoError& io_;
};

}  // namespace

void WriteBits16(ReportFile& report, std::uint16_t value) {
  char digits[16];
  for (int bit = 15; bit >= 0; --bit) digits[15 - bit] = (value >> bit) & 1 ? '1' : '0';
  report.AppendText(std::string_view(digits, sizeof digits));
}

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
  return cell.Unsigned(r.version) && cell.Signed(r.xAvgCharWidth) &&
         cell.Unsigned(r.usWeightClass) && cell.Unsigned(r.usWidthClass) &&
         cell.Signed(r.fsType) && cell.Signed(r.ySubscriptXSize) &&
         cell.Signed(r.ySubscriptYSize) && cell.Signed(r.ySubscriptXOffset) &&
         cell.Signed(r.ySubscriptYOffset) && cell.Signed(r.ySuperscriptXSize) &&
         cell.Signed(r.ySuperscriptYSize) && cell.Signed(r.ySuperscriptXOffset) &&
         cell.Signed(r.ySuperscriptYOffset) && cell.Signed(r.yStrikeoutSize) &&
         cell.Signed(r.yStrikeoutPosition) && cell.Number(r.sFamilyClass[0]) &&
         cell.Number(r.sFamilyClass[1]) && cell.Number(r.panose[0]) &&
         cell.Number(r.panose[1]) && cell.Number(r.panose[2]) && cell.Number(r.panose[3]) &&
         cell.Number(r.panose[4]) && cell.Number(r.panose[5]) && cell.Number(r.panose[6]) &&
         cell.Number(r.panose[7]) && cell.Number(r.panose[8]) && cell.Number(r.panose[9]) &&
         cell.Bits(r.ulUnicodeRange1) && cell.Bits(r.ulUnicodeRange2) &&
         cell.Bits(r.ulUnicodeRange3) && cell.Bits(r.ulUnicodeRange4) &&
         cell.Raw(r.achVendID) && cell.Unsigned(r.fsSelection) &&
         cell.Unsigned(r.usFirstCharIndex) && cell.Unsigned(r.usLastCharIndex) &&
         cell.Signed(r.sTypoAscender) && cell.Signed(r.sTypoDescender) &&
         cell.Signed(r.sTypoLineGap) && cell.Unsigned(r.usWinAscent) &&
         cell.Unsigned(r.usWinDescent) && cell.Bits(r.ulCodePageRange1) &&
         cell.Bits(r.ulCodePageRange2);
}

}  // namespace vz
