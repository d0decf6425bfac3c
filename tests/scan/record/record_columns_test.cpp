// SPDX-License-Identifier: MIT
// The columns of the csv and jsonl rows and the lists that add to them.
#include "scan/record/record_columns.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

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

// The system's reason (strerror, here in the C locale) follows the detail.
TEST(ErrorText, CodeMessageDetailAndTheSystemsReason) {
  const std::string noEntry = std::strerror(ENOENT), denied = std::strerror(EACCES);
  const struct {
    int code;
    const char* detail;
    int err;
    std::string text;
  } cases[] = {
      {0, "pas une fonte", 0, "Erreur : pas une fonte"},
      {100, "", 0, "Erreur N°100 : Read beyond end of file."},
      {100, "cmap", 0, "Erreur N°100 : Read beyond end of file. (cmap)"},
      {2, "", ENOENT, "Erreur N°2 : File not found. (" + noEntry + ")"},
      {5, "dossier illisible", EACCES,
       "Erreur N°5 : File access denied. (dossier illisible : " + denied + ")"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, ErrorText(c.code, c.detail, c.err));
  // A failed read: its code from the errno, and its reason.
  ReadFault fault;
  fault.Fail(ReadFault::System(EIO));
  fault.Fail(kIoReadShort, "ignored: the first fault is kept");
  fault.detail = "name";
  EXPECT_EQ("Erreur N°1117 : I/O error 1117. (name : " + std::string(std::strerror(EIO)) + ")",
            ErrorText(fault));
}

}  // namespace
}  // namespace vz
