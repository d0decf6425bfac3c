// SPDX-License-Identifier: MIT
// The font variations table ('fvar'): the axes of a variable font and its
// named instances.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

/// An axis of a variable font: its tag as text and its 16.16 values.
struct FvarAxis {
  std::string tag;  ///< a byte outside "!".."~", and "\", written "\xNN"
  std::int32_t min, def, max;
};

/// A named instance: the name ID of its subfamily name and its
/// coordinates, one 16.16 value per axis, in the axes' order.
struct FvarInstance {
  std::uint16_t nameId;
  std::vector<std::int32_t> coordinates;
};

/// What an 'fvar' table says.
struct FvarSummary {
  /// Each axis as its tag and min:default:max, space-separated:
  /// "wght 100:400:900 wdth 75:100:100". A tag byte outside "!".."~", and
  /// "\", is written "\xNN".
  std::string axes;
  std::vector<FvarAxis> axisList;          ///< the same axes, as values
  std::uint32_t instances = 0;             ///< the named instances that lie inside the table
  std::vector<FvarInstance> instanceList;  ///< those instances
  std::string error;                       ///< empty, or the first fault met (French)
};

/// Reads the axes and counts the instances of an 'fvar' table; nothing
/// outside `table` is read.
FvarSummary ReadFvar(std::string_view table);

/// A signed 16.16 value as its shortest exact decimal: "100", "0.5",
/// "-12.25", "0.0000152587890625".
std::string FixedDecimal(std::int32_t value);

}  // namespace vz
