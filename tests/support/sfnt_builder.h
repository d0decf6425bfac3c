// SPDX-License-Identifier: MIT
// Builds small sfnt files in memory for the tests: a table directory, naming
// tables and OS/2 tables with chosen fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz::test {

inline void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}
inline void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
  PutU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
}
inline void PatchU16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v >> 8);
  out[at + 1] = static_cast<char>(v & 0xFF);
}
inline void PatchU32(std::string& out, std::size_t at, std::uint32_t v) {
  PatchU16(out, at, static_cast<std::uint16_t>(v >> 16));
  PatchU16(out, at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}

/// ASCII text as UTF-16 with the high byte first.
inline std::string Utf16Be(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back('\0');
    out.push_back(c);
  }
  return out;
}

/// A font file: the offset table, one record per table in the order added,
/// then the tables, each padded to 4 bytes.
class SfntBuilder {
 public:
  SfntBuilder& AddTable(std::string tag, std::string bytes) {
    tables_.emplace_back(std::move(tag), std::move(bytes));
    return *this;
  }
  /// Where the table of this index starts in Bytes(base).
  std::uint32_t OffsetOf(std::size_t index, std::uint32_t base = 0) const {
    std::uint32_t at = base + 12 + 16 * static_cast<std::uint32_t>(tables_.size());
    for (std::size_t i = 0; i < index; ++i) at += Padded(tables_[i].second.size());
    return at;
  }
  /// The font; with a base, its table offsets count from `base` bytes before
  /// it, as for a member of a collection that starts there.
  std::string Bytes(std::uint32_t base = 0) const {
    std::string out;
    PutU32(out, 0x00010000);
    PutU16(out, static_cast<std::uint16_t>(tables_.size()));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, 0);
    for (std::size_t i = 0; i < tables_.size(); ++i) {
      out.append(tables_[i].first.substr(0, 4));
      PutU32(out, 0);
      PutU32(out, OffsetOf(i, base));
      PutU32(out, static_cast<std::uint32_t>(tables_[i].second.size()));
    }
    for (const auto& table : tables_) {
      out += table.second;
      out.append(Padded(table.second.size()) - table.second.size(), '\0');
    }
    return out;
  }

 private:
  static std::uint32_t Padded(std::size_t n) {
    return static_cast<std::uint32_t>((n + 3) & ~std::size_t{3});
  }
  std::vector<std::pair<std::string, std::string>> tables_;
};

struct NameEntry {
  std::uint16_t platformID, encodingID, languageID, nameID;
  std::string text;  ///< the string's bytes as stored
};

/// A naming table of format 0 with these records, in this order.
inline std::string NameTable(const std::vector<NameEntry>& entries) {
  std::string out, storage;
  PutU16(out, 0);
  PutU16(out, static_cast<std::uint16_t>(entries.size()));
  PutU16(out, static_cast<std::uint16_t>(6 + 12 * entries.size()));
  for (const NameEntry& e : entries) {
    PutU16(out, e.platformID);
    PutU16(out, e.encodingID);
    PutU16(out, e.languageID);
    PutU16(out, e.nameID);
    PutU16(out, static_cast<std::uint16_t>(e.text.size()));
    PutU16(out, static_cast<std::uint16_t>(storage.size()));
    storage += e.text;
  }
  return out + storage;
}

/// Field values of an OS/2 table, in file order, with those of a typical font.
struct Os2Fields {
  std::uint16_t version = 1;
  std::uint16_t xAvgCharWidth = 1038, usWeightClass = 400, usWidthClass = 5, fsType = 0;
  std::uint16_t subscript[4] = {1331, 1433, 0, 286};
  std::uint16_t superscript[4] = {1331, 1433, 0, 983};
  std::uint16_t yStrikeoutSize = 102, yStrikeoutPosition = 530;
  std::uint8_t familyClass[2] = {8, 1};
  std::uint8_t panose[10] = {2, 11, 6, 3, 3, 8, 4, 2, 2, 4};
  std::uint32_t unicodeRange[4] = {3, 0x80000000u, 0, 0xFFFFFFFFu};
  char vendor[4] = {'P', 'f', '\0', '\0'};
  std::uint16_t fsSelection = 64, usFirstCharIndex = 32, usLastCharIndex = 65535;
  std::uint16_t sTypoAscender = 1556, sTypoDescender = 0xFE14, sTypoLineGap = 410;
  std::uint16_t usWinAscent = 1901, usWinDescent = 483;
  std::uint32_t codePageRange[2] = {0x80000001u, 0};
};

/// The first `length` bytes of an OS/2 table with these fields (zeros past 86).
inline std::string Os2Table(const Os2Fields& f = {}, std::size_t length = 86) {
  std::string out;
  for (std::uint16_t v : {f.version, f.xAvgCharWidth, f.usWeightClass, f.usWidthClass, f.fsType})
    PutU16(out, v);
  for (std::uint16_t v : f.subscript) PutU16(out, v);
  for (std::uint16_t v : f.superscript) PutU16(out, v);
  PutU16(out, f.yStrikeoutSize);
  PutU16(out, f.yStrikeoutPosition);
  out.append(reinterpret_cast<const char*>(f.familyClass), 2);
  out.append(reinterpret_cast<const char*>(f.panose), 10);
  for (std::uint32_t v : f.unicodeRange) PutU32(out, v);
  out.append(f.vendor, 4);
  for (std::uint16_t v : {f.fsSelection, f.usFirstCharIndex, f.usLastCharIndex, f.sTypoAscender,
                          f.sTypoDescender, f.sTypoLineGap, f.usWinAscent, f.usWinDescent})
    PutU16(out, v);
  for (std::uint32_t v : f.codePageRange) PutU32(out, v);
  out.resize(length, '\0');
  return out;
}

/// A TrueType collection ("ttcf", version 1) of these fonts, each member
/// after the header and its offset list, 4-byte aligned.
inline std::string Collection(const std::vector<SfntBuilder>& members) {
  std::string out;
  PutU32(out, 0x74746366);  // "ttcf"
  PutU32(out, 0x00010000);
  PutU32(out, static_cast<std::uint32_t>(members.size()));
  std::uint32_t at = 12 + 4 * static_cast<std::uint32_t>(members.size());
  std::string fonts;
  for (const SfntBuilder& m : members) {
    PutU32(out, at + static_cast<std::uint32_t>(fonts.size()));
    fonts += m.Bytes(at + static_cast<std::uint32_t>(fonts.size()));
    fonts.resize((fonts.size() + 3) & ~std::size_t{3}, '\0');
  }
  return out + fonts;
}

/// A TrueType collection whose member i is the font fonts[order[i]], each
/// font stored once: members that name the same font share its offset.
inline std::string SharedCollection(const std::vector<SfntBuilder>& fonts,
                                    const std::vector<std::size_t>& order) {
  std::string out;
  PutU32(out, 0x74746366);  // "ttcf"
  PutU32(out, 0x00010000);
  PutU32(out, static_cast<std::uint32_t>(order.size()));
  const std::uint32_t start = 12 + 4 * static_cast<std::uint32_t>(order.size());
  std::string stored;
  std::vector<std::uint32_t> offsets;
  for (const SfntBuilder& f : fonts) {
    offsets.push_back(start + static_cast<std::uint32_t>(stored.size()));
    stored += f.Bytes(offsets.back());
    stored.resize((stored.size() + 3) & ~std::size_t{3}, '\0');
  }
  for (const std::size_t i : order) PutU32(out, offsets[i]);
  return out + stored;
}

/// A small complete font: a naming table with the four wanted names in
/// Microsoft Unicode English, and an OS/2 table.
inline std::string SimpleFont(std::string_view family = "Abc") {
  SfntBuilder font;
  font.AddTable("OS/2", Os2Table());
  font.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be(family)},
                                   {3, 1, 1033, 2, Utf16Be("Regular")},
                                   {3, 1, 1033, 3, Utf16Be("Abc-1")},
                                   {3, 1, 1033, 5, Utf16Be("Version 1.0")}}));
  return font.Bytes();
}

/// A cmap subtable for CmapTable: its platform, encoding and bytes.
struct CmapSubtableEntry {
  std::uint16_t platformID, encodingID;
  std::string bytes;
};

/// A 'cmap' table (version 0) of these subtables, in this order, each stored
/// after the records.
inline std::string CmapTable(const std::vector<CmapSubtableEntry>& subtables) {
  std::string out, data;
  PutU16(out, 0);
  PutU16(out, static_cast<std::uint16_t>(subtables.size()));
  const std::size_t start = 4 + 8 * subtables.size();
  for (const CmapSubtableEntry& s : subtables) {
    PutU16(out, s.platformID);
    PutU16(out, s.encodingID);
    PutU32(out, static_cast<std::uint32_t>(start + data.size()));
    data += s.bytes;
  }
  return out + data;
}

/// A format 0 subtable: glyph IDs of codes 0..255, zero past `glyphs`.
inline std::string CmapFormat0(const std::vector<std::uint8_t>& glyphs) {
  std::string out;
  PutU16(out, 0);
  PutU16(out, 262);
  PutU16(out, 0);
  for (std::size_t c = 0; c < 256; ++c)
    out.push_back(static_cast<char>(c < glyphs.size() ? glyphs[c] : 0));
  return out;
}

/// One segment of a format 4 subtable.
struct Cmap4Segment {
  std::uint16_t startCode, endCode, idDelta, idRangeOffset;
};

/// A format 4 subtable of these segments (the closing 0xFFFF one is not
/// added) followed by `glyphIdArray`.
inline std::string CmapFormat4(const std::vector<Cmap4Segment>& segments,
                               const std::vector<std::uint16_t>& glyphIdArray = {}) {
  const auto segCount = static_cast<std::uint16_t>(segments.size());
  std::string out;
  PutU16(out, 4);
  PutU16(out, static_cast<std::uint16_t>(16 + 8 * segCount + 2 * glyphIdArray.size()));
  PutU16(out, 0);
  PutU16(out, static_cast<std::uint16_t>(2 * segCount));
  PutU16(out, 0);  // searchRange, entrySelector, rangeShift: not read
  PutU16(out, 0);
  PutU16(out, 0);
  for (const Cmap4Segment& s : segments) PutU16(out, s.endCode);
  PutU16(out, 0);
  for (const Cmap4Segment& s : segments) PutU16(out, s.startCode);
  for (const Cmap4Segment& s : segments) PutU16(out, s.idDelta);
  for (const Cmap4Segment& s : segments) PutU16(out, s.idRangeOffset);
  for (std::uint16_t g : glyphIdArray) PutU16(out, g);
  return out;
}

/// A format 6 subtable: `glyphs` for the codes from firstCode on.
inline std::string CmapFormat6(std::uint16_t firstCode, const std::vector<std::uint16_t>& glyphs) {
  std::string out;
  PutU16(out, 6);
  PutU16(out, static_cast<std::uint16_t>(10 + 2 * glyphs.size()));
  PutU16(out, 0);
  PutU16(out, firstCode);
  PutU16(out, static_cast<std::uint16_t>(glyphs.size()));
  for (std::uint16_t g : glyphs) PutU16(out, g);
  return out;
}

/// A format 10 subtable: `glyphs` for the codes from startCharCode on.
inline std::string CmapFormat10(std::uint32_t startCharCode,
                                const std::vector<std::uint16_t>& glyphs) {
  std::string out;
  PutU16(out, 10);
  PutU16(out, 0);
  PutU32(out, static_cast<std::uint32_t>(20 + 2 * glyphs.size()));
  PutU32(out, 0);
  PutU32(out, startCharCode);
  PutU32(out, static_cast<std::uint32_t>(glyphs.size()));
  for (std::uint16_t g : glyphs) PutU16(out, g);
  return out;
}

/// One group of a format 12 or 13 subtable.
struct CmapGroup {
  std::uint32_t startCharCode, endCharCode, glyphID;
};

/// A format 12 or 13 subtable of these groups.
inline std::string CmapFormat12(const std::vector<CmapGroup>& groups, std::uint16_t format = 12) {
  std::string out;
  PutU16(out, format);
  PutU16(out, 0);
  PutU32(out, static_cast<std::uint32_t>(16 + 12 * groups.size()));
  PutU32(out, 0);
  PutU32(out, static_cast<std::uint32_t>(groups.size()));
  for (const CmapGroup& g : groups) {
    PutU32(out, g.startCharCode);
    PutU32(out, g.endCharCode);
    PutU32(out, g.glyphID);
  }
  return out;
}

/// One axis of FvarTable: its tag and 16.16 values.
struct FvarAxis {
  const char* tag;
  std::int32_t min, def, max;
};

/// An 'fvar' table: the axes right after the header, `axisSize` bytes each,
/// then `instances` instances of 4 + 4 * axes bytes.
/// The first instances of FvarTable: a subfamily name ID and a 16.16
/// coordinate per axis each (the others are zeros).
struct FvarNamedInstance {
  std::uint16_t nameId;
  std::vector<std::int32_t> coordinates;
};

inline std::string FvarTable(const std::vector<FvarAxis>& axes, std::uint16_t instances,
                             std::uint16_t axisSize = 20,
                             const std::vector<FvarNamedInstance>& named = {}) {
  std::string out;
  for (std::uint16_t v : {std::uint16_t{1}, std::uint16_t{0}, std::uint16_t{16}, std::uint16_t{2},
                          static_cast<std::uint16_t>(axes.size()), axisSize, instances,
                          static_cast<std::uint16_t>(4 + 4 * axes.size())}) {
    PutU16(out, v);
  }
  for (const FvarAxis& a : axes) {
    out.append(a.tag, 4);
    for (std::int32_t v : {a.min, a.def, a.max}) PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, 0);  // flags, axisNameID
    out.append(axisSize - 20u, '\0');
  }
  for (std::size_t i = 0; i < instances; ++i) {
    if (i < named.size()) {
      PutU16(out, named[i].nameId);
      PutU16(out, 0);
      for (std::size_t a = 0; a < axes.size(); ++a)
        PutU32(out, static_cast<std::uint32_t>(
                        a < named[i].coordinates.size() ? named[i].coordinates[a] : 0));
    } else {
      out.append(4 + 4 * axes.size(), '\0');
    }
  }
  return out;
}

/// A script of LayoutTable: its tag and the tags of its language systems.
struct LayoutScript {
  std::string tag;
  std::vector<std::string> languages;
};

/// A 'GSUB' or 'GPOS' table (version 1.0): the header, the ScriptList with
/// its Script tables (a default LangSys and one per language, none with
/// features), the FeatureList with an empty Feature table per tag, and an
/// empty LookupList. Tags shorter than 4 bytes are padded with spaces.
inline std::string LayoutTable(const std::vector<LayoutScript>& scripts,
                               const std::vector<std::string>& features) {
  const auto tag = [](std::string t) { return (t + "    ").substr(0, 4); };
  constexpr std::uint16_t kLangSys = 6;  // LookupOrder, requiredFeatureIndex, featureIndexCount
  // The script list: its count and records, then the Script tables.
  std::string scriptList;
  PutU16(scriptList, static_cast<std::uint16_t>(scripts.size()));
  std::size_t at = 2 + 6 * scripts.size();
  std::string scriptTables;
  for (const LayoutScript& s : scripts) {
    scriptList += tag(s.tag);
    PutU16(scriptList, static_cast<std::uint16_t>(at + scriptTables.size()));
    std::string table;
    const std::size_t records = 4 + 6 * s.languages.size();
    PutU16(table, static_cast<std::uint16_t>(records));  // defaultLangSys after the records
    PutU16(table, static_cast<std::uint16_t>(s.languages.size()));
    for (std::size_t i = 0; i < s.languages.size(); ++i) {
      table += tag(s.languages[i]);
      PutU16(table, static_cast<std::uint16_t>(records + kLangSys * (i + 1)));
    }
    for (std::size_t i = 0; i <= s.languages.size(); ++i) {
      PutU16(table, 0);
      PutU16(table, 0xFFFF);
      PutU16(table, 0);
    }
    scriptTables += table;
  }
  scriptList += scriptTables;
  std::string featureList;
  PutU16(featureList, static_cast<std::uint16_t>(features.size()));
  for (std::size_t i = 0; i < features.size(); ++i) {
    featureList += tag(features[i]);
    PutU16(featureList, static_cast<std::uint16_t>(2 + 6 * features.size() + 4 * i));
  }
  for (std::size_t i = 0; i < features.size(); ++i) PutU32(featureList, 0);
  std::string out;
  PutU16(out, 1);
  PutU16(out, 0);
  PutU16(out, 10);
  PutU16(out, static_cast<std::uint16_t>(10 + scriptList.size()));
  PutU16(out, static_cast<std::uint16_t>(10 + scriptList.size() + featureList.size()));
  out += scriptList + featureList;
  PutU16(out, 0);  // no lookup
  return out;
}

}  // namespace vz::test
