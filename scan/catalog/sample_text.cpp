// SPDX-License-Identifier: MIT
#include "scan/catalog/sample_text.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <map>

#include "scan/catalog/exemplar_data.h"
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

/// The script of which the face maps the most letters, or USCRIPT_INVALID_CODE.
int MainScript(const std::vector<CodeRange>& mapped) {
  const std::vector<LetterRun>& runs = Exemplars().letters;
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

/// A script with case: each letter after its capital when the face maps
/// it, or nothing when no letter has a capital.
std::optional<std::string> PairsLine(const std::vector<Cluster>& letters,
                                     const std::vector<CodeRange>& mapped) {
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
  if (!cased) return std::nullopt;
  return pairs;
}

/// Appends the marks, each on a consonant (the first of the Indic kind, else
/// the first letter that joins on both sides, else the first letter); a
/// virama first, joining the consonant to the next so that a conjunct shows,
/// then the vowel signs, some of which are drawn before their consonant.
void AppendMarks(std::string& line, const std::vector<Cluster>& letters,
                 const std::vector<char32_t>& marks) {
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
}

/// The line of letters and marks, all mapped by the face.
std::string BuildLine(const std::vector<Cluster>& letters, const std::vector<char32_t>& marks,
                      const std::vector<CodeRange>& mapped) {
  if (std::optional<std::string> pairs = PairsLine(letters, mapped)) return std::move(*pairs);
  // Otherwise words of a few letters, so that joining scripts show their forms.
  std::string line;
  for (std::size_t i = 0; i < letters.size() && i < kMostLetters; ++i) {
    if (i != 0 && i % kWordLetters == 0) line += ' ';
    AppendCluster(line, letters[i]);
  }
  if (!marks.empty()) AppendMarks(line, letters, marks);
  return line;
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
  const ExemplarData& data = Exemplars();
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
