// SPDX-License-Identifier: MIT
// The face reader in three steps: the table directory, the wanted tables
// (the naming records and chosen strings, the fixed starts of the others),
// then their values. Members of a collection that share a face or a naming
// table share its reading.
#include "scan/record/face_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "scan/base/io_error.h"
#include "scan/record/face_coverage.h"
#include "scan/record/face_layout.h"
#include "scan/record/face_names.h"
#include "scan/record/face_values.h"
#include "scan/record/name_text.h"
#include "scan/record/row_text.h"
#include "scan/record/web_font.h"
#include "scan/sfnt/fvar_table.h"
#include "scan/sfnt/os2_layout.h"
#include "scan/sfnt/sfnt_layouts.h"
#include "scan/sfnt/table_bytes.h"

namespace vz {
namespace {

/// The tags a face is read for; the index is the table's slot.
constexpr const char* kReadTags[] = {"name", "OS/2", "head", "hhea", "maxp", "post",
                                     "vhea", "fvar", "cmap", "GSUB", "GPOS"};
constexpr std::size_t kSlots = std::size(kReadTags);
constexpr std::size_t kNameSlot = 0, kOs2Slot = 1, kHeadSlot = 2, kFvarSlot = 7, kCmapSlot = 8,
                      kGsubSlot = 9, kGposSlot = 10;

/// kReadTags as numbers, the first byte highest, compared with a record's tag.
constexpr std::uint32_t TagNumber(const char* tag) {
  return std::uint32_t{static_cast<unsigned char>(tag[0])} << 24 |
         std::uint32_t{static_cast<unsigned char>(tag[1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(tag[2])} << 8 |
         static_cast<unsigned char>(tag[3]);
}
constexpr auto kReadTagValues = [] {
  std::array<std::uint32_t, kSlots> values{};
  for (std::size_t i = 0; i < kSlots; ++i) values[i] = TagNumber(kReadTags[i]);
  return values;
}();

std::size_t SlotOfTag(const char* tag) {
  for (std::size_t i = 0; i < kSlots; ++i)
    if (std::strcmp(kReadTags[i], tag) == 0) return i;
  return 0;
}

/// Faces and naming tables kept per file for the members that share them.
constexpr std::size_t kKeptEntries = 16;

/// The bytes at the start of a table that hold every field read from it.
std::size_t FixedStart(std::size_t slot) {
  if (slot == kOs2Slot) return sizeof(OS2Record) + sizeof(OS2Tail);
  for (const ExtraTable& e : ExtraTables())
    if (SlotOfTag(e.tag) == slot) return e.Prefix();
  return 0;
}

/// The fingerprint of a face: FNV-1a, 64 bits, over the bytes given.
struct FingerprintHash {
  std::uint64_t value = 0xCBF29CE484222325u;
  void Add(std::string_view bytes) {
    for (const char b : bytes) {
      value ^= static_cast<std::uint8_t>(b);
      value *= 0x100000001B3u;
    }
  }
  template <typename Byte, std::size_t n>
  void Add(const Byte (&bytes)[n]) {
    Add(std::string_view(reinterpret_cast<const char*>(bytes), n));
  }
};

bool IsSfntVersion(const Field32& version) {
  const std::uint32_t v = BigEndian32(version.raw);
  return v == 0x00010000u || v == 0x4F54544Fu /* OTTO */ || v == 0x74727565u /* true */;
}

/// Whether the fixed start of the table of `slot` is read: OS/2's always,
/// the others' when --tables asks for them (those read whole aside).
bool ReadsStart(const RecordOptions& options, std::size_t slot) {
  if (slot == kOs2Slot) return true;
  for (const ExtraTable& e : ExtraTables())
    if (!e.whole && (options.tables & e.bit) != 0 && SlotOfTag(e.tag) == slot) return true;
  return false;
}

/// Whether a face reads the table `tag` at all.
bool ReadsTable(const RecordOptions& options, const char* tag) {
  const std::size_t slot = SlotOfTag(tag);
  if (std::strcmp(kReadTags[slot], tag) != 0) return false;
  switch (slot) {
    case kNameSlot:
      return true;
    case kFvarSlot:
      return (options.tables & kFvarFields) != 0;
    case kCmapSlot:
      return options.ReadsCmap();
    case kGsubSlot:
    case kGposSlot:
      return options.ReadsLayout();
    default:
      return ReadsStart(options, slot);
  }
}

class FaceReader {
 public:
  /// `fileError`, when given, is a fault of the whole file that each face's
  /// row shows first.
  FaceReader(ByteSource& source, const RecordOptions& options, std::vector<Cell>& row,
             const ReadFault* fileError = nullptr)
      : reads_(source),
        options_(options),
        row_(row),
        fileError_(fileError),
        errorColumn_(row.size() - 1),
        fingerprintColumn_(errorColumn_ - (options.fingerprint ? 1 : 0)),
        coverageColumn_(fingerprintColumn_ - (options.coverage ? kCoverageColumns : 0)) {
    std::size_t column = kIndexColumn + 1;
    for (const ExtraTable& e : ExtraTables()) {
      if (e.bit == kFvarFields) fvarColumn_ = column;
      if (e.bit == kLayoutFields) layoutColumn_ = column;
      if ((options.tables & e.bit) != 0) column += e.fields.size();
    }
    namesColumn_ = column;
  }

  /// Reads the face whose offset table starts at `offset` into the row; for
  /// the member `*member` of a collection, false when the offset does not
  /// lead to an sfnt header (the row then says so).
  bool Read(std::uint64_t offset, const std::uint64_t* member);
  /// Reads the collection header; false when the file is not a collection.
  bool ReadCollectionHeader(CollectionHeader* header);
  /// Reads the offsets of members first to first + n - 1 into `out`.
  bool ReadMemberOffsets(std::uint64_t first, std::uint64_t n, std::string* out);
  FileReads& Reads() { return reads_; }
  /// Whether the face last read may have its row: without a filter any face
  /// may; with one, only a face that passes it (RecordOptions::filter).
  bool Shown() const { return !options_.filter || matches_; }
  /// Where to say, for each row, which member it repeats (-1: none).
  void TellRepeats(std::int64_t* repeatOf) { repeatOf_ = repeatOf; }
  void ClearFontCells() {
    for (std::size_t i = kFirstFontColumn; i < row_.size(); ++i) {
      if (i != kPathColumn) row_[i].SetNull();
    }
    if (repeatOf_ != nullptr) *repeatOf_ = -1;
    error_ = {};
    if (fileError_ != nullptr) error_.Fail(*fileError_);
    matches_ = false;
    cmapMatches_ = false;
    layoutMatches_ = false;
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
  void ReadVariations(const TableSpan& span, const TableSpan& names);
  void ReadCharacterMap(const TableSpan& span);
  void ReadLayout(const TableSpan& gsub, const TableSpan& gpos);
  void PutError() {
    if (error_) row_[errorColumn_].SetText(ErrorText(error_));
  }

  /// A face kept for the members that share it: its row and whether it matched.
  struct KeptFace {
    std::vector<Cell> row;
    bool matches;
  };
  /// A face read for a member: that member, and whether the face matched.
  struct GivenFace {
    std::uint64_t member;
    bool matches;
  };
  using Span = std::pair<std::uint64_t, std::uint64_t>;  // offset, bytes held

  FileReads reads_;
  const RecordOptions& options_;
  std::vector<Cell>& row_;
  const ReadFault* fileError_;
  std::size_t errorColumn_;
  std::size_t fingerprintColumn_;
  std::size_t coverageColumn_;
  std::size_t namesColumn_;
  std::size_t fvarColumn_ = 0;
  std::size_t layoutColumn_ = 0;
  ReadFault error_;
  bool matches_ = false;
  bool cmapMatches_ = false;
  bool layoutMatches_ = false;
  FingerprintHash print_;
  std::string bytes_;
  std::string starts_[kSlots];
  std::map<Span, NameValues> names_;
  std::map<Span, CmapValues> cmaps_;
  std::map<std::pair<Span, Span>, LayoutValues> layouts_;
  std::map<std::uint64_t, KeptFace> faces_;
  /// Every face read for a member, by its offset (RecordOptions::repeatsInFull aside).
  std::unordered_map<std::uint64_t, GivenFace> given_;
  std::int64_t* repeatOf_ = nullptr;
};

bool FaceReader::Read(std::uint64_t offset, const std::uint64_t* member) {
  ClearFontCells();
  if (const auto given = given_.find(offset); given != given_.end()) {
    // Its face was read for an earlier member: a short row names that member,
    // so that the rows of a file stay in proportion to what it holds.
    row_[kFirstFontColumn].SetText(RepeatedMemberText(given->second.member));
    matches_ = given->second.matches;
    if (repeatOf_ != nullptr) *repeatOf_ = static_cast<std::int64_t>(given->second.member);
    return true;
  }
  if (const auto kept = faces_.find(offset); kept != faces_.end()) {
    for (std::size_t i = kFirstFontColumn; i < row_.size(); ++i) {
      if (i != kPathColumn) row_[i] = kept->second.row[i];
    }
    matches_ = kept->second.matches;
    return true;
  }
  TableSpan spans[kSlots];
  print_ = {};
  if (!ReadDirectory(offset, member, spans)) {
    PutError();
    return member == nullptr;
  }
  if (spans[kNameSlot].present) ReadNames(spans[kNameSlot]);
  ReadFixedStarts(spans);
  if (options_.fingerprint) {
    print_.Add(TableBytes(starts_[kHeadSlot]).View(offsetof(HeadTable, checksumAdjustment), 4));
    row_[fingerprintColumn_].SetInt(static_cast<std::int64_t>(print_.value));
  }
  if ((options_.tables & kFvarFields) != 0 && spans[kFvarSlot].present)
    ReadVariations(spans[kFvarSlot], spans[kNameSlot]);
  if (options_.ReadsCmap() && spans[kCmapSlot].present) ReadCharacterMap(spans[kCmapSlot]);
  if (options_.ReadsLayout()) ReadLayout(spans[kGsubSlot], spans[kGposSlot]);
  matches_ =
      (!options_.FiltersOnCmap() || cmapMatches_) && (options_.features.empty() || layoutMatches_);
  PutError();
  if (member != nullptr && options_.repeatsInFull) {
    if (faces_.size() >= kKeptEntries) faces_.clear();
    faces_.emplace(offset, KeptFace{row_, matches_});
  } else if (member != nullptr) {
    given_.emplace(offset, GivenFace{*member, matches_});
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
  TableBytes(bytes_).Read(0, &header);
  if (member != nullptr && !IsSfntVersion(header.sfntVersion)) {
    error_.Fail(0, "le membre " + std::to_string(*member) + " ne mène pas à une fonte");
    return false;
  }
  if (options_.fingerprint) print_.Add(header.numTables.raw);
  ToHost16(header.numTables);
  // A directory that the file cuts short keeps the records it holds.
  reads_.Fetch(offset + sizeof header, std::uint64_t{HostValue(header.numTables)} * 16, &bytes_,
               "répertoire des tables", error_);
  const TableBytes records(bytes_);
  for (std::size_t i = 0; i < records.CountFrom(0, sizeof(TableRecord)); ++i) {
    TableRecord rec{};
    records.Read(i * sizeof rec, &rec);
    if (options_.fingerprint) {
      print_.Add(rec.tag.raw);
      print_.Add(rec.checkSum.raw);
      print_.Add(rec.length.raw);
    }
    ToHost32(rec.offset);
    ToHost32(rec.length);
    if (std::uint64_t{HostValue(rec.offset)} + HostValue(rec.length) > reads_.Size()) {
      error_.Fail(kIoReadShort, "table « " + EscapeBytes(std::string_view(rec.tag.raw, 4)) +
                                    " » hors du fichier");
    }
    const std::uint32_t tag = BigEndian32(reinterpret_cast<const std::uint8_t*>(rec.tag.raw));
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
      if (tag != kReadTagValues[slot]) continue;
      // The last record of a tag wins.
      spans[slot] = {true, HostValue(rec.offset),
                     reads_.Held(HostValue(rec.offset), HostValue(rec.length)),
                     HostValue(rec.length)};
      break;
    }
  }
  return true;
}

void FaceReader::ReadNames(const TableSpan& span) {
  const auto key = std::make_pair(span.offset, span.held);
  auto kept = names_.find(key);
  if (kept == names_.end()) {
    if (names_.size() >= kKeptEntries) names_.clear();
    NameValues values = ReadNameValues(reads_, span.offset, span.held, options_.names,
                                       options_.typed, options_.namePreference);
    kept = names_.emplace(key, std::move(values)).first;
  }
  for (std::size_t i = 0; i < 4; ++i) row_[kFirstFontColumn + i] = kept->second.cells[i];
  std::copy(kept->second.more.begin(), kept->second.more.end(), row_.data() + namesColumn_);
  error_.Fail(kept->second.error);
}

void FaceReader::ReadVariations(const TableSpan& span, const TableSpan& names) {
  if (!reads_.Fetch(span.offset, span.held, &bytes_, "fvar", error_)) return;
  const FvarSummary fvar = ReadFvar(bytes_);
  if (!fvar.error.empty()) error_.Fail(kIoReadShort, fvar.error);
  // The instances' names, chosen and decoded as the name.* columns.
  NameIdList ids;
  for (const FvarInstance& instance : fvar.instanceList) {
    if (std::find(ids.ids.begin(), ids.ids.end(), instance.nameId) == ids.ids.end())
      ids.ids.push_back(instance.nameId);
  }
  std::vector<Cell> strings(ids.ids.size());
  if (!ids.ids.empty() && names.present)
    strings = ReadNameValues(reads_, names.offset, names.held, ids).more;
  const auto nameOf = [&](std::uint16_t id) -> const Cell& {
    return strings[static_cast<std::size_t>(std::find(ids.ids.begin(), ids.ids.end(), id) -
                                            ids.ids.begin())];
  };
  if (!options_.typed) {
    row_[fvarColumn_].SetText(fvar.axes);
    std::string text;  // the names, ";" between them
    for (std::size_t i = 0; i < fvar.instanceList.size(); ++i) {
      if (i > 0) text.push_back(';');
      AppendListEscaped(text, nameOf(fvar.instanceList[i].nameId).text);
    }
    row_[fvarColumn_ + 1].SetText(std::move(text));
    return;
  }
  std::string axes = "[";
  for (const FvarAxis& axis : fvar.axisList) {
    if (axes.size() > 1) axes.push_back(',');
    axes += "{\"tag\":";
    AppendJsonString(axes, axis.tag);
    axes += ",\"min\":" + FixedDecimal(axis.min) + ",\"default\":" + FixedDecimal(axis.def) +
            ",\"max\":" + FixedDecimal(axis.max) + '}';
  }
  row_[fvarColumn_].SetJson(axes + ']');
  std::string instances = "[";
  for (const FvarInstance& instance : fvar.instanceList) {
    if (instances.size() > 1) instances.push_back(',');
    const Cell& name = nameOf(instance.nameId);
    instances += "{\"name\":";
    if (name.kind == Cell::Kind::kText) {
      AppendJsonString(instances, name.text);
    } else {
      instances += "null";
    }
    instances += ",\"coordinates\":{";
    for (std::size_t a = 0; a < instance.coordinates.size() && a < fvar.axisList.size(); ++a) {
      if (a > 0) instances.push_back(',');
      AppendJsonString(instances, fvar.axisList[a].tag);
      instances += ':' + FixedDecimal(instance.coordinates[a]);
    }
    instances += "}}";
  }
  row_[fvarColumn_ + 1].SetJson(instances + ']');
}

void FaceReader::ReadCharacterMap(const TableSpan& span) {
  const Span key(span.offset, span.length);
  auto kept = cmaps_.find(key);
  if (kept == cmaps_.end()) {
    CmapValues values;
    // The table is read whole, within the bound of the file; one that the
    // file cuts short is not read at all, as it cannot be read without fault.
    if (span.held < span.length) {
      values.error.Fail(kIoReadShort, "cmap : le fichier s'arrête avant sa fin");
    } else if (reads_.Fetch(span.offset, span.held, &bytes_, "cmap", values.error)) {
      values = DecodeCmapValues(bytes_, options_);
    }
    if (cmaps_.size() >= kKeptEntries) cmaps_.clear();
    kept = cmaps_.emplace(key, std::move(values)).first;
  }
  if (options_.coverage) {
    std::copy(std::begin(kept->second.cells), std::end(kept->second.cells),
              row_.data() + coverageColumn_);
  }
  cmapMatches_ = kept->second.matches;
  error_.Fail(kept->second.error);
}

void FaceReader::ReadLayout(const TableSpan& gsub, const TableSpan& gpos) {
  const auto key = std::make_pair(Span(gsub.present ? gsub.offset : 0, gsub.held),
                                  Span(gpos.present ? gpos.offset : 0, gpos.held));
  auto kept = layouts_.find(key);
  if (kept == layouts_.end()) {
    if (layouts_.size() >= kKeptEntries) layouts_.clear();
    kept = layouts_.emplace(key, ReadLayoutValues(reads_, gsub, gpos, options_)).first;
  }
  if ((options_.tables & kLayoutFields) != 0) {
    std::copy(std::begin(kept->second.cells), std::end(kept->second.cells),
              row_.data() + layoutColumn_);
  }
  layoutMatches_ = kept->second.matches;
  error_.Fail(kept->second.error);
}

void FaceReader::ReadFixedStarts(const TableSpan (&spans)[kSlots]) {
  for (std::size_t slot = kOs2Slot; slot < kSlots; ++slot) {
    starts_[slot].clear();
    if (!spans[slot].present || !ReadsStart(options_, slot)) continue;  // fvar and cmap: read whole
    reads_.Fetch(spans[slot].offset, std::min<std::uint64_t>(spans[slot].held, FixedStart(slot)),
                 &starts_[slot], kReadTags[slot], error_);
  }
  if (spans[kOs2Slot].present) DecodeOS2Values(starts_[kOs2Slot], &row_[kFirstOS2Column]);
  std::size_t column = kIndexColumn + 1;
  for (const ExtraTable& e : ExtraTables()) {
    if ((options_.tables & e.bit) == 0) continue;
    const std::size_t slot = SlotOfTag(e.tag);
    if (!e.whole && spans[slot].present) DecodeExtraValues(starts_[slot], e, &row_[column]);
    column += e.fields.size();
  }
}

bool FaceReader::ReadCollectionHeader(CollectionHeader* header) {
  ReadFault ignored;  // a file that cannot be read as one is read as a font
  if (reads_.Held(0, sizeof *header) < sizeof *header ||
      !reads_.Fetch(0, sizeof *header, &bytes_, "en-tête", ignored)) {
    return false;
  }
  TableBytes(bytes_).Read(0, header);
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

/// The faces of an sfnt font or collection.
bool ReadSfntFaces(FaceReader& face, std::vector<Cell>& row, const std::function<bool()>& give) {
  CollectionHeader header{};
  bool collection = false;
  if (!Guarded(face, [&] { return collection = face.ReadCollectionHeader(&header), true; }))
    return give();
  if (collection) return ReadMembers(face, header, row, give);
  Guarded(face, [&] { return face.Read(0, nullptr); });
  return give();
}

/// The faces of a WOFF or WOFF2 file: those of the font that its tables,
/// decompressed, make.
bool ReadWebFaces(ByteSource& source, const RecordOptions& options, std::vector<Cell>& row,
                  const std::function<bool()>& emit, std::int64_t* repeatOf) {
  FileReads reads(source);
  InflatedFont font;
  try {
    font = InflateWebFont(reads, [&](const char* tag) { return ReadsTable(options, tag); });
  } catch (const std::bad_alloc&) {
    font = {};
    font.error.Fail(0, "mémoire insuffisante pour lire ce fichier");
  }
  MemorySource memory(font.sfnt);
  FaceReader face(memory, options, row, &font.error);
  face.TellRepeats(repeatOf);
  const std::function<bool()> give = [&] { return !face.Shown() || emit(); };
  if (font.sfnt.empty()) {
    face.FailRow(0, {});
    return give();
  }
  return ReadSfntFaces(face, row, give);
}

}  // namespace

std::string RepeatedMemberText(std::uint64_t member) {
  return "même fonte que le membre " + std::to_string(member);
}

bool ReadFaces(ByteSource& source, const RecordOptions& options, std::vector<Cell>& row,
               const std::function<bool()>& emit, std::int64_t* repeatOf) {
  std::uint8_t signature[4] = {};
  if (source.Size() >= sizeof signature &&
      !source.ReadAt(0, sizeof signature, signature, sizeof signature) &&
      IsWebFont(BigEndian32(signature))) {
    return ReadWebFaces(source, options, row, emit, repeatOf);
  }
  FaceReader face(source, options, row);
  face.TellRepeats(repeatOf);
  // With --has, a row that no face matching the text fills is not given.
  const std::function<bool()> give = [&] { return !face.Shown() || emit(); };
  return ReadSfntFaces(face, row, give);
}

}  // namespace vz
