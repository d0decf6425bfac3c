// SPDX-License-Identifier: MIT
// The audit's checks: their identifiers, levels and scopes, the selection of
// --checks/--skip, and the findings they give.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

/// How grave a finding is, least grave first.
enum class Level : std::uint8_t { kInfo, kWarning, kError };

/// "info", "avertissement", "erreur".
std::string_view LevelName(Level level);
/// Parses a level's name; false for anything else.
bool ParseLevel(std::string_view name, Level* level);

/// Every check, in the order of the output: family, face, then collection checks.
enum class CheckId : std::uint8_t {
  // family
  kFamilyVerticalMetrics,
  kFamilyUnitsPerEm,
  kFamilyVersions,
  kFamilyDuplicateStyle,
  kFamilyPanose,
  kFamilyFixedPitch,
  kFamilyCoverage,
  // face
  kRead,
  kClippedGlyphs,
  kWeightRange,
  kWeightStyleName,
  kSelectionMacStyle,
  kSelectionStyleName,
  kSelectionRegular,
  kItalicAngle,
  kFsTypeBits,
  kSelectionOldOs2,
  kFixedPitchPanose,
  kPostScriptName,
  kRestrictedEmbedding,
  // collection
  kDuplicates,
  kVersionConflict,
  kSamePostScriptName,
  kCount,
};
inline constexpr std::size_t kCheckCount = static_cast<std::size_t>(CheckId::kCount);

enum class CheckScope : std::uint8_t { kFamily, kFace, kCollection };

struct CheckInfo {
  CheckId id;
  std::string_view name;  ///< the stable identifier: "glyphes-rognes"
  Level level;
  CheckScope scope;
};

/// Every check, in CheckId order.
std::span<const CheckInfo> Checks();
const CheckInfo& InfoOf(CheckId id);

/// The checks that run.
class CheckSet {
 public:
  /// Every check; the coverage check only with `coverage`.
  static CheckSet All(bool coverage);
  bool Has(CheckId id) const { return bits_.test(static_cast<std::size_t>(id)); }
  void Set(CheckId id, bool on) { bits_.set(static_cast<std::size_t>(id), on); }
  bool Any() const { return bits_.any(); }

 private:
  std::bitset<kCheckCount> bits_;
};

/// Parses a comma-separated list of check identifiers into `ids`; false, with
/// the first unknown item in `unknown`, when one is not an identifier.
bool ParseCheckList(std::string_view list, std::vector<CheckId>* ids, std::string* unknown);

/// The identifiers of every check, comma-separated, in order (for usage texts).
std::string CheckNames();

/// One value of a finding, for the JSON form.
struct FindingValue {
  enum class Kind : std::uint8_t { kNull, kInt, kFixed, kText, kBool };
  Kind kind = Kind::kInt;
  std::int64_t number = 0;  ///< kInt, kFixed (16.16), kBool (0 or 1)
  std::string text;

  static FindingValue Null() { return {Kind::kNull, 0, {}}; }
  static FindingValue Int(std::int64_t v) { return {Kind::kInt, v, {}}; }
  static FindingValue Fixed(std::int32_t v) { return {Kind::kFixed, v, {}}; }
  static FindingValue Text(std::string v) { return {Kind::kText, 0, std::move(v)}; }
  static FindingValue Bool(bool v) { return {Kind::kBool, v ? 1 : 0, {}}; }
};

/// A named field of a finding with one value per face of the finding, in
/// the order of its faces.
struct FindingField {
  std::string name;
  std::vector<FindingValue> values;
};

/// What a check found.
struct Finding {
  CheckId check = CheckId::kCount;
  /// The family concerned (a family finding, or the family of a face finding); empty
  /// for a collection finding or a face without a family name.
  std::string family;
  /// What the line names before " : ": the family, the face ("Allerta Medium"),
  /// a PostScript name.
  std::string subject;
  /// The French words after " : ", values that disagree included.
  std::string detail;
  /// The faces concerned (AuditCollection indexes), in the order the detail names them.
  std::vector<std::uint32_t> faces;
  std::vector<FindingField> fields;
  /// Whether the detail names the faces' files itself (collection findings);
  /// otherwise the text line lists them after it.
  bool detailNamesFiles = false;
};

using FindingSink = std::function<void(Finding&&)>;

}  // namespace vz
