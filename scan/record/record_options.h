// SPDX-License-Identifier: MIT
// What the csv and jsonl rows hold beyond the fixed columns, and which faces
// get one: the options a host fills in.

#pragma once

#include <vector>

#include "scan/sfnt/code_range.h"
#include "scan/sfnt/name_ids.h"

namespace vz {

/// The tables whose fields --tables adds, one bit each; their columns come
/// in this order.
enum TableFieldSet : unsigned {
  kHeadFields = 1u << 0,
  kHheaFields = 1u << 1,
  kMaxpFields = 1u << 2,
  kOs2Fields = 1u << 3,
  kPostFields = 1u << 4,
  kVheaFields = 1u << 5,
  kFvarFields = 1u << 6,
};

/// What the rows hold beyond the fixed columns, and which faces get one.
struct RecordOptions {
  unsigned tables = 0;  ///< TableFieldSet bits
  /// Adds cmap.characters, cmap.scripts and cmap.languages.
  bool coverage = false;
  /// When set, only the faces whose cmap maps every code point of `needed` get a row.
  bool filter = false;
  std::vector<CodeRange> needed{};  ///< sorted and disjoint (ParseNeededText)
  NameIdList names{};               ///< the name.* columns; none when empty and not `all`

  bool ReadsCmap() const { return coverage || filter; }
};

}  // namespace vz
