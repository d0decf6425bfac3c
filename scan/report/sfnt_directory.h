// SPDX-License-Identifier: MIT
// The TrueType offset table and table directory at the start of a font file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/report/font_file.h"
#include "scan/sfnt/be_field.h"
#include "scan/sfnt/sfnt_layouts.h"

namespace vz {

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
