// SPDX-License-Identifier: MIT
// The columns of the csv and jsonl rows and the lists that add to them.
#include "scan/record/record_columns.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(ParseTableList, KnownNamesOnly) {
  unsigned t = 0;
  EXPECT_TRUE(ParseTableList("head,HHEA,os2,OS/2,post,vhea,maxp", &t));
  EXPECT_EQ(kHeadFields | kHheaFields | kOs2Fields | kPostFields | kVheaFields | kMaxpFields, t);
  EXPECT_FALSE(ParseTableList("head,glyf", &t));
  EXPECT_FALSE(ParseTableList("", &t));
  EXPECT_FALSE(ParseTableList("head,", &t));
  EXPECT_TRUE(ParseTableList("FVAR", &t));
  EXPECT_EQ(kFvarFields, t);
}

}  // namespace
}  // namespace vz
