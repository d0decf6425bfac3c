// SPDX-License-Identifier: MIT
#include "scan/sfnt/table_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "scan/sfnt/sfnt_layouts.h"

namespace vz {
namespace {

// Checks bounded reads over a table's bytes: range tests, big-endian fields, views, counts, parts
// and whole records. A field outside the bytes reads as zero and a part stops at the end, so a
// caller that must tell a real zero from a missing field has to ask Holds first. Offsets near kMax
// check that no sum wraps round.
constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

TEST(TableBytes, HoldsOnlyWhatLiesInside) {
  const std::string bytes(10, 'x');
  const TableBytes t(bytes);
  // An empty range may start at the end, 10, but not past it. For {kMax - 1, 2} the sum wraps to
  // 0, so comparing at + n with the size would wrongly accept it.
  const struct {
    std::size_t at, n;
    bool holds;
  } cases[] = {
      {0, 0, true},     {0, 10, true},    {10, 0, true},       {9, 1, true},
      {9, 2, false},    {10, 1, false},   {11, 0, false},      {0, 11, false},
      {kMax, 1, false}, {1, kMax, false}, {kMax, kMax, false}, {kMax - 1, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.holds, t.Holds(c.at, c.n)) << c.at << " " << c.n;
}

TEST(TableBytes, FieldsOutsideReadAsZero) {
  const std::string bytes("\x01\x02\x03\xFF\xFE", 5);
  const TableBytes t(bytes);
  EXPECT_EQ(0x0102u, t.U16(0));
  EXPECT_EQ(0x010203FFu, t.U32(0));
  EXPECT_EQ(0xFFFEu, t.U16(3));
  EXPECT_EQ(-2, t.S16(3));
  EXPECT_EQ(0u, t.U16(4));
  // Three bytes are left at 2, and a partial value is not returned.
  EXPECT_EQ(0u, t.U32(2));
  EXPECT_EQ(0u, t.U8(5));
  EXPECT_EQ(0u, t.U32(kMax - 2));
  EXPECT_EQ("\x03\xFF", t.View(2, 2));
  EXPECT_TRUE(t.View(4, 2).empty());
}

TEST(TableBytes, CountsAndPartsStopAtTheEnd) {
  const std::string bytes(20, '\0');
  const TableBytes t(bytes);
  EXPECT_EQ(4u, t.CountFrom(4, 4));
  EXPECT_EQ(2u, t.CountFrom(4, 6));
  EXPECT_EQ(0u, t.CountFrom(20, 1));
  EXPECT_EQ(0u, t.CountFrom(21, 1));
  // A record size of zero gives no records instead of a division by zero.
  EXPECT_EQ(0u, t.CountFrom(0, 0));
  EXPECT_EQ(5u, t.Sub(15).size());
  EXPECT_EQ(3u, t.Sub(15, 3).size());
  EXPECT_EQ(0u, t.Sub(20, 3).size());
  EXPECT_EQ(0u, t.Sub(kMax, 3).size());
}

TEST(TableBytes, RecordsAreReadWholeOrNotAtAll) {
  std::string bytes(16 + 15, '\0');
  bytes[0] = 'n';
  const TableBytes t(bytes);
  TableRecord record{};
  ASSERT_TRUE(t.Read(0, &record));
  EXPECT_TRUE(TagIs(record.tag, "n\0\0\0"));
  // The changed tag shows that the failed read leaves the caller's record untouched.
  record.tag.raw[0] = 'k';
  EXPECT_FALSE(t.Read(16, &record));  // 15 bytes left
  EXPECT_EQ('k', record.tag.raw[0]);
}

}  // namespace
}  // namespace vz
