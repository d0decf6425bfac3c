// SPDX-License-Identifier: MIT
// The OpenType name IDs and their names, and the lists of them a user asks
// for ("all", "1,fullName,256").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

/// A name ID with an OpenType name.
struct NamedId {
  std::uint16_t id;
  const char* name;  ///< "familyName", "vendorURL"...
};

/// The name IDs 0 to 25 that OpenType names, by ID (15 is reserved and has none).
extern const NamedId kNamedIds[25];

/// The OpenType name of an ID, or nullptr.
const char* NameIdName(std::uint16_t id);

/// The ID of an OpenType name (ASCII case ignored) or of a decimal number
/// 0..65535; nothing for anything else.
std::optional<std::uint16_t> NameIdOf(std::string_view text);

/// A column title: "name.familyName", "name.15", "name.256".
std::string NameIdTitle(std::uint16_t id);

/// The name IDs a list asks for.
struct NameIdList {
  bool all = false;                ///< "all": every ID the face has
  std::vector<std::uint16_t> ids;  ///< otherwise these, in the list's order, each once
};

/// Parses "all" or a comma-separated list of IDs and OpenType names; false
/// for an empty list, an empty item or an unknown name.
bool ParseNameIdList(std::string_view list, NameIdList* out);

}  // namespace vz
