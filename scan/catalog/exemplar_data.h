// SPDX-License-Identifier: MIT
// What the samples take from ICU's CLDR data: each language's standard
// exemplar characters, the letters of each script, and the likely language
// of a script. Read once per process, read-only after.
#pragma once

#include <unicode/uscript.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scan/sfnt/code_range.h"

namespace vz {

/// One exemplar item: a character, or a string of them.
using Cluster = std::u32string;

/// A language and its standard exemplar characters.
struct ExemplarLanguage {
  std::string tag;
  int script = USCRIPT_INVALID_CODE;  // the script of most of its characters
  std::vector<Cluster> items;         // the set's members in its order, strings last
  std::vector<CodeRange> needs;       // their code points and simple case mappings
};

/// A run of letters of one script.
struct LetterRun {
  std::uint32_t first, last;
  int script;
};

/// ICU's data as the samples use it.
struct ExemplarData {
  std::vector<ExemplarLanguage> languages;  // by tag
  std::vector<LetterRun> letters;           // the letters of the code space, by script
  std::map<int, std::string> likely;        // script: ICU's likely language for it

  /// The language of tag `tag`, or nullptr.
  const ExemplarLanguage* Find(std::string_view tag) const;
};

/// The data, read on first use (thread-safe).
const ExemplarData& Exemplars();

/// A language's exemplar characters in its own alphabetical order (ICU's
/// collation for it), sorted once per language and kept; thread-safe.
const std::vector<Cluster>& AlphabeticalItems(const ExemplarLanguage& language);

}  // namespace vz
