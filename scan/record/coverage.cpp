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
#include <array>
#include <climits>

namespace vz {
namespace {

/// A run of code points of one script.
struct ScriptRun {
  std::uint32_t first, last;
  std::uint16_t script;  // UScriptCode
};

/// Part of what a language needs: the code points of one 64-bit word of the
/// exemplar index.
struct NeededWord {
  std::uint32_t word;
  std::uint64_t bits;
};

/// A language and the exemplar index bits of its letters, by word.
struct Language {
  std::string tag;
  std::vector<NeededWord> needs;
};

/// The code points, U+0000 to U+10FFFF.
constexpr std::uint32_t kCodeSpace = 0x110000;

/// The number of scripts counted; ICU's codes lie below it.
constexpr std::size_t kScripts = USCRIPT_CODE_LIMIT;

/// ICU's data as this file uses it, read once per process; read-only after.
/// The letters of every language are numbered together (the exemplar index:
/// each code point that some language needs, in order), so that a face's
/// languages take one pass over its ranges to mark the letters it maps, then
/// a few word operations per language.
struct UnicodeData {
  std::vector<ScriptRun> scripts;  // the whole code space, in order
  std::array<const char*, kScripts> scriptCodes{};
  std::vector<std::uint32_t> letters;  // the exemplar index
  /// For each block of 256 code points, the index of its first letter (the
  /// next block's first letter when it has none), and one past the last
  /// block: where a search of the letters starts and ends.
  std::vector<std::uint32_t> blockStarts;
  std::vector<Language> languages;  // by tag
  std::vector<std::string> tags;    // languages[i].tag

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
                           static_cast<std::uint16_t>(
                               value < kScripts ? value : std::uint32_t{USCRIPT_UNKNOWN})});
      }
    }
    for (std::size_t s = 0; s < kScripts; ++s) {
      const char* code = uscript_getShortName(static_cast<UScriptCode>(s));
      scriptCodes[s] = code != nullptr ? code : "Zzzz";
    }
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> read = ReadLanguages();
    // The letters of all languages, in order and once: marked in a bitmap of
    // the code space, then read back.
    std::vector<std::uint64_t> marked((kCodeSpace + 63) / 64);
    for (const auto& [tag, points] : read) {
      for (const std::uint32_t c : points) {
        if (c < kCodeSpace) marked[c / 64] |= std::uint64_t{1} << (c % 64);
      }
    }
    for (std::size_t w = 0; w < marked.size(); ++w) {
      for (std::uint64_t bits = marked[w]; bits != 0; bits &= bits - 1) {
        letters.push_back(
            static_cast<std::uint32_t>(w * 64 + static_cast<unsigned>(__builtin_ctzll(bits))));
      }
    }
    blockStarts.resize(kCodeSpace / 256 + 1);
    std::size_t next = 0;
    for (std::size_t b = 0; b < blockStarts.size(); ++b) {
      while (next < letters.size() && letters[next] < b * 256) ++next;
      blockStarts[b] = static_cast<std::uint32_t>(next);
    }
    for (const auto& [tag, points] : read) {
      Language language{tag, {}};
      for (const std::uint32_t c : points) {
        if (c >= kCodeSpace) continue;
        const auto index = static_cast<std::uint32_t>(
            std::lower_bound(letters.begin(), letters.end(), c) - letters.begin());
        const std::uint64_t bit = std::uint64_t{1} << (index % 64);
        if (language.needs.empty() || language.needs.back().word != index / 64) {
          language.needs.push_back({index / 64, bit});
        } else {
          language.needs.back().bits |= bit;
        }
      }
      languages.push_back(std::move(language));
    }
    for (const Language& language : languages) tags.push_back(language.tag);
  }

  // The languages are the locales ICU has data for that name no region
  // ("fr", "sr_Latn", "zh_Hant"; not "fr_CA" or "es_419"): a regional variant
  // rarely adds letters. A language's letters are CLDR's main exemplar set,
  // each character of a member that is a string, and their simple case
  // mappings: full mappings would ask for strings no text of the language
  // holds (the lowercase of Turkish İ as i and U+0307, the uppercase of
  // Greek ΐ with U+0308 and U+0301). Returned by tag, each with its sorted
  // distinct code points.
  static std::vector<std::pair<std::string, std::vector<std::uint32_t>>> ReadLanguages() {
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> out;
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
      std::vector<std::uint32_t> points;
      if (ReadExemplars(id, &points) && !points.empty()) out.emplace_back(tag, std::move(points));
    }
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
  }

  /// The letters of locale `id`; false when ICU cannot give them whole.
  static bool ReadExemplars(const char* id, std::vector<std::uint32_t>* points) {
    UErrorCode status = U_ZERO_ERROR;
    ULocaleData* data = ulocdata_open(id, &status);
    if (U_FAILURE(status)) return false;
    USet* set = ulocdata_getExemplarSet(data, nullptr, 0, ULOCDATA_ES_STANDARD, &status);
    ulocdata_close(data);
    if (U_FAILURE(status) || set == nullptr) {
      if (set != nullptr) uset_close(set);
      return false;
    }
    const auto add = [points](UChar32 c) {
      for (const UChar32 m : {c, u_toupper(c), u_tolower(c), u_totitle(c)})
        points->push_back(static_cast<std::uint32_t>(m));
    };
    bool whole = true;
    const std::int32_t items = uset_getItemCount(set);
    std::vector<UChar> text(64);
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
        whole = false;
      } else if (length == 0) {
        for (UChar32 c = first; c <= last; ++c) add(c);
      } else {
        for (std::int32_t j = 0; j < length;) {
          UChar32 c;
          U16_NEXT(text.data(), j, length, c);
          add(c);
        }
      }
    }
    uset_close(set);
    std::sort(points->begin(), points->end());
    points->erase(std::unique(points->begin(), points->end()), points->end());
    return whole;
  }
};

const UnicodeData& Data() {
  static const UnicodeData data;
  return data;
}

/// Sets bits first to last - 1 of `words`.
void SetBits(std::vector<std::uint64_t>& words, std::size_t first, std::size_t last) {
  while (first < last) {
    const std::size_t word = first / 64, bit = first % 64;
    const std::size_t n = std::min<std::size_t>(64 - bit, last - first);
    words[word] |= (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << bit;
    first += n;
  }
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

/// A tag as compared: ASCII lowercase, "_" as "-".
std::string Folded(std::string_view tag) {
  std::string out(tag);
  for (char& c : out) c = c == '_' ? '-' : AsciiLower(c);
  return out;
}

/// Letters to add, drop or change to turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<ScriptCount> CountScripts(const std::vector<CodeRange>& ranges) {
  const UnicodeData& data = Data();
  const std::vector<ScriptRun>& runs = data.scripts;
  std::array<std::uint64_t, kScripts> counts{};
  // Both lists are sorted: walk them side by side.
  std::size_t r = 0;
  for (const CodeRange& range : ranges) {
    // The first run that reaches the range.
    r = static_cast<std::size_t>(
        std::partition_point(runs.begin() + static_cast<std::ptrdiff_t>(r), runs.end(),
                             [&](const ScriptRun& run) { return run.last < range.first; }) -
        runs.begin());
    for (std::size_t k = r; k < runs.size() && runs[k].first <= range.last; ++k) {
      const std::uint32_t first = std::max(range.first, runs[k].first);
      const std::uint32_t last = std::min(range.last, runs[k].last);
      counts[runs[k].script] += std::uint64_t{last} - first + 1;
    }
  }
  std::vector<ScriptCount> found;
  for (std::size_t s = 0; s < kScripts; ++s) {
    if (counts[s] != 0) found.push_back({data.scriptCodes[s], counts[s]});
  }
  std::sort(found.begin(), found.end(), [](const ScriptCount& a, const ScriptCount& b) {
    return a.count != b.count ? a.count > b.count : std::string_view(a.code) < b.code;
  });
  return found;
}

std::string ScriptCounts(const std::vector<CodeRange>& ranges) {
  std::string out;
  for (const ScriptCount& c : CountScripts(ranges)) {
    if (!out.empty()) out.push_back(' ');
    out += c.code;
    out.push_back(':');
    out += std::to_string(c.count);
  }
  return out;
}

const std::vector<std::string>& KnownLanguages() { return Data().tags; }

std::vector<std::uint16_t> CoveredLanguageIds(const std::vector<CodeRange>& ranges) {
  const UnicodeData& data = Data();
  const std::vector<std::uint32_t>& letters = data.letters;
  // The letters of the index that the ranges hold: the first letter at or
  // after a code point is looked for in its block of 256 alone.
  const auto firstAtOrAfter = [&](std::uint32_t c) -> std::size_t {
    if (c >= kCodeSpace) return letters.size();
    const std::size_t block = c / 256;
    return static_cast<std::size_t>(std::lower_bound(letters.begin() + data.blockStarts[block],
                                                     letters.begin() + data.blockStarts[block + 1],
                                                     c) -
                                    letters.begin());
  };
  std::vector<std::uint64_t> mapped((letters.size() + 63) / 64);
  const std::vector<std::uint32_t>& blocks = data.blockStarts;
  for (const CodeRange& range : ranges) {
    if (range.first >= kCodeSpace) break;
    // A range whose blocks hold no letter at all is passed over at once.
    const std::size_t lastBlock = std::min<std::size_t>(range.last, kCodeSpace - 1) / 256;
    if (blocks[range.first / 256] == blocks[lastBlock + 1]) continue;
    const std::size_t from = firstAtOrAfter(range.first);
    if (from == letters.size()) break;
    SetBits(mapped, from, firstAtOrAfter(range.last + 1));
  }
  std::vector<std::uint16_t> ids;
  for (std::size_t i = 0; i < data.languages.size(); ++i) {
    const std::vector<NeededWord>& needs = data.languages[i].needs;
    if (std::all_of(needs.begin(), needs.end(),
                    [&](const NeededWord& n) { return (mapped[n.word] & n.bits) == n.bits; })) {
      ids.push_back(static_cast<std::uint16_t>(i));
    }
  }
  return ids;
}

std::string CoveredLanguages(const std::vector<CodeRange>& ranges) {
  const std::vector<std::string>& tags = KnownLanguages();
  std::string out;
  for (const std::uint16_t id : CoveredLanguageIds(ranges)) {
    if (!out.empty()) out.push_back(' ');
    out += tags[id];
  }
  return out;
}

int FindLanguage(std::string_view tag) {
  const std::string want = Folded(tag);
  const std::vector<std::string>& tags = KnownLanguages();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (Folded(tags[i]) == want) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> NearestLanguages(std::string_view tag, std::size_t most) {
  const std::string want = Folded(tag);
  const std::string_view language = std::string_view(want).substr(0, want.find('-'));
  const std::vector<std::string>& tags = KnownLanguages();
  struct Near {
    int kin;  // 0: the same language subtag, 1: one tag starts the other, 2: neither
    std::size_t distance, index;
  };
  std::vector<Near> by;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const std::string known = Folded(tags[i]);
    const std::string_view knownLanguage = std::string_view(known).substr(0, known.find('-'));
    const bool starts = want.rfind(known, 0) == 0 || known.rfind(want, 0) == 0;
    by.push_back({knownLanguage == language ? 0 : starts ? 1 : 2, EditDistance(want, known), i});
  }
  std::stable_sort(by.begin(), by.end(), [](const Near& a, const Near& b) {
    return a.kin != b.kin ? a.kin < b.kin : a.distance < b.distance;
  });
  if (by.size() > most) by.resize(most);
  std::sort(by.begin(), by.end(), [](const Near& a, const Near& b) { return a.index < b.index; });
  std::vector<std::string> out;
  for (const Near& n : by) out.push_back(tags[n.index]);
  return out;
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
