// SPDX-License-Identifier: MIT
#include "scan/sfnt/name_choice.h"

namespace vz {
namespace {

constexpr std::uint16_t kMicrosoft = 3, kMacintosh = 1, kUnicode = 0;
constexpr std::uint16_t kUnicodeBmp = 1;
constexpr std::uint16_t kFrench = 1036, kEnglishUs = 1033;

/// The cell of a wanted name ID (1, 2, 3, 5 in this order), or -1.
int SlotOf(std::uint16_t nameID) {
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
    if (keptPlatform != kMicrosoft) return true;
    if (language == kFrench) return true;
    if (language == kEnglishUs && HostValue(kept.languageID) != kFrench) return true;
  }
  if (platform == kMacintosh && keptPlatform != kMicrosoft) return true;
  if (platform == kUnicode && keptPlatform != kMacintosh && keptPlatform != kMicrosoft) return true;
  return false;
}

void OfferNameRecord(KeptNameRecord (&kept)[4], const NameRecord& record) {
  const int slot = SlotOf(HostValue(record.nameID));
  if (slot < 0) return;
  if (kept[slot].empty() || PreferNameRecord(record, kept[slot].record)) kept[slot].record = record;
}

}  // namespace vz
