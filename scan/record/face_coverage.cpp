// SPDX-License-Identifier: MIT
#include "scan/record/face_coverage.h"

#include <algorithm>

#include "scan/record/coverage.h"
#include "scan/record/row_text.h"
#include "scan/sfnt/cmap_table.h"

namespace vz {

// Turns the bytes of one character map into three coverage cells and a match flag. The ranges from
// ReadCmap feed the count, the scripts, the languages and the match alike. A fault returns early,
// with the cells untouched and matches still false.
CmapValues DecodeCmapValues(std::string_view table, const RecordOptions& options) {
  CmapValues out;
  const CmapCoverage cmap = ReadCmap(table);
  // A table that does not read without fault gives no value and matches nothing.
  if (cmap.fault) {
    out.error = cmap.fault;
    return out;
  }
  std::vector<std::uint16_t> languages;
  // With neither coverage nor wanted languages the list stays empty, and the inclusion test below
  // still holds, as nothing is wanted.
  if (options.coverage || (cmap.found && !options.languages.empty()))
    languages = CoveredLanguageIds(cmap.ranges);
  // std::includes needs both ID lists ascending.
  out.matches = cmap.found && CoversAll(cmap.ranges, options.needed) &&
                std::includes(languages.begin(), languages.end(), options.languages.begin(),
                              options.languages.end());
  if (options.coverage) {
    out.cells[0].SetInt(static_cast<std::int64_t>(CodePointCount(cmap.ranges)));
    const std::vector<ScriptCount> scripts = CountScripts(cmap.ranges);
    std::string text;  // "Latn:840 Zyyy:310", or {"Latn":840,"Zyyy":310} in count order
    for (const ScriptCount& script : scripts) {
      if (!text.empty()) text.push_back(options.typed ? ',' : ' ');
      if (options.typed) {
        AppendJsonString(text, script.code);
      } else {
        text += script.code;
      }
      text.push_back(':');
      text += std::to_string(script.count);
    }
    // The braces come last because the separator test above relies on text starting empty; no
    // scripts gives {}.
    if (options.typed) {
      out.cells[1].SetJson('{' + text + '}');
    } else {
      out.cells[1].SetText(std::move(text));
    }
    std::vector<std::string> tags;
    for (const std::uint16_t id : languages) tags.push_back(KnownLanguages()[id]);
    SetList(out.cells[2], tags, options.typed);
  }
  return out;
}

}  // namespace vz
