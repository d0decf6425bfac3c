// SPDX-License-Identifier: MIT
#include "scan/sfnt/name_choice.h"

namespace vz {
namespace {

// Picks which name record to keep for each wanted name ID while records are offered one at a time.
// OfferNameRecord finds the cell through SlotOf and asks PreferNameRecord whether the newcomer
// replaces what the cell holds, so the outcome depends on the order of the offers. The
// three-argument PreferNameRecord puts an English ranking in front of the two-argument rules and
// falls back on them when neither record is English.
constexpr std::uint16_t kMicrosoft = 3, kMacintosh = 1, kUnicode = 0;
constexpr std::uint16_t kUnicodeBmp = 1, kUnicodeFull = 10, kMacRoman = 0;
constexpr std::uint16_t kFrench = 1036, kEnglishUs = 1033, kMacEnglish = 0;

/// The cell of a wanted name ID (1, 2, 3, 5 in this order), or -1.
int SlotOf(std::uint16_t nameID) {
  // The cells follow the order of kWantedNameIDs, so a change to either has to be made in both.
  switch (nameID) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    case 5:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

bool PreferNameRecord(const NameRecord& offered, const NameRecord& kept) {
  const std::uint16_t platform = HostValue(offered.platformID);
  const std::uint16_t language = HostValue(offered.languageID);
  const std::uint16_t keptPlatform = HostValue(kept.platformID);
  if (platform == kMicrosoft && HostValue(offered.encodingID) == kUnicodeBmp) {
    // Only the platform of the kept record counts here: a Microsoft symbol record is not displaced
    // by a (3, 1) record in German, say, but is by one in French.
    if (keptPlatform != kMicrosoft) return true;
    if (language == kFrench) return true;
    if (language == kEnglishUs && HostValue(kept.languageID) != kFrench) return true;
  }
  if (platform == kMacintosh && keptPlatform != kMicrosoft) return true;
  if (platform == kUnicode && keptPlatform != kMacintosh && keptPlatform != kMicrosoft) return true;
  return false;
}

bool PreferNameRecord(const NameRecord& offered, const NameRecord& kept,
                      NamePreference preference) {
  if (preference == NamePreference::kReport) return PreferNameRecord(offered, kept);
  // A lower rank is better, and 2 means not English by this preference.
  const auto rank = [](const NameRecord& r) {
    const std::uint16_t platform = HostValue(r.platformID), encoding = HostValue(r.encodingID);
    const std::uint16_t language = HostValue(r.languageID);
    if (platform == kMicrosoft && (encoding == kUnicodeBmp || encoding == kUnicodeFull) &&
        language == kEnglishUs) {
      return 0;
    }
    if (platform == kMacintosh && encoding == kMacRoman && language == kMacEnglish) return 1;
    return 2;
  };
  const int offeredRank = rank(offered), keptRank = rank(kept);
  if (offeredRank != keptRank) return offeredRank < keptRank;
  // At equal ranks 0 or 1 the first record stays; only two records of rank 2 go to the report's
  // rules.
  return offeredRank == 2 && PreferNameRecord(offered, kept);
}

void OfferNameRecord(KeptNameRecord (&kept)[4], const NameRecord& record) {
  const int slot = SlotOf(HostValue(record.nameID));
  if (slot < 0) return;
  // The empty test has to come first: an empty cell reads as platform 0, and a Microsoft symbol
  // record, for one, would never be preferred to it.
  if (kept[slot].empty() || PreferNameRecord(record, kept[slot].record)) kept[slot].record = record;
}

}  // namespace vz
