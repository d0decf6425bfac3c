// SPDX-License-Identifier: MIT
// A face drawn from its own outlines: a line of text shaped by HarfBuzz and
// written as SVG, each glyph's path once, then reused, with the face's
// vertical metrics drawn over it. HarfBuzz reads the font's bytes and
// nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/sfnt/code_range.h"

struct hb_blob_t;
struct hb_face_t;

namespace vz {

class FontTables;

/// Drawings count in thousandths of an em, whatever the face's own unit.
inline constexpr int kDrawUnitsPerEm = 1000;
/// The part of the line every drawing shows at least, in drawing units from
/// the baseline: the same for all faces, so that their metrics compare at a
/// glance. A face whose metrics reach further has its frame grown to show
/// them, up to kFrameMost either way.
inline constexpr int kFrameAbove = 1300;
inline constexpr int kFrameBelow = 600;
inline constexpr int kFrameMost = 3000;

/// The vertical metrics of a face as its tables give them, in its own units,
/// y up (so a descender is negative, and usWinDescent is given as -usWinDescent);
/// absent when the table, or its version, does not hold the field.
struct FaceMetrics {
  std::optional<int> ascender, descender;          ///< hhea
  std::optional<int> typoAscender, typoDescender;  ///< OS/2
  std::optional<int> winAscent, winDescent;        ///< OS/2 usWinAscent, -usWinDescent
  std::optional<int> xHeight, capHeight;           ///< OS/2 version 2 and up
  int unitsPerEm = 0;                              ///< as HarfBuzz takes it from 'head'
};

/// A named instance of a variable face.
struct NamedInstance {
  unsigned index = 0;
  std::string name;              ///< its subfamily name, French or else English where it has them
  std::string coordinates;       ///< "wght 700 wdth 100", the axes in the face's order
  std::optional<double> weight;  ///< its 'wght' coordinate
};

/// One line of text as drawn.
struct DrawnLine {
  /// An <svg> element, or empty when nothing could be drawn.
  std::string svg;
  /// The characters (clusters) the face gives no glyph for: never drawn.
  std::size_t missing = 0;
  /// Why nothing is drawn, in French; empty when `svg` holds the drawing.
  std::string reason;
  /// Whether the text runs from right to left: its start is at the right.
  bool rightToLeft = false;
  /// Whether glyphs were left out for the size of their outlines (past
  /// SvgPath::kMostBytes each, or kMostLineBytes for the line).
  bool cut = false;
};

/// A face of a font file, as HarfBuzz reads it from `bytes` (a collection's
/// member by its index), or from the tables of its file as it asks for them.
/// The bytes, or the tables, are the caller's and must outlive it.
class FaceDrawing {
 public:
  FaceDrawing(std::string_view bytes, unsigned index);
  FaceDrawing(FontTables& tables, unsigned index);
  ~FaceDrawing();
  FaceDrawing(const FaceDrawing&) = delete;
  FaceDrawing& operator=(const FaceDrawing&) = delete;

  /// Why the face cannot be drawn at all, or empty.
  const std::string& fault() const { return fault_; }
  const FaceMetrics& metrics() const { return metrics_; }
  /// The code points that the face maps to a glyph, sorted and disjoint.
  std::vector<CodeRange> Characters() const;
  /// How many named instances the face has (0 for a face that is not variable).
  std::size_t InstanceCount() const;
  /// The first `most` named instances.
  std::vector<NamedInstance> Instances(std::size_t most) const;

  /// Shapes `text` (UTF-8; its first kMaxTextBytes bytes) in the language
  /// `language` (a BCP 47 tag, or empty to let the text tell), at the
  /// instance's coordinates when one is given, and draws it. The ids of the
  /// glyph paths start with `idPrefix`, which must be unique in the page.
  DrawnLine Draw(std::string_view text, std::string_view language, const NamedInstance* instance,
                 std::string_view idPrefix) const;

  static constexpr std::size_t kMaxTextBytes = 1024;
  /// No more glyphs than this are drawn from one line.
  static constexpr std::size_t kMaxGlyphs = 256;
  /// No more glyphs are drawn once a line's paths and uses hold this many bytes.
  static constexpr std::size_t kMostLineBytes = 2 * 1024 * 1024;

 private:
  void Open();
  void ReadMetrics();

  hb_blob_t* blob_ = nullptr;
  hb_face_t* face_ = nullptr;
  std::string fault_;
  FaceMetrics metrics_;
};

}  // namespace vz
