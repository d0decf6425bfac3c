// SPDX-License-Identifier: MIT
// WOFF and WOFF2 files: the same rows as the fonts they hold, and hostile
// files (bombs, lying lengths, cut streams) giving their Erreur within the
// bound, the bytes inflated and the decompressors' memory measured.
#include "scan/record/web_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/base/io_error.h"
#include "scan/record/face_reader.h"
#include "scan/record/row_text.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/web_font_builder.h"

namespace vz {
namespace {

using namespace vz::test;

RecordOptions AllColumns() {
  RecordOptions options;
  options.tables = kHeadFields | kHheaFields | kVheaFields | kMaxpFields | kPostFields |
                   kOs2Fields | kFvarFields;
  options.coverage = true;
  options.names.all = true;
  return options;
}

/// Each row that ReadFaces gives for `bytes`, as its csv line.
std::vector<std::string> CsvRows(const std::string& bytes, const RecordOptions& options) {
  std::vector<Cell> row(RecordColumns(options).size());
  MemorySource source(bytes);
  std::vector<std::string> lines;
  ReadFaces(source, options, row, [&] {
    lines.emplace_back();
    AppendCsvRow(lines.back(), row);
    return true;
  });
  return lines;
}

/// A font with every table the rows read, and a glyf the reader never needs.
SfntBuilder FullFont(std::string_view family) {
  SfntBuilder font;
  font.AddTable("OS/2", Os2Table({}, 100));
  font.AddTable("cmap", CmapTable({{3, 10, CmapFormat12({{' ', '~', 1}, {0xE9, 0xE9, 96}})}}));
  font.AddTable("fvar", FvarTable({{"wght", 100 << 16, 400 << 16, 900 << 16}}, 3));
  font.AddTable("glyf", std::string(5000, '\x11'));
  std::string head(54, '\0');
  PatchU16(head, 18, 2048);
  font.AddTable("head", head);
  font.AddTable("hhea", std::string(36, '\x02'));
  font.AddTable("maxp", std::string(6, '\x03'));
  font.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be(family)},
                                   {1, 0, 0, 4, "Full Name"},
                                   {3, 1, 1036, 2, Utf16Be("Gras")},
                                   {3, 1, 1033, 256, Utf16Be("Weight")}}));
  font.AddTable("post", std::string(32, '\x04'));
  font.AddTable("vhea", std::string(36, '\x05'));
  return font;
}

TEST(WebFont, RowsEqualThoseOfTheFontsTheyHold) {
  const SfntBuilder one = FullFont("Abc"), two = FullFont("Bcd");
  const std::string fonts[] = {one.Bytes(), Collection({one, two, one})};
  for (const RecordOptions& options : {RecordOptions{}, AllColumns()}) {
    for (const std::string& font : fonts) {
      const std::vector<std::string> want = CsvRows(font, options);
      ASSERT_FALSE(want.empty());
      EXPECT_EQ(std::string::npos, want[0].find("Erreur")) << want[0];
      if (font.substr(0, 4) != "ttcf") {
        EXPECT_EQ(want, CsvRows(WoffOf(font), options));
      }
      EXPECT_EQ(want, CsvRows(Woff2Of(font), options));
    }
  }
}

TEST(WebFont, TheFontMadeHoldsTheWantedTablesAlone) {
  const SfntBuilder full = FullFont("Abc");
  const std::string font = full.Bytes();
  std::vector<TableBytesOf> tables;
  ASSERT_TRUE(SfntTables(font, 0, &tables));
  const std::string name = tables[7].second;
  for (const std::string& web : {WoffOf(font), Woff2Of(font)}) {
    MemorySource source(web);
    FileReads reads(source);
    const InflatedFont plain =
        InflateWebFont(reads, [](const char* tag) { return std::string_view(tag) == "name"; });
    EXPECT_FALSE(plain.error.set) << plain.error.detail;
    ASSERT_GE(plain.sfnt.size(), 28u);
    EXPECT_EQ("name", plain.sfnt.substr(12, 4));
    EXPECT_EQ(name.size(), ReadU32(plain.sfnt, 24));
  }
}

/// One hostile file and what its row says.
struct Hostile {
  const char* what;
  std::string file;
  std::string error;  ///< the Erreur cell's start
};

/// A WOFF font whose name table is `stored`, declared `origLength` long.
std::string WoffName(std::string stored, std::uint32_t origLength) {
  return WoffFile(0x00010000, {{"OS/2", Os2Table(), 86}, {"name", std::move(stored), origLength}});
}

/// A WOFF2 font of an OS/2 table and a name table declared `nameLength`
/// long, with this compressed stream.
std::string Woff2Name(std::uint32_t nameLength, std::string_view stream) {
  return Woff2File(0x00010000, {{"OS/2", 86}, {"name", nameLength}}, stream);
}

std::vector<Hostile> HostileFiles() {
  const std::string name = NameTable({{3, 1, 1033, 1, Utf16Be("Abc")}});
  const auto size = static_cast<std::uint32_t>(name.size());
  const std::string zeros(std::size_t{24} << 20, '\0');  // 24 MiB, past the bound
  const std::string zlibBomb = Zlib(zeros);              // about 24 KiB
  // A few dozen bytes; brotli's largest window, whose ring buffer its decoder holds.
  const std::string brotliBomb = Brotli(zeros, 5, BROTLI_MAX_WINDOW_BITS);
  // Declared one byte longer than stored, so that it reads as compressed.
  const auto bombSize = static_cast<std::uint32_t>(zlibBomb.size() + 1);
  const std::string stream = Os2Table() + name;
  const std::string packed = Brotli(stream);
  std::string cutDirectory = WoffName(name, size);
  cutDirectory.resize(60);
  std::string cutStream = Woff2Name(size, packed);
  cutStream.resize(48 + 5 + packed.size() / 2);
  return {
      {"zlib bomb, a small length declared", WoffName(zlibBomb, bombSize),
       "Erreur : table « name » : plus longue décompressée que ses " + std::to_string(bombSize) +
           " octets annoncés"},
      {"zlib bomb, past the bound", WoffName(zlibBomb, (16u << 20) + 1),
       "Erreur : table « name » : plus de 16 Mio à décompresser"},
      {"zlib, a longer length declared", WoffName(Zlib(name), size + 10),
       "Erreur : table « name » : " + std::to_string(size) + " octets décompressés sur " +
           std::to_string(size + 10) + " annoncés"},
      {"zlib, cut stream", WoffName(Zlib(name).substr(0, 12), size + 10),
       "Erreur : table « name » : flux zlib inachevé"},
      {"zlib, not a stream", WoffName(std::string(20, 'x'), size + 10),
       "Erreur : table « name » : flux zlib invalide"},
      {"compressed longer than whole", WoffName(name + "xx", size),
       "Erreur : table « name » : plus longue compressée que décompressée"},
      {"WOFF directory cut", cutDirectory,
       "Erreur N°100 : Read beyond end of file. (répertoire WOFF : le fichier s'arrête"},
      {"brotli bomb, small lengths declared", Woff2Name(size, brotliBomb),
       "Erreur : flux WOFF2 : plus long décompressé que ses " + std::to_string(86 + size) +
           " octets annoncés"},
      {"brotli bomb, past the bound", Woff2Name((16u << 20) + 1, brotliBomb),
       "Erreur : table « name » : plus de 16 Mio à décompresser"},
      {"brotli bomb, the bound declared", Woff2Name((16u << 20) - 86, brotliBomb),
       "Erreur : flux WOFF2 : plus long décompressé que ses 16777216 octets annoncés"},
      {"brotli, a longer length declared", Woff2Name(size + 10, packed),
       "Erreur : flux WOFF2 : " + std::to_string(86 + size) + " octets décompressés sur " +
           std::to_string(96 + size) + " annoncés"},
      {"brotli, cut by the file's end", cutStream,
       "Erreur N°100 : Read beyond end of file. (flux WOFF2 : le fichier s'arrête"},
      {"brotli, not a stream", Woff2Name(size, std::string(40, '\xFF')),
       "Erreur : flux WOFF2 : flux brotli invalide"},
      {"brotli, transformed name",
       Woff2File(0x00010000, {{"OS/2", 86}, {"name", size, 1, size}}, packed),
       "Erreur : table « name » transformée : illisible"},
  };
}

TEST(WebFont, HostileFilesGiveTheirErreurWithinTheBound) {
  for (const Hostile& h : HostileFiles()) {
    SCOPED_TRACE(h.what);
    MemorySource source(h.file);
    FileReads reads(source);
    const InflatedFont font = InflateWebFont(reads, [](const char*) { return true; });
    // Never more inflated than the bound and one byte, nor held by the decoders
    // than brotli's largest window (16 MiB) and its state.
    EXPECT_LE(font.inflated, kReadBoundPerFile + 1);
    EXPECT_LE(font.decoderMemory, (std::uint64_t{17} << 20));
    std::printf("%-40s file %8zu B, inflated %9llu B, decoders held %8llu B\n", h.what,
                h.file.size(), static_cast<unsigned long long>(font.inflated),
                static_cast<unsigned long long>(font.decoderMemory));
    const std::vector<std::string> rows = CsvRows(h.file, {});
    ASSERT_EQ(1u, rows.size());
    EXPECT_NE(std::string::npos, rows[0].find("," + h.error)) << rows[0];
  }
}

TEST(WebFont, DirectoryFaultsEndTheFile) {
  std::string collection;
  PutU32(collection, 0x00010000);
  Put255(collection, 1);
  Put255(collection, 1);
  PutU32(collection, 0x00010000);
  Put255(collection, 7);  // a table index past the directory
  const struct {
    const char* what;
    std::string file;
    std::string error;
  } cases[] = {
      {"WOFF of a collection", WoffFile(0x74746366, {}), "Erreur : WOFF : une collection"},
      // A UIntBase128 that starts with a zero byte.
      {"WOFF2 base 128 with a leading zero",
       Woff2File(0x00010000, {{"name", 1}}, "").replace(49, 1, "\x80\x01"),
       "Erreur : WOFF2 : longueur mal écrite"},
      {"WOFF2 collection, table unknown",
       Woff2File(0x74746366, {{"name", 0}}, Brotli(""), collection),
       "Erreur : collection WOFF2 : table 7 inconnue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> rows = CsvRows(c.file, {});
    ASSERT_EQ(1u, rows.size());
    EXPECT_NE(std::string::npos, rows[0].find("," + c.error)) << rows[0];
  }
}

}  // namespace
}  // namespace vz
