// SPDX-License-Identifier: MIT
// Web font files made in memory for the tests: WOFF (each table compressed
// with zlib on its own) and WOFF2 (one brotli stream, a collection too),
// from an sfnt font's tables or from entries whose declared lengths the test
// chooses, so that a header can lie.
#pragma once

#include <brotli/encode.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/sfnt_builder.h"

namespace vz::test {

inline std::uint32_t ReadU32(std::string_view b, std::size_t at) {
  return std::uint32_t{static_cast<std::uint8_t>(b[at])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(b[at + 1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(b[at + 2])} << 8 |
         static_cast<std::uint8_t>(b[at + 3]);
}
inline std::uint16_t ReadU16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) << 8 |
                                    static_cast<std::uint8_t>(b[at + 1]));
}

/// zlib's stream of `bytes` (with its header, as WOFF stores it).
inline std::string Zlib(std::string_view bytes, int level = 9) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), level);
  out.resize(size);
  return out;
}

/// brotli's stream of `bytes`.
inline std::string Brotli(std::string_view bytes, int quality = 9,
                          int window = BROTLI_DEFAULT_WINDOW) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 64;
  std::string out(size, '\0');
  BrotliEncoderCompress(quality, window, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

/// A table of a font: its tag and its bytes.
using TableBytesOf = std::pair<std::string, std::string>;

/// The tables of the sfnt font whose offset table is at `at`, in the order
/// of its directory; false when the directory or a table runs past `font`.
inline bool SfntTables(std::string_view font, std::size_t at, std::vector<TableBytesOf>* out) {
  if (font.size() < 12 || at > font.size() - 12) return false;
  const std::size_t count = ReadU16(font, at + 4);
  if (12 + 16 * count > font.size() - at) return false;
  out->clear();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = at + 12 + 16 * i;
    const std::uint64_t offset = ReadU32(font, record + 8), length = ReadU32(font, record + 12);
    if (offset > font.size() || length > font.size() - offset) return false;
    out->emplace_back(std::string(font.substr(record, 4)),
                      std::string(font.substr(static_cast<std::size_t>(offset),
                                              static_cast<std::size_t>(length))));
  }
  return true;
}

/// The most table bytes WoffOf and Woff2Of wrap: past it they give nothing.
inline constexpr std::size_t kWrappedLimit = std::size_t{8} << 20;

/// A WOFF table as the file holds it: its bytes (compressed or not) and the
/// length that its directory entry declares once decompressed.
struct WoffEntry {
  std::string tag;
  std::string stored;
  std::uint32_t origLength;
};

/// A WOFF file of these entries, in this order.
inline std::string WoffFile(std::uint32_t flavor, const std::vector<WoffEntry>& entries) {
  std::string directory, data;
  const std::size_t dataStart = 44 + 20 * entries.size();
  for (const WoffEntry& e : entries) {
    directory += e.tag.substr(0, 4);
    PutU32(directory, static_cast<std::uint32_t>(dataStart + data.size()));
    PutU32(directory, static_cast<std::uint32_t>(e.stored.size()));
    PutU32(directory, e.origLength);
    PutU32(directory, 0);
    data += e.stored;
    data.append((4 - data.size() % 4) % 4, '\0');
  }
  std::string out;
  PutU32(out, 0x774F4646);  // wOFF
  PutU32(out, flavor);
  PutU32(out, static_cast<std::uint32_t>(dataStart + data.size()));
  PutU16(out, static_cast<std::uint16_t>(entries.size()));
  PutU16(out, 0);
  PutU32(out, 0);  // totalSfntSize: not read
  PutU16(out, 1);
  PutU16(out, 0);
  for (int i = 0; i < 5; ++i) PutU32(out, 0);  // no metadata, no private data
  return out + directory + data;
}

/// The WOFF file of an sfnt font: each table zlib-compressed where that
/// makes it shorter, stored as it is otherwise; empty when a directory or a
/// table runs past `font`.
inline std::string WoffOf(std::string_view font) {
  std::vector<TableBytesOf> tables;
  if (!SfntTables(font, 0, &tables)) return {};
  std::vector<WoffEntry> entries;
  std::size_t total = 0;
  for (const auto& [tag, bytes] : tables) {
    if ((total += bytes.size()) > kWrappedLimit) return {};
    std::string packed = Zlib(bytes);
    if (packed.size() >= bytes.size()) packed = bytes;
    entries.push_back({tag, std::move(packed), static_cast<std::uint32_t>(bytes.size())});
  }
  return WoffFile(ReadU32(font, 0), entries);
}

inline void PutBase128(std::string& out, std::uint32_t v) {
  std::string bytes(1, static_cast<char>(v & 0x7F));
  for (v >>= 7; v != 0; v >>= 7) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  out += bytes;
}

inline void Put255(std::string& out, std::uint16_t v) {
  if (v < 253) {
    out.push_back(static_cast<char>(v));
  } else if (v < 506) {
    out.push_back(static_cast<char>(255));
    out.push_back(static_cast<char>(v - 253));
  } else if (v < 759) {
    out.push_back(static_cast<char>(254));
    out.push_back(static_cast<char>(v - 506));
  } else {
    out.push_back(static_cast<char>(253));
    PutU16(out, v);
  }
}

/// A WOFF2 table directory entry: its tag, declared length, transformation
/// version and, for a transformed table, its transformed length.
struct Woff2Entry {
  std::string tag;
  std::uint32_t origLength;
  std::uint8_t version = 0;
  std::optional<std::uint32_t> transformLength{};
};

inline void PutWoff2Entry(std::string& out, const Woff2Entry& e) {
  static const char* const kKnown[] = {"cmap", "head", "hhea", "hmtx", "maxp", "name", "OS/2",
                                       "post", "cvt ", "fpgm", "glyf", "loca", "prep"};
  int known = 63;
  for (int i = 0; i < 13; ++i) {
    if (e.tag == kKnown[i]) known = i;
  }
  out.push_back(static_cast<char>(known | e.version << 6));
  if (known == 63) out += e.tag.substr(0, 4);
  PutBase128(out, e.origLength);
  if (e.transformLength) PutBase128(out, *e.transformLength);
}

/// A WOFF2 file: these entries, then `collection` (the collection
/// directory, empty for a single font) and the compressed `stream`.
inline std::string Woff2File(std::uint32_t flavor, const std::vector<Woff2Entry>& entries,
                             std::string_view stream, std::string_view collection = {}) {
  std::string directory;
  for (const Woff2Entry& e : entries) PutWoff2Entry(directory, e);
  std::string body = directory + std::string(collection) + std::string(stream);
  body.append((4 - body.size() % 4) % 4, '\0');
  std::string out;
  PutU32(out, 0x774F4632);  // wOF2
  PutU32(out, flavor);
  PutU32(out, static_cast<std::uint32_t>(48 + body.size()));
  PutU16(out, static_cast<std::uint16_t>(entries.size()));
  PutU16(out, 0);
  PutU32(out, 0);  // totalSfntSize: not read
  PutU32(out, static_cast<std::uint32_t>(stream.size()));
  PutU16(out, 1);
  PutU16(out, 0);
  for (int i = 0; i < 5; ++i) PutU32(out, 0);
  return out + body;
}

/// The WOFF2 file of an sfnt font or collection: its tables as they are
/// (a table shared by members of a collection once), in one brotli stream;
/// empty when a directory or a table runs past `font`.
inline std::string Woff2Of(std::string_view font, int quality = 9) {
  std::vector<std::size_t> starts = {0};
  const bool collection = font.size() >= 12 && font.substr(0, 4) == "ttcf";
  if (collection) {
    const std::uint64_t count = ReadU32(font, 8);
    if (count == 0 || count > 0xFFFF || 12 + 4 * count > font.size()) return {};
    starts.clear();
    for (std::uint32_t i = 0; i < count; ++i) starts.push_back(ReadU32(font, 12 + 4 * i));
  }
  std::vector<Woff2Entry> entries;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;  // each table's offset, length
  std::string stream, members;
  PutU32(members, collection ? ReadU32(font, 4) : 0);
  Put255(members, static_cast<std::uint16_t>(starts.size()));
  for (const std::size_t at : starts) {
    std::vector<TableBytesOf> tables;
    if (!SfntTables(font, at, &tables) || spans.size() * tables.size() > (1u << 22)) return {};
    Put255(members, static_cast<std::uint16_t>(tables.size()));
    PutU32(members, ReadU32(font, at));
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const std::size_t record = at + 12 + 16 * i;
      const std::pair<std::uint32_t, std::uint32_t> span(ReadU32(font, record + 8),
                                                         ReadU32(font, record + 12));
      std::size_t index = 0;
      while (index < spans.size() && spans[index] != span) ++index;
      if (index == spans.size()) {
        spans.push_back(span);
        const std::string& tag = tables[i].first;
        const bool glyphs = tag == "glyf" || tag == "loca";
        entries.push_back({tag, span.second, static_cast<std::uint8_t>(glyphs ? 3 : 0)});
        stream += tables[i].second;
        if (entries.size() > 0xFFFF || stream.size() > kWrappedLimit) return {};
      }
      Put255(members, static_cast<std::uint16_t>(index));
    }
  }
  return Woff2File(ReadU32(font, 0), entries, Brotli(stream, quality), collection ? members : "");
}

}  // namespace vz::test
