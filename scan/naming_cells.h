// SPDX-License-Identifier: MIT
// The four naming cells of a row: family, subfamily, unique identifier, version.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/be_field.h"
#include "scan/font_file.h"
#include "scan/report_file.h"

namespace vz {

/// The 6 bytes at the start of the naming table.
struct NamingTableHeader {
  Field16 format;        // 0: not used
  Field16 count;         // 2: number of name records that follow
  Field16 stringOffset;  // 4: string storage, from the start of the table
};
static_assert(sizeof(NamingTableHeader) == 6 && alignof(NamingTableHeader) == 1);

/// One name record, 12 bytes.
struct NameRecord {
  Field16 platformID;  // 0: 0 Unicode, 1 Macintosh, 2 ISO, 3 Microsoft
  Field16 encodingID;  // 2: for Microsoft, 1 Unicode and 0 symbol
  Field16 languageID;  // 4: for Microsoft, 1033 English (US) and 1036 French
  Field16 nameID;      // 6: 1 family, 2 subfamily, 3 unique identifier, 5 version
  Field16 length;      // 8: in bytes
  Field16 offset;      // 10: from the start of the string storage
};
static_assert(sizeof(NameRecord) == 12 && alignof(NameRecord) == 1);

/// The record chosen so far for one name ID, in host order; empty while its
/// nameID is 0, since a chosen record always carries its own name ID.
struct KeptNameRecord {
  NameRecord record{};
  bool empty() const { return HostValue(record.nameID) == 0; }
};

/// The name IDs of the four naming cells, in the order of the cells.
inline constexpr std::uint16_t kWantedNameIDs[4] = {1, 2, 3, 5};

/// Offers a record (in host order) to the kept record of its name ID: taken
/// when that one is empty, or when the offered record is preferred: Microsoft
/// Unicode strings in French first, then in US English, then Macintosh, then
/// Unicode, ties going to the later record. Other name IDs are passed over.
void OfferNameRecord(KeptNameRecord (&kept)[4], const NameRecord& record);

/// The string buffer; longer strings are copied in pieces of this size.
inline constexpr std::size_t kStringBufferSize = 8192;

/// Appends the cells of name IDs 1, 2, 3 and 5, or "Name Table Missing !!!!!||||".
/// A wanted name without any record gives "ND|". String bytes are copied as
/// they stand, a carriage return or a line feed becoming "\".
void WriteNamingCells(FontFile& font, std::uint32_t nameOffset, ReportFile& report);

}  // namespace vz
