// SPDX-License-Identifier: MIT
// What a face's code points cover, after ICU's Unicode data: scripts, the
// languages whose letters are all there, and the characters of a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/sfnt/cmap_table.h"

namespace vz {

/// The ISO 15924 codes of the code points' scripts (the Script property, so
/// Common "Zyyy", Inherited "Zinh" and Unknown "Zzzz" too) with their counts,
/// largest first, ties by code: "Latn:840 Zyyy:310 Grek:245". `ranges` are
/// sorted and disjoint (CmapCoverage::ranges).
std::string ScriptCounts(const std::vector<CodeRange>& ranges);

/// The BCP 47 tags, sorted by their bytes and space-separated, of the
/// languages whose standard exemplar characters all lie in `ranges`.
std::string CoveredLanguages(const std::vector<CodeRange>& ranges);

/// The tags of the languages CoveredLanguages knows, sorted.
std::vector<std::string> KnownLanguages();

/// The code points of a UTF-8 text, white space and controls left out, as
/// sorted disjoint ranges; false when the text is not well-formed UTF-8.
bool ParseNeededText(std::string_view utf8, std::vector<CodeRange>* needed);

/// Whether every code point of `needed` lies in `ranges` (both sorted and disjoint).
bool CoversAll(const std::vector<CodeRange>& ranges, const std::vector<CodeRange>& needed);

}  // namespace vz
