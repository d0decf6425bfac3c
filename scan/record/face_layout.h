// SPDX-License-Identifier: MIT
// What the layout tables of a face give its row: the layout.* values of
// --tables layout and whether the face has the features of --feature.
#pragma once

#include "scan/record/file_reads.h"
#include "scan/record/record_columns.h"

namespace vz {

/// The layout.* values of a face and its answer to the needed features.
struct LayoutValues {
  /// layout.scripts, layout.features, layout.languages: with --tables layout
  /// only; null for a face that has neither GSUB nor GPOS.
  Cell cells[kLayoutColumns];
  /// Whether both tables were read without fault and name every needed feature.
  bool matches = false;
  ReadFault error;
};

/// Reads the script and feature lists of the face's GSUB and GPOS tables
/// (either may be absent), never their lookups.
LayoutValues ReadLayoutValues(FileReads& reads, const TableSpan& gsub, const TableSpan& gpos,
                              const RecordOptions& options);

}  // namespace vz
