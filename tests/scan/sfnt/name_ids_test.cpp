// SPDX-License-Identifier: MIT
#include "scan/sfnt/name_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

// Checks the table pairing name ids with names, the column titles made from them, and the parser
// that turns a comma-separated list into ids. The first test walks the whole table in both
// directions, so a new row is covered without a new case.
TEST(NameIds, EveryNameGivesItsIdBack) {
  for (std::size_t i = 0; i < std::size(kNamedIds); ++i) {
    if (i > 0) {
      // Strictly rising ids also rule out the same id on two rows.
      EXPECT_LT(kNamedIds[i - 1].id, kNamedIds[i].id);
    }
    EXPECT_EQ(kNamedIds[i].id, NameIdOf(kNamedIds[i].name));
    EXPECT_STREQ(kNamedIds[i].name, NameIdName(kNamedIds[i].id));
  }
  // 15 is a gap in the table, which is why its column title falls back on the number.
  EXPECT_EQ(nullptr, NameIdName(15));
  EXPECT_EQ(25, kNamedIds[std::size(kNamedIds) - 1].id);
}

TEST(NameIds, ColumnTitles) {
  EXPECT_EQ("name.copyright", NameIdTitle(0));
  EXPECT_EQ("name.familyName", NameIdTitle(1));
  EXPECT_EQ("name.variationsPostScriptNamePrefix", NameIdTitle(25));
  EXPECT_EQ("name.15", NameIdTitle(15));
  EXPECT_EQ("name.256", NameIdTitle(256));
}

TEST(ParseNameIdList, Cases) {
  // Ids keep the order written and a repeat is dropped: licenseURL,14,license gives 14, then 13.
  // Names match in any letter case but must be whole, so family is refused.
  const struct {
    const char* list;
    bool ok;
    bool all;
    std::vector<std::uint16_t> ids;
  } cases[] = {
      {"all", true, true, {}},
      {"ALL", true, true, {}},
      {"1", true, false, {1}},
      {"1,fullName,256", true, false, {1, 4, 256}},
      {"FULLNAME,vendorurl", true, false, {4, 11}},
      {"licenseURL,14,license", true, false, {14, 13}},
      {"65535", true, false, {65535}},
      {"", false, false, {}},
      {"1,", false, false, {}},
      {",1", false, false, {}},
      {"1,,2", false, false, {}},
      {"65536", false, false, {}},
      {"-1", false, false, {}},
      {"+1", false, false, {}},
      {" 1", false, false, {}},
      {"0x10", false, false, {}},
      {"family", false, false, {}},
      {"all,1", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    NameIdList got;
    EXPECT_EQ(c.ok, ParseNameIdList(c.list, &got));
    if (!c.ok) continue;
    EXPECT_EQ(c.all, got.all);
    EXPECT_EQ(c.ids, got.ids);
  }
}

}  // namespace
}  // namespace vz
