// SPDX-License-Identifier: MIT
#include "scan/report/naming_cells.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vz {
namespace {

void ConvertRecord(NameRecord& r) {
  ToHost16(r.platformID);
  ToHost16(r.encodingID);
  ToHost16(r.languageID);
  ToHost16(r.nameID);
  ToHost16(r.length);
  ToHost16(r.offset);
}

/// Copies one kept string and its bar; each "|", CR and LF byte of the string
/// is written as "\", so that a font never adds a cell or a row. The font
/// position is restored afterwards.
void CopyString(FontFile& font, ReportFile& report, std::uint32_t nameOffset,
                std::uint16_t stringOffset, const NameRecord& kept,
                std::array<char, kStringBufferSize>& buffer) {
  const std::int32_t back = font.Position();
  font.Seek(SeekPosition(nameOffset, stringOffset, HostValue(kept.offset)));
  report.Flush();
  std::size_t left = HostValue(kept.length);
  while (left > 0) {
    const std::size_t piece = std::min(left, buffer.size());
    const std::size_t got = font.Read(buffer.data(), piece);
    std::replace_if(
        buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got),
        [](char c) { return c == '|' || c == '\r' || c == '\n'; }, '\\');
    report.AppendText(std::string_view(buffer.data(), got));
    if (got < piece) break;  // the file ends inside the string
    left -= piece;
  }
  font.Seek(back);
  report.AppendChar('|');
}

}  // namespace

void WriteNamingCells(FontFile& font, std::uint32_t nameOffset, ReportFile& report) {
  if (nameOffset == kMissingTable) {
    report.AppendText("Name Table Missing !!!!!||||");
    return;
  }
  KeptNameRecord kept[4];

  NamingTableHeader header{};
  font.Seek(SeekPosition(nameOffset));
  font.Read(&header, sizeof header);
  ToHost16(header.format);
  ToHost16(header.count);
  ToHost16(header.stringOffset);

  const unsigned count = HostValue(header.count);
  for (unsigned i = 0; i < count; ++i) {
    NameRecord record{};
    font.Read(&record, sizeof record);
    ConvertRecord(record);
    OfferNameRecord(kept, record);
    // Past the end of the file every further record reads as zeros, of name
    // ID 0, and leaves the same code 100: the records can end here.
    if (font.HitEnd()) break;
  }

  std::array<char, kStringBufferSize> buffer;
  for (int slot = 0; slot < 4; ++slot) {
    if (kept[slot].empty()) {
      report.AppendText("ND|");
      continue;
    }
    CopyString(font, report, nameOffset, HostValue(header.stringOffset), kept[slot].record, buffer);
  }
}

}  // namespace vz
