// SPDX-License-Identifier: MIT
#include "scan/sfnt/fvar_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/sfnt_builder.h"

namespace vz {
namespace {

using test::FvarAxis;
using test::FvarTable;
using test::PatchU16;
using test::PutU16;
using test::PutU32;

// Checks the text of 16.16 fixed-point numbers and the summary read from an fvar table. The
// summary prints each axis as minimum:default:maximum in those same decimals and counts the
// instances. Tables come from a builder, then are patched or cut so that each faulty case breaks
// one rule. Whatever was read before the break stays in the summary beside the error.
TEST(FixedDecimal, ShortestExactDecimal) {
  // The digits give the exact value, not a rounded one: 0x1199A, the nearest step to 1.1, is 72090
  // / 65536 and prints as 1.100006103515625. INT32_MIN has no positive counterpart in 32 bits, so
  // a plain negation cannot drop its sign.
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {100 << 16, "100"},
      {0x8000, "0.5"},
      {-(12 << 16) - 0x4000, "-12.25"},
      {1, "0.0000152587890625"},
      {-1, "-0.0000152587890625"},
      {0x10001, "1.0000152587890625"},
      {0x1199A, "1.100006103515625"},
      {INT32_MIN, "-32768"},
      {INT32_MAX, "32767.9999847412109375"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, FixedDecimal(c.value)) << c.value;
}

TEST(ReadFvar, Cases) {
  const std::vector<FvarAxis> two = {{"wght", 100 << 16, 400 << 16, 900 << 16},
                                     {"wdth", 75 << 16, 100 << 16, 100 << 16}};
  const std::string good = FvarTable(two, 3);
  std::string smallAxes = good;
  // An axis record needs 20 bytes, so 19 is one short and no axis is read.
  PatchU16(smallAxes, 10, 19);
  std::string farAxes = FvarTable({}, 5);
  PatchU16(farAxes, 4, 0x400);  // no axis, and the instances after them lie past the end
  std::string smallInstances = good;
  // An instance needs 4 bytes plus 4 for each axis, 12 here, so 11 is one short. The axes are
  // still reported.
  PatchU16(smallInstances, 14, 11);
  // The cut at 16 + 20 + 19 bytes leaves the header, one whole axis and all but the last byte of
  // the second, so wght alone comes out.
  const struct {
    const char* name;
    std::string table;
    const char* axes;
    std::uint32_t instances;
    const char* error;
  } cases[] = {
      {"TwoAxes", good, "wght 100:400:900 wdth 75:100:100", 3, ""},
      {"WiderAxisRecords", FvarTable(two, 1, 24), "wght 100:400:900 wdth 75:100:100", 1, ""},
      {"NegativeAndFractional", FvarTable({{"slnt", -(12 << 16) - 0x4000, 0, 0x8000}}, 0),
       "slnt -12.25:0:0.5", 0, ""},
      {"TagBytesEscaped", FvarTable({{"a\\ \x01", 0, 0, 0}}, 0), "a\\x5C\\x20\\x01 0:0:0", 0, ""},
      {"ShortHeader", good.substr(0, 15), "", 0, "table fvar tronquée"},
      {"AxesPastTable", good.substr(0, 16 + 20 + 19), "wght 100:400:900", 0,
       "axes fvar hors de la table"},
      {"InstancesPastTable", good.substr(0, good.size() - 1), "wght 100:400:900 wdth 75:100:100", 2,
       "instances fvar hors de la table"},
      {"NoAxisOffsetPastTable", farAxes, "", 0, "instances fvar hors de la table"},
      {"AxisSizeTooSmall", smallAxes, "", 0, "taille des axes fvar trop petite"},
      {"InstanceSizeTooSmall", smallInstances, "wght 100:400:900 wdth 75:100:100", 0,
       "taille des instances fvar trop petite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string table = c.table;  // its own buffer: ASan sees a read past it
    const FvarSummary got = ReadFvar(table);
    EXPECT_EQ(c.axes, got.axes);
    EXPECT_EQ(c.instances, got.instances);
    EXPECT_EQ(c.error, got.error);
  }
}

}  // namespace
}  // namespace vz
