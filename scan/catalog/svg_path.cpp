// SPDX-License-Identifier: MIT
#include "scan/catalog/svg_path.h"

#include <hb.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vz {
namespace {

// The 1e9 bound lets the difference of two results, at most 2e9, fit even a 32-bit long. The
// negated comparison also catches NaN, which gives -1000000000.
long Round(float v) {
  // A hostile outline may hold anything; far points are clamped, not undefined.
  if (!(v > -1e9f)) return -1000000000;
  if (!(v < 1e9f)) return 1000000000;
  // In float, 0.49999997 + 0.5 would round up to 1; the wider sum stays below 1 and gives 0.
  const double d = v;
  return static_cast<long>(d < 0 ? d - 0.5 : d + 0.5);  // half away from zero, as lround
}

SvgPath& PathOf(void* data) { return *static_cast<SvgPath*>(data); }

void OnMoveTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  PathOf(data).MoveTo(x, y);
}
void OnLineTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  PathOf(data).LineTo(x, y);
}
void OnQuadraticTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x,
                   float y, void*) {
  PathOf(data).QuadraticTo(cx, cy, x, y);
}
void OnCubicTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x,
               float c2y, float x, float y, void*) {
  PathOf(data).CubicTo(c1x, c1y, c2x, c2y, x, y);
}
void OnClosePath(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  PathOf(data).ClosePath();
}

// Freezing the object before it is handed out is what lets one instance serve all outlines; the
// target path comes in as draw data.
hb_draw_funcs_t* MakeDrawFuncs() {
  hb_draw_funcs_t* funcs = hb_draw_funcs_create();
  hb_draw_funcs_set_move_to_func(funcs, OnMoveTo, nullptr, nullptr);
  hb_draw_funcs_set_line_to_func(funcs, OnLineTo, nullptr, nullptr);
  hb_draw_funcs_set_quadratic_to_func(funcs, OnQuadraticTo, nullptr, nullptr);
  hb_draw_funcs_set_cubic_to_func(funcs, OnCubicTo, nullptr, nullptr);
  hb_draw_funcs_set_close_path_func(funcs, OnClosePath, nullptr, nullptr);
  hb_draw_funcs_make_immutable(funcs);
  return funcs;
}

}  // namespace

hb_draw_funcs_t* SvgPath::DrawFuncs() {
  static hb_draw_funcs_t* const funcs = MakeDrawFuncs();
  return funcs;
}

// The buffer keeps its storage for the next outline, and at_ needs no reset because Command sets
// it.
void SvgPath::Clear() {
  size_ = 0;
  overflowed_ = false;
  last_ = 0;
  x_ = y_ = startX_ = startY_ = 0;
}

void SvgPath::Command(char letter) {
  // Dropping the data here is final until Clear: Number and Flush then do nothing, so at_ is no
  // longer used.
  if (size_ > kMostBytes) {
    size_ = 0;
    overflowed_ = true;
  }
  if (overflowed_) return;
  if (buffer_.size() - size_ < kMostCommandBytes) {
    buffer_.resize(std::max(2 * buffer_.size(), size_ + kMostCommandBytes));
  }
  // Taken after the resize, which may have moved the buffer.
  at_ = buffer_.data() + size_;
  // A repeated command takes its next numbers without its letter.
  if (letter != last_ || letter == 'm' || letter == 'z') *at_++ = letter;
  last_ = letter;
}

void SvgPath::Flush() {
  if (!overflowed_) size_ = static_cast<std::size_t>(at_ - buffer_.data());
}

void SvgPath::Number(long value) {
  if (overflowed_) return;
  // A minus sign separates two numbers; otherwise a space does.
  const char before = at_ != buffer_.data() ? at_[-1] : ' ';
  // So 5, -3, 4 after the letter l become "l5-3 4".
  if (value >= 0 && before != ' ' && !(before >= 'a' && before <= 'z')) *at_++ = ' ';
  at_ = std::to_chars(at_, buffer_.data() + buffer_.size(), value).ptr;
}

// In a relative SVG command the control points count from the command's start, not from each
// other, so x_ and y_ stay put.
void SvgPath::Offset(float x, float y) {
  Number(Round(x) - x_);
  Number(-Round(y) - y_);
}

void SvgPath::Step(float x, float y) {
  // With the current point at 10, a new x of 12.6 rounds to 13 and gives a step of 3.
  const long nx = Round(x), ny = -Round(y);
  Number(nx - x_);
  Number(ny - y_);
  x_ = nx;
  y_ = ny;
}

void SvgPath::MoveTo(float x, float y) {
  Command('m');
  Step(x, y);
  // Kept for ClosePath, which returns the current point here.
  startX_ = x_;
  startY_ = y_;
  Flush();
}

void SvgPath::LineTo(float x, float y) {
  Command('l');
  Step(x, y);
  Flush();
}

void SvgPath::QuadraticTo(float cx, float cy, float x, float y) {
  Command('q');
  Offset(cx, cy);
  Step(x, y);
  Flush();
}

void SvgPath::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  Command('c');
  Offset(c1x, c1y);
  Offset(c2x, c2y);
  Step(x, y);
  Flush();
}

void SvgPath::ClosePath() {
  Command('z');
  // SVG puts the current point back at the contour's start after z, so the next relative m must
  // count from there.
  x_ = startX_;
  y_ = startY_;
  Flush();
}

}  // namespace vz
