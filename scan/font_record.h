// SPDX-License-Identifier: MIT
// The decoded record of a font face, for the csv and jsonl rows: the columns
// of the report as values, read by a reader that checks every offset and
// length against its buffer and never reads outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

/// One value of a row.
struct Cell {
  enum class Kind : std::uint8_t {
    kNull,   ///< absent: empty in csv, null in jsonl
    kInt,    ///< `number`
    kBits,   ///< `number`, an unsigned 32-bit bit range: 0x-prefixed hex in csv
    kFixed,  ///< `number` holds a signed 16.16 value, written in decimal
    kText,   ///< `text`, UTF-8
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
};

/// The tables whose fields --tables adds, one bit each; their columns come
/// in this order.
enum TableFieldSet : unsigned {
  kHeadFields = 1u << 0,
  kHheaFields = 1u << 1,
  kMaxpFields = 1u << 2,
  kOs2Fields = 1u << 3,
  kPostFields = 1u << 4,
  kVheaFields = 1u << 5,
};

/// Parses a comma-separated list of "head", "hhea", "vhea", "maxp", "post",
/// "os2" (ASCII case ignored; "OS/2" also counts); false for an unknown or empty name.
bool ParseTableList(std::string_view list, unsigned* tables);

/// Positions of the fixed columns of a row.
inline constexpr std::size_t kNameColumn = 0;  ///< "Nom Fichier"
inline constexpr std::size_t kSizeColumn = 1;  ///< "Taille"
inline constexpr std::size_t kDateColumn = 2;  ///< "Date"
inline constexpr std::size_t kFirstFontColumn = 3;
inline constexpr std::size_t kPathColumn = 49;   ///< "Chemin"
inline constexpr std::size_t kIndexColumn = 50;  ///< "Index"

/// The titles of a row: the report's 49, "Chemin", "Index", the fields of
/// `tables` ("head.unitsPerEm"...), "Erreur" last.
std::vector<std::string> RecordColumns(unsigned tables);

/// Where a font file's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  /// Reads n bytes at `offset` into dst; offset + n never exceeds Size().
  /// Returns 0, or the error code (IoCodeFromErrno) of a failed read.
  virtual int ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst) = 0;
};

/// Bytes already in memory.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  int ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst) override;

 private:
  std::string_view bytes_;
};

/// An open regular file, read with pread(); its first bytes are read once
/// and kept, since a font's directory and most of its small tables lie there.
class FileSource : public ByteSource {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  int ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst) override;

 private:
  int fd_;
  std::uint64_t size_;
  std::string head_;
  bool headRead_ = false;
};

/// Reads the faces of one font file into `row`: once for a font, once per
/// member for a collection ("ttcf", its member's number in "Index"). Each
/// face fills the font columns (naming, OS/2, Index, table fields, Erreur;
/// the file columns are the caller's) and then `emit` runs; a false from
/// `emit` ends the reading. The work is bounded by the file's size whatever
/// it says. Returns false when `emit` did.
bool ReadFaces(ByteSource& source, unsigned tables, std::vector<Cell>& row,
               const std::function<bool()>& emit);

/// The text of an "Erreur" cell: "Erreur N°<code> : <message> (<detail>)",
/// or "Erreur : <detail>" for code 0, a fault of the file that no read met.
std::string ErrorText(int code, std::string_view detail = {});

}  // namespace vz
