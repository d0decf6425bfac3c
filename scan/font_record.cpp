// SPDX-License-Identifier: MIT
#include "scan/font_record.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "scan/be_field.h"
#include "scan/io_error.h"
#include "scan/name_text.h"
#include "scan/naming_cells.h"
#include "scan/os2_cells.h"
#include "scan/report_layout.h"
#include "scan/sfnt_directory.h"

namespace vz {
namespace {

/// The start of 'head'.
struct HeadTable {
  Field16 majorVersion;        // 0
  Field16 minorVersion;        // 2
  Field32 fontRevision;        // 4: 16.16
  // This field and the magic number are not reported; they are here to keep the later offsets
  // right.
  Field32 checksumAdjustment;  // 8
  Field32 magicNumber;         // 12
  Field16 flags;               // 16
  Field16 unitsPerEm;          // 18
  // The two 64-bit dates are plain bytes, which keeps the record's alignment at 1.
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
// Size and alignment together rule out padding, so offsetof gives the offset in the file and the
// record can be filled with memcpy.
static_assert(sizeof(HeadTable) == 54 && alignof(HeadTable) == 1);
// Catches a change that shifts the middle fields while leaving the total size as it was.
static_assert(offsetof(HeadTable, xMin) == 36);

/// 'hhea' and 'vhea' share their layout; the names are those of 'hhea'.
struct MetricsHeader {
  Field32 version;              // 0
  FieldS16 ascender;            // 4
  FieldS16 descender;           // 6
  FieldS16 lineGap;             // 8
  // Unsigned, unlike its neighbours: an advance above 32767 must not turn negative.
  Field16 advanceMax;           // 10
  FieldS16 minLeadingBearing;   // 12
  FieldS16 minTrailingBearing;  // 14
  FieldS16 maxExtent;           // 16
  FieldS16 caretSlopeRise;      // 18
  FieldS16 caretSlopeRun;       // 20
  FieldS16 caretOffset;         // 22
  // Holds the place of eight unused bytes, so that the last two fields fall at 32 and 34.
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
// Six bytes are common to all versions of the table, so a version 0.5 table, which has nothing
// more, still gives its glyph count.
static_assert(sizeof(MaxpTable) == 6 && alignof(MaxpTable) == 1);

/// The header of 'post'.
struct PostTable {
  Field32 version;              // 0
  Field32 italicAngle;          // 4: signed 16.16
  FieldS16 underlinePosition;   // 8
  FieldS16 underlineThickness;  // 10
  // A 32-bit flag in which any nonzero value means monospaced; it is reported as the number found.
  Field32 isFixedPitch;         // 12
};
static_assert(sizeof(PostTable) == 16 && alignof(PostTable) == 1);

/// The OS/2 fields after the first 86 bytes: version 2 to 4, then version 5.
struct OS2Tail {
  // Offsets within this struct start at 0, so the field table adds 86 to each: sCapHeight is 86 +
  // 2 = 88.
  FieldS16 sxHeight;                // 86
  FieldS16 sCapHeight;              // 88
  Field16 usDefaultChar;            // 90
  Field16 usBreakChar;              // 92
  Field16 usMaxContext;             // 94
  Field16 usLowerOpticalPointSize;  // 96: version 5
  Field16 usUpperOpticalPointSize;  // 98: version 5
};
static_assert(sizeof(OS2Tail) == 14 && alignof(OS2Tail) == 1);

/// The collection header, up to its font count.
struct CollectionHeader {
  Tag ttcTag;        // 0: "ttcf"
  Field32 version;   // 4
  Field32 numFonts;  // 8: followed by numFonts 32-bit offsets
};
// Member offsets begin right after these 12 bytes, so the offset of member i lies at 12 + 4 * i.
static_assert(sizeof(CollectionHeader) == 12 && alignof(CollectionHeader) == 1);

/// A field of an extra table: its column title and where and how it is read.
struct TableField {
  const char* title;
  std::size_t offset;
  // FaceReader::Extra reads four bytes for 4 and two bytes for anything else.
  std::uint8_t size;  // 2 or 4
  // kFixed has an effect only with size 4, where the cell keeps the raw signed 16.16 number.
  enum : std::uint8_t { kUnsigned, kSigned, kFixed } form;
  // Zero switches the test off, because an unsigned version is never below it.
  std::uint16_t minVersion;  // for OS/2: the table version that holds it
};

// Shorthand for a two-byte field that is present in all versions of its table.
#define VZ_F16(T, f, title, form) \
  { title, offsetof(T, f), 2, TableField::form, 0 }
// The order of the entries is the order of the columns, both for the titles and for the values, so
// a new field needs no other change to stay aligned.
constexpr TableField kHeadTableFields[] = {
    {"head.fontRevision", offsetof(HeadTable, fontRevision), 4, TableField::kFixed, 0},
    VZ_F16(HeadTable, unitsPerEm, "head.unitsPerEm", kUnsigned),
    VZ_F16(HeadTable, xMin, "head.xMin", kSigned),
    VZ_F16(HeadTable, yMin, "head.yMin", kSigned),
    VZ_F16(HeadTable, xMax, "head.xMax", kSigned),
    VZ_F16(HeadTable, yMax, "head.yMax", kSigned),
    VZ_F16(HeadTable, macStyle, "head.macStyle", kUnsigned),
    VZ_F16(HeadTable, lowestRecPPEM, "head.lowestRecPPEM", kUnsigned),
    VZ_F16(HeadTable, indexToLocFormat, "head.indexToLocFormat", kSigned),
};
constexpr TableField kHheaTableFields[] = {
    VZ_F16(MetricsHeader, ascender, "hhea.ascender", kSigned),
    VZ_F16(MetricsHeader, descender, "hhea.descender", kSigned),
    VZ_F16(MetricsHeader, lineGap, "hhea.lineGap", kSigned),
    VZ_F16(MetricsHeader, advanceMax, "hhea.advanceWidthMax", kUnsigned),
    VZ_F16(MetricsHeader, caretSlopeRise, "hhea.caretSlopeRise", kSigned),
    VZ_F16(MetricsHeader, caretSlopeRun, "hhea.caretSlopeRun", kSigned),
    VZ_F16(MetricsHeader, caretOffset, "hhea.caretOffset", kSigned),
    VZ_F16(MetricsHeader, numberOfMetrics, "hhea.numberOfHMetrics", kUnsigned),
};
constexpr TableField kMaxpTableFields[] = {
    VZ_F16(MaxpTable, numGlyphs, "maxp.numGlyphs", kUnsigned),
};
// The version matters as well as the length: a version 1 table with stray bytes past 86 must not
// yield an sxHeight.
constexpr TableField kOs2TableFields[] = {
    {"OS/2.sxHeight", 86 + offsetof(OS2Tail, sxHeight), 2, TableField::kSigned, 2},
    {"OS/2.sCapHeight", 86 + offsetof(OS2Tail, sCapHeight), 2, TableField::kSigned, 2},
    {"OS/2.usDefaultChar", 86 + offsetof(OS2Tail, usDefaultChar), 2, TableField::kUnsigned, 2},
    {"OS/2.usBreakChar", 86 + offsetof(OS2Tail, usBreakChar), 2, TableField::kUnsigned, 2},
    {"OS/2.usMaxContext", 86 + offsetof(OS2Tail, usMaxContext), 2, TableField::kUnsigned, 2},
    {"OS/2.usLowerOpticalPointSize", 86 + offsetof(OS2Tail, usLowerOpticalPointSize), 2,
     TableField::kUnsigned, 5},
    {"OS/2.usUpperOpticalPointSize", 86 + offsetof(OS2Tail, usUpperOpticalPointSize), 2,
     TableField::kUnsigned, 5},
};
// The first and last fields are four bytes wide and so are written out without the macro.
constexpr TableField kPostTableFields[] = {
    {"post.italicAngle", offsetof(PostTable, italicAngle), 4, TableField::kFixed, 0},
    VZ_F16(PostTable, underlinePosition, "post.underlinePosition", kSigned),
    VZ_F16(PostTable, underlineThickness, "post.underlineThickness", kSigned),
    {"post.isFixedPitch", offsetof(PostTable, isFixedPitch), 4, TableField::kUnsigned, 0},
};
// Reads the same struct as 'hhea', but under the vertical names; advanceMax, for one, is a height
// here.
constexpr TableField kVheaTableFields[] = {
    VZ_F16(MetricsHeader, ascender, "vhea.vertTypoAscender", kSigned),
    VZ_F16(MetricsHeader, descender, "vhea.vertTypoDescender", kSigned),
    VZ_F16(MetricsHeader, lineGap, "vhea.vertTypoLineGap", kSigned),
    VZ_F16(MetricsHeader, advanceMax, "vhea.advanceHeightMax", kUnsigned),
    VZ_F16(MetricsHeader, caretSlopeRise, "vhea.caretSlopeRise", kSigned),
    VZ_F16(MetricsHeader, caretSlopeRun, "vhea.caretSlopeRun", kSigned),
    VZ_F16(MetricsHeader, caretOffset, "vhea.caretOffset", kSigned),
    VZ_F16(MetricsHeader, numberOfMetrics, "vhea.numOfLongVerMetrics", kUnsigned),
};
#undef VZ_F16

/// The extra tables in column order, with the tag each is read from.
struct ExtraTable {
  // The flag that selects this table in the `tables` mask.
  unsigned bit;
  const char* tag;
  const TableField* fields;
  std::size_t count;
};
// RecordColumns and FaceReader::Read both walk this array and skip the same unselected bits, which
// keeps titles and cells in step.
constexpr ExtraTable kExtraTables[] = {
    {kHeadFields, "head", kHeadTableFields, std::size(kHeadTableFields)},
    {kHheaFields, "hhea", kHheaTableFields, std::size(kHheaTableFields)},
    {kMaxpFields, "maxp", kMaxpTableFields, std::size(kMaxpTableFields)},
    {kOs2Fields, "OS/2", kOs2TableFields, std::size(kOs2TableFields)},
    {kPostFields, "post", kPostTableFields, std::size(kPostTableFields)},
    {kVheaFields, "vhea", kVheaTableFields, std::size(kVheaTableFields)},
};

/// The tags a face is read for; the index is the table's slot in FaceReader::read_.
constexpr const char* kReadTags[] = {"name", "OS/2", "head", "hhea", "maxp", "post", "vhea"};
// These must match the positions of the two tags in kReadTags.
constexpr std::size_t kNameSlot = 0, kOs2Slot = 1;
std::size_t SlotOfTag(const char* tag) {
  for (std::size_t i = 0; i < std::size(kReadTags); ++i)
    if (std::strcmp(kReadTags[i], tag) == 0) return i;
  // Zero is also the slot of 'name', so a tag missing from kReadTags would silently read that
  // table; each tag in kExtraTables is listed there.
  return 0;
}

/// The bytes of one table as far as the file holds them.
struct TableBytes {
  // Says that the directory lists the table, not that bytes were read: a table lying past the end
  // of the file is present and empty.
  bool present = false;
  std::string bytes;
  const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(bytes.data()); }
  std::size_t size() const { return bytes.size(); }
  /// Whether the `n` bytes at `at` lie inside the table (overflow-safe).
  bool Holds(std::size_t at, std::size_t n) const { return n <= size() && at <= size() - n; }
};

/// Copies the start of a table into a zeroed record; returns how many of the
/// record's bytes the table holds, which tells the fields it has.
template <typename Record>
std::size_t CopyRecord(const TableBytes& t, Record* rec) {
  *rec = Record{};
  // A longer table is cut to the record and a shorter one leaves zeros, which the caller must tell
  // from real zeros by the returned count.
  const std::size_t n = std::min(t.size(), sizeof(Record));
  std::memcpy(rec, t.bytes.data(), n);
  return n;
}

class FaceReader {
 public:
  // The error column is the last one, as in RecordColumns, so the row must already have its full
  // width here.
  FaceReader(ByteSource& source, unsigned tables, std::vector<Cell>& row)
      : source_(source), tables_(tables), row_(row), errorColumn_(row.size() - 1) {}

  /// Reads the face whose offset table starts at `offset` into the row.
  void Read(std::uint64_t offset);
  /// Reads up to n bytes at `offset`, as many as the file holds; false when
  /// it holds fewer or the read fails (the row's error is then set).
  bool Fetch(std::uint64_t offset, std::uint64_t n, std::string* out, std::string_view what);
  void Fail(int code, std::string detail) {
    // Only the first fault of a row is kept; later ones are often its consequences. ClearFontCells
    // makes room for the next face's error.
    if (row_[errorColumn_].kind == Cell::Kind::kNull)
      row_[errorColumn_].SetText(ErrorText(code, detail));
  }
  void ClearFontCells() {
    for (std::size_t i = kFirstFontColumn; i < row_.size(); ++i) {
      // The path belongs to the file, so it survives from one member of a collection to the next.
      if (i != kPathColumn) row_[i].SetNull();
    }
  }

 private:
  void Names(const TableBytes& t);
  void Os2(const TableBytes& t);
  void Extra(const TableBytes& t, const ExtraTable& table, std::size_t* column);

  // The source and the row are borrowed and must outlive the reader.
  ByteSource& source_;
  unsigned tables_;
  std::vector<Cell>& row_;
  std::size_t errorColumn_;
  // Reused from face to face, so the bytes of an earlier face may remain; `present` and the
  // selection mask decide which ones may be looked at.
  TableBytes read_[std::size(kReadTags)];
  // Holds the offset table first, then the table records.
  std::string directory_;
};

bool FaceReader::Fetch(std::uint64_t offset, std::uint64_t n, std::string* out,
                       std::string_view what) {
  const std::uint64_t size = source_.Size();
  // The subtraction is reached only when offset is below size, so it cannot wrap. In a file of
  // 1000 bytes, 200 bytes wanted at 900 give 100.
  const std::uint64_t avail = offset >= size ? 0 : std::min(n, size - offset);
  out->resize(static_cast<std::size_t>(avail));
  if (avail > 0) {
    if (const int code =
            source_.ReadAt(offset, out->size(), reinterpret_cast<std::uint8_t*>(out->data()));
        code != 0) {
      // After a failed read the buffer's contents mean nothing, so callers that ignore the result
      // see an empty table.
      out->clear();
      Fail(code, std::string(what));
      return false;
    }
  }
  if (avail < n) {
    // The bytes that exist stay in `out` even though the result is false; the directory reading
    // below relies on that.
    Fail(kIoReadShort, std::string(what) + " : le fichier s'arrête avant sa fin");
    return false;
  }
  return true;
}

// Works in three passes: the directory fills the slots, the wanted tables are loaded, and then the
// cells are filled from left to right. Most faults leave cells null and the pass goes on.
void FaceReader::Read(std::uint64_t offset) {
  ClearFontCells();
  for (TableBytes& t : read_) t.present = false;

  // Without a full offset table there is no table count, so the row keeps only its error.
  if (!Fetch(offset, sizeof(OffsetTable), &directory_, "table des offsets")) return;
  OffsetTable header{};
  std::memcpy(&header, directory_.data(), sizeof header);
  ToHost16(header.numTables);
  const std::uint32_t numTables = HostValue(header.numTables);
  // A directory that the file cuts short keeps the records it holds.
  Fetch(offset + sizeof header, std::uint64_t{numTables} * sizeof(TableRecord), &directory_,
        "répertoire des tables");
  // The division drops a record cut in two: 40 bytes hold two whole 16-byte records.
  const std::size_t records = directory_.size() / sizeof(TableRecord);

  // An entry has a meaning only where the slot is marked present.
  std::uint32_t where[std::size(kReadTags)] = {}, length[std::size(kReadTags)] = {};
  for (std::size_t i = 0; i < records; ++i) {
    TableRecord rec{};
    std::memcpy(&rec, directory_.data() + i * sizeof rec, sizeof rec);
    ToHost32(rec.offset);
    ToHost32(rec.length);
    // Added in 64 bits, since two 32-bit values near their limit would wrap and pass the size
    // test.
    const std::uint64_t end = std::uint64_t{HostValue(rec.offset)} + HostValue(rec.length);
    if (end > source_.Size()) {
      // The fault is noted for tables that are not read as well, and the record is still used for
      // whatever part the file holds.
      Fail(kIoReadShort,
           "table « " + EscapeBytes(std::string_view(rec.tag.raw, 4)) + " » hors du fichier");
    }
    for (std::size_t slot = 0; slot < std::size(kReadTags); ++slot) {
      // Tags in the file are four bytes with no terminator, hence memcmp and not strcmp.
      if (std::memcmp(rec.tag.raw, kReadTags[slot], 4) != 0) continue;
      read_[slot].present = true;  // the last record of a tag wins
      where[slot] = HostValue(rec.offset);
      length[slot] = HostValue(rec.length);
    }
  }
  for (std::size_t slot = 0; slot < std::size(kReadTags); ++slot) {
    if (!read_[slot].present) continue;
    // Naming and OS/2 values fill fixed columns and are read whatever the selection; the others
    // only when their columns were asked for.
    const bool wanted =
        slot == kNameSlot || slot == kOs2Slot ||
        std::any_of(std::begin(kExtraTables), std::end(kExtraTables), [&](const ExtraTable& e) {
          return (tables_ & e.bit) != 0 && SlotOfTag(e.tag) == slot;
        });
    if (!wanted) continue;
    // The table as far as its length and the file hold it; the error is already set.
    const std::uint64_t size = source_.Size();
    // With the request cut to what exists, Fetch can fail only on a real read error, not on a
    // short file.
    const std::uint64_t avail =
        where[slot] >= size ? 0 : std::min<std::uint64_t>(length[slot], size - where[slot]);
    Fetch(where[slot], avail, &read_[slot].bytes, kReadTags[slot]);
  }
  if (read_[kNameSlot].present) Names(read_[kNameSlot]);
  if (read_[kOs2Slot].present) Os2(read_[kOs2Slot]);
  // The selected extra fields start right after the index.
  std::size_t column = kIndexColumn + 1;
  for (const ExtraTable& e : kExtraTables) {
    if ((tables_ & e.bit) == 0) continue;
    const TableBytes& t = read_[SlotOfTag(e.tag)];
    if (t.present) {
      Extra(t, e, &column);
    } else {
      // An absent table still takes up its columns, or the values of the next table would land
      // under the wrong titles.
      column += e.count;
    }
  }
}

// Takes two passes: the first offers the records to the four slots, the second decodes the strings
// of the slots that were filled.
void FaceReader::Names(const TableBytes& t) {
  NamingTableHeader header{};
  if (!t.Holds(0, sizeof header)) {
    Fail(kIoReadShort, "table name tronquée");
    return;
  }
  std::memcpy(&header, t.data(), sizeof header);
  ToHost16(header.count);
  ToHost16(header.stringOffset);
  const std::size_t count = HostValue(header.count);
  // The header was just checked to fit, so the subtraction cannot wrap.
  const std::size_t fits = (t.size() - sizeof header) / sizeof(NameRecord);
  if (count > fits) Fail(kIoReadShort, "table name tronquée");

  KeptNameRecord kept[4];
  // Stops at whichever is smaller, the announced count or the records that fit, so a false count
  // never leads past the table.
  for (std::size_t i = 0; i < std::min(count, fits); ++i) {
    NameRecord record{};
    std::memcpy(&record, t.data() + sizeof header + i * sizeof record, sizeof record);
    for (Field16* f : {&record.platformID, &record.encodingID, &record.languageID, &record.nameID,
                       &record.length, &record.offset}) {
      ToHost16(*f);
    }
    OfferNameRecord(kept, record);
  }
  for (std::size_t slot = 0; slot < 4; ++slot) {
    if (kept[slot].empty()) continue;  // "ND" in the report
    const NameRecord& r = kept[slot].record;
    // The record's offset counts from the string storage, not from the table: storage at 78 and
    // offset 20 give byte 98.
    const std::size_t at = std::size_t{HostValue(header.stringOffset)} + HostValue(r.offset);
    if (!t.Holds(at, HostValue(r.length))) {
      Fail(kIoReadShort,
           "chaîne du nom " + std::to_string(kWantedNameIDs[slot]) + " hors de la table name");
      // The cell stays null and the remaining names are still tried.
      continue;
    }
    // The slot number is also the column's distance from the first font column.
    row_[kFirstFontColumn + slot].SetText(
        DecodeNameString(HostValue(r.platformID), HostValue(r.encodingID),
                         std::string_view(t.bytes).substr(at, HostValue(r.length))));
  }
}

// Fills one cell per field in column order. The helpers advance `column` even when the field is
// missing, so the calls below must keep the order of the titles.
void FaceReader::Os2(const TableBytes& t) {
  OS2Record rec;
  const std::size_t held = CopyRecord(t, &rec);
  // Without a version nothing else can be interpreted, so all the OS/2 cells stay null.
  if (held < 2) return;
  // Only the version is swapped in place; the helpers below decode the other fields from their raw
  // big-endian bytes.
  ToHost16(rec.version);
  const std::uint16_t version = HostValue(rec.version);
  // The four naming cells come first.
  std::size_t column = kFirstFontColumn + 4;
  // A field counts only when all its bytes are held. A table of 68 bytes fills the cells through
  // usLastCharIndex, at 66, and leaves sTypoAscender, at 68, null.
  const auto has = [&](std::size_t offset, std::size_t n) { return offset + n <= held; };
  // The sign is the field's in the OpenType tables (fsType is unsigned there).
  const auto put16 = [&](const auto& f, bool isSigned) {
    // The offset comes from the field's address, so `f` must refer to a member of `rec` itself; a
    // copy would give a meaningless distance.
    const std::size_t offset = static_cast<std::size_t>(
        reinterpret_cast<const std::uint8_t*>(&f) - reinterpret_cast<const std::uint8_t*>(&rec));
    Cell& cell = row_[column++];
    if (!has(offset, 2)) return;
    const std::uint16_t v = BigEndian16(f.raw);
    // The bytes FF FE give -2 for a signed field and 65534 for an unsigned one.
    cell.SetInt(isSigned ? std::int64_t{static_cast<std::int16_t>(v)} : std::int64_t{v});
  };
  const auto putBits = [&](const Field32& f, bool inVersion) {
    const std::size_t offset = static_cast<std::size_t>(
        reinterpret_cast<const std::uint8_t*>(&f) - reinterpret_cast<const std::uint8_t*>(&rec));
    Cell& cell = row_[column++];
    // A field outside its version stays null even if the table is long enough to have bytes there.
    if (!inVersion || !has(offset, 4)) return;
    // Marked as bits, not as an integer, so that the cell keeps its kind for whoever writes it
    // out.
    cell.kind = Cell::Kind::kBits;
    cell.number = BigEndian32(f.raw);
  };
  // Takes the offset explicitly, since the value is passed by copy and its address would say
  // nothing about the record.
  const auto putByte = [&](std::size_t offset, std::uint8_t v) {
    Cell& cell = row_[column++];
    if (has(offset, 1)) cell.SetInt(v);
  };
  row_[column++].SetInt(version);
  put16(rec.xAvgCharWidth, true);
  put16(rec.usWeightClass, false);
  put16(rec.usWidthClass, false);
  put16(rec.fsType, false);
  for (const FieldS16* f :
       {&rec.ySubscriptXSize, &rec.ySubscriptYSize, &rec.ySubscriptXOffset, &rec.ySubscriptYOffset,
        &rec.ySuperscriptXSize, &rec.ySuperscriptYSize, &rec.ySuperscriptXOffset,
        &rec.ySuperscriptYOffset, &rec.yStrikeoutSize, &rec.yStrikeoutPosition}) {
    put16(*f, true);
  }
  // The family class is shown as two numbers, the class in the high byte and the subclass in the
  // low one.
  putByte(offsetof(OS2Record, sFamilyClass), rec.sFamilyClass[0]);
  putByte(offsetof(OS2Record, sFamilyClass) + 1, rec.sFamilyClass[1]);
  for (std::size_t i = 0; i < 10; ++i) putByte(offsetof(OS2Record, panose) + i, rec.panose[i]);
  putBits(rec.ulUnicodeRange1, true);
  putBits(rec.ulUnicodeRange2, true);
  putBits(rec.ulUnicodeRange3, true);
  putBits(rec.ulUnicodeRange4, true);
  // The vendor's four characters are taken whole or not at all; a cut tag would read as another
  // vendor.
  if (has(offsetof(OS2Record, achVendID), 4)) {
    row_[column].SetText(EscapeBytes(std::string_view(rec.achVendID, 4)));
  }
  ++column;
  put16(rec.fsSelection, false);
  put16(rec.usFirstCharIndex, false);
  put16(rec.usLastCharIndex, false);
  put16(rec.sTypoAscender, true);
  put16(rec.sTypoDescender, true);
  put16(rec.sTypoLineGap, true);
  put16(rec.usWinAscent, false);
  put16(rec.usWinDescent, false);
  // The code page ranges came with version 1, so a version 0 table leaves these two cells null.
  putBits(rec.ulCodePageRange1, version >= 1);
  putBits(rec.ulCodePageRange2, version >= 1);
}

// Takes the column by pointer and moves it past all the table's fields, so that Read can go on
// with the next table.
void FaceReader::Extra(const TableBytes& t, const ExtraTable& table, std::size_t* column) {
  std::uint16_t version = 0;
  // The first two bytes are the whole version in OS/2 only. Elsewhere the value has no effect, as
  // those fields ask for version 0.
  if (t.Holds(0, 2)) version = BigEndian16(t.data());
  for (std::size_t i = 0; i < table.count; ++i) {
    const TableField& field = table.fields[i];
    // Advanced before the test, so a skipped field leaves a null cell in its own column.
    Cell& cell = row_[(*column)++];
    if (!t.Holds(field.offset, field.size) || version < field.minVersion) continue;
    const std::uint8_t* p = t.data() + field.offset;
    if (field.size == 4) {
      const std::uint32_t v = BigEndian32(p);
      if (field.form == TableField::kFixed) {
        cell.kind = Cell::Kind::kFixed;
        // The cast brings back the sign: 0xFFF40000 becomes -786432, which is -12.0 in 16.16.
        cell.number = static_cast<std::int32_t>(v);
      } else {
        cell.SetInt(field.form == TableField::kSigned ? std::int64_t{static_cast<std::int32_t>(v)}
                                                      : std::int64_t{v});
      }
    } else {
      const std::uint16_t v = BigEndian16(p);
      cell.SetInt(field.form == TableField::kSigned ? std::int64_t{static_cast<std::int16_t>(v)}
                                                    : std::int64_t{v});
    }
  }
}

}  // namespace

// Names may repeat and come in any order. An empty list, an empty item, a trailing comma or a
// space around a name makes the result false, and *tables then holds only the bits met so far.
bool ParseTableList(std::string_view list, unsigned* tables) {
  *tables = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = list.find(',', at);
    std::string name(list.substr(at, comma == std::string_view::npos ? list.npos : comma - at));
    // Changes ASCII letters only, whatever the locale, so "OS/2" and "os/2" match alike.
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (name == "head")
      *tables |= kHeadFields;
    else if (name == "hhea")
      *tables |= kHheaFields;
    else if (name == "vhea")
      *tables |= kVheaFields;
    else if (name == "maxp")
      *tables |= kMaxpFields;
    else if (name == "post")
      *tables |= kPostFields;
    else if (name == "os2" || name == "os/2")
      *tables |= kOs2Fields;
    else
      return false;
    if (comma == std::string_view::npos) return true;
    at = comma + 1;
  }
}

// Gives the width and order of the row that ReadFaces expects: the fixed titles, path, index, the
// selected extra fields, and the error in last place.
std::vector<std::string> RecordColumns(unsigned tables) {
  std::vector<std::string> columns(std::begin(kColumnTitles), std::end(kColumnTitles));
  columns.emplace_back("Chemin");
  columns.emplace_back("Index");
  for (const ExtraTable& e : kExtraTables) {
    if ((tables & e.bit) == 0) continue;
    for (std::size_t i = 0; i < e.count; ++i) columns.emplace_back(e.fields[i].title);
  }
  columns.emplace_back("Erreur");
  return columns;
}

int MemorySource::ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst) {
  // All or nothing: a request that runs past the end copies no byte. Testing the offset first
  // keeps the subtraction from wrapping.
  if (offset > bytes_.size() || n > bytes_.size() - offset) return kIoReadShort;
  std::memcpy(dst, bytes_.data() + offset, n);
  return 0;
}

namespace {

/// pread() of all n bytes; 0 or the code of the failure.
int ReadFully(int fd, std::uint64_t offset, std::size_t n, std::uint8_t* dst) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, dst, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return IoCodeFromErrno(errno);
    if (got == 0) return kIoReadShort;  // the file shrank since its size was taken
    // pread may return less than asked, so pointer, count and offset advance together until
    // nothing is left.
    dst += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return 0;
}

}  // namespace

// The first read that starts within the first 4096 bytes loads them all, so the header and
// directory reads that follow usually need no system call.
int FileSource::ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst) {
  constexpr std::size_t kHeadSize = 4096;
  if (!headRead_ && offset < kHeadSize) {
    // Set before the attempt, so a failed load is not tried again; later reads then find head_
    // empty and go to the file.
    headRead_ = true;
    head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeadSize)));
    if (const int code =
            ReadFully(fd_, 0, head_.size(), reinterpret_cast<std::uint8_t*>(head_.data()));
        code != 0) {
      head_.clear();
      return code;
    }
  }
  // The request must lie wholly in the cached part: 16 bytes at 4090 exceed the 6 that remain and
  // are read from the file in one piece.
  if (offset <= head_.size() && n <= head_.size() - offset) {
    std::memcpy(dst, head_.data() + offset, n);
    return 0;
  }
  return ReadFully(fd_, offset, n, dst);
}

std::string ErrorText(int code, std::string_view detail) {
  // Code 0 marks a fault found in the font itself, with no system message: the detail alone
  // follows, as in "Erreur : collection sans fonte".
  if (code == 0) return "Erreur : " + std::string(detail);
  std::string text = "Erreur N°" + std::to_string(code) + " : " + IoMessage(code);
  if (!detail.empty()) {
    text += " (";
    text += detail;
    text += ')';
  }
  return text;
}

// Calls emit once per row, reusing the same row, so emit must take what it needs before it
// returns. Its false result ends the file at once and is passed on.
bool ReadFaces(ByteSource& source, unsigned tables, std::vector<Cell>& row,
               const std::function<bool()>& emit) {
  FaceReader face(source, tables, row);
  std::string bytes;
  CollectionHeader header{};
  // A file too short or unreadable here is not reported yet; it is read as a single font below,
  // and that reading sets the error.
  if (source.Size() >= sizeof header &&
      source.ReadAt(0, sizeof header, reinterpret_cast<std::uint8_t*>(&header)) == 0 &&
      TagIs(header.ttcTag, "ttcf")) {
    ToHost32(header.numFonts);
    const std::uint64_t announced = HostValue(header.numFonts);
    // Counts the whole 4-byte offsets after the header, so a false font count cannot drive the
    // loop beyond the file.
    const std::uint64_t held = (source.Size() - sizeof header) / 4;
    const std::uint64_t members = std::min(announced, held);
    constexpr std::uint64_t kChunk = 1024;  // member offsets are read this many at a time
    for (std::uint64_t first = 0; first < members; first += kChunk) {
      const std::uint64_t n = std::min(kChunk, members - first);
      // Must come before Fetch, which writes its error only into a null cell; the previous
      // member's error would otherwise hide it.
      face.ClearFontCells();
      if (!face.Fetch(sizeof header + first * 4, n * 4, &bytes, "offsets des membres")) {
        // The index of the first member whose offset could not be read; one row stands for all the
        // members left.
        row[kIndexColumn].SetInt(static_cast<std::int64_t>(first));
        return emit();
      }
      for (std::uint64_t i = 0; i < n; ++i) {
        face.Read(BigEndian32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + i * 4));
        // Set after Read, which clears this cell along with the font's values.
        row[kIndexColumn].SetInt(static_cast<std::int64_t>(first + i));
        if (!emit()) return false;
      }
    }
    if (announced == 0) {  // the file still gets its row
      face.ClearFontCells();
      face.Fail(0, "collection sans fonte");
      return emit();
    }
    // Adds one row after those of the members found: a file of 32 bytes that announces 10 fonts
    // holds 5 offsets, so it gives 5 member rows and then this one.
    if (announced > held) {
      face.ClearFontCells();
      face.Fail(kIoReadShort, "la collection annonce " + std::to_string(announced) +
                                  " fontes, le fichier en contient " + std::to_string(held));
      return emit();
    }
    return true;
  }
  // A plain font starts at offset 0, and its index cell stays null, unlike that of a collection's
  // first member, which is 0.
  face.Read(0);
  return emit();
}

}  // namespace vz
