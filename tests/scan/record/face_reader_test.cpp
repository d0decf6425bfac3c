// SPDX-License-Identifier: MIT
// The face reader: decoded values, short tables, collections, hostile headers.
#include "scan/record/face_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "scan/record/coverage.h"
#include "tests/support/sfnt_builder.h"

namespace vz {
namespace {

using namespace vz::test;
using namespace std::string_literals;

/// The rows that ReadFaces gives for these bytes.
struct Rows {
  // Titles in the order of the cells: columns[i] names cell i of each row.
  std::vector<std::string> columns;
  std::vector<std::vector<Cell>> rows;

  // Looks a cell up by its title, so the tests do not depend on column positions. An unknown title
  // fails the test but still returns a null cell, which lets the remaining checks run; that cell
  // is static because a reference to it is returned. A row that does not exist throws from at().
  const Cell& At(std::size_t row, const std::string& title) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == title) return rows.at(row).at(i);
    ADD_FAILURE() << "no column " << title;
    static const Cell kNone;
    return kNone;
  }
  // A cell of another kind gives its kind number in angle brackets, so a comparison with expected
  // text fails and shows what was there. JSON cells are not of kind kText, so the tests read their
  // text through At.
  std::string Text(std::size_t row, const std::string& title) const {
    const Cell& c = At(row, title);
    return c.kind == Cell::Kind::kText ? c.text : "<" + std::to_string(int(c.kind)) + ">";
  }
  bool Null(std::size_t row, const std::string& title) const {
    return At(row, title).kind == Cell::Kind::kNull;
  }
  // A null cell fails the test here, so that a missing value is not mistaken for a real 0.
  std::int64_t Number(std::size_t row, const std::string& title) const {
    const Cell& c = At(row, title);
    EXPECT_NE(Cell::Kind::kNull, c.kind) << title;
    return c.number;
  }
};

// Runs the reader over bytes in memory and collects what it reports. The row must have as many
// cells as there are columns for the same options, hence RecordColumns is called first. One row
// buffer serves all faces, so the callback stores a copy; keeping a reference would show only the
// last state of the buffer.
Rows Read(const std::string& bytes, const RecordOptions& options = {}) {
  Rows out;
  out.columns = RecordColumns(options);
  std::vector<Cell> row(out.columns.size());
  MemorySource source(bytes);
  ReadFaces(source, options, row, [&] {
    out.rows.push_back(row);
    return true;
  });
  return out;
}

TEST(ReadFaces, DecodesNamesAndOs2Values) {
  const Rows r = Read(SimpleFont("Abc"));
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_EQ("Abc", r.Text(0, "Nom"));
  EXPECT_EQ("Regular", r.Text(0, "Style"));
  EXPECT_EQ("Version 1.0", r.Text(0, "Version"));
  EXPECT_EQ(1038, r.Number(0, "xAvgCharWidth"));
  EXPECT_EQ(-492, r.Number(0, "sTypoDecender"));
  EXPECT_EQ(65535, r.Number(0, "usLastCharIndex"));
  EXPECT_EQ(8, r.Number(0, "sFamilyClass-Class"));
  EXPECT_EQ(4, r.Number(0, "bXHeight"));
  EXPECT_EQ(Cell::Kind::kBits, r.At(0, "ulUnicodeRange4").kind);
  // Numbers are 64-bit signed, so an unsigned 32-bit field with its top bit set stays positive:
  // 0xFFFFFFFF is 4294967295 here, not -1.
  EXPECT_EQ(0xFFFFFFFF, r.Number(0, "ulUnicodeRange4"));
  EXPECT_EQ(0x80000001, r.Number(0, "ulCodePageRange1"));
  // The vendor id has four bytes, and its two zero bytes are written as the visible characters
  // \x00.
  EXPECT_EQ("Pf\\x00\\x00", r.Text(0, "achVenID"));
  // Index is filled for members of a collection only; a lone font leaves it null.
  EXPECT_TRUE(r.Null(0, "Index"));
  EXPECT_TRUE(r.Null(0, "Erreur"));
}

struct ChoiceCase {
  const char* name;
  std::vector<NameEntry> records;
  std::string family;  ///< decoded name ID 1; empty: none
};

TEST(ReadFaces, ChoosesTheNameRecordAsTheReport) {
  // Each case is about which record gives name ID 1. A Microsoft record beats a Mac one in either
  // order, French (1036) beats English (1033), and among other languages the first one stays. An
  // ISO record gives way to a Unicode one; alone, its bytes are shown in hexadecimal, "Iso" being
  // 49 73 6f. A name with another ID does not fill the cell.
  const ChoiceCase cases[] = {
      {"MicrosoftOverMac", {{1, 0, 0, 1, "Mac"}, {3, 1, 1033, 1, Utf16Be("Win")}}, "Win"},
      {"MicrosoftStaysOverMac", {{3, 1, 1033, 1, Utf16Be("Win")}, {1, 0, 0, 1, "Mac"}}, "Win"},
      {"FrenchFirst", {{3, 1, 1036, 1, Utf16Be("Fr")}, {3, 1, 1033, 1, Utf16Be("En")}}, "Fr"},
      {"FirstOtherLanguage",
       {{3, 1, 1031, 1, Utf16Be("De")}, {3, 1, 1040, 1, Utf16Be("It")}},
       "De"},
      {"IsoThenUnicode", {{2, 0, 0, 1, "Iso"}, {0, 3, 0, 1, Utf16Be("Uni")}}, "Uni"},
      {"IsoAlone", {{2, 0, 0, 1, "Iso"}}, "hex:49736f"},
      {"OtherNameIds", {{3, 1, 1033, 4, Utf16Be("Full")}}, ""},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    SfntBuilder font;
    font.AddTable("name", NameTable(c.records));
    const Rows r = Read(font.Bytes());
    if (c.family.empty()) {
      EXPECT_TRUE(r.Null(0, "Nom"));
    } else {
      EXPECT_EQ(c.family, r.Text(0, "Nom"));
    }
    EXPECT_TRUE(r.Null(0, "Erreur"));
    EXPECT_TRUE(r.Null(0, "OS2Version"));  // no OS/2 table: no value, no error
  }
}

// Fields that the table's version or length does not hold are null, never
// read from the bytes that follow the table.
TEST(ReadFaces, FieldsPastAShortTableAreNull) {
  Os2Fields v0;
  v0.version = 0;
  Os2Fields v4;
  v4.version = 4;
  std::string head(54, '\0');
  // In 16.16 fixed point, 0x00018000 is 1 + 0x8000 / 0x10000 = 1.5. The cell keeps the raw number
  // and marks it as kFixed.
  PatchU32(head, 4, 0x00018000);  // fontRevision 1.5
  PatchU16(head, 18, 2048);
  SfntBuilder font;
  // Length decides as well as version. sxHeight lies at bytes 86-87 and sCapHeight at 88-89, so a
  // table of 90 bytes ends just before usDefaultChar, although version 4 defines that field.
  font.AddTable("OS/2", Os2Table(v4, 90));    // sxHeight and sCapHeight only
  // unitsPerEm fills bytes 18 and 19, the last two kept, while xMin at byte 36 is cut off.
  font.AddTable("head", head.substr(0, 20));  // up to unitsPerEm
  // Filler of 0xFF bytes makes a read beyond a short table visible: it would give a number where
  // null is expected.
  font.AddTable("zzzz", std::string(64, '\xFF'));
  const Rows r = Read(font.Bytes(), {.tables = kHeadFields | kOs2Fields | kPostFields});
  EXPECT_EQ(0x00018000, r.Number(0, "head.fontRevision"));
  EXPECT_EQ(Cell::Kind::kFixed, r.At(0, "head.fontRevision").kind);
  EXPECT_EQ(2048, r.Number(0, "head.unitsPerEm"));
  EXPECT_TRUE(r.Null(0, "head.xMin"));
  // sxHeight is in the table and holds 0, which must be told apart from the null of an absent
  // field.
  EXPECT_EQ(0, r.Number(0, "OS/2.sxHeight"));
  EXPECT_TRUE(r.Null(0, "OS/2.usDefaultChar"));
  EXPECT_TRUE(r.Null(0, "OS/2.usLowerOpticalPointSize"));
  EXPECT_TRUE(r.Null(0, "post.italicAngle"));
  EXPECT_TRUE(r.Null(0, "Erreur"));

  SfntBuilder old;
  // A version 0 table of 78 bytes ends with usWinDescent at bytes 76-77; the code page ranges
  // would begin right after it.
  old.AddTable("OS/2", Os2Table(v0, 78));
  old.AddTable("zzzz", std::string(64, '\xFF'));
  const Rows r0 = Read(old.Bytes(), {.tables = kOs2Fields});
  EXPECT_EQ(483, r0.Number(0, "usWinDescent"));
  EXPECT_TRUE(r0.Null(0, "ulCodePageRange1"));
  EXPECT_TRUE(r0.Null(0, "OS/2.sxHeight"));

  Os2Fields v5;
  v5.version = 5;
  // Version 5 adds two fields at bytes 96 and 98, so 100 is the smallest length that holds both.
  std::string os2v5 = Os2Table(v5, 100);
  PatchU16(os2v5, 96, 8);
  PatchU16(os2v5, 98, 72);
  SfntBuilder recent;
  recent.AddTable("OS/2", os2v5);
  const Rows r5 = Read(recent.Bytes(), {.tables = kOs2Fields});
  EXPECT_EQ(8, r5.Number(0, "OS/2.usLowerOpticalPointSize"));
  EXPECT_EQ(72, r5.Number(0, "OS/2.usUpperOpticalPointSize"));
}

TEST(ReadFaces, MetricsTablesBySpecOrder) {
  // The tables start as zeros and get values at the fields' byte offsets, so a field read from the
  // wrong place would mostly come out as 0.
  std::string hhea(36, '\0'), post(32, '\0'), maxp(6, '\0');
  PatchU16(hhea, 4, 1900);
  PatchU16(hhea, 6, static_cast<std::uint16_t>(-500));
  PatchU16(hhea, 34, 7);
  // -12 * 65536 - 32768 = -819200, and dividing by 65536 gives -12.5. The cast stores the two's
  // complement bits, and the check below expects the reader to restore the sign.
  PatchU32(post, 4, static_cast<std::uint32_t>(-12 * 65536 - 32768));  // -12.5
  PatchU16(post, 8, static_cast<std::uint16_t>(-100));
  PatchU32(post, 12, 1);
  PatchU16(maxp, 4, 300);
  SfntBuilder font;
  // hhea and vhea have the same layout, so the same bytes serve for both: the 7 at byte 34 is read
  // as numberOfHMetrics in one and as numOfLongVerMetrics in the other.
  font.AddTable("hhea", hhea).AddTable("maxp", maxp).AddTable("post", post).AddTable("vhea", hhea);
  const unsigned all =
      kHeadFields | kHheaFields | kVheaFields | kMaxpFields | kPostFields | kOs2Fields;
  const Rows r = Read(font.Bytes(), {.tables = all});
  EXPECT_EQ(1900, r.Number(0, "hhea.ascender"));
  EXPECT_EQ(-500, r.Number(0, "hhea.descender"));
  EXPECT_EQ(7, r.Number(0, "hhea.numberOfHMetrics"));
  EXPECT_EQ(7, r.Number(0, "vhea.numOfLongVerMetrics"));
  EXPECT_EQ(300, r.Number(0, "maxp.numGlyphs"));
  EXPECT_EQ(-12 * 65536 - 32768, r.Number(0, "post.italicAngle"));
  EXPECT_EQ(-100, r.Number(0, "post.underlinePosition"));
  EXPECT_EQ(1, r.Number(0, "post.isFixedPitch"));
  // Columns depend on the options, not on the font: head was asked for but is absent, so its
  // columns exist with null cells.
  EXPECT_TRUE(r.Null(0, "head.unitsPerEm"));
  const std::vector<std::string>& c = r.columns;
  EXPECT_EQ("Erreur", c.back());
  // The optional fields begin right after the Index column, with head first, and Erreur stays the
  // last column. The two position checks below pin maxp before OS/2 and post before vhea.
  EXPECT_EQ("head.fontRevision", c[kIndexColumn + 1]);
  EXPECT_LT(std::find(c.begin(), c.end(), "maxp.numGlyphs"),
            std::find(c.begin(), c.end(), "OS/2.sxHeight"));
  EXPECT_LT(std::find(c.begin(), c.end(), "post.isFixedPitch"),
            std::find(c.begin(), c.end(), "vhea.vertTypoAscender"));
}

TEST(ReadFaces, CollectionGivesOneRowPerMember) {
  SfntBuilder a, b;
  a.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("First")}}));
  b.AddTable("OS/2", Os2Table()).AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("Second")}}));
  // The third member has the same content as the first but gets a full row; the short row of the
  // next test is for members that share an offset.
  const Rows r = Read(Collection({a, b, a}));
  ASSERT_EQ(3u, r.rows.size());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::int64_t(i), r.Number(i, "Index"));
    EXPECT_TRUE(r.Null(i, "Erreur"));
  }
  EXPECT_EQ("First", r.Text(0, "Nom"));
  EXPECT_EQ("Second", r.Text(1, "Nom"));
  EXPECT_EQ(1038, r.Number(1, "xAvgCharWidth"));
  EXPECT_EQ("First", r.Text(2, "Nom"));
  EXPECT_TRUE(r.Null(2, "xAvgCharWidth"));  // nothing of member 1 carries over
}

// A member that names a face an earlier member named (the same offset) gets
// a short row: its Index, the member it repeats in "Nom", nothing else and no
// Erreur; the audit's reading (repeatsInFull) gives the face's row again.
TEST(ReadFaces, AMemberThatRepeatsAFaceGetsAShortRow) {
  SfntBuilder a, b;
  a.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("First")}}));
  b.AddTable("OS/2", Os2Table()).AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("Second")}}));
  // The second list tells which font each member points to: members 0 and 1 are the two fonts,
  // member 2 repeats member 1 and member 3 repeats member 0.
  const std::string ttc = SharedCollection({a, b}, {0, 1, 1, 0});
  RecordOptions options;
  // Asking for all names adds more columns, so the loop below also checks that those stay empty in
  // a short row.
  options.names.all = true;
  Rows r = Read(ttc, options);
  ASSERT_EQ(4u, r.rows.size());
  EXPECT_EQ("First", r.Text(0, "Nom"));
  EXPECT_EQ("Second", r.Text(1, "Nom"));
  // Each pair holds the row to look at and the earlier member that its "Nom" must mention.
  for (const auto& [row, repeats] : {std::pair{2u, 1}, std::pair{3u, 0}}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(std::int64_t(row), r.Number(row, "Index"));
    EXPECT_EQ("même fonte que le membre " + std::to_string(repeats), r.Text(row, "Nom"));
    // Starts after "Nom", which holds the note about the repeated member, and passes over Index.
    // The last column, Erreur, is part of the range and must be null too.
    for (std::size_t i = kFirstFontColumn + 1; i < r.columns.size(); ++i) {
      if (i != kIndexColumn) {
        EXPECT_TRUE(r.Null(row, r.columns[i])) << r.columns[i];
      }
    }
  }
  // With this option the repeated members give the full values of their faces, and the number of
  // rows stays at four.
  options.repeatsInFull = true;
  r = Read(ttc, options);
  ASSERT_EQ(4u, r.rows.size());
  EXPECT_EQ("Second", r.Text(2, "Nom"));
  EXPECT_EQ(1038, r.Number(2, "xAvgCharWidth"));
  EXPECT_EQ("First", r.Text(3, "Nom"));
}

TEST(ReadFaces, HostileHeadersGiveErrorRowsAndBoundedWork) {
  // A collection header is a tag, a version and a count. This one declares 4294967295 members and
  // ends there, with no offset behind the count. The expected outcome is a single row that
  // mentions the count, without an Index, as no member was reached.
  std::string ttc;
  PutU32(ttc, 0x74746366);
  PutU32(ttc, 0x00010000);
  PutU32(ttc, 0xFFFFFFFF);
  Rows r = Read(ttc);
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_TRUE(r.Null(0, "Index"));
  EXPECT_NE(std::string::npos, r.Text(0, "Erreur").find("4294967295"));

  // A member whose offset leads past the end, into the header or to anything
  // but an sfnt header ends the collection with one row that says so.
  for (std::uint32_t offset : {0xFFFFFFFFu, 0x7FFFFFFFu, 0u, 8u, 13u}) {
    SCOPED_TRACE(offset);
    std::string bad = ttc;
    // Byte 8 holds the member count. With three members declared and the first one bad, a single
    // row shows that the walk stops there and does not try the other two.
    PatchU32(bad, 8, 3);
    // Offset 0 leads back to the collection's own tag, 8 to its count and 13 into the list of
    // offsets; the two large values lie far past the end of these 20 bytes.
    PutU32(bad, offset);
    bad += std::string(4, '\0');
    r = Read(bad);
    ASSERT_EQ(1u, r.rows.size());
    EXPECT_EQ(0, r.Number(0, "Index"));
    EXPECT_EQ("Erreur : le membre 0 ne mène pas à une fonte", r.Text(0, "Erreur"));
  }

  // A lone font header announcing 65535 tables. Their directory would take 65535 * 16 = 1,048,560
  // bytes, but the file ends after its 12-byte header.
  std::string sfnt;
  PutU32(sfnt, 0x00010000);
  PutU16(sfnt, 65535);
  PutU16(sfnt, 0);
  PutU32(sfnt, 0);
  r = Read(sfnt);
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_EQ(
      "Erreur N°100 : Read beyond end of file. (répertoire des tables : le fichier s'arrête avant "
      "sa fin)",
      r.Text(0, "Erreur"));

  PatchU32(ttc, 8, 0);  // no member: the file still gets its row
  r = Read(ttc);
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_EQ("Erreur : collection sans fonte", r.Text(0, "Erreur"));

  // Even an empty file and a bare tag give one row each, so without a filter a file does not
  // vanish from the record.
  EXPECT_EQ(1u, Read("").rows.size());
  EXPECT_EQ(1u, Read("ttcf").rows.size());
}

TEST(ReadFaces, TruncatedFontKeepsWhatCouldBeRead) {
  SfntBuilder font;
  font.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("Kept")}}));
  font.AddTable("glyf", std::string(400, 'g'));
  std::string bytes = font.Bytes();
  // glyf was added last, so cutting 100 bytes shortens that table alone and leaves the naming
  // table whole. The row keeps its name and the error mentions glyf.
  bytes.resize(bytes.size() - 100);
  const Rows r = Read(bytes);
  EXPECT_EQ("Kept", r.Text(0, "Nom"));
  EXPECT_NE(std::string::npos, r.Text(0, "Erreur").find("glyf"));

  // A string outside its naming table: no text, and the reason.
  std::string name = NameTable({{3, 1, 1033, 1, Utf16Be("Long")}, {3, 1, 1033, 2, Utf16Be("Out")}});
  // A naming table has a 6-byte header and 12-byte records whose string offset is at byte 10. The
  // patch therefore lands at 6 + 12 + 10 = 28, the string offset of the second record.
  PatchU16(name, 6 + 12 + 10, 200);
  SfntBuilder bad;
  // The filler table makes the file long enough to hold position 200, so the check must be against
  // the naming table's own length and not against the end of the file.
  bad.AddTable("name", name).AddTable("zzzz", std::string(400, 'z'));
  const Rows s = Read(bad.Bytes());
  EXPECT_EQ("Long", s.Text(0, "Nom"));
  EXPECT_TRUE(s.Null(0, "Style"));
  EXPECT_NE(std::string::npos, s.Text(0, "Erreur").find("nom 2"));

  // Records counted past the table's end.
  std::string counted = NameTable({{3, 1, 1033, 1, Utf16Be("A")}});
  // Byte 2 holds the record count. 5000 records would need 60,000 bytes; the one that is really
  // there is still used, and the row gets an error as well.
  PatchU16(counted, 2, 5000);
  SfntBuilder many;
  many.AddTable("name", counted);
  const Rows m = Read(many.Bytes());
  EXPECT_EQ("A", m.Text(0, "Nom"));
  EXPECT_NE(Cell::Kind::kNull, m.At(0, "Erreur").kind);
}

/// Bytes whose reads fail with EIO from `failFrom` on.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::string_view bytes, std::uint64_t failFrom)
      : memory_(bytes), failFrom_(failFrom) {}
  std::uint64_t Size() const override { return memory_.Size(); }
  // A read fails when any of its bytes lies at or beyond failFrom_, and one that ends exactly
  // there succeeds. With failFrom_ = 100, reading 10 bytes at 90 works and 11 bytes at 90 fails.
  ReadFault ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst,
                   std::uint64_t until) override {
    return offset + n > failFrom_ ? ReadFault::System(EIO) : memory_.ReadAt(offset, n, dst, until);
  }

 private:
  MemorySource memory_;
  std::uint64_t failFrom_;
};

TEST(ReadFaces, ReadErrorGivesItsCodeAndTheRestOfTheRow) {
  SfntBuilder font;
  font.AddTable("OS/2", Os2Table());
  font.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("Lost")}}));
  const std::string bytes = font.Bytes();
  // OffsetOf(1) is the position of the table added second. The directory and the OS/2 table lie
  // before it and can be read, so the failure is confined to the names.
  FailingSource source(bytes, font.OffsetOf(1));  // the naming table cannot be read
  std::vector<std::string> columns = RecordColumns({});
  std::vector<Cell> row(columns.size());
  int rows = 0;
  // The comma operator counts the call and then gives true as the callback's result.
  ReadFaces(source, {}, row, [&] { return ++rows, true; });
  EXPECT_EQ(1, rows);
  EXPECT_EQ(Cell::Kind::kNull, row[kFirstFontColumn].kind);
  // Four naming cells and the OS/2 version stand before this one, which puts it five after the
  // first font column.
  EXPECT_EQ(1038, row[kFirstFontColumn + 5].number);  // xAvgCharWidth, read before
  // The message joins the program's own code, the table being read and the system's text for EIO.
  // That text depends on the platform, so it is taken from strerror instead of being written out.
  EXPECT_EQ("Erreur N°1117 : I/O error 1117. (name : " + std::string(std::strerror(EIO)) + ")",
            row.back().text);
}

/// A font of SimpleFont's tables and a cmap of one format 12 subtable (3/10) with these groups.
std::string MappedFont(const std::vector<CmapGroup>& groups, std::string_view family = "Abc") {
  SfntBuilder font;
  font.AddTable("OS/2", Os2Table());
  font.AddTable("cmap", CmapTable({{3, 10, CmapFormat12(groups)}}));
  font.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be(family)}}));
  return font.Bytes();
}

/// The code points of the upper and lower case ASCII letters.
const std::vector<CmapGroup> kAsciiLetters = {{'A', 'Z', 1}, {'a', 'z', 27}};

TEST(ReadFaces, CoverageColumnsComeFromTheBestSubtable) {
  RecordOptions options;
  options.coverage = true;
  // A Mac Roman subtable before the Unicode one is passed over.
  SfntBuilder font;
  // The two subtables map different amounts, so the count shows which one was used: the Mac one
  // maps three codes, the Unicode one 52 letters.
  font.AddTable("cmap", CmapTable({{1, 0, CmapFormat0({0, 1, 1, 1})},
                                   {3, 1, CmapFormat4({{'A', 'Z', 0, 0}, {'a', 'z', 0, 0}})}}));
  const Rows r = Read(font.Bytes(), options);
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_EQ(52, r.Number(0, "cmap.characters"));
  EXPECT_EQ("Latn:52", r.Text(0, "cmap.scripts"));
  // Spaces around the list let " en " match a whole tag, also at either end; without them "en"
  // could be found inside a longer tag.
  const std::string languages = " " + r.Text(0, "cmap.languages") + " ";
  EXPECT_NE(std::string::npos, languages.find(" en ")) << languages;
  EXPECT_EQ(std::string::npos, languages.find(" fr ")) << languages;  // no accented letters
  EXPECT_TRUE(r.Null(0, "Erreur"));
  // The coverage columns come last before Erreur, which is why the position is counted from the
  // end.
  EXPECT_EQ("cmap.languages", r.columns[r.columns.size() - 2]);

  // Digits and a combining mark: Common and Inherited are counted too, largest first.
  const Rows mixed = Read(MappedFont({{'0', '9', 1}, {'a', 'c', 11}, {0x300, 0x301, 14}}), options);
  // Ten digits, three letters and two combining marks make 15.
  EXPECT_EQ(15, mixed.Number(0, "cmap.characters"));
  EXPECT_EQ("Zyyy:10 Latn:3 Zinh:2", mixed.Text(0, "cmap.scripts"));
  // Empty text, not null: the map was read, but three letters are not enough for a language.
  EXPECT_EQ("", mixed.Text(0, "cmap.languages"));

  // No Unicode subtable: nothing mapped; no cmap at all: the cells stay empty.
  SfntBuilder mac;
  mac.AddTable("cmap", CmapTable({{1, 0, CmapFormat0({0, 1})}}));
  const Rows none = Read(mac.Bytes(), options);
  EXPECT_EQ(0, none.Number(0, "cmap.characters"));
  EXPECT_EQ("", none.Text(0, "cmap.scripts"));
  const Rows absent = Read(SimpleFont(), options);
  EXPECT_TRUE(absent.Null(0, "cmap.characters"));
  EXPECT_TRUE(absent.Null(0, "Erreur"));
}

/// A font of an OS/2 table, `cmap` and a naming table; with `cut`, the cmap
/// comes last and its record declares 64 bytes more than the file holds.
std::string FontWithCmap(const std::string& cmap, bool cut = false) {
  // The order of the tables matters when cut is set. The cmap is then the third table, which puts
  // its data at the end of the file and its directory record third, where the patch below expects
  // it.
  SfntBuilder font;
  font.AddTable("OS/2", Os2Table());
  if (!cut) font.AddTable("cmap", cmap);
  font.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("Abc")}}));
  if (!cut) return font.Bytes();
  font.AddTable("cmap", cmap);
  std::string bytes = font.Bytes();
  // The directory starts at byte 12, its records take 16 bytes and the length field is at byte 12
  // of a record: 12 + 16 * 2 + 12 = 56. Only the declared length grows; no byte is added.
  PatchU32(bytes, 12 + 16 * 2 + 12, static_cast<std::uint32_t>(cmap.size() + 64));
  return bytes;
}

TEST(ReadFaces, BadCmapGivesTheRowWithItsReason) {
  const std::string letters = CmapTable({{3, 10, CmapFormat12(kAsciiLetters)}});
  // Each case damages the map at another level: groups, subtable offset, record count, table
  // length, code values. The "records" case keeps two bytes and then claims 9 records in a table
  // of 4 bytes. The last case is whole but starts at 0xFFF8 with 16 glyphs, so it runs to 0x10007,
  // beyond what 16-bit codes can reach.
  const struct {
    const char* what;
    std::string font;
    const char* error;
    CodeRange mapped;  ///< a code point the table's bytes map
  } cases[] = {
      {"groups past the subtable",
       FontWithCmap([&] {
         std::string t = letters;
         // The cmap header takes 4 bytes and its one record 8, so the subtable starts at 12. A
         // format 12 subtable keeps its group count at byte 12, hence position 24.
         PatchU32(t, 12 + 12, 1000000);  // nGroups
         return t;
       }()),
       "Erreur N°100 : Read beyond end of file. (groupes cmap hors de la sous-table)",
       {'A', 'A'}},
      {"subtable past the table",
       FontWithCmap([] {
         std::string t = CmapTable({{3, 1, CmapFormat4({{'A', 'Z', 0, 0}})}});
         // The first record starts at byte 4 and holds platform, encoding and then the offset,
         // which is therefore at byte 8.
         PatchU32(t, 8, 0xFFFFFFF0);  // its offset
         return t;
       }()),
       "Erreur N°100 : Read beyond end of file. (sous-table cmap hors de la table)",
       {'A', 'A'}},
      {"records past the table",
       FontWithCmap(CmapTable({}).substr(0, 2) + std::string("\0\x09", 2)),
       "Erreur N°100 : Read beyond end of file. (table cmap tronquée)",
       {'A', 'A'}},
      {"table past the file",
       FontWithCmap(letters, true),
       "Erreur N°100 : Read beyond end of file. (table « cmap » hors du fichier)",
       {'A', 'A'}},
      {"16-bit subtable past U+FFFF",
       FontWithCmap(CmapTable({{3, 1, CmapFormat6(0xFFF8, std::vector<std::uint16_t>(16, 1))}})),
       "Erreur : codes cmap au-delà de U+FFFF",
       {0x10000, 0x10000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordOptions options;
    options.coverage = true;
    const Rows r = Read(c.font, options);
    ASSERT_EQ(1u, r.rows.size());
    // The fault stays within the map's own cells: the name and the OS/2 values are still read, and
    // the error names the cause.
    EXPECT_EQ("Abc", r.Text(0, "Nom"));
    EXPECT_EQ(1038, r.Number(0, "xAvgCharWidth"));
    EXPECT_EQ(c.error, r.Text(0, "Erreur"));
    for (const char* column : {"cmap.characters", "cmap.scripts", "cmap.languages"})
      EXPECT_TRUE(r.Null(0, column)) << column;
    // With --has or --lang, such a face is not shown to map anything.
    options.filter = true;
    // The code point asked for is one that the damaged bytes would map if they were believed, so a
    // row here would mean that the filter relied on a faulty table.
    options.needed = {c.mapped};
    EXPECT_EQ(0u, Read(c.font, options).rows.size());
    // Cleared so that the next read tests the language filter alone.
    options.needed.clear();
    options.languages = {static_cast<std::uint16_t>(FindLanguage("en"))};
    EXPECT_EQ(0u, Read(c.font, options).rows.size());
  }
  // The same letters in a table that the file holds whole are mapped.
  RecordOptions options;
  options.filter = true;
  options.needed = {{'A', 'A'}};
  options.languages = {static_cast<std::uint16_t>(FindLanguage("en"))};
  // The counterpart to the cases above: the same letters pass the code point and the language
  // filter at once, so the empty results there come from the damage and not from the options.
  EXPECT_EQ(1u, Read(FontWithCmap(letters), options).rows.size());
}

TEST(ReadFaces, NeededTextKeepsOnlyTheFacesThatMapIt) {
  RecordOptions options;
  options.filter = true;
  // Two separate ranges, both of which have to be mapped; a font with A and B but no é is dropped.
  options.needed = {{'A', 'B'}, {0xE9, 0xE9}};  // "ABé"
  const std::vector<CmapGroup> withAcute = {{'A', 'Z', 1}, {0xE9, 0xE9, 30}};
  const SfntBuilder mapsAll =
      SfntBuilder().AddTable("cmap", CmapTable({{0, 4, CmapFormat12(withAcute)}}));
  const SfntBuilder lacksAcute =
      SfntBuilder().AddTable("cmap", CmapTable({{0, 4, CmapFormat12(kAsciiLetters)}}));
  // A font without tables: under a filter it counts as not mapping the text and gives no row, not
  // an error row.
  const SfntBuilder noCmap;
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::int64_t> indexes;  ///< the rows given, by Index (-1: a font)
  } cases[] = {
      {"font that maps it", MappedFont(withAcute), {-1}},
      {"font that lacks a letter", MappedFont(kAsciiLetters), {}},
      {"not a font", "not a font at all", {}},
      {"collection", Collection({lacksAcute, mapsAll, noCmap, mapsAll}), {1, 3}},
      // A member that repeats a face passes as that face did.
      {"repeated members", SharedCollection({lacksAcute, mapsAll}, {0, 1, 0, 1}), {1, 3}},
      {"member that leads nowhere",
       [&] {
         std::string ttc = Collection({mapsAll, mapsAll});
         // The collection header takes 12 bytes and each member's offset 4, so the second offset
         // is at 16. Under the filter the bad member gives no error row, and member 0 is still
         // reported.
         PatchU32(ttc, 16, 0x7FFFFFFF);  // the second member's offset
         return ttc;
       }(),
       {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Rows r = Read(c.bytes, options);
    std::vector<std::int64_t> indexes;
    // Index is the position in the collection, not the row number. When members 0 and 2 are
    // dropped, the rows left say 1 and 3.
    for (std::size_t i = 0; i < r.rows.size(); ++i)
      indexes.push_back(r.Null(i, "Index") ? -1 : r.Number(i, "Index"));
    EXPECT_EQ(c.indexes, indexes);
  }
  // Spaces aside, a text of the font's letters is mapped whatever the options.
  ASSERT_TRUE(ParseNeededText("Ab Cd", &options.needed));
  options.coverage = true;
  // The font has no é, which was needed until now, so this row also shows that the parse replaced
  // the earlier ranges instead of adding to them. One read both filters the face and fills its
  // coverage cells.
  const Rows r = Read(MappedFont(kAsciiLetters), options);
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_EQ(52, r.Number(0, "cmap.characters"));
}

TEST(ReadFaces, NameColumnsChooseTheirRecordAsTheReport) {
  SfntBuilder font;
  font.AddTable("name", NameTable({
                            {1, 0, 0, 0, "(c) Mac"},
                            {3, 1, 1033, 0, Utf16Be("(c) English")},
                            {3, 1, 1036, 0, Utf16Be("(c) French")},
                            {3, 1, 1033, 1, Utf16Be("Abc")},
                            {3, 1, 1033, 13, Utf16Be("Some license")},
                            {3, 1, 1033, 15, Utf16Be("Reserved")},
                            {3, 1, 1033, 300, Utf16Be("a;b\\c")},
                            {3, 1, 1033, 256, Utf16Be("Weight")},
                            {1, 0, 0, 256, "Poids Mac"},
                        }));
  RecordOptions list;
  // Names and numbers can be mixed and letter case is ignored. The columns follow the order of the
  // list, and a number without a known name becomes the title, as in "name.256".
  ASSERT_TRUE(ParseNameIdList("copyright,256,designer,LICENSE", &list.names));
  const Rows r = Read(font.Bytes(), list);
  EXPECT_EQ("(c) French", r.Text(0, "name.copyright"));
  EXPECT_EQ("Weight", r.Text(0, "name.256"));
  // A requested name that the font lacks is null and is not an error.
  EXPECT_TRUE(r.Null(0, "name.designer"));
  EXPECT_EQ("Some license", r.Text(0, "name.license"));
  EXPECT_EQ("Abc", r.Text(0, "Nom"));
  // Takes the four titles just before the last column, which is Erreur.
  const std::vector<std::string> titles(r.columns.end() - 5, r.columns.end() - 1);
  EXPECT_EQ(
      (std::vector<std::string>{"name.copyright", "name.256", "name.designer", "name.license"}),
      titles);

  RecordOptions all;
  ASSERT_TRUE(ParseNameIdList("all", &all.names));
  const Rows a = Read(font.Bytes(), all);
  // The four listed columns go and 26 come: the name IDs 0 to 25 without the reserved 15 make 25,
  // and "name.other" is one more.
  EXPECT_EQ(r.columns.size() - 4 + 26, a.columns.size());
  EXPECT_EQ("(c) French", a.Text(0, "name.copyright"));
  EXPECT_EQ("Abc", a.Text(0, "name.familyName"));
  EXPECT_TRUE(a.Null(0, "name.variationsPostScriptNamePrefix"));
  // IDs without a column of their own are gathered here in ascending order, although the font
  // stores 300 before 256. Entries are separated by ";", so a ";" or a backslash inside a value
  // gets a backslash before it. The choice of record applies here as well: 256 is the Microsoft
  // "Weight", not the Mac string.
  EXPECT_EQ("15=Reserved;256=Weight;300=a\\;b\\\\c", a.Text(0, "name.other"));
  EXPECT_TRUE(a.Null(0, "Erreur"));

  // A chosen string outside the table: the row says so, the others are read.
  std::string broken = NameTable({{3, 1, 1033, 1, Utf16Be("Abc")}, {3, 1, 1033, 9, "xx"}});
  // Position 28 is again the string offset of the second record, here the one for name ID 9, shown
  // as "name.designer".
  PatchU16(broken, 6 + 12 + 10, 0x4000);
  const Rows b = Read(SfntBuilder().AddTable("name", broken).Bytes(), all);
  EXPECT_EQ("Abc", b.Text(0, "name.familyName"));
  EXPECT_TRUE(b.Null(0, "name.designer"));
  EXPECT_NE(std::string::npos, b.Text(0, "Erreur").find("chaîne du nom 9 hors de la table name"));
}

TEST(ReadFaces, NameColumnsEnglishFirstWhenAsked) {
  struct Case {
    const char* name;
    std::vector<NameEntry> records;
    std::string style;  ///< name.subfamilyName
  };
  // English wins over French even when it comes from a Mac record, a Windows record wins over Mac
  // English, and the first of two equal records stays. Without an English record the usual choice
  // applies, so French is taken before German.
  const Case cases[] = {
      {"EnglishOverFrench",
       {{3, 1, 1036, 2, Utf16Be("Gras")}, {3, 1, 1033, 2, Utf16Be("Bold")}},
       "Bold"},
      {"MacEnglishOverFrench", {{3, 1, 1036, 2, Utf16Be("Gras")}, {1, 0, 0, 2, "Bold"}}, "Bold"},
      {"WindowsOverMacEnglish", {{1, 0, 0, 2, "Mac"}, {3, 10, 1033, 2, Utf16Be("Win")}}, "Win"},
      {"FirstEnglishStays",
       {{3, 1, 1033, 2, Utf16Be("One")}, {3, 1, 1033, 2, Utf16Be("Two")}},
       "One"},
      {"NoEnglishAsTheReport",
       {{3, 1, 1031, 2, Utf16Be("Fett")}, {3, 1, 1036, 2, Utf16Be("Gras")}},
       "Gras"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SfntBuilder font;
    font.AddTable("name", NameTable(c.records));
    RecordOptions options;
    options.names.ids = {2};
    options.namePreference = NamePreference::kEnglish;
    const Rows r = Read(font.Bytes(), options);
    EXPECT_EQ(c.style, r.Text(0, "name.subfamilyName"));
    options.namePreference = NamePreference::kReport;
    // Compares the Style cell of the row read with English preferred against the column read with
    // the report's preference. They agree because the preference affects the added name columns
    // and not Style.
    EXPECT_EQ(r.Text(0, "Style"), Read(font.Bytes(), options).Text(0, "name.subfamilyName"))
        << "the naming cells keep the report's choice";
  }
}

TEST(ReadFaces, FingerprintOfTheTableDirectory) {
  RecordOptions options;
  options.fingerprint = true;
  options.tables = kHeadFields;
  std::string head(54, '\0');
  // Byte 8 of head is checkSumAdjustment, given a recognisable value so that a change to it can be
  // tested below.
  PatchU32(head, 8, 0x11223344);
  // Reads the fingerprint of a font and checks at the same time that its column stands right
  // before Erreur.
  const auto print = [&](const std::string& bytes) {
    const Rows r = Read(bytes, options);
    EXPECT_EQ("sfnt.fingerprint", r.columns[r.columns.size() - 2]);
    return r.Number(0, "sfnt.fingerprint");
  };
  SfntBuilder font;
  font.AddTable("head", head).AddTable("OS/2", Os2Table());
  const std::string bytes = font.Bytes();
  const std::int64_t base = print(bytes);
  // Trailing bytes belong to no table and change nothing in the directory, so the same font with
  // padding keeps its fingerprint.
  EXPECT_EQ(base, print(bytes + std::string(64, 'x'))) << "bytes past the tables do not count";
  std::string moved = bytes;
  // The second directory record starts at 12 + 16 = 28 and its offset field is 8 bytes further on,
  // at 36.
  PatchU32(moved, 12 + 16 + 8, 0x100);  // OS/2's offset, inside the file
  EXPECT_EQ(base, print(moved)) << "offsets do not count";
  // A checksum, a length, checkSumAdjustment (head is the first table, at 44), numTables.
  for (const std::size_t at : {12u + 7u, 12u + 16u + 15u, 44u + 11u, 5u}) {
    std::string changed = bytes;
    // Flips the lowest bit of the last byte of a big-endian field, which changes its value by one.
    // The positions are byte 19 (head's checksum), 43 (the length of OS/2), 55
    // (checkSumAdjustment) and 5 (the number of tables).
    changed[at] = static_cast<char>(changed[at] ^ 1);
    EXPECT_NE(base, print(changed)) << at;
  }
  // A member of a collection has the fingerprint of the same font alone.
  const Rows members = Read(Collection({SfntBuilder(font), SfntBuilder(font)}), options);
  ASSERT_EQ(2u, members.rows.size());
  // The tables of a member lie elsewhere in the file than those of the lone font, so equal
  // fingerprints depend on offsets being left out.
  EXPECT_EQ(base, members.Number(1, "sfnt.fingerprint"));
  // The options add one fingerprint column and nine head columns to the default set; a change in
  // the head fields needs this number adjusted.
  EXPECT_EQ(RecordColumns({}).size(), RecordColumns(options).size() - 1 - 9);
}

TEST(ReadFaces, FvarGivesAxesAndInstances) {
  // Axis values are 16.16 fixed point, so shifting left by 16 writes a whole number: 400 << 16 is
  // 400.0.
  const std::vector<FvarAxis> two = {{"wght", 100 << 16, 400 << 16, 900 << 16},
                                     {"wdth", 75 << 16, 100 << 16, 100 << 16}};
  RecordOptions options;
  options.tables = kFvarFields | kMaxpFields;
  // Three instances: "Thin", "Bo;ld" and one whose name ID has no record.
  const std::vector<FvarNamedInstance> named = {
      {256, {100 << 16, 75 << 16}}, {257, {700 << 16, 0x8000}}, {300, {400 << 16, 100 << 16}}};
  const std::string fvar = FvarTable(two, 3, 20, named);
  // Name 257 exists as a Mac and as a Microsoft record, and 300 is missing on purpose. The ";"
  // inside the string tests the escaping of the instance list.
  const std::string names = NameTable({{3, 1, 1033, 256, Utf16Be("Thin")},
                                       {1, 0, 0, 257, "Bo;ld"},
                                       {3, 1, 1033, 257, Utf16Be("Bo;ld")}});
  const std::string font = SfntBuilder().AddTable("fvar", fvar).AddTable("name", names).Bytes();
  Rows r = Read(font, options);
  // Each axis is written as minimum, default and maximum; values without a fraction appear as
  // plain integers.
  EXPECT_EQ("wght 100:400:900 wdth 75:100:100", r.Text(0, "fvar.axes"));
  // The last ";" is followed by an empty name: the third instance exists, but its name ID has no
  // record. The ";" that belongs to a name is escaped to keep it apart from the separator.
  EXPECT_EQ("Thin;Bo\\;ld;", r.Text(0, "fvar.instances"));
  EXPECT_TRUE(r.Null(0, "Erreur"));
  EXPECT_EQ("fvar.instances", r.columns[r.columns.size() - 2]);

  options.typed = true;  // jsonl
  // As JSON the same cells carry more: instances come with their coordinates, a missing name is
  // null, the ";" needs no escape, and 0x8000 appears as 0.5, being half of 0x10000.
  r = Read(font, options);
  EXPECT_EQ(R"([{"tag":"wght","min":100,"default":400,"max":900},)"
            R"({"tag":"wdth","min":75,"default":100,"max":100}])",
            r.At(0, "fvar.axes").text);
  EXPECT_EQ(R"([{"name":"Thin","coordinates":{"wght":100,"wdth":75}},)"
            R"({"name":"Bo;ld","coordinates":{"wght":700,"wdth":0.5}},)"
            R"({"name":null,"coordinates":{"wght":400,"wdth":100}}])",
            r.At(0, "fvar.instances").text);
  options.typed = false;

  std::string cut = fvar;
  cut.resize(cut.size() - 10);                                    // the last instance cut short
  EXPECT_TRUE(Read(SimpleFont(), options).Null(0, "fvar.axes"));  // a font that is not variable
  const Rows t = Read(SfntBuilder().AddTable("fvar", cut).AddTable("name", names).Bytes(), options);
  // Two whole instances remain, so no ";" follows the second name; above, the trailing one stood
  // for a third instance that was there without a name. The fault is reported along with what
  // could be read.
  EXPECT_EQ("Thin;Bo\\;ld", t.Text(0, "fvar.instances"));
  EXPECT_EQ("Erreur N°100 : Read beyond end of file. (instances fvar hors de la table)",
            t.Text(0, "Erreur"));
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

/// SimpleFont with these GSUB and GPOS tables (none when empty).
std::string LayoutFont(const std::string& gsub, const std::string& gpos,
                       const std::vector<CmapGroup>& groups = {}) {
  SfntBuilder font;
  font.AddTable("OS/2", Os2Table());
  font.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("Lay")}}));
  if (!gsub.empty()) font.AddTable("GSUB", gsub);
  if (!gpos.empty()) font.AddTable("GPOS", gpos);
  if (!groups.empty()) font.AddTable("cmap", CmapTable({{3, 10, CmapFormat12(groups)}}));
  return font.Bytes();
}

TEST(ReadFaces, LayoutColumnsFromBothTablesAndTheirFaults) {
  // Tags are given out of order and spread over both tables, so the result has to be merged and
  // sorted. Capitals come before small letters, which puts DFLT ahead of grek and latn.
  const std::string gsub = LayoutTable({{"latn", {"TRK", "ROM"}}, {"DFLT", {}}}, {"smcp", "liga"});
  const std::string gpos = LayoutTable({{"grek", {}}}, {"kern"});
  RecordOptions options;
  options.tables = kLayoutFields;
  Rows r = Read(LayoutFont(gsub, gpos), options);
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_EQ("DFLT grek latn", r.Text(0, "layout.scripts"));
  EXPECT_EQ("kern liga smcp", r.Text(0, "layout.features"));
  // A language is written with the script it belongs to, and scripts that have none add nothing
  // here.
  EXPECT_EQ("latn:ROM latn:TRK", r.Text(0, "layout.languages"));
  EXPECT_TRUE(r.Null(0, "Erreur"));

  options.typed = true;  // jsonl: arrays
  r = Read(LayoutFont(gsub, ""), options);
  // Typed output has its own cell kind, and its arrays list the same tags in the same order as the
  // text form.
  EXPECT_EQ(Cell::Kind::kJson, r.At(0, "layout.scripts").kind);
  EXPECT_EQ(R"(["DFLT","latn"])", r.At(0, "layout.scripts").text);
  EXPECT_EQ(R"(["liga","smcp"])", r.At(0, "layout.features").text);
  EXPECT_EQ(R"(["latn:ROM","latn:TRK"])", r.At(0, "layout.languages").text);
  options.typed = false;

  // Neither table: null cells, no fault.
  r = Read(SimpleFont(), options);
  EXPECT_TRUE(r.Null(0, "layout.scripts"));
  EXPECT_TRUE(r.Null(0, "Erreur"));

  // A list outside its table: the row, its other cells and the tags read.
  std::string badScripts = gsub;
  // The header of a layout table holds the offset of its script list at byte 4 and that of its
  // feature list at byte 6. 0xFFF0 is 65520, far beyond these small tables.
  PatchU16(badScripts, 4, 0xFFF0);
  std::string badFeatures = gpos;
  PatchU16(badFeatures, 6, 0xFFF0);
  r = Read(LayoutFont(badScripts, badFeatures), options);
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_EQ("Lay", r.Text(0, "Nom"));
  EXPECT_EQ(1038, r.Number(0, "xAvgCharWidth"));
  // Each table gives what it still can: the scripts come from GPOS alone and the features from
  // GSUB alone. Both tables are damaged, but the error cell holds just the fault of GSUB.
  EXPECT_EQ("grek", r.Text(0, "layout.scripts"));
  EXPECT_EQ("liga smcp", r.Text(0, "layout.features"));
  EXPECT_EQ(ErrorText(100, "ScriptList de GSUB hors de la table"), r.Text(0, "Erreur"));
  // With GSUB whole again, the fault of GPOS is the one reported, and its intact script list still
  // adds grek.
  r = Read(LayoutFont(gsub, badFeatures), options);
  EXPECT_EQ("liga smcp", r.Text(0, "layout.features"));
  EXPECT_EQ("DFLT grek latn", r.Text(0, "layout.scripts"));
  EXPECT_EQ(ErrorText(100, "FeatureList de GPOS hors de la table"), r.Text(0, "Erreur"));
}

// --lang and --feature: a face gets a row when its cmap covers every
// language and its layout tables name every feature, each read without fault.
TEST(ReadFaces, LanguageAndFeatureFiltersKeepTheFacesThatPass) {
  const std::vector<CmapGroup> english = {{'A', 'Z', 1}, {'a', 'z', 27}};
  const std::vector<CmapGroup> lettersAndEAcute = {{'A', 'Z', 1}, {'a', 'z', 27}, {0xE9, 0xE9, 60}};
  const std::string smallCaps = LayoutTable({{"latn", {}}}, {"smcp", "liga"});
  const std::string ligatures = LayoutTable({{"latn", {}}}, {"liga"});
  std::string badList = smallCaps;
  // Damages the feature list and leaves the script list intact. The tag smcp is still among the
  // bytes, but a list that cannot be read properly must not let the face pass.
  PatchU16(badList, 6, 0xFFF0);
  RecordOptions options;
  options.filter = true;
  ASSERT_GE(FindLanguage("en"), 0);
  options.languages = {static_cast<std::uint16_t>(FindLanguage("en"))};
  // A tag is its four characters as one big-endian number: 73 6D 63 70 spells "smcp".
  options.features = {0x736D6370};  // smcp
  // The feature may come from GSUB or GPOS. A missing cmap, a missing layout table, a faulty list
  // or a file that is no font all give no row, so a filtered run shows no error rows for them.
  const struct {
    const char* what;
    std::string bytes;
    std::size_t rows;
  } cases[] = {
      {"both", LayoutFont(smallCaps, "", english), 1},
      {"feature in GPOS", LayoutFont("", smallCaps, lettersAndEAcute), 1},
      {"no smcp", LayoutFont(ligatures, "", english), 0},
      {"no layout table", LayoutFont("", "", english), 0},
      {"faulty feature list", LayoutFont(badList, "", english), 0},
      {"no cmap", LayoutFont(smallCaps, ""), 0},
      {"not a font", "not a font", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.rows, Read(c.bytes, options).rows.size());
  }
  options.features.clear();  // the language alone
  // The font with ligatures only, rejected above for lack of smcp, passes once the feature is no
  // longer asked for.
  EXPECT_EQ(1u, Read(LayoutFont(ligatures, "", english), options).rows.size());
  options.languages = {static_cast<std::uint16_t>(FindLanguage("fr"))};  // needs more than é
  EXPECT_EQ(0u, Read(LayoutFont(ligatures, "", lettersAndEAcute), options).rows.size());
}

}  // namespace
}  // namespace vz
