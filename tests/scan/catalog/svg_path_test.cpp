// SPDX-License-Identifier: MIT
#include "scan/catalog/svg_path.h"

#include <gtest/gtest.h>

#include <functional>

namespace vz {
namespace {

// Checks the path data written for outlines. Each row draws on an SvgPath and gives the exact text
// expected, with y negated, points rounded and offsets relative. One more test overfills a path
// and then reuses it.
struct PathCase {
  const char* name;
  std::function<void(SvgPath&)> draw;
  const char* data;
};

const PathCase kPathCases[] = {
    {"SquareRelativeYDown",
     [](SvgPath& p) {
       p.MoveTo(10, 0);
       p.LineTo(110, 0);
       p.LineTo(110, 100);
       p.LineTo(10, 100);
       p.ClosePath();
     },
     "m10 0l100 0 0-100-100 0z"},
    {"CurvesOffsetsFromTheirStart",
     [](SvgPath& p) {
       p.MoveTo(0, 0);
       p.QuadraticTo(50, 100, 100, 0);
       // Offsets count from the curve's start at 100, 0, so 110, -10 becomes 10 10.
       p.CubicTo(110, -10, 120, -20, 130, 0);
       p.ClosePath();
     },
     "m0 0q50-100 100 0c10 10 20 20 30 0z"},
    {"PointsRoundedNotSteps",
     [](SvgPath& p) {
       p.MoveTo(0.4f, 0.4f);
       p.LineTo(1.4f, 0.4f);
       p.LineTo(2.4f, 0.4f);
       // This point rounds to 3, 1 and the last one to 2, 0, giving 1-1; rounding the step of 0.2
       // would lose it.
       p.LineTo(2.6f, 0.6f);
     },
     "m0 0l1 0 1 0 1-1"},
    {"NextContourStartsFromTheClosedOne",
     [](SvgPath& p) {
       p.MoveTo(100, 100);
       p.LineTo(200, 100);
       p.ClosePath();
       // Closing returns to 100, 100, not to 200, 100, hence m50-50.
       p.MoveTo(150, 150);
       p.LineTo(160, 150);
       p.ClosePath();
     },
     "m100-100l100 0zm50-50l10 0z"},
    {"FarAndUndefinedPointsClamped",
     [](SvgPath& p) {
       p.MoveTo(3e12f, -3e12f);
       // The undefined x counts as the lower bound: from 1000000000 to -1000000000 is a step of
       // -2000000000.
       p.LineTo(std::numeric_limits<float>::quiet_NaN(), 0);
     },
     "m1000000000 1000000000l-2000000000-1000000000"},
};

class SvgPathCases : public testing::TestWithParam<PathCase> {};

TEST_P(SvgPathCases, GivesShortRelativeData) {
  SvgPath path;
  GetParam().draw(path);
  EXPECT_EQ(GetParam().data, path.data());
  path.Clear();
  EXPECT_EQ("", path.data());
}

INSTANTIATE_TEST_SUITE_P(Outlines, SvgPathCases, testing::ValuesIn(kPathCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A hostile outline of any number of points gives no more than the bound.
TEST(SvgPath, AnOutlineTooLargeIsDropped) {
  SvgPath path;
  path.MoveTo(0, 0);
  for (int i = 0; i < 200000; ++i) path.LineTo(static_cast<float>(i % 7919), 12345);
  path.ClosePath();
  EXPECT_TRUE(path.overflowed());
  EXPECT_EQ("", path.data());
  // Clear must also lift the overflow state, or the path would stay empty for the next outline.
  path.Clear();
  path.MoveTo(1, 1);
  EXPECT_FALSE(path.overflowed());
  EXPECT_EQ("m1-1", path.data());
}

}  // namespace
}  // namespace vz
