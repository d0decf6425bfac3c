// SPDX-License-Identifier: MIT
// The naming values of a face, read from its naming table: the header and
// the name records, then the strings of the chosen records only.
#pragma once

#include <cstdint>
#include <vector>

#include "scan/record/file_reads.h"
#include "scan/record/record_columns.h"
#include "scan/sfnt/name_ids.h"

namespace vz {

/// The values of name IDs 1, 2, 3 and 5, then those of the name.* columns
/// (null when no record or no string), and the first fault met.
struct NameValues {
  Cell cells[4];
  /// One per NameColumnIds(names), then under `all` the "name.other" text:
  /// "256=Weight;257=Width", the other IDs that have a record in ascending
  /// order, a ";" or "\" of their strings written "\;" or "\\"; when typed,
  /// the JSON object {"256":"Weight","257":"Width"}.
  std::vector<Cell> more;
  ReadFault error;
};

/// Reads the naming table that starts at `offset`, of which the file holds
/// `held` bytes (its length as far as the file goes). Each name ID's record
/// is chosen as for the report's naming cells (the name.* columns by
/// `preference`), and only the chosen records' strings are read.
NameValues ReadNameValues(FileReads& reads, std::uint64_t offset, std::uint64_t held,
                          const NameIdList& names, bool typed = false,
                          NamePreference preference = NamePreference::kReport);

}  // namespace vz
