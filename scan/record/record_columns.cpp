// SPDX-License-Identifier: MIT
#include "scan/record/record_columns.h"

#include <locale.h>
#include <string.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "scan/base/io_error.h"
#include "scan/record/name_text.h"
#include "scan/sfnt/column_titles.h"
#include "scan/sfnt/os2_layout.h"
#include "scan/sfnt/sfnt_layouts.h"

namespace vz {
namespace {

/// The system's reason for the errno `err` in the language of the process's
/// locale (strerror), or in English where that text is not UTF-8.
std::string SystemReason(int err) {
  // Copied at once, because a later strerror call may overwrite the text it returned.
  std::string text = std::strerror(err);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, i);
    // One invalid sequence is enough to drop the whole text, as happens with accented letters in a
    // Latin-1 locale.
    if (length == 0) {
      // Made on the first need and kept for the life of the process; if it cannot be made, the
      // bare errno number is given.
      static const locale_t english = ::newlocale(LC_ALL_MASK, "C", nullptr);
      return english != nullptr ? ::strerror_l(err, english) : "errno " + std::to_string(err);
    }
    i += length;
  }
  return text;
}

// A two-byte field present from version 0 on; the values are the title, offset, size, form and
// first version.
#define VZ_F16(T, f, title, form) \
  { title, offsetof(T, f), 2, TableField::form, 0 }
// The order of entries in these lists is both the order of the columns and the order in which
// DecodeExtraValues fills cells. The offsets come from the layout structs, so those must match the
// table's bytes exactly.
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
// OS2Tail describes what follows OS2Record, so its offsets have to be moved by that record's size
// to count from the start of the table.
constexpr std::size_t kTail = sizeof(OS2Record);
// The last number is the first table version that has the field: a version 4 table leaves both
// optical sizes null, even when it is long enough to hold them.
constexpr TableField kOs2TableFields[] = {
    {"OS/2.sxHeight", kTail + offsetof(OS2Tail, sxHeight), 2, TableField::kSigned, 2},
    {"OS/2.sCapHeight", kTail + offsetof(OS2Tail, sCapHeight), 2, TableField::kSigned, 2},
    {"OS/2.usDefaultChar", kTail + offsetof(OS2Tail, usDefaultChar), 2, TableField::kUnsigned, 2},
    {"OS/2.usBreakChar", kTail + offsetof(OS2Tail, usBreakChar), 2, TableField::kUnsigned, 2},
    {"OS/2.usMaxContext", kTail + offsetof(OS2Tail, usMaxContext), 2, TableField::kUnsigned, 2},
    {"OS/2.usLowerOpticalPointSize", kTail + offsetof(OS2Tail, usLowerOpticalPointSize), 2,
     TableField::kUnsigned, 5},
    {"OS/2.usUpperOpticalPointSize", kTail + offsetof(OS2Tail, usUpperOpticalPointSize), 2,
     TableField::kUnsigned, 5},
};
constexpr TableField kPostTableFields[] = {
    {"post.italicAngle", offsetof(PostTable, italicAngle), 4, TableField::kFixed, 0},
    VZ_F16(PostTable, underlinePosition, "post.underlinePosition", kSigned),
    VZ_F16(PostTable, underlineThickness, "post.underlineThickness", kSigned),
    {"post.isFixedPitch", offsetof(PostTable, isFixedPitch), 4, TableField::kUnsigned, 0},
};
// Shares its struct with hhea; only the titles differ.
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
// Read whole and decoded by ReadFvar; offsets and sizes are not used.
constexpr TableField kFvarTableFields[] = {
    {"fvar.axes", 0, 0, TableField::kUnsigned, 0},
    {"fvar.instances", 0, 0, TableField::kUnsigned, 0},
};

// Read by ReadLayoutValues from the script and feature lists of GSUB and GPOS.
constexpr TableField kLayoutTableFields[] = {
    {"layout.scripts", 0, 0, TableField::kUnsigned, 0},
    {"layout.features", 0, 0, TableField::kUnsigned, 0},
    {"layout.languages", 0, 0, TableField::kUnsigned, 0},
};

// The order here sets the order of the column groups, whatever order the user lists the tables in.
constexpr ExtraTable kExtraTables[] = {
    {kHeadFields, "head", nullptr, kHeadTableFields},
    {kHheaFields, "hhea", nullptr, kHheaTableFields},
    {kMaxpFields, "maxp", nullptr, kMaxpTableFields},
    {kOs2Fields, "OS/2", "os2", kOs2TableFields},
    {kPostFields, "post", nullptr, kPostTableFields},
    {kVheaFields, "vhea", nullptr, kVheaTableFields},
    {kFvarFields, "fvar", nullptr, kFvarTableFields, true},
    {kLayoutFields, "GSUB", "layout", kLayoutTableFields, true, "GPOS"},
};

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return out;
}

}  // namespace

std::size_t ExtraTable::Prefix() const {
  // The result is how many leading bytes reach the end of the farthest field. It is at least 2,
  // since decoding needs the version; fvar, whose entries have size 0, gives exactly 2.
  std::size_t end = 2;  // the version
  for (const TableField& f : fields) end = std::max(end, f.offset + f.size);
  return end;
}

// An entry with a second tag goes by its alias, which must then be set, as a string cannot be
// built from a null pointer. Otherwise the tag is lowered: "OS/2" gives "os/2".
std::string ExtraTable::Name() const { return second != nullptr ? alias : AsciiLower(tag); }

std::span<const ExtraTable> ExtraTables() { return kExtraTables; }

bool ParseTableList(std::string_view list, unsigned* tables) {
  *tables = 0;
  // `at` is the start of the current item. An empty item matches no table, so an empty list and
  // "head," are both refused, while a name given twice just sets its bit again.
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = list.find(',', at);
    const std::string name =
        AsciiLower(list.substr(at, comma == std::string_view::npos ? list.npos : comma - at));
    const auto named =
        std::find_if(std::begin(kExtraTables), std::end(kExtraTables), [&](const ExtraTable& e) {
          // "os2" and "os/2" both match through the alias, but "gsub" does not: that entry answers
          // to "layout" alone.
          return name == e.Name() || (e.alias != nullptr && name == e.alias);
        });
    // The bits of the names before the unknown one are already in `*tables`, so the caller should
    // use it only after true.
    if (named == std::end(kExtraTables)) return false;
    *tables |= named->bit;
    if (comma == std::string_view::npos) return true;
    // At most the length of the list, even after a final comma, so the next substr stays in range.
    at = comma + 1;
  }
}

std::vector<std::uint16_t> NameColumnIds(const NameIdList& names) {
  // An explicit list keeps its own order and any duplicates; with `all`, the ids come in the order
  // of kNamedIds and `names.ids` is ignored.
  if (!names.all) return names.ids;
  std::vector<std::uint16_t> ids;
  for (const NamedId& n : kNamedIds) ids.push_back(n.id);
  return ids;
}

std::vector<std::string> RecordColumns(const RecordOptions& options) {
  // A title's position is its column number, so code that fills rows by position must follow the
  // same order and the same options.
  std::vector<std::string> columns(kColumnTitles.begin(), kColumnTitles.end());
  columns.emplace_back("Chemin");
  columns.emplace_back("Index");
  for (const ExtraTable& e : kExtraTables) {
    if ((options.tables & e.bit) == 0) continue;
    for (const TableField& f : e.fields) columns.emplace_back(f.title);
  }
  for (const std::uint16_t id : NameColumnIds(options.names)) columns.push_back(NameIdTitle(id));
  if (options.names.all) columns.emplace_back("name.other");
  if (options.coverage) {
    for (const char* title : {"cmap.characters", "cmap.scripts", "cmap.languages"})
      columns.emplace_back(title);
  }
  if (options.fingerprint) columns.emplace_back(kFingerprintTitle);
  // Added whatever the options, and kept last.
  columns.emplace_back("Erreur");
  return columns;
}

std::string ErrorText(int code, std::string_view detail, int err) {
  // Code 0 marks a fault with no numbered message, such as a read refused for the file's bound;
  // the detail is then the whole reason, and `err` is not shown.
  if (code == 0) return "Erreur : " + std::string(detail);
  std::string text = "Erreur N°" + std::to_string(code) + " : " + IoMessage(code);
  // The brackets hold the detail, the system's reason, or both joined by " : "; with neither, they
  // are left out.
  if (!detail.empty() || err != 0) {
    text += " (";
    text += detail;
    if (err != 0) {
      if (!detail.empty()) text += " : ";
      text += SystemReason(err);
    }
    text += ')';
  }
  return text;
}

std::string ErrorText(const ReadFault& fault) {
  return ErrorText(fault.code, fault.detail, fault.err);
}

}  // namespace vz
