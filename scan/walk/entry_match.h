// SPDX-License-Identifier: MIT
// How entry names are chosen and ordered: "*.ttf", glob patterns, the order
// of an NTFS folder.
#pragma once

#include <string_view>

namespace vz {

/// True for a name that ends with ".ttf", letters compared without regard to
/// ASCII case; a bare ".ttf" counts.
bool MatchesFontPattern(std::string_view name);

/// True when `name` matches the glob `pattern` byte for byte, ASCII letters
/// folded ("*" and "?" match any byte, "/" included; a "[" without its "]"
/// matches itself). Bytes above 0x7F are never folded.
bool MatchesGlob(std::string_view pattern, std::string_view name);

/// Orders names as an NTFS folder lists them: byte by byte after ASCII
/// upper-casing, ties broken by the raw bytes.
bool ListsBefore(std::string_view a, std::string_view b);

}  // namespace vz
