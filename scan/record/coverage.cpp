// SPDX-License-Identifier: MIT
#include "scan/record/coverage.h"

#include <unicode/uchar.h>
#include <unicode/ucpmap.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>

namespace vz {
namespace {

/// A run of code points of one script.
struct ScriptRun {
  std::uint32_t first, last;
  int script;  // UScriptCode
};

/// A language and the code points of its exemplar characters.
struct Language {
  std::string tag;
  std::vector<CodeRange> needs;
};

/// ICU's data as this file uses it, read once per process; read-only after.
struct UnicodeData {
  std::vector<ScriptRun> scripts;   // the whole code space, in order
  std::vector<Language> languages;  // by tag

  UnicodeData() {
    UErrorCode status = U_ZERO_ERROR;
    const UCPMap* map = u_getIntPropertyMap(UCHAR_SCRIPT, &status);
    if (U_SUCCESS(status)) {
      UChar32 start = 0;
      std::uint32_t value = 0;
      for (UChar32 end; (end = ucpmap_getRange(map, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr,
                                               &value)) >= 0;
           start = end + 1) {
        scripts.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end),
                           static_cast<int>(value)});
      }
    }
    ReadLanguages();
  }

  // The languages are the locales ICU has data for that name no region
  // ("fr", "sr_Latn", "zh_Hant"; not "fr_CA" or "es_419"): a regional variant
  // rarely adds letters. Their exemplar characters are CLDR's main set with
  // the upper, title and lower case mappings of its members added; a member
  // that is a string needs each of its code points.
  void ReadLanguages() {
    const std::int32_t count = uloc_countAvailable();
    for (std::int32_t i = 0; i < count; ++i) {
      const char* id = uloc_getAvailable(i);
      UErrorCode status = U_ZERO_ERROR;
      char region[ULOC_COUNTRY_CAPACITY] = {};
      if (uloc_getCountry(id, region, sizeof region, &status) != 0 || U_FAILURE(status)) continue;
      char tag[ULOC_FULLNAME_CAPACITY] = {};
      status = U_ZERO_ERROR;
      uloc_toLanguageTag(id, tag, sizeof tag, true, &status);
      if (U_FAILURE(status)) continue;
      ULocaleData* data = ulocdata_open(id, &status);
      if (U_FAILURE(status)) continue;
      USet* set = ulocdata_getExemplarSet(data, nullptr, USET_ADD_CASE_MAPPINGS,
                                          ULOCDATA_ES_STANDARD, &status);
      ulocdata_close(data);
      if (U_FAILURE(status) || set == nullptr) {
        if (set != nullptr) uset_close(set);
        continue;
      }
      Language language{tag, {}};
      const std::int32_t items = uset_getItemCount(set);
      std::vector<UChar> text(64);
      for (std::int32_t k = 0; k < items; ++k) {
        UChar32 first = 0, last = 0;
        status = U_ZERO_ERROR;
        std::int32_t length = uset_getItem(set, k, &first, &last, text.data(),
                                           static_cast<std::int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
          text.resize(static_cast<std::size_t>(length));
          status = U_ZERO_ERROR;
          length = uset_getItem(set, k, &first, &last, text.data(), length, &status);
        }
        if (U_FAILURE(status)) {
          language.needs.clear();  // a set ICU cannot give whole is not used
          break;
        }
        if (length == 0) {
          language.needs.push_back(
              {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
          continue;
        }
        for (std::int32_t j = 0; j < length;) {
          UChar32 c;
          U16_NEXT(text.data(), j, length, c);
          language.needs.push_back({static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(c)});
        }
      }
      uset_close(set);
      NormalizeRanges(&language.needs);
      if (!language.needs.empty()) languages.push_back(std::move(language));
    }
    std::sort(languages.begin(), languages.end(),
              [](const Language& a, const Language& b) { return a.tag < b.tag; });
  }
};

const UnicodeData& Data() {
  static const UnicodeData data;
  return data;
}

}  // namespace

std::string ScriptCounts(const std::vector<CodeRange>& ranges) {
  const std::vector<ScriptRun>& runs = Data().scripts;
  std::vector<std::uint64_t> counts(USCRIPT_CODE_LIMIT, 0);
  // Both lists are sorted: walk them side by side.
  std::size_t r = 0;
  for (const CodeRange& range : ranges) {
    while (r < runs.size() && runs[r].last < range.first) ++r;
    for (std::size_t k = r; k < runs.size() && runs[k].first <= range.last; ++k) {
      const std::uint32_t first = std::max(range.first, runs[k].first);
      const std::uint32_t last = std::min(range.last, runs[k].last);
      const auto script = static_cast<std::size_t>(runs[k].script);
      if (script < counts.size()) counts[script] += std::uint64_t{last} - first + 1;
    }
  }
  struct Count {
    std::string code;
    std::uint64_t n;
  };
  std::vector<Count> found;
  for (std::size_t s = 0; s < counts.size(); ++s) {
    if (counts[s] == 0) continue;
    const char* code = uscript_getShortName(static_cast<UScriptCode>(s));
    found.push_back({code != nullptr ? code : "Zzzz", counts[s]});
  }
  std::sort(found.begin(), found.end(), [](const Count& a, const Count& b) {
    return a.n != b.n ? a.n > b.n : a.code < b.code;
  });
  std::string out;
  for (const Count& c : found) {
    if (!out.empty()) out.push_back(' ');
    out += c.code + ':' + std::to_string(c.n);
  }
  return out;
}

std::string CoveredLanguages(const std::vector<CodeRange>& ranges) {
  std::string out;
  for (const Language& language : Data().languages) {
    if (!CoversAll(ranges, language.needs)) continue;
    if (!out.empty()) out.push_back(' ');
    out += language.tag;
  }
  return out;
}

std::vector<std::string> KnownLanguages() {
  std::vector<std::string> tags;
  for (const Language& language : Data().languages) tags.push_back(language.tag);
  return tags;
}

bool ParseNeededText(std::string_view utf8, std::vector<CodeRange>* needed) {
  needed->clear();
  if (utf8.size() > INT32_MAX) return false;
  const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;  // ill-formed: a stray byte, an overlong form, a surrogate
    if (u_isUWhiteSpace(c) || u_iscntrl(c)) continue;
    needed->push_back({static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(c)});
  }
  NormalizeRanges(needed);
  return true;
}

bool CoversAll(const std::vector<CodeRange>& ranges, const std::vector<CodeRange>& needed) {
  auto from = ranges.begin();
  for (const CodeRange& n : needed) {
    // The last range that starts at or before n.first must reach n.last.
    from = std::upper_bound(from, ranges.end(), n.first,
                            [](std::uint32_t c, const CodeRange& r) { return c < r.first; });
    if (from == ranges.begin() || std::prev(from)->last < n.last) return false;
    from = std::prev(from);
  }
  return true;
}

}  // namespace vz
