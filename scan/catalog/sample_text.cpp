// SPDX-License-Identifier: MIT
#include "scan/catalog/sample_text.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucpmap.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>

#include "scan/sfnt/cmap_table.h"

namespace vz {
namespace {

/// Letters shown from one language: in a script without case, and, each
/// after its capital, in a script with case.
constexpr std::size_t kMostLetters = 15;
constexpr std::size_t kMostPairs = 10;
/// Combining marks shown, each on a consonant.
constexpr std::size_t kMostMarks = 6;
/// Letters in a word, for a script without case.
constexpr std::size_t kWordLetters = 5;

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

bool Maps(const std::vector<CodeRange>& ranges, std::uint32_t c) {
  auto at = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](std::uint32_t v, const CodeRange& r) { return v < r.first; });
  return at != ranges.begin() && std::prev(at)->last >= c;
}

bool MapsAll(const std::vector<CodeRange>& ranges, const std::vector<CodeRange>& needs) {
  auto from = ranges.begin();
  for (const CodeRange& n : needs) {
    from = std::upper_bound(from, ranges.end(), n.first,
                            [](std::uint32_t v, const CodeRange& r) { return v < r.first; });
    if (from == ranges.begin() || std::prev(from)->last < n.last) return false;
    from = std::prev(from);
  }
  return true;
}

bool MapsCluster(const std::vector<CodeRange>& ranges, const Cluster& cluster) {
  return std::all_of(cluster.begin(), cluster.end(),
                     [&](char32_t c) { return Maps(ranges, static_cast<std::uint32_t>(c)); });
}

bool IsMark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

/// ICU's data as the samples use it, read once per process; read-only after.
struct ExemplarData {
  std::vector<ExemplarLanguage> languages;  // by tag
  std::vector<LetterRun> letters;           // the letters of the code space, by script
  std::map<int, std::string> likely;        // script: ICU's likely language for it

  ExemplarData() {
    ReadLetters();
    ReadLanguages();
    for (const ExemplarLanguage& language : languages) {
      if (likely.count(language.script) != 0) continue;
      likely[language.script] = LikelyLanguage(language.script);
    }
  }

  /// The letters (general category L) of each script other than Common,
  /// Inherited and Unknown.
  void ReadLetters() {
    UErrorCode status = U_ZERO_ERROR;
    const UCPMap* scripts = u_getIntPropertyMap(UCHAR_SCRIPT, &status);
    const UCPMap* categories = u_getIntPropertyMap(UCHAR_GENERAL_CATEGORY, &status);
    if (U_FAILURE(status)) return;
    for (UChar32 start = 0; start <= 0x10FFFF;) {
      std::uint32_t script = 0, category = 0;
      const UChar32 scriptEnd =
          ucpmap_getRange(scripts, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &script);
      const UChar32 categoryEnd =
          ucpmap_getRange(categories, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &category);
      if (scriptEnd < 0 || categoryEnd < 0) break;
      const UChar32 end = std::min(scriptEnd, categoryEnd);
      const bool letter = (U_MASK(static_cast<int>(category)) & U_GC_L_MASK) != 0;
      const auto code = static_cast<int>(script);
      if (letter && code != USCRIPT_COMMON && code != USCRIPT_INHERITED &&
          code != USCRIPT_UNKNOWN) {
        const auto first = static_cast<std::uint32_t>(start),
                   last = static_cast<std::uint32_t>(end);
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
  void ReadLanguages() {
    const std::int32_t count = uloc_countAvailable();
    std::vector<UChar> text(64);
    for (std::int32_t i = 0; i < count; ++i) {
      const char* id = uloc_getAvailable(i);
      UErrorCode status = U_ZERO_ERROR;
      char region[ULOC_COUNTRY_CAPACITY] = {};
      if (uloc_getCountry(id, region, sizeof region, &status) != 0 || U_FAILURE(status)) continue;
      char tag[ULOC_FULLNAME_CAPACITY] = {};
      uloc_toLanguageTag(id, tag, sizeof tag, true, &status);
      if (U_FAILURE(status)) continue;
      ULocaleData* data = ulocdata_open(id, &status);
      if (U_FAILURE(status)) continue;
      USet* set = ulocdata_getExemplarSet(data, nullptr, 0, ULOCDATA_ES_STANDARD, &status);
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
        if (status == U_BUFFER_OVERFLOW_ERROR) {
          text.resize(static_cast<std::size_t>(length));
          status = U_ZERO_ERROR;
          length = uset_getItem(set, k, &first, &last, text.data(), length, &status);
        }
        if (U_FAILURE(status)) {
          whole = false;  // a set ICU cannot give whole is not used
          break;
        }
        if (length == 0) {
          for (UChar32 c = first; c <= last; ++c) language.items.push_back(Cluster(1, char32_t(c)));
          continue;
        }
        Cluster cluster;
        for (std::int32_t j = 0; j < length;) {
          UChar32 c;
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
    std::sort(languages.begin(), languages.end(),
              [](const ExemplarLanguage& a, const ExemplarLanguage& b) { return a.tag < b.tag; });
  }

  /// Fills the code points a language needs and the script of most of them.
  static void Complete(ExemplarLanguage* language) {
    std::map<int, std::size_t> counts;
    for (const Cluster& cluster : language->items) {
      for (const char32_t c : cluster) {
        const auto cp = static_cast<UChar32>(c);
        for (const UChar32 m : {cp, u_toupper(cp), u_totitle(cp), u_tolower(cp)}) {
          language->needs.push_back({static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m)});
        }
        UErrorCode status = U_ZERO_ERROR;
        const int script = uscript_getScript(cp, &status);
        if (U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
          ++counts[script];
        }
      }
    }
    NormalizeRanges(&language->needs);
    std::size_t best = 0;
    for (const auto& [script, n] : counts) {
      if (n > best) {
        best = n;
        language->script = script;
      }
    }
  }

  /// ICU's likely language for a script ("und-Deva" gives "hi").
  static std::string LikelyLanguage(int script) {
    const char* name = uscript_getShortName(static_cast<UScriptCode>(script));
    if (name == nullptr) return {};
    const std::string undetermined = std::string("und_") + name;
    char full[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_addLikelySubtags(undetermined.c_str(), full, sizeof full, &status);
    if (U_FAILURE(status)) return {};
    char language[ULOC_LANG_CAPACITY] = {};
    uloc_getLanguage(full, language, sizeof language, &status);
    if (U_FAILURE(status) || std::string_view(language) == "und") return {};
    return language;
  }

  const ExemplarLanguage* Find(std::string_view tag) const {
    const auto at =
        std::lower_bound(languages.begin(), languages.end(), tag,
                         [](const ExemplarLanguage& l, std::string_view t) { return l.tag < t; });
    return at != languages.end() && at->tag == tag ? &*at : nullptr;
  }
};

const ExemplarData& Data() {
  static const ExemplarData data;
  return data;
}

/// The script of which the face maps the most letters, or USCRIPT_INVALID_CODE.
int MainScript(const std::vector<CodeRange>& mapped) {
  const std::vector<LetterRun>& runs = Data().letters;
  std::map<int, std::uint64_t> counts;
  std::size_t r = 0;
  for (const CodeRange& range : mapped) {
    while (r < runs.size() && runs[r].last < range.first) ++r;
    for (std::size_t k = r; k < runs.size() && runs[k].first <= range.last; ++k) {
      const std::uint32_t first = std::max(range.first, runs[k].first);
      const std::uint32_t last = std::min(range.last, runs[k].last);
      counts[runs[k].script] += std::uint64_t{last} - first + 1;
    }
  }
  int best = USCRIPT_INVALID_CODE;
  std::uint64_t most = 0;
  for (const auto& [script, n] : counts) {
    if (n > most) {
      most = n;
      best = script;
    }
  }
  return best;
}

void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  std::int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<std::uint8_t*>(bytes), length, 4, static_cast<UChar32>(c), error);
  if (!error) out.append(bytes, static_cast<std::size_t>(length));
}

void AppendCluster(std::string& out, const Cluster& cluster) {
  for (const char32_t c : cluster) AppendUtf8(out, c);
}

/// The line of letters and marks, all mapped by the face.
std::string BuildLine(const std::vector<Cluster>& letters, const std::vector<char32_t>& marks,
                      const std::vector<CodeRange>& mapped) {
  // A script with case: each letter after its capital when the face maps it.
  bool cased = false;
  std::string pairs;
  std::vector<UChar32> shown;
  for (std::size_t i = 0; i < letters.size() && i < kMostLetters; ++i) {
    const Cluster& letter = letters[i];
    if (cased && i >= kMostPairs) break;
    if (letter.size() == 1) {
      const UChar32 upper = u_toupper(static_cast<UChar32>(letter[0]));
      if (upper != static_cast<UChar32>(letter[0])) {
        cased = true;
        if (Maps(mapped, static_cast<std::uint32_t>(upper)) &&
            std::find(shown.begin(), shown.end(), upper) == shown.end()) {
          shown.push_back(upper);
          AppendUtf8(pairs, static_cast<char32_t>(upper));
        }
      }
    }
    AppendCluster(pairs, letter);
  }
  if (cased) return pairs;

  // Otherwise words of a few letters, so that joining scripts show their forms.
  std::string line;
  for (std::size_t i = 0; i < letters.size() && i < kMostLetters; ++i) {
    if (i != 0 && i % kWordLetters == 0) line += ' ';
    AppendCluster(line, letters[i]);
  }
  if (marks.empty()) return line;
  // The marks go on a consonant (the first of the Indic kind, else the first
  // letter that joins on both sides, else the first letter); a virama joins
  // it to the next consonant.
  const Cluster* base = nullptr;
  const Cluster* next = nullptr;
  const std::pair<UProperty, int> kinds[] = {
      {UCHAR_INDIC_SYLLABIC_CATEGORY, static_cast<int>(U_INSC_CONSONANT)},
      {UCHAR_JOINING_TYPE, static_cast<int>(U_JT_DUAL_JOINING)}};
  for (const auto& [property, wanted] : kinds) {
    for (const Cluster& letter : letters) {
      if (letter.size() != 1 ||
          u_getIntPropertyValue(static_cast<UChar32>(letter[0]), property) != wanted) {
        continue;
      }
      if (base == nullptr) {
        base = &letter;
      } else {
        next = &letter;
        break;
      }
    }
    if (base != nullptr) break;
  }
  if (base == nullptr) base = &letters.front();
  // A virama first, so that a conjunct shows, then the vowel signs, some of
  // which are drawn before their consonant.
  std::vector<char32_t> order = marks;
  const auto rank = [](char32_t m) {
    const int category =
        u_getIntPropertyValue(static_cast<UChar32>(m), UCHAR_INDIC_SYLLABIC_CATEGORY);
    return category == U_INSC_VIRAMA ? 0 : category == U_INSC_VOWEL_DEPENDENT ? 1 : 2;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](char32_t a, char32_t b) { return rank(a) < rank(b); });
  for (std::size_t i = 0; i < order.size() && i < kMostMarks; ++i) {
    line += ' ';
    AppendCluster(line, *base);
    AppendUtf8(line, order[i]);
    if (next != nullptr && u_getIntPropertyValue(static_cast<UChar32>(order[i]),
                                                 UCHAR_INDIC_SYLLABIC_CATEGORY) == U_INSC_VIRAMA) {
      AppendCluster(line, *next);
    }
  }
  return line;
}

/// A language's exemplar characters in its own alphabetical order (ICU's
/// collation for it), sorted once per language and kept.
const std::vector<Cluster>& AlphabeticalItems(const ExemplarLanguage& language) {
  static std::mutex lock;
  static std::map<std::string, std::vector<Cluster>> sorted;
  const std::lock_guard<std::mutex> held(lock);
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
    if (size > static_cast<std::int32_t>(key.size())) {
      key.resize(static_cast<std::size_t>(size));
      size = ucol_getSortKey(collator, text.data(), length, key.data(), size);
    }
    key.resize(static_cast<std::size_t>(std::max(size, 0)));
    keyed.emplace_back(std::move(key), item);
  }
  ucol_close(collator);
  // Equal keys keep the set's order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) at->second[i] = std::move(keyed[i].second);
  return at->second;
}

/// The line from a language's characters that the face maps; empty when it maps no letter of them.
std::string LanguageLine(const ExemplarLanguage& language, const std::vector<CodeRange>& mapped) {
  std::vector<Cluster> letters;
  std::vector<char32_t> marks;
  for (const Cluster& item : AlphabeticalItems(language)) {
    if (!MapsCluster(mapped, item)) continue;
    if (IsMark(static_cast<UChar32>(item[0]))) {
      if (item.size() == 1) marks.push_back(item[0]);
    } else {
      letters.push_back(item);
    }
  }
  if (letters.empty()) return {};
  return BuildLine(letters, marks, mapped);
}

}  // namespace

std::optional<SampleLine> ExemplarSample(const std::vector<CodeRange>& mapped) {
  const ExemplarData& data = Data();
  const int script = MainScript(mapped);
  if (script == USCRIPT_INVALID_CODE) return std::nullopt;

  const auto likelyAt = data.likely.find(script);
  const ExemplarLanguage* likely =
      likelyAt != data.likely.end() ? data.Find(likelyAt->second) : nullptr;
  if (likely != nullptr && likely->script != script) likely = nullptr;
  const ExemplarLanguage* chosen = nullptr;
  if (likely != nullptr && MapsAll(mapped, likely->needs)) {
    chosen = likely;
  } else {
    for (const ExemplarLanguage& language : data.languages) {
      if (language.script != script || !MapsAll(mapped, language.needs)) continue;
      if (chosen == nullptr || language.items.size() > chosen->items.size()) chosen = &language;
    }
  }
  if (chosen == nullptr) chosen = likely;
  if (chosen != nullptr) {
    std::string line = LanguageLine(*chosen, mapped);
    if (!line.empty()) return SampleLine{std::move(line), chosen->tag};
  }
  // The face's own letters of the script.
  std::vector<Cluster> letters;
  for (const LetterRun& run : data.letters) {
    if (run.script != script) continue;
    for (std::uint32_t c = run.first; c <= run.last && letters.size() < kMostLetters; ++c) {
      if (Maps(mapped, c)) letters.push_back(Cluster(1, static_cast<char32_t>(c)));
    }
    if (letters.size() >= kMostLetters) break;
  }
  return SampleLine{BuildLine(letters, {}, mapped), {}};
}

bool MapsSomeOf(const std::vector<CodeRange>& mapped, std::string_view utf8) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(utf8.size(), INT32_MAX));
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0 || u_isUWhiteSpace(c) || u_iscntrl(c)) continue;
    if (Maps(mapped, static_cast<std::uint32_t>(c))) return true;
  }
  return false;
}

}  // namespace vz
