// SPDX-License-Identifier: MIT
// What the character map of a face gives its row: the cmap.* values of
// --coverage and whether the face maps the text of --has.
#pragma once

#include <string_view>

#include "scan/record/file_reads.h"
#include "scan/record/record_columns.h"

namespace vz {

/// The cmap.* values of a face and its answer to the needed text.
struct CmapValues {
  /// cmap.characters, cmap.scripts, cmap.languages: with --coverage only.
  /// A table without a Unicode or symbol subtable gives 0 and empty texts;
  /// one with a fault leaves them null.
  Cell cells[kCoverageColumns];
  /// Whether the table was read without fault, maps every needed code point
  /// and covers every needed language.
  bool matches = false;
  ReadFault error;
};

/// Decodes the 'cmap' table `table` (whole, as far as the file holds it).
CmapValues DecodeCmapValues(std::string_view table, const RecordOptions& options);

}  // namespace vz
