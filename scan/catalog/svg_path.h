// SPDX-License-Identifier: MIT
// A glyph's outline as SVG path data: the drawing calls of HarfBuzz turned
// into short relative commands on a whole-number grid, y pointing down.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct hb_draw_funcs_t;

namespace vz {

/// Collects one outline as the value of an SVG path's "d" attribute. The
/// coordinates are those of the font at its scale, rounded to whole numbers
/// (the points, not the steps between them, so that no error adds up) and
/// with y negated, since SVG counts y downwards.
class SvgPath {
 public:
  /// The drawing calls that feed an SvgPath passed as their draw data; one
  /// object for the whole process.
  static hb_draw_funcs_t* DrawFuncs();

  /// The path data, or empty once it would have passed kMostBytes.
  std::string_view data() const { return {buffer_.data(), size_}; }
  /// Whether the outline was too large to keep.
  bool overflowed() const { return overflowed_; }
  void Clear();

  /// The most bytes of path data one outline may give; a hostile font's
  /// composite glyphs could otherwise make a page of any size.
  static constexpr std::size_t kMostBytes = 256 * 1024;

  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void QuadraticTo(float cx, float cy, float x, float y);
  void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void ClosePath();

 private:
  /// Starts a command; the letter is left out where it repeats the last one.
  void Command(char letter);
  /// Appends the step from the current point to (x, y) and moves there.
  void Step(float x, float y);
  /// Appends the step from the current point to (x, y), which stays current.
  void Offset(float x, float y);
  void Number(long value);
  /// Ends the command: its bytes join the data.
  void Flush();

  /// Room for the longest command: a letter and six numbers.
  static constexpr std::size_t kMostCommandBytes = 160;
  /// The data is the first size_ bytes; a command is written at at_, past them.
  std::vector<char> buffer_;
  std::size_t size_ = 0;
  char* at_ = nullptr;
  bool overflowed_ = false;
  char last_ = 0;
  long x_ = 0, y_ = 0;            // the current point, rounded
  long startX_ = 0, startY_ = 0;  // where the current contour began
};

}  // namespace vz
