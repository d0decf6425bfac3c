// SPDX-License-Identifier: MIT
// The WOFF and WOFF2 headers and directories, read from bytes.
#include "scan/sfnt/woff_format.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/web_font_builder.h"

namespace vz {
namespace {

using namespace vz::test;
using namespace std::string_literals;

// Reads WOFF and WOFF2 directories from built files and checks the entries, the byte counts asked
// for and the errors. Parse wraps ParseWoffDirectory and supplies throwaway outputs for the error
// and the wanted size when a test leaves them out. The parser answers in three ways: done,
// invalid, or more bytes needed, so a short but plausible beginning is not an error. WOFF entries
// point to stored bytes in the file, while WOFF2 entries give places in one decompressed stream.
WoffParse Parse(const std::string& bytes, WoffDirectory* dir, std::string* error = nullptr,
                std::size_t* wanted = nullptr) {
  std::string ignored;
  std::size_t more = 0;
  return ParseWoffDirectory(TableBytes(bytes), dir, error != nullptr ? error : &ignored,
                            wanted != nullptr ? wanted : &more);
}

TEST(ParseWoffDirectory, WoffEntriesAsStored) {
  const std::string file = WoffFile(0x4F54544F, {{"CFF ", "abcd", 9}, {"name", "xyz", 3}});
  WoffDirectory dir;
  ASSERT_EQ(WoffParse::kDone, Parse(file, &dir));
  EXPECT_FALSE(dir.woff2);
  EXPECT_EQ(0x4F54544Fu, dir.flavor);
  ASSERT_EQ(2u, dir.tables.size());
  EXPECT_EQ("CFF ", std::string(dir.tables[0].tag, 4));
  // The data follows the 44-byte header and two 20-byte entries: 44 + 2 * 20 = 84. The second
  // table starts 4 stored bytes later, at 88; the original length of 9 plays no part.
  EXPECT_EQ(84u, dir.tables[0].offset);
  EXPECT_EQ(4u, dir.tables[0].compLength);
  EXPECT_EQ(9u, dir.tables[0].origLength);
  EXPECT_EQ(88u, dir.tables[1].offset);
  EXPECT_EQ(3u, dir.tables[1].compLength);

  // Cut short: how many bytes the directories need.
  for (const std::size_t cut : {std::size_t{10}, std::size_t{60}}) {
    std::size_t wanted = 0;
    EXPECT_EQ(WoffParse::kNeedMore, Parse(file.substr(0, cut), &dir, nullptr, &wanted));
    // The need is told in two steps: with 10 bytes the table count is not known yet, so only the
    // header is asked for; with 60 it is, and the whole directory is.
    EXPECT_EQ(cut < 44 ? 44u : 84u, wanted);
  }
  std::string error;
  // The flavor spells ttcf, the tag of a font collection, which is refused in WOFF but accepted in
  // WOFF2.
  EXPECT_EQ(WoffParse::kInvalid, Parse(WoffFile(0x74746366, {}), &dir, &error));
  EXPECT_EQ("WOFF : une collection", error);
  EXPECT_EQ(WoffParse::kInvalid, Parse(SimpleFont(), &dir, &error));
}

TEST(ParseWoffDirectory, Woff2TagsLengthsAndTransforms) {
  // The version reads differently by tag: for glyf and loca 0 means transformed and 3 means as it
  // is, while for the other tables 0 means as it is. A transformed table carries a second length,
  // the one it takes in the stream.
  const std::string file = Woff2File(0x00010000,
                                     {
                                         {"glyf", 1000, 0, 700},  // transformed: its own length
                                         {"loca", 200, 0, 0},     // transformed, to nothing
                                         {"hmtx", 400, 1, 50},    // transformed
                                         {"Zzzz", 10},            // a tag of its own
                                         {"name", 30, 0},         // as it is
                                         {"glyf", 60, 3},         // version 3: as it is
                                     },
                                     "stream");
  WoffDirectory dir;
  ASSERT_EQ(WoffParse::kDone, Parse(file, &dir));
  EXPECT_TRUE(dir.woff2);
  EXPECT_EQ(6u, dir.compressedLength);
  ASSERT_EQ(6u, dir.tables.size());
  // Each stream offset is the sum of the stream lengths before it: 0, 700, 700, 750, 760, 790.
  // loca adds nothing, so hmtx starts at the same place. Using the original lengths would misplace
  // every table after glyf.
  const struct {
    const char* tag;
    std::uint32_t origLength;
    std::uint64_t streamOffset;
    std::uint32_t streamLength;
    bool transformed;
  } want[] = {{"glyf", 1000, 0, 700, true}, {"loca", 200, 700, 0, true},
              {"hmtx", 400, 700, 50, true}, {"Zzzz", 10, 750, 10, false},
              {"name", 30, 760, 30, false}, {"glyf", 60, 790, 60, false}};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(want[i].tag);
    EXPECT_EQ(want[i].tag, std::string(dir.tables[i].tag, 4));
    EXPECT_EQ(want[i].origLength, dir.tables[i].origLength);
    EXPECT_EQ(want[i].streamOffset, dir.tables[i].streamOffset);
    EXPECT_EQ(want[i].streamLength, dir.tables[i].streamLength);
    EXPECT_EQ(want[i].transformed, dir.tables[i].transformed);
  }
  // The last table ends at 790 + 60. The figure counts decompressed bytes, unlike
  // compressedLength, which is the 6 bytes of the stored stream.
  EXPECT_EQ(850u, dir.streamLength);
  EXPECT_EQ(file.find("stream"), dir.streamStart);
  // Cut inside the directory: more is needed.
  EXPECT_EQ(WoffParse::kNeedMore, Parse(file.substr(0, 52), &dir));
}

TEST(ParseWoffDirectory, Woff2Base128) {
  // Each byte carries 7 bits, highest first, and its top bit says that another follows: 81 00 is 1
  // * 128 + 0. Five bytes hold 35 bits, so the first may add at most 0x0F; 0x90 adds 0x10, which
  // is already 2^32.
  const struct {
    std::string bytes;
    bool valid;
    std::uint32_t value;
  } cases[] = {
      {"\x3F"s, true, 63},
      {"\x81\x00"s, true, 128},
      {"\x8F\xFF\xFF\xFF\x7F"s, true, 0xFFFFFFFFu},
      {"\x90\x80\x80\x80\x00"s, false, 0},      // past 32 bits
      {"\x80\x01"s, false, 0},                  // a leading zero byte
      {"\x81\x80\x80\x80\x80\x00"s, false, 0},  // six bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string file = Woff2File(0x00010000, {{"name", 0}}, "");
    // Byte 48 holds the entry's flags and byte 49 its length, a single byte because the length is
    // 0. The case's bytes take its place, whatever their number.
    file.replace(49, 1, c.bytes);
    WoffDirectory dir;
    std::string error;
    ASSERT_EQ(c.valid ? WoffParse::kDone : WoffParse::kInvalid, Parse(file, &dir, &error));
    if (c.valid) {
      EXPECT_EQ(c.value, dir.tables[0].origLength);
    }
  }
}

// The member list holds a version and a font count, then for each font its table count, flavor and
// indices into the shared directory.
TEST(ParseWoffDirectory, Woff2CollectionMembers) {
  std::string members;
  PutU32(members, 0x00020000);
  Put255(members, 2);
  Put255(members, 2);
  PutU32(members, 0x00010000);
  Put255(members, 0);
  // A first byte of 255 means 253 plus the next byte: 253 + 47 = 300.
  Put255(members, 300);  // 255, 47
  Put255(members, 1);
  PutU32(members, 0x4F54544F);
  Put255(members, 1000);  // 253 and a 16-bit value
  // 1,001 entries make 1000 the last valid index, so the second member sits right on the limit.
  std::vector<Woff2Entry> entries(1001, Woff2Entry{"name", 4});
  WoffDirectory dir;
  std::string error;
  ASSERT_EQ(WoffParse::kDone, Parse(Woff2File(0x74746366, entries, "s", members), &dir, &error))
      << error;
  EXPECT_EQ(0x00020000u, dir.collectionVersion);
  ASSERT_EQ(2u, dir.members.size());
  EXPECT_EQ(0x00010000u, dir.members[0].flavor);
  EXPECT_EQ((std::vector<std::uint16_t>{0, 300}), dir.members[0].tables);
  EXPECT_EQ(0x4F54544Fu, dir.members[1].flavor);
  EXPECT_EQ(std::vector<std::uint16_t>{1000}, dir.members[1].tables);

  entries.resize(1000);  // the index 1000 is now past the directory
  // The member list is unchanged, so the shorter directory alone causes the refusal, and the error
  // names the index at fault.
  EXPECT_EQ(WoffParse::kInvalid, Parse(Woff2File(0x74746366, entries, "s", members), &dir, &error));
  EXPECT_EQ("collection WOFF2 : table 1000 inconnue", error);
}

}  // namespace
}  // namespace vz
