// SPDX-License-Identifier: MIT
#include "scan/report/os2_cells.h"

#include <string_view>

#include "scan/report/report_layout.h"

namespace vz {
namespace {

/// Appends a 16-bit value as 16 characters "0" or "1", bit 15 first.
void WriteBits16(ReportFile& report, std::uint16_t value) {
  char digits[16];
  for (int bit = 15; bit >= 0; --bit) digits[15 - bit] = (value >> bit) & 1 ? '1' : '0';
  report.AppendText(std::string_view(digits, sizeof digits));
}

/// Appends one field's cell, checking for a pending error after it (and,
/// within a bit string, after the apostrophe and after the first 16 digits).
[[nodiscard]] bool WriteCell(const OS2Field& field, const std::uint8_t* at, ReportFile& report,
                             const PendingIoError& io) {
  switch (field.kind) {
    case OS2Field::Kind::kNumber: {
      Field16 value{{at[0], at[1]}};
      ToHost16(value);
      const std::uint16_t v = HostValue(value);
      report.AppendInt(field.signedCell ? std::int64_t{static_cast<std::int16_t>(v)}
                                        : std::int64_t{v});
      break;
    }
    case OS2Field::Kind::kByte:
      report.AppendInt(at[0]);
      break;
    case OS2Field::Kind::kBits: {
      Field32 value{{at[0], at[1], at[2], at[3]}};
      ToHost32(value);
      const std::uint32_t v = HostValue(value);
      report.AppendChar('\'');
      if (!IoCheck(io)) return false;
      WriteBits16(report, static_cast<std::uint16_t>(v >> 16));
      if (!IoCheck(io)) return false;
      WriteBits16(report, static_cast<std::uint16_t>(v));
      break;
    }
    case OS2Field::Kind::kVendorId:  // the four bytes as stored, "|", CR and LF as "\"
      AppendNameText(report, std::string_view(reinterpret_cast<const char*>(at), 4));
      break;
  }
  report.AppendChar('|');
  return IoCheck(io);
}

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

  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&r);
  for (const OS2Field& field : kOS2Fields) {
    if (!WriteCell(field, bytes + field.offset, report, io)) return false;
  }
  return true;
}

}  // namespace vz
