// SPDX-License-Identifier: MIT
// The columns of the csv and jsonl rows: the cell type, the fixed columns,
// and the table of the extra tables' fields that drives both the columns
// that --tables adds and the parsing of its list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan/base/read_fault.h"
#include "scan/record/record_options.h"
#include "scan/sfnt/name_ids.h"

namespace vz {

/// One value of a row.
struct Cell {
  enum class Kind : std::uint8_t {
    kNull,   ///< absent: empty in csv, null in jsonl
    kInt,    ///< `number`
    kBits,   ///< `number`, an unsigned 32-bit bit range: 0x-prefixed hex in csv
    kFixed,  ///< `number` holds a signed 16.16 value, written in decimal
    kText,   ///< `text`, UTF-8
    kJson,   ///< `text` holds a JSON value (an array, an object), written as is in jsonl
  };
  Kind kind = Kind::kNull;
  std::int64_t number = 0;
  std::string text;

  void SetNull() {
    kind = Kind::kNull;
    text.clear();
  }
  void SetInt(std::int64_t v) {
    kind = Kind::kInt;
    number = v;
  }
  void SetText(std::string v) {
    kind = Kind::kText;
    text = std::move(v);
  }
  void SetJson(std::string v) {
    kind = Kind::kJson;
    text = std::move(v);
  }
};

/// A field of an extra table: its column title and where and how it is read.
struct TableField {
  const char* title;
  std::size_t offset;
  std::uint8_t size;  // 2 or 4
  enum : std::uint8_t { kUnsigned, kSigned, kFixed } form;
  std::uint16_t minVersion;  // for OS/2: the table version that holds it
};

/// An extra table: its bit, the tag it is read from, the other name that
/// --tables accepts for it, and its fields in column order.
struct ExtraTable {
  unsigned bit;
  const char* tag;
  const char* alias;  ///< nullptr when the lowercase tag is its only name
  std::span<const TableField> fields;
  /// Whether its own reader gives the fields' values (fvar, read whole; the
  /// layout lists, read piece by piece); otherwise they are read at their offsets.
  bool whole = false;
  /// A second table read for the same fields (GPOS beside GSUB). Such a pair
  /// is named by its alias alone ("layout").
  const char* second = nullptr;
  /// The name --tables gives it: its alias for a pair, else its lowercase tag.
  std::string Name() const;
  /// The bytes from the table's start that hold all of its fields.
  std::size_t Prefix() const;
};

/// The extra tables in column order.
std::span<const ExtraTable> ExtraTables();

/// Parses a comma-separated list of "head", "hhea", "vhea", "maxp", "post",
/// "os2", "fvar", "layout" (ASCII case ignored; "OS/2" also counts); false
/// for an unknown or empty name.
bool ParseTableList(std::string_view list, unsigned* tables);

/// Positions of the fixed columns of a row.
inline constexpr std::size_t kNameColumn = 0;  ///< "Nom Fichier"
inline constexpr std::size_t kSizeColumn = 1;  ///< "Taille"
inline constexpr std::size_t kDateColumn = 2;  ///< "Date"
inline constexpr std::size_t kFirstFontColumn = 3;
inline constexpr std::size_t kFirstOS2Column = kFirstFontColumn + 4;
inline constexpr std::size_t kPathColumn = 49;   ///< "Chemin"
inline constexpr std::size_t kIndexColumn = 50;  ///< "Index"

/// The name IDs that have a name.* column, in column order: those of the
/// list, or under `all` the IDs that OpenType names (0..25), which a
/// "name.other" column then follows.
std::vector<std::uint16_t> NameColumnIds(const NameIdList& names);

/// The titles of a row: the report's 49, "Chemin", "Index", the fields of
/// the tables ("head.unitsPerEm"..., "fvar.axes"), the name.* columns, the
/// cmap.* columns, "sfnt.fingerprint" when asked, "Erreur" last.
std::vector<std::string> RecordColumns(const RecordOptions& options);

/// The number of cmap.* columns that --coverage adds.
inline constexpr std::size_t kCoverageColumns = 3;
/// The number of layout.* columns that --tables layout adds.
inline constexpr std::size_t kLayoutColumns = 3;

/// The title of the column that RecordOptions::fingerprint adds.
inline constexpr std::string_view kFingerprintTitle = "sfnt.fingerprint";

/// The text of an "Erreur" cell: "Erreur N°<code> : <message> (<detail>)",
/// or "Erreur : <detail>" for code 0, a fault of the file that no read met.
/// With the errno `err` of a failed system call, its reason follows the
/// detail: "(<detail> : <reason>)", or "(<reason>)" without a detail.
std::string ErrorText(int code, std::string_view detail = {}, int err = 0);

/// The text of an "Erreur" cell for a fault of a read or a decoding.
std::string ErrorText(const ReadFault& fault);

}  // namespace vz
