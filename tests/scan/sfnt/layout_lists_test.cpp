// SPDX-License-Identifier: MIT
#include "scan/sfnt/layout_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sfnt_builder.h"

namespace vz {
namespace {

using test::LayoutScript;
using test::LayoutTable;
using test::PatchU16;

// Checks how script, language and feature tags are gathered from GSUB and GPOS tables, and how
// tags are turned into text and parsed. Read runs ReadLayoutLists over a table held in memory and
// returns the tags with their error, and the Texts overloads make the lists readable in a failed
// check. One LayoutTags can take several tables in turn, its lists staying sorted and free of
// duplicates. A fault in one list keeps the tags read before it.
std::vector<std::string> Texts(const std::vector<TagValue>& tags) {
  std::vector<std::string> out;
  for (const TagValue t : tags) out.push_back(TagText(t));
  return out;
}

// An entry packs the script in its upper 32 bits and the language in its lower 32, so sorting the
// numbers sorts by script first.
std::vector<std::string> Texts(const std::vector<std::uint64_t>& entries) {
  std::vector<std::string> out;
  for (const std::uint64_t e : entries) out.push_back(LanguageSystemText(e));
  return out;
}

LayoutTags Read(const std::string& table, const char* which = "GSUB") {
  LayoutBytesInMemory bytes(table);
  LayoutTags tags;
  ReadLayoutLists(bytes, which, &tags);
  return tags;
}

TEST(ReadLayoutLists, ScriptsLanguageSystemsAndFeaturesSortedOnce) {
  const std::string gsub = LayoutTable({{"latn", {"TRK", "ROM"}}, {"DFLT", {}}, {"cyrl", {"SRB"}}},
                                       {"smcp", "liga", "liga", "c2sc"});
  LayoutTags tags = Read(gsub);
  EXPECT_EQ("", tags.error);
  EXPECT_EQ((std::vector<std::string>{"DFLT", "cyrl", "latn"}), Texts(tags.scripts));
  EXPECT_EQ((std::vector<std::string>{"cyrl:SRB", "latn:ROM", "latn:TRK"}), Texts(tags.languages));
  EXPECT_EQ((std::vector<std::string>{"c2sc", "liga", "smcp"}), Texts(tags.features));

  // A second table adds its tags to the same lists.
  const std::string table = LayoutTable({{"latn", {"TRK"}}, {"grek", {}}}, {"kern", "liga"});
  LayoutBytesInMemory gpos(table);
  ReadLayoutLists(gpos, "GPOS", &tags);
  EXPECT_EQ((std::vector<std::string>{"DFLT", "cyrl", "grek", "latn"}), Texts(tags.scripts));
  EXPECT_EQ((std::vector<std::string>{"c2sc", "kern", "liga", "smcp"}), Texts(tags.features));
  // latn:TRK comes again from GPOS without being counted twice, and grek brings no language.
  EXPECT_EQ(3u, tags.languages.size());
}

TEST(ReadLayoutLists, NullListsAreEmpty) {
  std::string table = LayoutTable({{"latn", {}}}, {"kern"});
  // Offsets 4 and 6 hold the positions of the script and feature lists. Zero there means no list;
  // taken as a position, it would have the header read as one.
  PatchU16(table, 4, 0);
  PatchU16(table, 6, 0);
  const LayoutTags tags = Read(table);
  EXPECT_EQ("", tags.error);
  EXPECT_TRUE(tags.scripts.empty());
  EXPECT_TRUE(tags.features.empty());
}

// Each way a list runs outside its table: the tags read before the fault
// are kept, the fault is named.
TEST(ReadLayoutLists, ListsOutsideTheTable) {
  const std::string good = LayoutTable({{"latn", {"TRK"}}}, {"kern", "liga"});
  const std::size_t scriptList = 10, script = 10 + 2 + 6;
  // After the script table's 4 fixed bytes come one 6-byte language record and 12 more bytes,
  // which puts the feature list at 40.
  const std::size_t featureList = 10 + 2 + 6 + 4 + 6 + 12;
  // The two lists fail separately: a broken script list still gives both features. The cut at
  // featureList + 8 keeps the count and one 6-byte record, hence one feature.
  struct Case {
    const char* name;
    std::size_t at;
    std::uint16_t value;
    std::size_t cut;  // bytes kept, 0: all
    const char* error;
    int scripts, languages, features;  // -1: not checked (records read from other bytes)
  } cases[] = {
      {"Header", 0, 1, 7, "table GPOS tronquée", 0, 0, 0},
      {"ScriptListOffset", 4, 0xFFF0, 0, "ScriptList de GPOS hors de la table", 0, 0, 2},
      {"ScriptCount", scriptList, 500, 0, "ScriptList de GPOS hors de la table", -1, -1, 2},
      {"ScriptOffset", scriptList + 6, 0xFFF0, 0, "script « latn » de GPOS hors de la table", 1, 0,
       2},
      {"LangSysCount", script + 2, 900, 0, "script « latn » de GPOS hors de la table", 1, -1, 2},
      {"FeatureListOffset", 6, 0xFFF0, 0, "FeatureList de GPOS hors de la table", 1, 1, 0},
      {"FeatureCount", featureList, 40, 0, "FeatureList de GPOS hors de la table", 1, 1, -1},
      {"CutInFeatureList", 0, 1, featureList + 8, "FeatureList de GPOS hors de la table", 1, 1, 1},
  };
  ASSERT_EQ(2, good[featureList + 1]);  // the feature count where the case table says
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string table = good;
    PatchU16(table, c.at, c.value);
    if (c.at == 0) PatchU16(table, 0, 1);  // the version, unchanged
    if (c.cut != 0) table.resize(c.cut);
    const LayoutTags tags = Read(table, "GPOS");
    EXPECT_EQ(c.error, tags.error);
    for (const auto& [want, got] :
         {std::pair{c.scripts, tags.scripts.size()}, std::pair{c.languages, tags.languages.size()},
          std::pair{c.features, tags.features.size()}}) {
      if (want >= 0) {
        // The cast comes after the sign test because -1 would become the largest size_t.
        EXPECT_EQ(static_cast<std::size_t>(want), got);
      }
    }
  }
}

// Script records that share one Script table cannot multiply its entries
// past a bound.
TEST(ReadLayoutLists, OverlappingScriptTablesAreBounded) {
  std::string table;
  test::PutU16(table, 1);
  test::PutU16(table, 0);
  test::PutU16(table, 8);  // the script list
  test::PutU16(table, 0);
  const std::size_t scripts = 2000;
  test::PutU16(table, static_cast<std::uint16_t>(scripts));
  for (std::size_t i = 0; i < scripts; ++i) {
    table += 's';  // tags s\0\0x, s\0\1x...
    // The index fills the two middle bytes, so the 2,000 tags are distinct and already in rising
    // order.
    test::PutU16(table, static_cast<std::uint16_t>(i));
    table += 'x';
    test::PutU16(table, static_cast<std::uint16_t>(2 + 6 * scripts));  // all the same table
  }
  test::PutU16(table, 0);
  test::PutU16(table, 60);
  // The explicit length keeps the two zero bytes of the null offset, which the literal alone would
  // lose.
  for (int i = 0; i < 60; ++i) table += std::string("LANG\0\0", 6);
  const LayoutTags tags = Read(table);
  // 1,092 scripts of 60 records make 65,520, still within the bound, and the next one brings
  // 65,580. Records count before duplicates are dropped: distinct entries would stop at 2,000 and
  // never reach it.
  EXPECT_EQ("systèmes de langue de GSUB trop nombreux", tags.error);
  // The reading stops at the script whose records pass 65,536 in all.
  EXPECT_EQ((std::size_t{1} << 16) / 60 + 1, tags.scripts.size());
  EXPECT_EQ(tags.scripts.size(), tags.languages.size());  // one "LANG" each, once
}

// Spaces are padding only at the end: 0x20612020 keeps its first one as an escape and loses its
// last two. The backslash is escaped too, so it cannot pass for the start of an escape.
TEST(TagText, TrailingSpacesDroppedOddBytesEscaped) {
  EXPECT_EQ("latn", TagText(0x6C61746E));
  EXPECT_EQ("TRK", TagText(0x54524B20));
  EXPECT_EQ("\\x20a", TagText(0x20612020));
  EXPECT_EQ("a\\x5Cb\\x00", TagText(0x615C6200));
  EXPECT_EQ("", TagText(0x20202020));
  EXPECT_EQ("latn:TRK", LanguageSystemText(std::uint64_t{0x6C61746E} << 32 | 0x54524B20));
}

TEST(ParseTag, OneToFourVisibleBytesPadded) {
  TagValue tag = 0;
  EXPECT_TRUE(ParseTag("smcp", &tag));
  EXPECT_EQ(0x736D6370u, tag);
  EXPECT_TRUE(ParseTag("cv1", &tag));
  EXPECT_EQ(0x63763120u, tag);
  // The last text is one accented letter, two bytes in UTF-8: its length fits, but the bytes are
  // not visible ASCII.
  for (const char* bad : {"", "smcps", "a b", "\xC3\xA9"}) EXPECT_FALSE(ParseTag(bad, &tag)) << bad;
}

}  // namespace
}  // namespace vz
