// SPDX-License-Identifier: MIT
// What the audit keeps of one face for its family and collection checks: a
// fixed record of the values it compares, its names as ids into a pool of
// strings shared by the whole scan.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan/audit/string_pool.h"

namespace vz {

/// The numeric values of a face that the checks read.
enum class AuditField : std::uint8_t {
  kOs2Version,
  kWeightClass,
  kWidthClass,
  kFsType,
  kFsSelection,
  kPanoseFamily,      ///< PANOSE bFamilyType
  kPanoseProportion,  ///< PANOSE bProportion (the fourth digit)
  kTypoAscender,
  kTypoDescender,
  kTypoLineGap,
  kWinAscent,
  kWinDescent,
  kFontRevision,  ///< 16.16
  kUnitsPerEm,
  kYMin,
  kYMax,
  kMacStyle,
  kHheaAscender,
  kHheaDescender,
  kHheaLineGap,
  kItalicAngle,  ///< 16.16
  kFixedPitch,   ///< post.isFixedPitch: 1 when not zero, else 0
  kCount,
};
inline constexpr std::size_t kAuditFieldCount = static_cast<std::size_t>(AuditField::kCount);

/// How a field's value is written.
enum class FieldForm : std::uint8_t {
  kInt,    ///< a decimal integer
  kFixed,  ///< a signed 16.16 value, as its exact decimal
  kBits,   ///< a 16-bit field of flags: "0x" and 4 hex digits in the text, an integer in JSON
};

/// A field's name in the findings ("usWinAscent", "head.unitsPerEm") and its form.
struct AuditFieldInfo {
  std::string_view name;
  FieldForm form;
};
const AuditFieldInfo& FieldInfo(AuditField field);

/// The naming strings of a face that the checks read, by their place in AuditFace::names.
enum class AuditName : std::uint8_t {
  kFamily,         ///< name ID 1
  kSubfamily,      ///< 2
  kFullName,       ///< 4
  kVersion,        ///< 5
  kPostScript,     ///< 6
  kTypoFamily,     ///< 16
  kTypoSubfamily,  ///< 17
  kCount,
};
inline constexpr std::size_t kAuditNameCount = static_cast<std::size_t>(AuditName::kCount);
/// The name ID of each AuditName, in order.
inline constexpr std::uint16_t kAuditNameIds[kAuditNameCount] = {1, 2, 4, 5, 6, 16, 17};

/// One face as the audit keeps it. Every value is optional: a table that is
/// missing or too short, or a name without a record, leaves it absent.
struct AuditFace {
  std::uint32_t file = 0;    ///< AuditCollection::Path(file)
  std::int32_t member = -1;  ///< the member's index in a collection; -1 for a lone font
  StringPool::Id names[kAuditNameCount] = {};  ///< kNone when absent
  StringPool::Id error = StringPool::kNone;    ///< the read's fault, as the rows' Erreur
  std::uint32_t present = 0;                   ///< one bit per AuditField
  bool hasFingerprint = false;
  std::uint64_t fingerprint = 0;  ///< of the table directory (FaceFingerprint)
  std::int32_t values[kAuditFieldCount] = {};

  bool Has(AuditField f) const { return (present >> static_cast<unsigned>(f) & 1u) != 0; }
  std::int32_t Value(AuditField f) const { return values[static_cast<std::size_t>(f)]; }
  void Set(AuditField f, std::int32_t v) {
    present |= 1u << static_cast<unsigned>(f);
    values[static_cast<std::size_t>(f)] = v;
  }
  StringPool::Id Name(AuditName n) const { return names[static_cast<std::size_t>(n)]; }
};
static_assert(kAuditFieldCount <= 32);
static_assert(sizeof(AuditFace) <= 256, "a face's record stays small");

/// What a face's character map covers, by script: the --coverage summary.
struct FaceCoverage {
  /// The scripts kept, the most characters first.
  static constexpr std::size_t kScriptSlots = 32;
  struct ScriptCount {
    std::array<char, 4> script;  ///< ISO 15924 code, "Latn"
    std::uint32_t characters;
  };
  bool present = false;  ///< whether the face's cmap was read without fault
  std::uint8_t scriptCount = 0;
  std::uint32_t characters = 0;  ///< cmap.characters
  /// The characters of the scripts past the kScriptSlots kept.
  std::uint32_t others = 0;
  ScriptCount scripts[kScriptSlots] = {};
};
static_assert(sizeof(FaceCoverage) <= 512, "a face's coverage stays small");

}  // namespace vz
