// SPDX-License-Identifier: MIT
#include "scan/catalog/font_tables.h"

#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "scan/base/io_error.h"
#include "scan/record/byte_source.h"
#include "scan/record/file_reads.h"
#include "scan/record/record_columns.h"

namespace vz {
namespace {

// Serves a font file's tables to HarfBuzz while reading as little of the file as it can. Start
// reads the table directories into a zeroed image as large as the file, where each byte sits at
// its file offset; CreateFace then makes faces whose tables are located through the directory and
// filled in when asked for. Outlines can be read glyph by glyph between WillDraw and DoneDrawing,
// but shaping needs them whole, so BeforeShaping comes first. When a directory cannot be used in
// place, the file is read whole. A fault stops further reading until Clear.
constexpr hb_tag_t kGlyf = HB_TAG('g', 'l', 'y', 'f');
constexpr hb_tag_t kLoca = HB_TAG('l', 'o', 'c', 'a');
constexpr hb_tag_t kHead = HB_TAG('h', 'e', 'a', 'd');

/// What drawing any face takes besides its outlines, read together.
constexpr hb_tag_t kCommonTables[] = {HB_TAG('c', 'm', 'a', 'p'), kHead,
                                      HB_TAG('h', 'h', 'e', 'a'), HB_TAG('h', 'm', 't', 'x'),
                                      HB_TAG('m', 'a', 'x', 'p'), HB_TAG('O', 'S', '/', '2'),
                                      HB_TAG('G', 'D', 'E', 'F'), HB_TAG('G', 'S', 'U', 'B'),
                                      HB_TAG('G', 'P', 'O', 'S'), kLoca,
                                      HB_TAG('C', 'F', 'F', ' ')};

/// The directories of a file read this way hold at most this many bytes;
/// past that, the file is read whole.
constexpr std::uint64_t kMostDirectoryBytes = 1 << 20;
/// Spans to read this close are read in one piece, the bytes between them
/// too: a read costs as much as copying some 16 KiB more.
constexpr std::uint64_t kReadGap = 16 * 1024;

// Only its address matters, as the key under which CreateFace stores a face's state. Faces without
// that entry, such as those over a file read whole, are left alone by BeforeShaping, WillDraw and
// DoneDrawing.
hb_user_data_key_t kFaceKey;

std::uint32_t Read16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }
// Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the sign
// of an int.
std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

/// What a face made by CreateFace knows of itself.
struct FontTables::Face {
  // Both pointers are borrowed. The directory face belongs to `directories_`, so a face may be
  // asked for tables only while that entry and the FontTables stand.
  FontTables* tables = nullptr;
  hb_face_t* directory = nullptr;  // HarfBuzz's face over the directory's bytes
  bool commonRead = false;
  bool hasGlyf = false;    // 'glyf' is given to HarfBuzz
  bool glyfWhole = false;  // and all its bytes are read
  Span glyf;
  bool drawing = false;  // between WillDraw and DoneDrawing
  // Kept because HarfBuzz may ask for 'glyf' only once drawing has begun; Reference then learns
  // from here which outlines to read.
  std::vector<std::uint32_t> pending;
  // Marks glyphs already taken up for reading. It persists from one line to the next, and it also
  // ends the walk when composite glyphs refer to each other.
  std::vector<bool> glyphRead;  // by glyph id
};

FontTables::FontTables() = default;

FontTables::~FontTables() {
  // Clear comes first: it writes to the image and drops the faces and the blob that point into it.
  Clear();
  std::free(image_);
}

// Returns to the state before any file but keeps the image's memory for the next one. Only the
// spans read are wiped, so the cost follows the bytes read and not the size of the file.
void FontTables::Clear() {
  for (const auto& [index, face] : directories_) hb_face_destroy(face);
  directories_.clear();
  hb_blob_destroy(imageBlob_);
  imageBlob_ = nullptr;
  // The image is all zeros again for the next file.
  for (const auto& [start, end] : read_) std::memset(image_ + start, 0, end - start);
  read_.clear();
  whole_ = false;
  used_ = 0;
  fault_.clear();
  source_ = nullptr;
  size_ = 0;
}

void FontTables::Start(ByteSource& source) {
  Clear();
  source_ = &source;
  size_ = source.Size();
  if (size_ > kReadBoundPerFile) {
    fault_ = "fichier de plus de " + std::to_string(kReadBoundPerFile >> 20) + " Mio";
    return;
  }
  if (size_ > imageCapacity_) {
    // Nothing in the old image is needed any more, so it is freed and not resized, which would
    // copy it. A smaller file reuses the larger buffer.
    std::free(image_);
    // calloc: the pages of a large buffer stay untouched until written.
    image_ = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size_), 1));
    // A failed allocation leaves the capacity at zero, so that the next file tries again instead
    // of writing through a null image.
    imageCapacity_ = image_ != nullptr ? static_cast<std::size_t>(size_) : 0;
    if (image_ == nullptr) {
      fault_ = "mémoire insuffisante pour lire ce fichier";
      return;
    }
  }
  if (!ReadDirectory()) {
    whole_ = true;
    // ReadDirectory returns false both for a read fault and for a file it leaves to a full read;
    // fault_ tells them apart. Returning here leaves imageBlob_ null, which CreateFace answers
    // with the empty face.
    if (!fault_.empty() || !ReadWhole()) return;
  }
  // The blob spans the whole file without copying, although only part may be read. Bytes that
  // arrive later appear in it and in its sub-blobs, on which the reading of tables on demand
  // rests.
  imageBlob_ = hb_blob_create(reinterpret_cast<const char*>(image_), static_cast<unsigned>(size_),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

// Fill skips what is there already, so after a directory read only the rest of the file is
// fetched.
bool FontTables::ReadWhole() { return Fill(Span{0, size_}); }

bool FontTables::ReadDirectory() {
  std::uint64_t read = 0;
  // Clips the range to the file and charges it to the directory budget. Going over the budget
  // returns false without setting a fault, which sends Start to a full read; a range past the end
  // succeeds, as there is nothing to read.
  const auto fill = [&](std::uint64_t offset, std::uint64_t n) {
    if (offset >= size_) return true;
    n = std::min(n, size_ - offset);
    if (n > kMostDirectoryBytes - read) return false;
    read += n;
    return Fill(Span{offset, n});
  };
  // HarfBuzz finds no face in a file of fewer bytes, nor in one of another kind (WOFF...).
  if (size_ < 12) return true;
  if (!fill(0, 12)) return false;
  const std::uint32_t tag = Read32(image_);
  if (tag == 0x00010000 || tag == HB_TAG('O', 'T', 'T', 'O') || tag == HB_TAG('t', 'r', 'u', 'e') ||
      tag == HB_TAG('t', 'y', 'p', '1')) {
    // The header gives the number of tables, each with a 16-byte record after the first 12 bytes:
    // 20 tables take 320 bytes more.
    return fill(12, std::uint64_t{16} * Read16(image_ + 4));
  }
  if (tag == 0x00000100) return false;  // a resource fork
  if (tag != HB_TAG('t', 't', 'c', 'f')) return true;
  const std::uint32_t major = Read16(image_ + 4);
  if (major != 1 && major != 2) return true;  // a collection of no face
  const std::uint64_t members = Read32(image_ + 8);
  if (!fill(12, 4 * members)) return false;
  // The count is the file's own claim, so the second condition stops at the last offset that lies
  // whole within the file.
  for (std::uint64_t i = 0; i < members && 16 + 4 * i <= size_; ++i) {
    const std::uint64_t at = Read32(image_ + 12 + 4 * i);
    if (!fill(at, 12)) return false;
    // `fill` also succeeds on a header clipped by the end of the file. Such a member is passed
    // over, since its table count could not be read.
    if (at > size_ || size_ - at < 12) continue;
    if (!fill(at + 12, std::uint64_t{16} * Read16(image_ + at + 4))) return false;
  }
  return true;
}

// Makes the given spans present in the image, fetching only what is not there yet. It takes them
// all at once so that neighbours can share a read, and does nothing after a fault.
bool FontTables::Fill(std::vector<Span> spans) {
  if (!fault_.empty()) return false;
  // The parts of the spans not read yet.
  std::vector<Span> gaps;
  for (const auto& [offset, length] : spans) {
    std::uint64_t at = std::min(offset, size_);
    const std::uint64_t end = at + std::min(length, size_ - at);
    auto next = read_.upper_bound(at);
    // The span before may already cover the start. With 0 to 100 and 200 to 300 read, a request
    // for 50 to 250 moves up to 100, notes the gap from 100 to 200, then jumps to 300 and ends.
    if (next != read_.begin() && std::prev(next)->second > at) at = std::prev(next)->second;
    while (at < end) {
      const std::uint64_t stop = next != read_.end() && next->first < end ? next->first : end;
      if (stop > at) gaps.emplace_back(at, stop - at);
      if (next == read_.end() || next->first >= end) break;
      at = std::max(at, next->second);
      ++next;
    }
  }
  std::sort(gaps.begin(), gaps.end());
  for (std::size_t i = 0; i < gaps.size();) {
    std::uint64_t start = gaps[i].first, end = start + gaps[i].second;
    // Gaps close together are read at once when no byte read lies between them.
    for (++i; i < gaps.size() && gaps[i].first <= end + kReadGap; ++i) {
      const auto between = read_.lower_bound(end);
      // Gaps from 1000 to 1500 and from 5000 to 6000 are 3500 bytes apart and become one read of
      // 5000 bytes. If a span already read lies between them they stay apart, so no byte is
      // fetched or charged twice.
      if (gaps[i].first > end && between != read_.end() && between->first < gaps[i].first) break;
      end = std::max(end, gaps[i].first + gaps[i].second);
    }
    if (!Fetch(start, end - start)) return false;
    // The span joins the spans read that it touches.
    auto at = read_.lower_bound(start);
    if (at != read_.begin() && std::prev(at)->second >= start) {
      at = std::prev(at);
      start = at->first;
      end = std::max(end, at->second);
      at = read_.erase(at);
    }
    while (at != read_.end() && at->first <= end) {
      end = std::max(end, at->second);
      at = read_.erase(at);
    }
    // `read_` maps each start to its end, and its spans neither overlap nor touch. The search
    // above relies on this when it looks at a single predecessor.
    read_.emplace(start, end);
  }
  return true;
}

// The one place where file bytes enter the image. The allowance is charged before the read and
// compared by subtraction; used_ never exceeds the bound, so that cannot wrap.
bool FontTables::Fetch(std::uint64_t offset, std::uint64_t n) {
  if (n > kReadBoundPerFile - used_) {
    fault_ = "plus de " + std::to_string(kReadBoundPerFile >> 20) + " Mio à lire dans le fichier";
    return false;
  }
  used_ += n;
  if (offset > size_ || n > size_ - offset) {
    fault_ = ErrorText(kIoReadShort);
    return false;
  }
  if (n == 0) return true;
  if (const ReadFault fault =
          source_->ReadAt(offset, static_cast<std::size_t>(n), image_ + offset, offset + n)) {
    fault_ = ErrorText(fault);
    return false;
  }
  return true;
}

// Opens HarfBuzz's own face over the image to interpret the directory, once for each index, and
// keeps it. Null means that the face does not stand on the image's bytes, so addresses in it would
// say nothing about offsets in the file.
hb_face_t* FontTables::DirectoryFace(unsigned index) {
  const auto at = directories_.find(index);
  if (at != directories_.end()) return at->second;
  hb_face_t* face = hb_face_create(imageBlob_, index);
  hb_blob_t* blob = hb_face_reference_blob(face);
  const bool inPlace = hb_blob_get_data(blob, nullptr) == reinterpret_cast<const char*>(image_);
  hb_blob_destroy(blob);
  if (!inPlace) {
    // HarfBuzz mended the directory in a copy, or refused it.
    hb_face_destroy(face);
    return nullptr;
  }
  directories_.emplace(index, face);
  return face;
}

// Hands the caller a reference to release with hb_face_destroy. The result is never null: when
// reading fails it is HarfBuzz's empty face, whose glyph count of zero FaceDrawing::Open turns
// into its fault.
hb_face_t* FontTables::CreateFace(unsigned index) {
  if (imageBlob_ == nullptr) return hb_face_reference(hb_face_get_empty());
  hb_face_t* directory = whole_ ? nullptr : DirectoryFace(index);
  if (!whole_ && directory == nullptr) {
    // Read whole, with a blob of its own: HarfBuzz may have replaced the other's data.
    for (const auto& [key, face] : directories_) hb_face_destroy(face);
    directories_.clear();
    hb_blob_destroy(imageBlob_);
    imageBlob_ = nullptr;
    whole_ = true;
    if (!ReadWhole()) return hb_face_reference(hb_face_get_empty());
    imageBlob_ = hb_blob_create(reinterpret_cast<const char*>(image_), static_cast<unsigned>(size_),
                                HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  }
  if (whole_) {
    // A blob for each face, as HarfBuzz may mend its bytes in a copy of its own.
    hb_blob_t* blob =
        hb_blob_create(reinterpret_cast<const char*>(image_), static_cast<unsigned>(size_),
                       HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, index);
    // The face holds its own reference to the blob, so only the local one is given up.
    hb_blob_destroy(blob);
    return face;
  }
  auto* state = new Face;
  state->tables = this;
  state->directory = directory;
  // HarfBuzz calls DestroyFace when the last reference to the face goes, which frees the state.
  // The user data below is therefore set without a destructor, or the state would be deleted
  // twice.
  hb_face_t* face = hb_face_create_for_tables(ReferenceTable, state, DestroyFace);
  // Only records the number on the face; the choice of the collection's member was made by the
  // directory face.
  hb_face_set_index(face, index);
  hb_face_set_user_data(face, &kFaceKey, state, nullptr, true);
  return face;
}

hb_blob_t* FontTables::ReferenceTable(hb_face_t* /*face*/, hb_tag_t tag, void* data) {
  Face& face = *static_cast<Face*>(data);
  return face.tables->Reference(face, tag);
}

void FontTables::DestroyFace(void* data) { delete static_cast<Face*>(data); }

// Finds a table's place without reading it: the directory face returns a blob inside the image,
// and its distance from image_ is the file offset. Data at image_ + 4096 with length 800 gives
// {4096, 800}; {0, 0} stands for a table that is absent, empty or elsewhere in memory. The address
// is only compared here, so the blob can be released before.
FontTables::Span FontTables::Locate(const Face& face, std::uint32_t tag) const {
  hb_blob_t* table = hb_face_reference_table(face.directory, tag);
  unsigned length = 0;
  const char* data = hb_blob_get_data(table, &length);
  hb_blob_destroy(table);
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  const auto image = reinterpret_cast<std::uintptr_t>(image_);
  if (data == nullptr || length == 0 || at < image || at - image > size_ ||
      length > size_ - (at - image)) {
    return {0, 0};
  }
  return {at - image, length};
}

hb_blob_t* FontTables::Reference(Face& face, std::uint32_t tag) {
  // HarfBuzz uses this tag to ask for the whole file rather than for one table.
  if (tag == HB_TAG_NONE) {
    return ReadWhole() ? hb_blob_reference(imageBlob_) : hb_blob_get_empty();
  }
  if (!face.commonRead) {
    // Set before the read, so the attempt is made once, whatever its outcome.
    face.commonRead = true;
    ReadCommonTables(face);
  }
  const Span span = Locate(face, tag);
  if (span.second == 0) return hb_blob_get_empty();
  if (tag == kGlyf) {
    // HarfBuzz keeps the blob it gets and need not ask again. From here on, later outlines reach
    // it only by being filled into the image, which is what hasGlyf tells BeforeShaping and
    // WillDraw.
    face.hasGlyf = true;
    face.glyf = span;
    if (face.drawing) {
      ReadGlyphs(face);
    } else {
      CompleteGlyphs(face);
    }
  } else if (!Fill(span)) {
    return hb_blob_get_empty();
  }
  return hb_blob_create_sub_blob(imageBlob_, static_cast<unsigned>(span.first),
                                 static_cast<unsigned>(span.second));
}

void FontTables::ReadCommonTables(const Face& face) {
  std::vector<Span> spans;
  for (const hb_tag_t tag : kCommonTables) {
    const Span span = Locate(face, tag);
    if (span.second != 0) spans.push_back(span);
  }
  // The result can be ignored: after a failure fault_ is set, so the Fill in Reference fails as
  // well and the table is given as empty.
  Fill(std::move(spans));
}

void FontTables::CompleteGlyphs(Face& face) {
  // The flag is set only when the read succeeds, and it spares ReadGlyphs its walk afterwards.
  if (!face.glyfWhole && Fill(face.glyf)) face.glyfWhole = true;
}

void FontTables::ReadGlyphs(Face& face) {
  if (face.glyfWhole) return;
  // head and loca as HarfBuzz takes them; with any doubt, 'glyf' whole.
  const Span head = Locate(face, kHead), loca = Locate(face, kLoca);
  // 54 bytes are what the checks below need, the last field read being the two bytes at 52.
  if (head.second < 54 || loca.second == 0 || !Fill(std::vector<Span>{head, loca})) {
    CompleteGlyphs(face);
    return;
  }
  const std::uint8_t* h = image_ + head.first;
  if (Read16(h) != 1 || Read32(h + 12) != 0x5F0F3CF5 || Read16(h + 50) > 1 || Read16(h + 52) != 0) {
    CompleteGlyphs(face);
    return;
  }
  const bool shortOffsets = Read16(h + 50) == 0;
  const std::uint64_t width = shortOffsets ? 2 : 4;
  const std::uint64_t entries = loca.second / width;
  // Gives the start of a glyph within 'glyf'. Short entries hold half the offset, so a stored 150
  // means 300. The caller must keep gid below `entries`.
  const auto at = [&](std::uint64_t gid) -> std::uint64_t {
    const std::uint8_t* p = image_ + loca.first + gid * width;
    return shortOffsets ? 2 * std::uint64_t{Read16(p)} : Read32(p);
  };
  if (face.glyphRead.size() < entries) face.glyphRead.resize(static_cast<std::size_t>(entries));
  std::vector<std::uint32_t> todo;
  for (const std::uint32_t gid : face.pending) {
    // A glyph ends where the next begins, so its id needs one more entry after it: 101 entries
    // serve ids 0 to 99. The sum is made in 64 bits so that the largest id does not wrap to 0.
    if (gid + std::uint64_t{1} < entries && !face.glyphRead[gid]) {
      face.glyphRead[gid] = true;
      todo.push_back(gid);
    }
  }
  const std::uint64_t glyfLength = face.glyf.second;
  std::vector<Span> glyphs;  // offset in 'glyf', length
  std::vector<Span> spans;   // the same in the file
  // Goes by waves: one Fill for all the glyphs of a wave, then their components form the next.
  // Each id enters the list at most once, so the loop ends.
  while (!todo.empty()) {
    glyphs.clear();
    // Also needed because the vector was moved from in the previous wave; clearing puts it back in
    // a known state.
    spans.clear();
    for (const std::uint32_t gid : todo) {
      const std::uint64_t start = at(gid), end = at(gid + 1);
      // Equal offsets mean a glyph without an outline. Offsets that run backwards or past the
      // table are passed over as well.
      if (start < end && end <= glyfLength) {
        glyphs.emplace_back(start, end - start);
        spans.emplace_back(face.glyf.first + start, end - start);
      }
    }
    if (!Fill(std::move(spans))) return;
    // The components of composite glyphs, as HarfBuzz walks them.
    todo.clear();
    for (const auto& [start, size] : glyphs) {
      const std::uint8_t* bytes = image_ + face.glyf.first + start;
      if (size < 10) continue;
      const auto contours = static_cast<std::int16_t>(Read16(bytes));
      // Zero or more contours make a simple glyph, which refers to no other.
      if (contours >= 0) continue;
      if (contours != -1) {
        CompleteGlyphs(face);
        return;
      }
      // The components start after the glyph's 10-byte header. `p` never passes `size`, as the
      // length is checked before it is added, so the unsigned difference cannot wrap.
      for (std::uint64_t p = 10; size - p >= 4;) {
        const std::uint32_t flags = Read16(bytes + p);
        if ((flags & 0x2000) != 0) {  // a 24-bit glyph id
          CompleteGlyphs(face);
          return;
        }
        const std::uint32_t component = Read16(bytes + p + 2);
        if (component + std::uint64_t{1} < entries && !face.glyphRead[component]) {
          face.glyphRead[component] = true;
          todo.push_back(component);
        }
        // The flags tell how long a component record is. For 0x0029 it is 4 bytes of flags and id,
        // 4 of arguments and 2 of scale, so the next record starts 10 bytes on; bit 0x0020 says
        // that there is one.
        std::uint64_t length = 4 + ((flags & 0x0001) != 0 ? 4 : 2);
        if ((flags & 0x0008) != 0) {
          length += 2;
        } else if ((flags & 0x0040) != 0) {
          length += 4;
        } else if ((flags & 0x0080) != 0) {
          length += 8;
        }
        if ((flags & 0x0020) == 0 || length > size - p) break;
        p += length;
      }
    }
  }
}

void FontTables::BeforeShaping(hb_face_t* face) {
  auto* state = static_cast<Face*>(hb_face_get_user_data(face, &kFaceKey));
  if (state == nullptr) return;
  state->drawing = false;
  // Completes outlines that an earlier line read only in part, since the unread ones are zeros in
  // the image and shaping could take them for real data. If 'glyf' has not been given yet, the
  // cleared flag makes Reference read it whole.
  if (state->hasGlyf) state->tables->CompleteGlyphs(*state);
}

void FontTables::WillDraw(hb_face_t* face, const std::vector<std::uint32_t>& glyphs) {
  auto* state = static_cast<Face*>(hb_face_get_user_data(face, &kFaceKey));
  if (state == nullptr) return;
  state->pending = glyphs;
  state->drawing = true;
  // If HarfBuzz already holds 'glyf', it may not ask again, so the outlines are read now.
  // Otherwise Reference reads them when the table is first wanted, from the pending list.
  if (state->hasGlyf) state->tables->ReadGlyphs(*state);
}

void FontTables::DoneDrawing(hb_face_t* face) {
  auto* state = static_cast<Face*>(hb_face_get_user_data(face, &kFaceKey));
  if (state == nullptr) return;
  // From here a first request for 'glyf' is answered with the whole table again, as no list of
  // glyphs would be valid for it.
  state->drawing = false;
  state->pending.clear();
}

}  // namespace vz
