// SPDX-License-Identifier: MIT
// The face reader in three steps: the table directory, the wanted tables
// (the naming records and chosen strings, the fixed starts of the others),
// then their values. Members of a collection that share a face or a naming
// table share its reading.
#include "scan/face_reader.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "scan/face_names.h"
#include "scan/face_values.h"
#include "scan/io_error.h"
#include "scan/name_text.h"
#include "scan/os2_layout.h"
#include "scan/sfnt_layouts.h"

namespace vz {
namespace {

/// The tags a face is read for; the index is the table's slot.
constexpr const char* kReadTags[] = {"name", "OS/2", "head", "hhea", "maxp", "post", "vhea"};
constexpr std::size_t kSlots = std::size(kReadTags);
constexpr std::size_t kNameSlot = 0, kOs2Slot = 1;

std::size_t SlotOfTag(const char* tag) {
  for (std::size_t i = 0; i < kSlots; ++i)
    if (std::strcmp(kReadTags[i], tag) == 0) return i;
  return 0;
}

/// Where a table lies: its offset, and how many of its bytes the file holds.
struct TableSpan {
  bool present = false;
  std::uint64_t offset = 0;
  std::uint64_t held = 0;
};

/// Faces and naming tables kept per file for the members that share them.
constexpr std::size_t kKeptEntries = 16;

/// The bytes at the start of a table that hold every field read from it.
std::size_t FixedStart(std::size_t slot) {
  if (slot == kOs2Slot) return sizeof(OS2Record) + sizeof(OS2Tail);
  for (const ExtraTable& e : ExtraTables())
    if (SlotOfTag(e.tag) == slot) return e.Prefix();
  return 0;
}

bool IsSfntVersion(const Field32& version) {
  const std::uint32_t v = BigEndian32(version.raw);
  return v == 0x00010000u || v == 0x4F54544Fu /* OTTO */ || v == 0x74727565u /* true */;
}

class FaceReader {
 public:
  FaceReader(ByteSource& source, unsigned tables, std::vector<Cell>& row)
      : reads_(source), tables_(tables), row_(row), errorColumn_(row.size() - 1) {}

  /// Reads the face whose offset table starts at `offset` into the row; for
  /// the member `*member` of a collection, false when the offset does not
  /// lead to an sfnt header (the row then says so).
  bool Read(std::uint64_t offset, const std::uint64_t* member);
  /// Reads the collection header; false when the file is not a collection.
  bool ReadCollectionHeader(CollectionHeader* header);
  /// Reads the offsets of members first to first + n - 1 into `out`.
  bool ReadMemberOffsets(std::uint64_t first, std::uint64_t n, std::string* out);
  FileReads& Reads() { return reads_; }
  void ClearFontCells() {
    for (std::size_t i = kFirstFontColumn; i < row_.size(); ++i) {
      if (i != kPathColumn) row_[i].SetNull();
    }
    error_ = {};
  }
  /// Sets the Erreur cell of a row that holds nothing else.
  void FailRow(int code, std::string detail) {
    ClearFontCells();
    error_.Fail(code, std::move(detail));
    PutError();
  }

 private:
  bool ReadDirectory(std::uint64_t offset, const std::uint64_t* member, TableSpan (&spans)[kSlots]);
  void ReadNames(const TableSpan& span);
  void ReadFixedStarts(const TableSpan (&spans)[kSlots]);
  bool Wanted(std::size_t slot) const;
  void PutError() {
    if (error_.set) row_[errorColumn_].SetText(ErrorText(error_.code, error_.detail));
  }

  FileReads reads_;
  unsigned tables_;
  std::vector<Cell>& row_;
  std::size_t errorColumn_;
  FirstError error_;
  std::string bytes_;
  std::string starts_[kSlots];
  std::map<std::pair<std::uint64_t, std::uint64_t>, NameValues> names_;
  std::map<std::uint64_t, std::vector<Cell>> faces_;
};

bool FaceReader::Read(std::uint64_t offset, const std::uint64_t* member) {
  ClearFontCells();
  if (const auto kept = faces_.find(offset); kept != faces_.end()) {
    for (std::size_t i = kFirstFontColumn; i < row_.size(); ++i) {
      if (i != kPathColumn) row_[i] = kept->second[i];
    }
    return true;
  }
  TableSpan spans[kSlots];
  if (!ReadDirectory(offset, member, spans)) {
    PutError();
    return member == nullptr;
  }
  if (spans[kNameSlot].present) ReadNames(spans[kNameSlot]);
  ReadFixedStarts(spans);
  PutError();
  if (member != nullptr) {
    if (faces_.size() >= kKeptEntries) faces_.clear();
    faces_.emplace(offset, row_);
  }
  return true;
}

bool FaceReader::ReadDirectory(std::uint64_t offset, const std::uint64_t* member,
                               TableSpan (&spans)[kSlots]) {
  OffsetTable header{};
  if (member != nullptr && reads_.Held(offset, sizeof header) < sizeof header) {
    error_.Fail(0, "le membre " + std::to_string(*member) + " ne mène pas à une fonte");
    return false;
  }
  if (!reads_.Fetch(offset, sizeof header, &bytes_, "table des offsets", error_)) return false;
  std::memcpy(&header, bytes_.data(), sizeof header);
  if (member != nullptr && !IsSfntVersion(header.sfntVersion)) {
    error_.Fail(0, "le membre " + std::to_string(*member) + " ne mène pas à une fonte");
    return false;
  }
  ToHost16(header.numTables);
  // A directory that the file cuts short keeps the records it holds.
  reads_.Fetch(offset + sizeof header, std::uint64_t{HostValue(header.numTables)} * 16, &bytes_,
               "répertoire des tables", error_);
  for (std::size_t i = 0; i < bytes_.size() / sizeof(TableRecord); ++i) {
    TableRecord rec{};
    std::memcpy(&rec, bytes_.data() + i * sizeof rec, sizeof rec);
    ToHost32(rec.offset);
    ToHost32(rec.length);
    if (std::uint64_t{HostValue(rec.offset)} + HostValue(rec.length) > reads_.Size()) {
      error_.Fail(kIoReadShort, "table « " + EscapeBytes(std::string_view(rec.tag.raw, 4)) +
                                    " » hors du fichier");
    }
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
      if (std::memcmp(rec.tag.raw, kReadTags[slot], 4) != 0) continue;
      // The last record of a tag wins.
      spans[slot] = {true, HostValue(rec.offset),
                     reads_.Held(HostValue(rec.offset), HostValue(rec.length))};
    }
  }
  return true;
}

void FaceReader::ReadNames(const TableSpan& span) {
  const auto key = std::make_pair(span.offset, span.held);
  auto kept = names_.find(key);
  if (kept == names_.end()) {
    if (names_.size() >= kKeptEntries) names_.clear();
    kept = names_.emplace(key, ReadNameValues(reads_, span.offset, span.held)).first;
  }
  for (std::size_t i = 0; i < 4; ++i) row_[kFirstFontColumn + i] = kept->second.cells[i];
  error_.Fail(kept->second.error);
}

bool FaceReader::Wanted(std::size_t slot) const {
  if (slot == kOs2Slot) return true;
  for (const ExtraTable& e : ExtraTables())
    if ((tables_ & e.bit) != 0 && SlotOfTag(e.tag) == slot) return true;
  return false;
}

void FaceReader::ReadFixedStarts(const TableSpan (&spans)[kSlots]) {
  for (std::size_t slot = kOs2Slot; slot < kSlots; ++slot) {
    starts_[slot].clear();
    if (!spans[slot].present || !Wanted(slot)) continue;
    reads_.Fetch(spans[slot].offset, std::min<std::uint64_t>(spans[slot].held, FixedStart(slot)),
                 &starts_[slot], kReadTags[slot], error_);
  }
  if (spans[kOs2Slot].present) DecodeOS2Values(starts_[kOs2Slot], &row_[kFirstOS2Column]);
  std::size_t column = kIndexColumn + 1;
  for (const ExtraTable& e : ExtraTables()) {
    if ((tables_ & e.bit) == 0) continue;
    const std::size_t slot = SlotOfTag(e.tag);
    if (spans[slot].present) DecodeExtraValues(starts_[slot], e, &row_[column]);
    column += e.fields.size();
  }
}

bool FaceReader::ReadCollectionHeader(CollectionHeader* header) {
  FirstError ignored;  // a file that cannot be read as one is read as a font
  if (reads_.Held(0, sizeof *header) < sizeof *header ||
      !reads_.Fetch(0, sizeof *header, &bytes_, "en-tête", ignored)) {
    return false;
  }
  std::memcpy(header, bytes_.data(), sizeof *header);
  return TagIs(header->ttcTag, "ttcf");
}

bool FaceReader::ReadMemberOffsets(std::uint64_t first, std::uint64_t n, std::string* out) {
  ClearFontCells();
  if (reads_.Fetch(sizeof(CollectionHeader) + first * 4, n * 4, out, "offsets des membres",
                   error_)) {
    return true;
  }
  PutError();
  return false;
}

/// Runs one reading step; memory running out ends the file with that row's Erreur.
template <typename Step>
bool Guarded(FaceReader& face, Step&& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    face.FailRow(0, "mémoire insuffisante pour lire ce fichier");
    return false;
  }
}

bool ReadMembers(FaceReader& face, CollectionHeader header, std::vector<Cell>& row,
                 const std::function<bool()>& emit) {
  ToHost32(header.numFonts);
  const std::uint64_t announced = HostValue(header.numFonts);
  const std::uint64_t held = (face.Reads().Size() - sizeof header) / 4;
  const std::uint64_t members = std::min(announced, held);
  constexpr std::uint64_t kChunk = 1024;  // member offsets are read this many at a time
  std::string offsets;
  for (std::uint64_t first = 0; first < members; first += kChunk) {
    const std::uint64_t n = std::min(kChunk, members - first);
    if (!Guarded(face, [&] { return face.ReadMemberOffsets(first, n, &offsets); })) {
      row[kIndexColumn].SetInt(static_cast<std::int64_t>(first));
      return emit();
    }
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::uint64_t index = first + i;
      const std::uint64_t at =
          BigEndian32(reinterpret_cast<const std::uint8_t*>(offsets.data()) + i * 4);
      const bool isFace = Guarded(face, [&] { return face.Read(at, &index); });
      row[kIndexColumn].SetInt(static_cast<std::int64_t>(index));
      if (!isFace || face.Reads().Exhausted()) return emit();
      if (!emit()) return false;
    }
  }
  if (announced == 0) {  // the file still gets its row
    face.FailRow(0, "collection sans fonte");
    return emit();
  }
  if (announced > held) {
    face.FailRow(kIoReadShort, "la collection annonce " + std::to_string(announced) +
                                   " fontes, le fichier en contient " + std::to_string(held));
    return emit();
  }
  return true;
}

}  // namespace

bool ReadFaces(ByteSource& source, unsigned tables, std::vector<Cell>& row,
               const std::function<bool()>& emit) {
  FaceReader face(source, tables, row);
  CollectionHeader header{};
  bool collection = false;
  if (!Guarded(face, [&] { return collection = face.ReadCollectionHeader(&header), true; }))
    return emit();
  if (collection) return ReadMembers(face, header, row, emit);
  Guarded(face, [&] { return face.Read(0, nullptr); });
  return emit();
}

}  // namespace vz
