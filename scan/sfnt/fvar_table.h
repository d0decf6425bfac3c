// SPDX-License-Identifier: MIT
// The font variations table ('fvar'): the axes of a variable font and its
// named instances.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

/// What an 'fvar' table says, as cell texts.
struct FvarSummary {
  /// Each axis as its tag and min:default:max, space-separated:
  /// "wght 100:400:900 wdth 75:100:100". A tag byte outside "!".."~", and
  /// "\", is written "\xNN".
  std::string axes;
  std::uint32_t instances = 0;  ///< the named instances that lie inside the table
  std::string error;            ///< empty, or the first fault met (French)
};

/// Reads the axes and counts the instances of an 'fvar' table; nothing
/// outside `table` is read.
FvarSummary ReadFvar(std::string_view table);

/// A signed 16.16 value as its shortest exact decimal: "100", "0.5",
/// "-12.25", "0.0000152587890625".
std::string FixedDecimal(std::int32_t value);

}  // namespace vz
