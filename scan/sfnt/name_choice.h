// SPDX-License-Identifier: MIT
// The choice of one name record per wanted name ID, shared by the report's
// naming cells and the record reader.
#pragma once

#include <cstdint>

#include "scan/sfnt/sfnt_layouts.h"

namespace vz {

/// The record chosen so far for one name ID, in host order; empty while its
/// nameID is 0, since a chosen record always carries its own name ID.
struct KeptNameRecord {
  NameRecord record{};
  bool empty() const { return HostValue(record.nameID) == 0; }
};

/// The name IDs of the four naming cells, in the order of the cells.
inline constexpr std::uint16_t kWantedNameIDs[4] = {1, 2, 3, 5};

/// Offers a record (in host order) to the kept record of its name ID: taken
/// when that one is empty or when PreferNameRecord prefers it. Other name
/// IDs are passed over.
void OfferNameRecord(KeptNameRecord (&kept)[4], const NameRecord& record);

/// Whether `offered` replaces `kept`, two records (in host order) of one
/// name ID, whatever the ID. Microsoft Unicode (3, 1) replaces a record of
/// another platform, in French (1036) any record, in US English (1033) any
/// but a Microsoft one in French; Macintosh replaces any but a Microsoft
/// one; Unicode (platform 0) any of neither. So of two records alike the
/// later wins when both are Microsoft Unicode in French, both in US English,
/// both Macintosh or both Unicode; of two Microsoft Unicode records in one
/// other language the earlier stays, and any other record is kept only when
/// it comes first.
bool PreferNameRecord(const NameRecord& offered, const NameRecord& kept);

/// How a name ID's record is chosen: as for the naming cells, or English
/// first (the audit's, whose checks read English style names).
enum class NamePreference : std::uint8_t {
  kReport,
  /// Microsoft Unicode (encoding 1 or 10) in US English, then Macintosh Roman
  /// in English, each the first such record; else as kReport.
  kEnglish,
};

/// Whether `offered` replaces `kept` under `preference`.
bool PreferNameRecord(const NameRecord& offered, const NameRecord& kept, NamePreference preference);

}  // namespace vz
