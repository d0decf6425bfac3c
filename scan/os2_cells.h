// SPDX-License-Identifier: MIT
// The 42 OS/2 cells of a row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/be_field.h"
#include "scan/font_file.h"
#include "scan/report_file.h"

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

/// Appends the 42 OS/2 cells, or "OS/2 Table Missing !!!!!" with no bar.
/// Runs the I/O check after every cell (and after the marker); returns false
/// as soon as one finds a pending error, which the caller turns into the stop.
[[nodiscard]] bool WriteOS2Cells(FontFile& font, std::uint32_t os2Offset, ReportFile& report,
                                 const PendingIoError& io);

}  // namespace vz
