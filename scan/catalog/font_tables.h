// SPDX-License-Identifier: MIT
// The tables of one font file for HarfBuzz, read from the file as HarfBuzz
// asks for them rather than the file whole: each byte once for all the
// faces of a collection, and of the glyph outlines ('glyf') only those of
// the glyphs drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct hb_blob_t;
struct hb_face_t;

namespace vz {

class ByteSource;

/// The faces of one font file at a time, their tables read through the
/// file's ByteSource, never more than kReadBoundPerFile bytes in all. The
/// bytes read lie at their offsets in an image of the file, zeros elsewhere,
/// and a byte once read is never written again, so that a table HarfBuzz has
/// checked stays as it was. Where a table lies is HarfBuzz's own reading of
/// the table directory, over the directory's bytes alone; a file whose
/// directory HarfBuzz does not read that way (a resource fork, a directory it
/// has to mend) is read whole.
class FontTables {
 public:
  FontTables();
  ~FontTables();
  FontTables(const FontTables&) = delete;
  FontTables& operator=(const FontTables&) = delete;

  /// Starts on the file that `source` reads, forgetting the previous file's
  /// bytes; the faces made for that file must be destroyed by then. The
  /// source must outlive the reads of this file's faces.
  void Start(ByteSource& source);
  /// A new face of the file, its member `index` in a collection; the caller
  /// destroys it (hb_face_destroy) before the next Start.
  hb_face_t* CreateFace(unsigned index);
  /// Why a read of the file failed (its error, or the bound), or empty: the
  /// faces' drawings are then incomplete.
  const std::string& fault() const { return fault_; }

  /// The steps of a drawing, for a face made by CreateFace (nothing for
  /// another face). Before shaping, which may measure any glyph, the glyph
  /// outlines are read whole.
  static void BeforeShaping(hb_face_t* face);
  /// Until DoneDrawing, HarfBuzz draws only the glyphs `glyphs`: their
  /// outlines and those of their components are all that is read of 'glyf'.
  static void WillDraw(hb_face_t* face, const std::vector<std::uint32_t>& glyphs);
  static void DoneDrawing(hb_face_t* face);

 private:
  struct Face;
  using Span = std::pair<std::uint64_t, std::uint64_t>;  // offset, length

  static hb_blob_t* ReferenceTable(hb_face_t* face, std::uint32_t tag, void* data);
  static void DestroyFace(void* data);

  void Clear();
  /// Reads the bytes of the file's directories into the image; false when
  /// the file is to be read whole.
  bool ReadDirectory();
  bool ReadWhole();
  hb_face_t* DirectoryFace(unsigned index);
  /// Where the face's table `tag` lies in the file, as HarfBuzz finds it
  /// (length 0 when it has none).
  Span Locate(const Face& face, std::uint32_t tag) const;
  /// Reads into the image the bytes of `spans` (sorted by offset) not read
  /// yet, those closer than a few pages in one read; false on a failure.
  bool Fill(std::vector<Span> spans);
  bool Fill(Span span) { return Fill(std::vector<Span>{span}); }
  /// Reads n bytes at `offset` of the file into the image; false (and fault_
  /// set) on a failure or past the bound.
  bool Fetch(std::uint64_t offset, std::uint64_t n);
  hb_blob_t* Reference(Face& face, std::uint32_t tag);
  /// Reads the tables that drawing a face takes, in few reads.
  void ReadCommonTables(const Face& face);
  /// Reads the outlines of the glyphs the face is about to draw and of their
  /// components, or 'glyf' whole where the face's tables leave a doubt.
  void ReadGlyphs(Face& face);
  void CompleteGlyphs(Face& face);

  ByteSource* source_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t used_ = 0;
  std::string fault_;
  /// A buffer of the file's size, zeros but for the bytes read, and
  /// HarfBuzz's blob over it.
  std::uint8_t* image_ = nullptr;
  std::size_t imageCapacity_ = 0;
  hb_blob_t* imageBlob_ = nullptr;
  /// The spans of the image read, by offset: their ends.
  std::map<std::uint64_t, std::uint64_t> read_;
  bool whole_ = false;
  bool commonRead_ = false;
  std::map<unsigned, hb_face_t*> directories_;
};

}  // namespace vz
