// SPDX-License-Identifier: MIT
// The 49 column titles of a row, as the report's header line spells them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "scan/sfnt/os2_layout.h"

namespace vz {

/// The file cells, the four naming cells, then the titles of the 42 OS/2 fields.
constexpr std::array<std::string_view, 49> MakeColumnTitles() {
  std::array<std::string_view, 49> titles{"Nom Fichier", "Taille", "Date",   "Nom",
                                          "Style",       "ID",     "Version"};
  for (std::size_t i = 0; i < std::size(kOS2Fields); ++i) titles[7 + i] = kOS2Fields[i].title;
  return titles;
}

/// The 49 column titles, in order.
inline constexpr std::array<std::string_view, 49> kColumnTitles = MakeColumnTitles();

}  // namespace vz
