// SPDX-License-Identifier: MIT
// The values of the OS/2 columns and of the extra tables' columns, decoded
// from the start of their table as far as it goes.
#pragma once

#include <string_view>

#include "scan/record/record_columns.h"

namespace vz {

/// Sets the 42 OS/2 values, the cells from `cells` on, from the table's first bytes; a field
/// that the table does not hold, or that came after its version, stays null.
/// `table` holds the table's bytes as far as its length and the file go.
void DecodeOS2Values(std::string_view table, Cell* cells);

/// Sets the values of `extra`'s fields, one cell each, in the same way.
void DecodeExtraValues(std::string_view table, const ExtraTable& extra, Cell* cells);

}  // namespace vz
