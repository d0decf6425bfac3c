// SPDX-License-Identifier: MIT
#include "scan/audit/checks.h"

#include <algorithm>

namespace vz {
namespace {

using L = Level;
using S = CheckScope;

// Indexed by CheckId: InfoOf subscripts this table without searching, so row i must describe the
// check whose value is i. The names are what ParseCheckList accepts and what CheckNames lists, in
// this order.
constexpr CheckInfo kChecks[kCheckCount] = {
    {CheckId::kFamilyVerticalMetrics, "metriques-verticales-famille", L::kWarning, S::kFamily},
    {CheckId::kFamilyUnitsPerEm, "unites-em-famille", L::kWarning, S::kFamily},
    {CheckId::kFamilyVersions, "versions-famille", L::kWarning, S::kFamily},
    {CheckId::kFamilyDuplicateStyle, "style-en-double", L::kError, S::kFamily},
    {CheckId::kFamilyPanose, "panose-famille", L::kWarning, S::kFamily},
    {CheckId::kFamilyFixedPitch, "chasse-famille", L::kWarning, S::kFamily},
    {CheckId::kFamilyCoverage, "couverture-famille", L::kWarning, S::kFamily},
    {CheckId::kRead, "lecture", L::kError, S::kFace},
    {CheckId::kClippedGlyphs, "glyphes-rognes", L::kError, S::kFace},
    {CheckId::kWeightRange, "graisse-hors-limites", L::kError, S::kFace},
    {CheckId::kWeightStyleName, "graisse-nom-style", L::kWarning, S::kFace},
    {CheckId::kSelectionMacStyle, "selection-macstyle", L::kWarning, S::kFace},
    {CheckId::kSelectionStyleName, "selection-nom-style", L::kWarning, S::kFace},
    {CheckId::kSelectionRegular, "selection-regular", L::kWarning, S::kFace},
    {CheckId::kItalicAngle, "angle-italique", L::kWarning, S::kFace},
    {CheckId::kFsTypeBits, "bits-fstype", L::kWarning, S::kFace},
    {CheckId::kSelectionOldOs2, "selection-os2-ancienne", L::kWarning, S::kFace},
    {CheckId::kFixedPitchPanose, "chasse-panose", L::kWarning, S::kFace},
    {CheckId::kPostScriptName, "nom-postscript", L::kError, S::kFace},
    {CheckId::kRestrictedEmbedding, "incorporation-restreinte", L::kInfo, S::kFace},
    {CheckId::kDuplicates, "doublons", L::kInfo, S::kCollection},
    {CheckId::kVersionConflict, "conflit-version", L::kError, S::kCollection},
    {CheckId::kSamePostScriptName, "homonymes-postscript", L::kWarning, S::kCollection},
};

// Checks the row order at compile time. A forgotten row fails as well: the array keeps kCheckCount
// elements, so the last one would be zero-initialised with id 0 at index 22.
constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < kCheckCount; ++i)
    if (static_cast<std::size_t>(kChecks[i].id) != i) return false;
  return true;
}
static_assert(InIdOrder());

}  // namespace

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::kInfo:
      return "info";
    case Level::kWarning:
      return "avertissement";
    case Level::kError:
      return "erreur";
  }
  return {};
}

bool ParseLevel(std::string_view name, Level* level) {
  // Comparing with LevelName keeps parsing and printing in step, but a new level must also be
  // added to this list. The match is exact, case included, and `level` is left untouched when
  // nothing matches.
  for (const Level l : {Level::kInfo, Level::kWarning, Level::kError}) {
    if (name == LevelName(l)) {
      *level = l;
      return true;
    }
  }
  return false;
}

std::span<const CheckInfo> Checks() { return kChecks; }

// `id` must be a real check: kCount, the default of Finding::check, would index one past the end.
const CheckInfo& InfoOf(CheckId id) { return kChecks[static_cast<std::size_t>(id)]; }

CheckSet CheckSet::All(bool coverage) {
  CheckSet set;
  set.bits_.set();
  if (!coverage) set.Set(CheckId::kFamilyCoverage, false);
  return set;
}

// Items are matched exactly, without trimming spaces, and repeated ones are kept. An empty item
// matches no name, so an empty list or a trailing comma fails. On failure `ids` still holds the
// items before the bad one.
bool ParseCheckList(std::string_view list, std::vector<CheckId>* ids, std::string* unknown) {
  ids->clear();
  for (std::size_t at = 0;;) {
    const std::size_t comma = list.find(',', at);
    // For "lecture,doublons" the comma is at 7, so the first item is characters 0 to 6 and the
    // next search starts at 8. No comma is found there, so the rest is the last item.
    const std::string_view item =
        list.substr(at, comma == std::string_view::npos ? list.npos : comma - at);
    const auto named = std::find_if(std::begin(kChecks), std::end(kChecks),
                                    [&](const CheckInfo& c) { return c.name == item; });
    if (named == std::end(kChecks)) {
      *unknown = std::string(item);
      return false;
    }
    ids->push_back(named->id);
    if (comma == std::string_view::npos) return true;
    at = comma + 1;
  }
}

std::string CheckNames() {
  std::string out;
  for (const CheckInfo& c : kChecks) {
    if (!out.empty()) out += ", ";
    out += c.name;
  }
  return out;
}

}  // namespace vz
