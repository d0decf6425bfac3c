// SPDX-License-Identifier: MIT
#include "scan/report/sfnt_directory.h"

namespace vz {

TableOffsets LocateTables(FontFile& font) {
  OffsetTable header{};
  font.Read(&header, sizeof header);
  ToHost16(header.numTables);

  TableOffsets offsets;
  const unsigned count = HostValue(header.numTables);
  for (unsigned i = 0; i < count; ++i) {
    TableRecord record{};
    font.Read(&record, sizeof record);
    ToHost32(record.offset);
    if (TagIs(record.tag, "name")) offsets.nameOffset = HostValue(record.offset);
    if (TagIs(record.tag, "OS/2")) offsets.os2Offset = HostValue(record.offset);
    // Past the end of the file every further record reads as zeros, matches
    // no tag and leaves the same code 100: the lookup can end here.
    if (font.HitEnd()) break;
  }
  return offsets;
}

}  // namespace vz
