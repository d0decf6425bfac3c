// SPDX-License-Identifier: MIT
// The TrueType offset table and table directory at the start of a font file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/be_field.h"
#include "scan/font_file.h"

namespace vz {

/// The first 12 bytes of the file.
struct OffsetTable {
  Field32 sfntVersion;    // 0: not used
  Field16 numTables;      // 4: number of table records that follow
  Field16 searchRange;    // 6: not used
  Field16 entrySelector;  // 8: not used
  Field16 rangeShift;     // 10: not used
};
static_assert(sizeof(OffsetTable) == 12 && alignof(OffsetTable) == 1);

/// One entry of the table directory, 16 bytes.
struct TableRecord {
  Tag tag;           // 0: compared byte for byte
  Field32 checkSum;  // 4: not used
  Field32 offset;    // 8: from the start of the file
  Field32 length;    // 12: not used
};
static_assert(sizeof(TableRecord) == 16 && alignof(TableRecord) == 1);
static_assert(offsetof(TableRecord, offset) == 8);

/// Where the naming and OS/2 tables begin, or kMissingTable.
struct TableOffsets {
  std::uint32_t nameOffset = kMissingTable;
  std::uint32_t os2Offset = kMissingTable;
};

/// Reads the offset table at the current position (0) and every one of its
/// numTables records in turn; a later record of the same tag wins. Nothing is
/// checked: a short read leaves code 100 and the lookup goes on to its end.
TableOffsets LocateTables(FontFile& font);

}  // namespace vz
