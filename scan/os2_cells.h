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
/// whatever the table's own version and length.
struct OS2Record {
  Field16 version;              // 0
  Field16 xAvgCharWidth;        // 2: signed
  Field16 usWeightClass;        // 4
  Field16 usWidthClass;         // 6
  Field16 fsType;               // 8: signed
  Field16 ySubscriptXSize;      // 10: signed
  Field16 ySubscriptYSize;      // 12: signed
  Field16 ySubscriptXOffset;    // 14: signed
  Field16 ySubscriptYOffset;    // 16: signed
  Field16 ySuperscriptXSize;    // 18: signed
  Field16 ySuperscriptYSize;    // 20: signed
  Field16 ySuperscriptXOffset;  // 22: signed
  Field16 ySuperscriptYOffset;  // 24: signed
  Field16 yStrikeoutSize;       // 26: signed
  Field16 yStrikeoutPosition;   // 28: signed
  std::uint8_t sFamilyClass[2];  // 30: class, then subclass
  std::uint8_t panose[10];       // 32: bFamilyType to bXHeight
  Field32 ulUnicodeRange1;      // 42: bits 0-31, not 4-aligned
  Field32 ulUnicodeRange2;      // 46: bits 32-63
  Field32 ulUnicodeRange3;      // 50: bits 64-95
  Field32 ulUnicodeRange4;      // 54: bits 96-127
  char achVendID[4];            // 58: copied as stored
  Field16 fsSelection;          // 62
  Field16 usFirstCharIndex;     // 64
  Field16 usLastCharIndex;      // 66
  Field16 sTypoAscender;        // 68: signed
  Field16 sTypoDescender;       // 70: signed
  Field16 sTypoLineGap;         // 72: signed
  Field16 usWinAscent;          // 74
  Field16 usWinDescent;         // 76
  Field32 ulCodePageRange1;     // 78: bits 0-31
  Field32 ulCodePageRange2;     // 82: bits 32-63
};
static_assert(sizeof(OS2Record) == 86 && alignof(OS2Record) == 1);
static_assert(offsetof(OS2Record, sFamilyClass) == 30);
static_assert(offsetof(OS2Record, ulUnicodeRange1) == 42);
static_assert(offsetof(OS2Record, achVendID) == 58);
static_assert(offsetof(OS2Record, ulCodePageRange2) == 82);

/// Appends a 16-bit value as 16 characters "0" or "1", bit 15 first.
void WriteBits16(ReportFile& report, std::uint16_t value);

/// Appends the 42 OS/2 cells, or "OS/2 Table Missing !!!!!" with no bar.
/// Runs the I/O check after every cell (and after the marker); returns false
/// as soon as one finds a pending error, which the caller turns into the stop.
[[nodiscard]] bool WriteOS2Cells(FontFile& font, std::uint32_t os2Offset, ReportFile& report,
                                 const PendingIoError& io);

}  // namespace vz
