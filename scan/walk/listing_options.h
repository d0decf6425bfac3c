// SPDX-License-Identifier: MIT
// Which entries of the source directory a scan lists.
#pragma once

#include <string>
#include <vector>

namespace vz {

/// The patterns of every font file that the csv and jsonl rows read:
/// TrueType and OpenType fonts and collections, WOFF and WOFF2.
inline const std::vector<std::string>& FontFilePatterns() {
  static const std::vector<std::string> patterns = {"*.ttf", "*.otf",  "*.ttc",
                                                    "*.otc", "*.woff", "*.woff2"};
  return patterns;
}

/// What a listing takes in.
struct ListingOptions {
  /// Glob patterns ("*", "?", "[a-z]", "[!x]", "\\" escapes), ASCII letters
  /// compared without regard to case; an entry is listed when its name (not
  /// its path) matches one. Empty: "*.ttf".
  std::vector<std::string> patterns;
  /// Walks subfolders depth first, each folder in the same name order; links
  /// to folders are listed when they match but never walked. A subfolder is
  /// opened from its parent's descriptor, never through a link, and the walk
  /// holds a few descriptors whatever the depth of the tree. A subfolder whose
  /// path from the listed directory the system cannot take (PATH_MAX) is one
  /// entry with the code of ENAMETOOLONG.
  bool recursive = false;
};

}  // namespace vz
