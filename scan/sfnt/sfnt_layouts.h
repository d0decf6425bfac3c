// SPDX-License-Identifier: MIT
// On-disk layouts of the sfnt structures that the readers decode: the offset
// table and its directory, the collection header, the naming table, and the
// starts of 'head', 'hhea'/'vhea', 'maxp' and 'post'. Every field is a
// big-endian byte field (be_field.h), so each record has the file's layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/sfnt/be_field.h"

namespace vz {

/// The first 12 bytes of a font.
struct OffsetTable {
  Field32 sfntVersion;    // 0: 0x00010000, "OTTO" or "true"
  Field16 numTables;      // 4: number of table records that follow
  Field16 searchRange;    // 6: not used
  Field16 entrySelector;  // 8: not used
  Field16 rangeShift;     // 10: not used
};
static_assert(sizeof(OffsetTable) == 12 && alignof(OffsetTable) == 1);

/// One entry of the table directory, 16 bytes.
struct TableRecord {
  Tag tag;           // 0: compared byte for byte
  Field32 checkSum;  // 4: not used
  Field32 offset;    // 8: from the start of the file
  Field32 length;    // 12: in bytes
};
static_assert(sizeof(TableRecord) == 16 && alignof(TableRecord) == 1);
static_assert(offsetof(TableRecord, offset) == 8);

/// The collection header, up to its font count.
struct CollectionHeader {
  Tag ttcTag;        // 0: "ttcf"
  Field32 version;   // 4
  Field32 numFonts;  // 8: followed by numFonts 32-bit offsets
};
static_assert(sizeof(CollectionHeader) == 12 && alignof(CollectionHeader) == 1);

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

/// The start of 'head'.
struct HeadTable {
  Field16 majorVersion;        // 0
  Field16 minorVersion;        // 2
  Field32 fontRevision;        // 4: 16.16
  Field32 checksumAdjustment;  // 8
  Field32 magicNumber;         // 12
  Field16 flags;               // 16
  Field16 unitsPerEm;          // 18
  std::uint8_t created[8];     // 20
  std::uint8_t modified[8];    // 28
  FieldS16 xMin;               // 36
  FieldS16 yMin;               // 38
  FieldS16 xMax;               // 40
  FieldS16 yMax;               // 42
  Field16 macStyle;            // 44
  Field16 lowestRecPPEM;       // 46
  FieldS16 fontDirectionHint;  // 48
  FieldS16 indexToLocFormat;   // 50
  FieldS16 glyphDataFormat;    // 52
};
static_assert(sizeof(HeadTable) == 54 && alignof(HeadTable) == 1);
static_assert(offsetof(HeadTable, xMin) == 36);

/// 'hhea' and 'vhea' share their layout; the names are those of 'hhea'.
struct MetricsHeader {
  Field32 version;              // 0
  FieldS16 ascender;            // 4
  FieldS16 descender;           // 6
  FieldS16 lineGap;             // 8
  Field16 advanceMax;           // 10
  FieldS16 minLeadingBearing;   // 12
  FieldS16 minTrailingBearing;  // 14
  FieldS16 maxExtent;           // 16
  FieldS16 caretSlopeRise;      // 18
  FieldS16 caretSlopeRun;       // 20
  FieldS16 caretOffset;         // 22
  Field16 reserved[4];          // 24
  FieldS16 metricDataFormat;    // 32
  Field16 numberOfMetrics;      // 34
};
static_assert(sizeof(MetricsHeader) == 36 && alignof(MetricsHeader) == 1);
static_assert(offsetof(MetricsHeader, numberOfMetrics) == 34);

/// The start of 'maxp', any version.
struct MaxpTable {
  Field32 version;    // 0
  Field16 numGlyphs;  // 4
};
static_assert(sizeof(MaxpTable) == 6 && alignof(MaxpTable) == 1);

/// The header of 'post'.
struct PostTable {
  Field32 version;              // 0
  Field32 italicAngle;          // 4: signed 16.16
  FieldS16 underlinePosition;   // 8
  FieldS16 underlineThickness;  // 10
  Field32 isFixedPitch;         // 12
};
static_assert(sizeof(PostTable) == 16 && alignof(PostTable) == 1);

}  // namespace vz
