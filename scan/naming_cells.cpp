// SPDX-License-Identifier: MIT
#include "scan/naming_cells.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vz {
namespace {

constexpr std::uint16_t kMicrosoft = 3, kMacintosh = 1, kUnicode = 0;
constexpr std::uint16_t kUnicodeBmp = 1;
constexpr std::uint16_t kFrench = 1036, kEnglishUs = 1033;

/// The cell of a wanted name ID (1, 2, 3, 5 in this order), or -1.
int SlotOf(std::uint16_t nameID) {
  switch (nameID) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    case 5:
      return 3;
    default:
      return -1;
  }
}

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

/// Whether `offered` replaces `kept` (not empty): Microsoft Unicode strings in
/// French first, then in US English, then Macintosh, then Unicode; ties go to
/// the later record.
bool ReplacesKept(const NameRecord& offered, const NameRecord& kept) {
  const std::uint16_t platform = HostValue(offered.platformID);
  const std::uint16_t language = HostValue(offered.languageID);
  const std::uint16_t keptPlatform = HostValue(kept.platformID);
  if (platform == kMicrosoft && HostValue(offered.encodingID) == kUnicodeBmp) {
    if (keptPlatform != kMicrosoft) return true;
    if (language == kFrench) return true;
    if (language == kEnglishUs && HostValue(kept.languageID) != kFrench) return true;
  }
  if (platform == kMacintosh && keptPlatform != kMicrosoft) return true;
  if (platform == kUnicode && keptPlatform != kMacintosh && keptPlatform != kMicrosoft) return true;
  return false;
}

}  // namespace

void OfferNameRecord(KeptNameRecord (&kept)[4], const NameRecord& record) {
  const int slot = SlotOf(HostValue(record.nameID));
  if (slot < 0) return;
  if (kept[slot].empty() || ReplacesKept(record, kept[slot].record)) kept[slot].record = record;
}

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
