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

/// A script and how many code points of it a face maps.
struct ScriptCount {
  const char* code;  ///< ISO 15924 ("Latn", "Zyyy")
  std::uint64_t count;
};

/// The scripts of the code points (the Script property, so Common "Zyyy",
/// Inherited "Zinh" and Unknown "Zzzz" too) with their counts, largest
/// first, ties by code. `ranges` are sorted and disjoint (CmapCoverage::ranges).
std::vector<ScriptCount> CountScripts(const std::vector<CodeRange>& ranges);

/// CountScripts as text: "Latn:840 Zyyy:310 Grek:245".
std::string ScriptCounts(const std::vector<CodeRange>& ranges);

/// The tags of the languages that coverage knows, sorted by their bytes: the
/// ICU locales without a region, as BCP 47 tags ("fr", "sr-Latn").
const std::vector<std::string>& KnownLanguages();

/// The languages whose letters all lie in `ranges`, as indexes into
/// KnownLanguages(), ascending. A language's letters are its CLDR standard
/// exemplar characters (each character of a multi-character exemplar) with
/// their simple (one-to-one) uppercase, lowercase and titlecase mappings.
std::vector<std::uint16_t> CoveredLanguageIds(const std::vector<CodeRange>& ranges);

/// CoveredLanguageIds as their tags, space-separated: "de en fr it".
std::string CoveredLanguages(const std::vector<CodeRange>& ranges);

/// The index in KnownLanguages() of `tag`, ASCII case ignored and "_" read
/// as "-"; -1 when no language has that tag.
int FindLanguage(std::string_view tag);

/// The known tags nearest to `tag` (fewest letters to add, drop or change,
/// case ignored), at most `most`, in KnownLanguages() order.
std::vector<std::string> NearestLanguages(std::string_view tag, std::size_t most = 5);

/// The code points of a UTF-8 text, white space and controls left out, as
/// sorted disjoint ranges; false when the text is not well-formed UTF-8.
bool ParseNeededText(std::string_view utf8, std::vector<CodeRange>* needed);

/// Whether every code point of `needed` lies in `ranges` (both sorted and disjoint).
bool CoversAll(const std::vector<CodeRange>& ranges, const std::vector<CodeRange>& needed);

}  // namespace vz
