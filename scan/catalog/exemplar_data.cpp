// SPDX-License-Identifier: MIT
#include "scan/catalog/exemplar_data.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucpmap.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <mutex>

#include "scan/sfnt/cmap_table.h"

namespace vz {
namespace {

/// Fills the code points a language needs and the script of most of them.
void Complete(ExemplarLanguage* language) {
  std::map<int, std::size_t> counts;
  for (const Cluster& cluster : language->items) {
    for (const char32_t c : cluster) {
      const auto cp = static_cast<UChar32>(c);
      // A language needs its letters in each case: for "a" this adds a, A, A and a as
      // one-character ranges, repeats included, before they are normalized.
      for (const UChar32 m : {cp, u_toupper(cp), u_totitle(cp), u_tolower(cp)}) {
        language->needs.push_back({static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m)});
      }
      UErrorCode status = U_ZERO_ERROR;
      const int script = uscript_getScript(cp, &status);
      // Characters shared between scripts, such as digits and many combining marks, say nothing
      // about the language's own script.
      if (U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
        ++counts[script];
      }
    }
  }
  NormalizeRanges(&language->needs);
  std::size_t best = 0;
  // The map runs by ascending script code and the comparison is strict, so a tie goes to the
  // lowest code. If nothing was counted, the script keeps its initial value.
  for (const auto& [script, n] : counts) {
    if (n > best) {
      best = n;
      language->script = script;
    }
  }
}

/// The letters (general category L) of each script other than Common,
/// Inherited and Unknown.
void ReadLetters(std::vector<LetterRun>& letters) {
  UErrorCode status = U_ZERO_ERROR;
  const UCPMap* scripts = u_getIntPropertyMap(UCHAR_SCRIPT, &status);
  const UCPMap* categories = u_getIntPropertyMap(UCHAR_GENERAL_CATEGORY, &status);
  // One status serves both calls, as ICU functions do nothing once it holds a failure. The letters
  // then stay empty.
  if (U_FAILURE(status)) return;
  for (UChar32 start = 0; start <= 0x10FFFF;) {
    std::uint32_t script = 0, category = 0;
    const UChar32 scriptEnd =
        ucpmap_getRange(scripts, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &script);
    const UChar32 categoryEnd =
        ucpmap_getRange(categories, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &category);
    if (scriptEnd < 0 || categoryEnd < 0) break;
    // The run ends where either property changes. From U+00D8 the script runs to U+00F6 but the
    // category only to U+00DE, so this step covers U+00D8 to U+00DE.
    const UChar32 end = std::min(scriptEnd, categoryEnd);
    const bool letter = (U_MASK(static_cast<int>(category)) & U_GC_L_MASK) != 0;
    const auto code = static_cast<int>(script);
    if (letter && code != USCRIPT_COMMON && code != USCRIPT_INHERITED && code != USCRIPT_UNKNOWN) {
      const auto first = static_cast<std::uint32_t>(start), last = static_cast<std::uint32_t>(end);
      // Runs split only by category are joined again: U+00DF to U+00F6 extends the previous run,
      // giving one from U+00D8 to U+00F6.
      if (!letters.empty() && letters.back().script == code && letters.back().last + 1 == first) {
        letters.back().last = last;
      } else {
        letters.push_back({first, last, code});
      }
    }
    start = end + 1;
  }
}

// The languages are the locales ICU has data for that name no region, as
// for the coverage columns.
void ReadLanguages(std::vector<ExemplarLanguage>& languages) {
  const std::int32_t count = uloc_countAvailable();
  std::vector<UChar> text(64);
  for (std::int32_t i = 0; i < count; ++i) {
    const char* id = uloc_getAvailable(i);
    UErrorCode status = U_ZERO_ERROR;
    char region[ULOC_COUNTRY_CAPACITY] = {};
    // The call returns the length of the region's name, so "fr" passes and "fr_CA" is skipped.
    if (uloc_getCountry(id, region, sizeof region, &status) != 0 || U_FAILURE(status)) continue;
    char tag[ULOC_FULLNAME_CAPACITY] = {};
    uloc_toLanguageTag(id, tag, sizeof tag, true, &status);
    if (U_FAILURE(status)) continue;
    ULocaleData* data = ulocdata_open(id, &status);
    if (U_FAILURE(status)) continue;
    USet* set = ulocdata_getExemplarSet(data, nullptr, 0, ULOCDATA_ES_STANDARD, &status);
    // The set was created for this caller and does not depend on the locale data, which can be
    // closed at once. From here on the set must be closed on each path.
    ulocdata_close(data);
    if (U_FAILURE(status) || set == nullptr) {
      if (set != nullptr) uset_close(set);
      continue;
    }
    ExemplarLanguage language;
    language.tag = tag;
    bool whole = true;
    const std::int32_t items = uset_getItemCount(set);
    for (std::int32_t k = 0; k < items && whole; ++k) {
      UChar32 first = 0, last = 0;
      status = U_ZERO_ERROR;
      std::int32_t length = uset_getItem(set, k, &first, &last, text.data(),
                                         static_cast<std::int32_t>(text.size()), &status);
      // On overflow ICU returns the length it needs. The status must be reset before the second
      // call, which would otherwise do nothing. The larger buffer is kept for later items and
      // locales.
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        text.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        length = uset_getItem(set, k, &first, &last, text.data(), length, &status);
      }
      if (U_FAILURE(status)) {
        whole = false;  // a set ICU cannot give whole is not used
        break;
      }
      // Length 0 means a range of single characters, given by its two ends; anything longer is a
      // string that must stay together as one cluster.
      if (length == 0) {
        for (UChar32 c = first; c <= last; ++c) language.items.push_back(Cluster(1, char32_t(c)));
        continue;
      }
      Cluster cluster;
      for (std::int32_t j = 0; j < length;) {
        UChar32 c;
        // Moves j past one or two UTF-16 units, so a surrogate pair becomes a single code point.
        U16_NEXT(text.data(), j, length, c);
        cluster.push_back(static_cast<char32_t>(c));
      }
      language.items.push_back(std::move(cluster));
    }
    uset_close(set);
    if (!whole || language.items.empty()) continue;
    Complete(&language);
    languages.push_back(std::move(language));
  }
  // ExemplarData::Find does a binary search by tag and relies on this order.
  std::sort(languages.begin(), languages.end(),
            [](const ExemplarLanguage& a, const ExemplarLanguage& b) { return a.tag < b.tag; });
}

/// ICU's likely language for a script ("und-Deva" gives "hi").
std::string LikelyLanguage(int script) {
  const char* name = uscript_getShortName(static_cast<UScriptCode>(script));
  if (name == nullptr) return {};
  const std::string undetermined = std::string("und_") + name;
  char full[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_addLikelySubtags(undetermined.c_str(), full, sizeof full, &status);
  if (U_FAILURE(status)) return {};
  char language[ULOC_LANG_CAPACITY] = {};
  // The full form for "und_Deva" is "hi_Deva_IN", of which only "hi" is kept.
  uloc_getLanguage(full, language, sizeof language, &status);
  if (U_FAILURE(status) || std::string_view(language) == "und") return {};
  return language;
}

ExemplarData ReadExemplars() {
  ExemplarData data;
  ReadLetters(data.letters);
  ReadLanguages(data.languages);
  for (const ExemplarLanguage& language : data.languages) {
    // Languages sharing a script cost one lookup. An empty answer is stored too, so it is not
    // asked for again.
    if (data.likely.count(language.script) != 0) continue;
    data.likely[language.script] = LikelyLanguage(language.script);
  }
  return data;
}

}  // namespace

const ExemplarLanguage* ExemplarData::Find(std::string_view tag) const {
  const auto at =
      std::lower_bound(languages.begin(), languages.end(), tag,
                       [](const ExemplarLanguage& l, std::string_view t) { return l.tag < t; });
  // lower_bound stops at the first tag not below the one sought, which may be a different tag,
  // hence the equality test.
  return at != languages.end() && at->tag == tag ? &*at : nullptr;
}

const ExemplarData& Exemplars() {
  // Built on the first call and shared afterwards; C++ makes the initialization of a local static
  // happen once even with several threads.
  static const ExemplarData data = ReadExemplars();
  return data;
}

/// A language's exemplar characters in its own alphabetical order (ICU's
/// collation for it), sorted once per language and kept.
const std::vector<Cluster>& AlphabeticalItems(const ExemplarLanguage& language) {
  static std::mutex lock;
  static std::map<std::string, std::vector<Cluster>> sorted;
  // Held through the sorting, so that another thread waits rather than seeing a half-filled list.
  // The returned reference outlives the lock: map entries do not move, and a list is not changed
  // after the call that added it.
  const std::lock_guard<std::mutex> held(lock);
  // The entry starts as a copy in the set's order, which remains the answer if no collator opens.
  auto [at, added] = sorted.try_emplace(language.tag, language.items);
  if (!added) return at->second;
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(language.tag.c_str(), &status);
  if (U_FAILURE(status)) return at->second;
  std::vector<std::pair<std::vector<std::uint8_t>, Cluster>> keyed;
  std::vector<UChar> text;
  for (const Cluster& item : language.items) {
    text.clear();
    for (const char32_t c : item) {
      UChar units[2];
      std::int32_t n = 0;
      U16_APPEND_UNSAFE(units, n, static_cast<UChar32>(c));
      text.insert(text.end(), units, units + n);
    }
    std::vector<std::uint8_t> key(64);
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t size = ucol_getSortKey(collator, text.data(), length, key.data(),
                                        static_cast<std::int32_t>(key.size()));
    // ucol_getSortKey returns the full size of the key even when it does not fit, so a second call
    // with that size gets it whole.
    if (size > static_cast<std::int32_t>(key.size())) {
      key.resize(static_cast<std::size_t>(size));
      size = ucol_getSortKey(collator, text.data(), length, key.data(), size);
    }
    // Cuts the unused zero bytes after the key, which would otherwise count in the comparison.
    key.resize(static_cast<std::size_t>(std::max(size, 0)));
    keyed.emplace_back(std::move(key), item);
  }
  ucol_close(collator);
  // Equal keys keep the set's order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // There is one key per item, so the indexes fit the list copied at the start.
  for (std::size_t i = 0; i < keyed.size(); ++i) at->second[i] = std::move(keyed[i].second);
  return at->second;
}

}  // namespace vz
