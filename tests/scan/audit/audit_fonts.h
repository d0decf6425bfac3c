// SPDX-License-Identifier: MIT
// Made fonts for the audit's tests: the tables its checks read (OS/2, head,
// hhea, post, name, and a cmap), with table checksums as a font has them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/sfnt_builder.h"

namespace vz::test {

/// A face of the family "Fam" whose values pass every check, each one a
/// field to change.
struct MadeFont {
  std::string family = "Fam", style = "Regular", postScript = "Fam-Regular";
  std::string version = "Version 1.000";
  std::string typoFamily, typoStyle;  ///< name IDs 16 and 17, when not empty
  Os2Fields os2;                      ///< sTypoAscender 1556, usWinAscent 1901, usWinDescent 483...
  std::uint32_t fontRevision = 0x00010000, checkSumAdjustment = 0x12345678;
  std::uint16_t unitsPerEm = 2048, macStyle = 0;
  std::int16_t yMin = -400, yMax = 1800;
  std::int16_t ascender = 1900, descender = -500, lineGap = 0;
  std::int32_t italicAngle = 0;
  std::uint32_t isFixedPitch = 0;
  /// The code points mapped, first to last, when not empty: a format 4 cmap.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> cmap;

  MadeFont& Bold() {
    style = "Bold";
    postScript = "Fam-Bold";
    os2.usWeightClass = 700;
    os2.fsSelection = 0x20;
    macStyle = 1;
    return *this;
  }
  MadeFont& Italic() {
    style = "Italic";
    postScript = "Fam-Italic";
    os2.fsSelection = 0x01;
    macStyle = 2;
    italicAngle = -12 * 65536;
    return *this;
  }

  SfntBuilder Builder() const {
    std::string head(54, '\0');
    PatchU16(head, 0, 1);
    PatchU32(head, 4, fontRevision);
    PatchU32(head, 8, checkSumAdjustment);
    PatchU32(head, 12, 0x5F0F3CF5);
    PatchU16(head, 18, unitsPerEm);
    PatchU16(head, 38, static_cast<std::uint16_t>(yMin));
    PatchU16(head, 42, static_cast<std::uint16_t>(yMax));
    PatchU16(head, 44, macStyle);
    std::string hhea(36, '\0');
    PatchU32(hhea, 0, 0x00010000);
    PatchU16(hhea, 4, static_cast<std::uint16_t>(ascender));
    PatchU16(hhea, 6, static_cast<std::uint16_t>(descender));
    PatchU16(hhea, 8, static_cast<std::uint16_t>(lineGap));
    std::string post(32, '\0');
    PatchU32(post, 0, 0x00030000);
    PatchU32(post, 4, static_cast<std::uint32_t>(italicAngle));
    PatchU32(post, 12, isFixedPitch);
    std::vector<NameEntry> names = {{3, 1, 1033, 1, Utf16Be(family)},
                                    {3, 1, 1033, 2, Utf16Be(style)},
                                    {3, 1, 1033, 4, Utf16Be(family + " " + style)},
                                    {3, 1, 1033, 5, Utf16Be(version)},
                                    {3, 1, 1033, 6, Utf16Be(postScript)}};
    if (!typoFamily.empty()) names.push_back({3, 1, 1033, 16, Utf16Be(typoFamily)});
    if (!typoStyle.empty()) names.push_back({3, 1, 1033, 17, Utf16Be(typoStyle)});
    SfntBuilder font;
    font.AddTable("OS/2", Os2Table(os2)).AddTable("head", head).AddTable("hhea", hhea);
    font.AddTable("name", NameTable(names)).AddTable("post", post);
    if (!cmap.empty()) {
      std::vector<Cmap4Segment> segments;
      for (const auto& [first, last] : cmap)
        segments.push_back({first, last, static_cast<std::uint16_t>(1 - first), 0});
      font.AddTable("cmap", CmapTable({{3, 1, CmapFormat4(segments)}}));
    }
    return font;
  }
  std::string Bytes() const { return WithChecksums(Builder().Bytes()); }

  /// The font with the checksum of each table in its directory record.
  static std::string WithChecksums(std::string font, std::uint32_t base = 0) {
    const auto u32 = [&font](std::size_t at) {
      return std::uint32_t{static_cast<unsigned char>(font[at])} << 24 |
             std::uint32_t{static_cast<unsigned char>(font[at + 1])} << 16 |
             std::uint32_t{static_cast<unsigned char>(font[at + 2])} << 8 |
             std::uint32_t{static_cast<unsigned char>(font[at + 3])};
    };
    const std::size_t tables = static_cast<std::size_t>(u32(base + 4) >> 16);
    for (std::size_t i = 0; i < tables; ++i) {
      const std::size_t record = base + 12 + 16 * i;
      const std::size_t offset = u32(record + 8), length = u32(record + 12);
      std::uint32_t sum = 0;
      for (std::size_t at = offset; at < offset + ((length + 3) & ~std::size_t{3}); at += 4)
        sum += u32(at);
      PatchU32(font, record + 4, sum);
    }
    return font;
  }
};

}  // namespace vz::test
