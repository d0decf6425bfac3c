// SPDX-License-Identifier: MIT
// Which entries of the source directory a scan lists.
#pragma once

#include <string>
#include <vector>

namespace vz {

/// What a listing takes in.
struct ListingOptions {
  /// Glob patterns ("*", "?", "[a-z]", "[!x]", "\\" escapes), ASCII letters
  /// compared without regard to case; an entry is listed when its name (not
  /// its path) matches one. Empty: "*.ttf".
  std::vector<std::string> patterns;
  /// Walks subfolders depth first, each folder in the same name order; links
  /// to folders are listed when they match but never walked.
  bool recursive = false;
};

}  // namespace vz
