// SPDX-License-Identifier: MIT
// The character map ('cmap'): which Unicode code points a face maps to a
// glyph, read from its best Unicode subtable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/base/read_fault.h"
#include "scan/sfnt/code_range.h"

namespace vz {

/// The code points a 'cmap' table maps to a glyph other than 0.
struct CmapCoverage {
  /// Sorted, disjoint and never adjacent. Code points above U+10FFFF, and
  /// U+FFFF in a format 4 subtable (its closing segment), are left out.
  std::vector<CodeRange> ranges;
  bool found = false;            ///< whether a Unicode or symbol subtable was read
  std::uint16_t platformID = 0;  ///< of the subtable read
  std::uint16_t encodingID = 0;
  std::uint16_t format = 0;
  /// The first fault met, if any; the ranges then hold what the table gave
  /// before and around it. A part of the table that lies outside it (an
  /// offset, a length or a count) has the code of a short read, an odd
  /// layout code 0.
  ReadFault fault;
};

/// Reads the best Unicode subtable of a 'cmap' table: the first subtable in
/// file order of the first (platform, encoding) pair of 3/10, 0/6, 0/4, 3/1,
/// 0/3, 0/2, 0/1, 0/0 (whatever its format), else of 3/0 (a symbol font: its
/// codes as they stand, U+F020..U+F0FF as a rule). A subtable of length 0, of
/// format 14 or whose header lies outside the table is never chosen. Formats
/// 0, 4, 6, 10, 12 and 13 are decoded; others give an error and no range.
/// The 16-bit formats (0, 2, 4, 6) map nothing past U+FFFF: a format 6
/// subtable whose entries run past it has a fault.
/// Where format 4 segments overlap, a code is read from the segment with the
/// lowest start (the first in file order among equals).
/// Nothing outside `table` is read, and no count of the table sizes an
/// allocation beyond what the table's bytes can hold.
CmapCoverage ReadCmap(std::string_view table);

/// Sorts the ranges and merges those that overlap or touch.
void NormalizeRanges(std::vector<CodeRange>* ranges);

/// The number of code points of sorted, disjoint ranges.
std::uint64_t CodePointCount(const std::vector<CodeRange>& ranges);

}  // namespace vz
