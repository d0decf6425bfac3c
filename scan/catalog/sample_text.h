// SPDX-License-Identifier: MIT
// The line a face's sample shows when the user gives none and the face has
// no sample string of its own: letters of a language the face covers, in
// the script it covers most, from ICU's CLDR exemplar characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/catalog/face_drawing.h"

namespace vz {

/// A sample line and the language it is written in.
struct SampleLine {
  std::string text;      ///< UTF-8
  std::string language;  ///< BCP 47 tag, or empty when the letters are the face's own
};

/// The sample line of a face that maps the code points `mapped` (sorted,
/// disjoint), or nothing when it maps no letter. The script is the one with
/// the most letters mapped; the language is, of those written in it whose
/// standard exemplar characters (with their simple upper, title and lower
/// case) the face all maps, ICU's likely language for the script, else the
/// one with the most characters. Where none is whole, the likely language's
/// letters that the face maps are used, and failing those the face's own
/// letters of the script. The line never holds a character the face does
/// not map: the letters in the language's alphabetical order, for a script
/// with case the first 10 each after its capital ("AaBbCc"), otherwise the
/// first 15 in words of five, then up to 6 combining marks each on a
/// consonant, a virama first (joining the consonant to the next), then the
/// vowel signs.
std::optional<SampleLine> ExemplarSample(const std::vector<CodeRange>& mapped);

/// Whether `mapped` maps at least one character of `utf8` other than white
/// space and controls.
bool MapsSomeOf(const std::vector<CodeRange>& mapped, std::string_view utf8);

}  // namespace vz
