// SPDX-License-Identifier: MIT
// The OS/2 table as the rows show it: its first 86 bytes in the layout of
// version 1, the later fields, and the one table of the 42 fields that the
// report's cells, the record's values and the column titles all read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan/sfnt/be_field.h"

namespace vz {

/// The first 86 bytes of the 'OS/2' table, in the layout of its version 1,
/// whatever the table's own version and length. FieldS16 fields are signed.
struct OS2Record {
  Field16 version;               // 0
  FieldS16 xAvgCharWidth;        // 2
  Field16 usWeightClass;         // 4
  Field16 usWidthClass;          // 6
  FieldS16 fsType;               // 8
  FieldS16 ySubscriptXSize;      // 10
  FieldS16 ySubscriptYSize;      // 12
  FieldS16 ySubscriptXOffset;    // 14
  FieldS16 ySubscriptYOffset;    // 16
  FieldS16 ySuperscriptXSize;    // 18
  FieldS16 ySuperscriptYSize;    // 20
  FieldS16 ySuperscriptXOffset;  // 22
  FieldS16 ySuperscriptYOffset;  // 24
  FieldS16 yStrikeoutSize;       // 26
  FieldS16 yStrikeoutPosition;   // 28
  std::uint8_t sFamilyClass[2];  // 30: class, then subclass
  std::uint8_t panose[10];       // 32: bFamilyType to bXHeight
  Field32 ulUnicodeRange1;       // 42: bits 0-31, not 4-aligned
  Field32 ulUnicodeRange2;       // 46: bits 32-63
  Field32 ulUnicodeRange3;       // 50: bits 64-95
  Field32 ulUnicodeRange4;       // 54: bits 96-127
  char achVendID[4];             // 58: copied as stored
  Field16 fsSelection;           // 62
  Field16 usFirstCharIndex;      // 64
  Field16 usLastCharIndex;       // 66
  FieldS16 sTypoAscender;        // 68
  FieldS16 sTypoDescender;       // 70
  FieldS16 sTypoLineGap;         // 72
  Field16 usWinAscent;           // 74
  Field16 usWinDescent;          // 76
  Field32 ulCodePageRange1;      // 78: bits 0-31
  Field32 ulCodePageRange2;      // 82: bits 32-63
};
static_assert(sizeof(OS2Record) == 86 && alignof(OS2Record) == 1);
static_assert(offsetof(OS2Record, sFamilyClass) == 30);
static_assert(offsetof(OS2Record, ulUnicodeRange1) == 42);
static_assert(offsetof(OS2Record, achVendID) == 58);
static_assert(offsetof(OS2Record, ulCodePageRange2) == 82);

/// The OS/2 fields after the first 86 bytes: version 2 to 4, then version 5.
struct OS2Tail {
  FieldS16 sxHeight;                // 86
  FieldS16 sCapHeight;              // 88
  Field16 usDefaultChar;            // 90
  Field16 usBreakChar;              // 92
  Field16 usMaxContext;             // 94
  Field16 usLowerOpticalPointSize;  // 96: version 5
  Field16 usUpperOpticalPointSize;  // 98: version 5
};
static_assert(sizeof(OS2Tail) == 14 && alignof(OS2Tail) == 1);

/// One of the 42 OS/2 fields of a row.
struct OS2Field {
  enum class Kind : std::uint8_t {
    kNumber,    ///< a 16-bit integer: a decimal cell, an integer value
    kByte,      ///< one byte: a decimal cell 0 to 255
    kBits,      ///< 32 bits: "'" and 32 digits in the report, a bit range value
    kVendorId,  ///< four bytes as stored in the report, escaped text as a value
  };
  std::string_view title;  ///< the column title, as the header line spells it
  std::uint8_t offset;     ///< from the start of the table
  std::uint8_t size;       ///< 1, 2 or 4 bytes
  Kind kind;
  /// For numbers: whether the report's cell is signed, and whether the
  /// record's value is (the sign of the OpenType tables: fsType differs).
  bool signedCell;
  bool signedValue;
  /// The record shows the field from this table version on (the report
  /// shows every field of the 86 bytes whatever the version).
  std::uint8_t minVersion;
};

namespace os2_fields {
using K = OS2Field::Kind;
constexpr OS2Field Unsigned(std::string_view t, std::size_t at) {
  return {t, static_cast<std::uint8_t>(at), 2, K::kNumber, false, false, 0};
}
constexpr OS2Field Signed(std::string_view t, std::size_t at) {
  return {t, static_cast<std::uint8_t>(at), 2, K::kNumber, true, true, 0};
}
constexpr OS2Field Byte(std::string_view t, std::size_t at) {
  return {t, static_cast<std::uint8_t>(at), 1, K::kByte, false, false, 0};
}
constexpr OS2Field Bits(std::string_view t, std::size_t at, std::uint8_t minVersion = 0) {
  return {t, static_cast<std::uint8_t>(at), 4, K::kBits, false, false, minVersion};
}
}  // namespace os2_fields

/// The 42 OS/2 fields in the order of their cells and columns.
inline constexpr OS2Field kOS2Fields[42] = {
    os2_fields::Unsigned("OS2Version", offsetof(OS2Record, version)),
    os2_fields::Signed("xAvgCharWidth", offsetof(OS2Record, xAvgCharWidth)),
    os2_fields::Unsigned("usWeightClass", offsetof(OS2Record, usWeightClass)),
    os2_fields::Unsigned("usWidthClass", offsetof(OS2Record, usWidthClass)),
    // A signed cell in the report, an unsigned value (as OpenType has it) in the record.
    {"fsType", offsetof(OS2Record, fsType), 2, OS2Field::Kind::kNumber, true, false, 0},
    os2_fields::Signed("ySubScriptXSize", offsetof(OS2Record, ySubscriptXSize)),
    os2_fields::Signed("ySubScriptYSize", offsetof(OS2Record, ySubscriptYSize)),
    os2_fields::Signed("ySubScriptXOffset", offsetof(OS2Record, ySubscriptXOffset)),
    os2_fields::Signed("ySubScriptYOffset", offsetof(OS2Record, ySubscriptYOffset)),
    os2_fields::Signed("ySuperScriptXSize", offsetof(OS2Record, ySuperscriptXSize)),
    os2_fields::Signed("ySuperScriptYSize", offsetof(OS2Record, ySuperscriptYSize)),
    os2_fields::Signed("ySuperScriptXOffset", offsetof(OS2Record, ySuperscriptXOffset)),
    os2_fields::Signed("ySuperScriptYOffset", offsetof(OS2Record, ySuperscriptYOffset)),
    os2_fields::Signed("yStrikeOutSize", offsetof(OS2Record, yStrikeoutSize)),
    os2_fields::Signed("yStrikeOutPosition", offsetof(OS2Record, yStrikeoutPosition)),
    os2_fields::Byte("sFamilyClass-Class", offsetof(OS2Record, sFamilyClass)),
    os2_fields::Byte("sFamilyClass-SubClass", offsetof(OS2Record, sFamilyClass) + 1),
    os2_fields::Byte("bFamilyType", offsetof(OS2Record, panose)),
    os2_fields::Byte("bSerifStyle", offsetof(OS2Record, panose) + 1),
    os2_fields::Byte("bWeight", offsetof(OS2Record, panose) + 2),
    os2_fields::Byte("bProportion", offsetof(OS2Record, panose) + 3),
    os2_fields::Byte("bContrast", offsetof(OS2Record, panose) + 4),
    os2_fields::Byte("bStrokeVariation", offsetof(OS2Record, panose) + 5),
    os2_fields::Byte("bArmStyle", offsetof(OS2Record, panose) + 6),
    os2_fields::Byte("bLetterForm", offsetof(OS2Record, panose) + 7),
    os2_fields::Byte("bMidline", offsetof(OS2Record, panose) + 8),
    os2_fields::Byte("bXHeight", offsetof(OS2Record, panose) + 9),
    os2_fields::Bits("ulUnicodeRange1", offsetof(OS2Record, ulUnicodeRange1)),
    os2_fields::Bits("ulUnicodeRange2", offsetof(OS2Record, ulUnicodeRange2)),
    os2_fields::Bits("ulUnicodeRange3", offsetof(OS2Record, ulUnicodeRange3)),
    os2_fields::Bits("ulUnicodeRange4", offsetof(OS2Record, ulUnicodeRange4)),
    {"achVenID", offsetof(OS2Record, achVendID), 4, OS2Field::Kind::kVendorId, false, false, 0},
    os2_fields::Unsigned("fsSelection", offsetof(OS2Record, fsSelection)),
    os2_fields::Unsigned("usFirstCharIndex", offsetof(OS2Record, usFirstCharIndex)),
    os2_fields::Unsigned("usLastCharIndex", offsetof(OS2Record, usLastCharIndex)),
    os2_fields::Signed("sTypoAscender", offsetof(OS2Record, sTypoAscender)),
    os2_fields::Signed("sTypoDecender", offsetof(OS2Record, sTypoDescender)),
    os2_fields::Signed("sTypoLineGap", offsetof(OS2Record, sTypoLineGap)),
    os2_fields::Unsigned("usWinAscent", offsetof(OS2Record, usWinAscent)),
    os2_fields::Unsigned("usWinDescent", offsetof(OS2Record, usWinDescent)),
    os2_fields::Bits("ulCodePageRange1", offsetof(OS2Record, ulCodePageRange1), 1),
    os2_fields::Bits("ulCodePageRange2", offsetof(OS2Record, ulCodePageRange2), 1),
};

/// The fields tile the 86 bytes in order, each starting where the last one ended.
constexpr bool OS2FieldsTileTheRecord() {
  std::size_t at = 0;
  for (const OS2Field& f : kOS2Fields) {
    if (f.offset != at) return false;
    at += f.size;
  }
  return at == sizeof(OS2Record);
}
static_assert(OS2FieldsTileTheRecord());

}  // namespace vz
