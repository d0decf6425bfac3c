// SPDX-License-Identifier: MIT
#include "scan/sfnt/name_ids.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace vz {

// Maps name IDs to their OpenType names and back, and parses the lists that users write. Both
// directions scan this one table, so a name added here is at once printed by NameIdTitle and
// accepted by NameIdOf. ParseNameIdList cuts a list at its commas and hands each item to NameIdOf.
const NamedId kNamedIds[25] = {
    {0, "copyright"},
    {1, "familyName"},
    {2, "subfamilyName"},
    {3, "uniqueID"},
    {4, "fullName"},
    {5, "version"},
    {6, "postScriptName"},
    {7, "trademark"},
    {8, "manufacturer"},
    {9, "designer"},
    {10, "description"},
    {11, "vendorURL"},
    {12, "designerURL"},
    {13, "license"},
    {14, "licenseURL"},
    {16, "typographicFamily"},
    {17, "typographicSubfamily"},
    {18, "compatibleFullName"},
    {19, "sampleText"},
    {20, "postScriptCIDFindfontName"},
    {21, "wwsFamilyName"},
    {22, "wwsSubfamilyName"},
    {23, "lightBackgroundPalette"},
    {24, "darkBackgroundPalette"},
    {25, "variationsPostScriptNamePrefix"},
};

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // The sizes are compared first because std::equal takes the length from `a` alone and would read
  // past a shorter `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const char* NameIdName(std::uint16_t id) {
  for (const NamedId& n : kNamedIds) {
    if (n.id == id) return n.name;
  }
  return nullptr;
}

std::optional<std::uint16_t> NameIdOf(std::string_view text) {
  for (const NamedId& n : kNamedIds) {
    if (EqualsIgnoringAsciiCase(text, n.name)) return n.id;
  }
  std::uint16_t id = 0;
  const char* end = text.data() + text.size();
  // Testing for empty text first keeps text[0] inside the view.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  const auto [ptr, ec] = std::from_chars(text.data(), end, id);
  // "65536" fails through `ec`, and "12a" because parsing stops before the end. Leading zeros
  // pass: "007" is 7.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return id;
}

std::string NameIdTitle(std::uint16_t id) {
  const char* name = NameIdName(id);
  return "name." + (name != nullptr ? std::string(name) : std::to_string(id));
}

bool ParseNameIdList(std::string_view list, NameIdList* out) {
  *out = NameIdList{};
  // "all" counts only as the whole list; in "all,1" it is an unknown name and the list fails.
  if (EqualsIgnoringAsciiCase(list, "all")) {
    out->all = true;
    return true;
  }
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = list.find(',', at);
    // For the last item `comma` is npos, and substr cuts the huge count at the end of the list.
    // With "1,fullName" the items start at 0 and 2. After a trailing comma `at` equals the size,
    // which substr allows, and the empty item is refused.
    const std::optional<std::uint16_t> id = NameIdOf(list.substr(at, comma - at));
    // On failure `out` still holds the IDs read before the bad item.
    if (!id) return false;
    // Duplicates are found by ID and not by spelling, so "1,familyName" gives a single entry.
    if (std::find(out->ids.begin(), out->ids.end(), *id) == out->ids.end()) out->ids.push_back(*id);
    if (comma == std::string_view::npos) return true;
    at = comma + 1;
  }
}

}  // namespace vz
