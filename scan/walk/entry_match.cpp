// SPDX-License-Identifier: MIT
#include "scan/walk/entry_match.h"

#include <algorithm>
#include <cstddef>

namespace vz {
namespace {

// Plain byte arithmetic keeps the result independent of the locale and leaves bytes above 0x7F as
// they are.
unsigned char UpperAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

/// One "[...]" set at the start of `pattern` (after its "["): whether `c`
/// is in it, and the length of the set with its "]"; 0 when it has no "]".
std::size_t MatchSet(std::string_view pattern, unsigned char c, bool* in) {
  std::size_t i = 0;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool found = false;
  bool first = true;
  // A "]" in first place is a member, not the end: "[]a]" holds "]" and "a".
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    unsigned char lo = static_cast<unsigned char>(pattern[i]);
    if (lo == '\\' && i + 1 < pattern.size()) lo = static_cast<unsigned char>(pattern[++i]);
    ++i;
    unsigned char hi = lo;
    // A "-" just before the "]" stands for itself: "[a-]" holds "a" and "-".
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      std::size_t at = i + 1;
      if (pattern[at] == '\\' && at + 1 < pattern.size()) ++at;
      hi = static_cast<unsigned char>(pattern[at]);
      i = at + 1;
    }
    const unsigned char up = UpperAscii(c);
    const unsigned char low = up >= 'A' && up <= 'Z' ? static_cast<unsigned char>(up + 32) : up;
    // The byte is tried in both cases and the range ends stay unfolded, so "[a-f]" takes "C". The
    // loop runs on after a hit because the caller needs the length of the whole set.
    if ((c >= lo && c <= hi) || (up >= lo && up <= hi) || (low >= lo && low <= hi)) found = true;
  }
  if (i >= pattern.size()) return 0;
  *in = found != negate;
  // For "[!a-c]" this gives 5, the "[" not counted; the caller adds 1 for it.
  return i + 1;
}

}  // namespace

bool MatchesFontPattern(std::string_view name) {
  // Without this, size() - 4 would wrap around for a short name and substr() would throw.
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  const auto upper = [&](std::size_t i) { return UpperAscii(static_cast<unsigned char>(tail[i])); };
  return tail[0] == '.' && upper(1) == 'T' && upper(2) == 'T' && upper(3) == 'F';
}

bool MatchesGlob(std::string_view pattern, std::string_view name) {
  // Greedy matching with one backtrack point, the last "*": linear in practice.
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    const unsigned char c = static_cast<unsigned char>(name[n]);
    if (p < pattern.size()) {
      const char pc = pattern[p];
      if (pc == '*') {
        starP = ++p;
        starN = n;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++n;
        continue;
      }
      if (pc == '[') {
        bool in = false;
        const std::size_t len = MatchSet(pattern.substr(p + 1), c, &in);
        if (len != 0) {
          if (in) {
            p += 1 + len;
            ++n;
            continue;
          }
        } else if (c == '[') {
          ++p;
          ++n;
          continue;
        }
      } else {
        std::size_t q = p;
        // A backslash that ends the pattern has nothing to escape and matches itself.
        if (pc == '\\' && q + 1 < pattern.size()) ++q;
        if (UpperAscii(static_cast<unsigned char>(pattern[q])) == UpperAscii(c)) {
          p = q + 1;
          ++n;
          continue;
        }
      }
    }
    if (starP == std::string_view::npos) return false;
    // The last "*" takes one more byte and matching resumes after it: "*ab" on "aab" fails at the
    // second "a", restarts from there and matches.
    p = starP;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Upper-casing puts "_" (0x5F) after every letter: "ab" comes before "a_".
bool ListsBefore(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ua = UpperAscii(static_cast<unsigned char>(a[i]));
    const unsigned char ub = UpperAscii(static_cast<unsigned char>(b[i]));
    if (ua != ub) return ua < ub;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Only names that differ in case alone, or not at all, get here; "A.ttf" precedes "a.ttf", so
  // distinct names never tie in a sort.
  return a < b;  // std::string_view compares bytes as unsigned
}

}  // namespace vz
