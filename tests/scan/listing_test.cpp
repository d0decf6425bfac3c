// SPDX-License-Identifier: MIT
// The listing: patterns, letter case, order, recursion, folders that cannot be listed.
#include "scan/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using test::TempDir;

// Checks folder listings against small trees built in temporary folders, and the glob matcher on
// its own. The fixture builds a fresh tree before each of its tests, while the plain tests build
// what they need, including folders that cannot be opened. A listing test opens a Listing on the
// tree, then compares the names, kinds and error codes of its entries. Names are compared as whole
// vectors, so order and count matter as much as content.
std::vector<std::string> Names(const Listing& listing) {
  std::vector<std::string> names;
  for (const ListedEntry& e : listing.entries()) names.push_back(e.name);
  return names;
}

/// a.ttf B.TTF .ttf c.otf d.OTF e.ttc x.txt é.ttf, a folder fonts.ttf, sub/
/// (z.ttf, deeper/w.ttf), Sub2/y.TTF, and links link -> sub, link.ttf -> sub.
class ListingTree : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"a.ttf", "B.TTF", ".ttf", "c.otf", "d.OTF", "e.ttc", "x.txt",
                          "\xC3\xA9.ttf", "sub/z.ttf", "sub/deeper/w.ttf", "Sub2/y.TTF"}) {
      // Parent folders have to exist before the write: "sub/deeper/w.ttf" needs both "sub" and
      // "sub/deeper", while for "a.ttf" the parent is the temporary folder itself.
      const std::string path = dir_ / f;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      dir_.Write(f, "x");
    }
    // A folder whose name matches "*.ttf" shows that patterns are applied to names, whatever the
    // kind of entry.
    std::filesystem::create_directory(dir_ / "fonts.ttf");
    // The link target is relative, so it resolves against the folder holding the link and works
    // wherever the temporary folder lies.
    std::filesystem::create_directory_symlink("sub", dir_ / "link");
    std::filesystem::create_directory_symlink("sub", dir_ / "link.ttf");
  }
  TempDir dir_;
};

struct ListCase {
  const char* name;
  std::vector<std::string> patterns;
  bool recursive;
  std::vector<std::string> expected;
};

TEST_F(ListingTree, ListsWhatThePatternsAskInTheFolderOrder) {
  // An empty pattern list behaves as "*.ttf". The expected order ignores ASCII case: '.' sorts
  // before 'a', "B.TTF" falls between a and c, and the bytes of "é" come last. In a recursive
  // listing a folder's content stands where the folder sorts, so "sub/z.ttf" precedes
  // "Sub2/y.TTF". The "deeper" case shows a pattern tested against the last part of the name, with
  // "sub" walked although it matches nothing.
  const ListCase cases[] = {
      {"DefaultTtfAnyCase",
       {},
       false,
       {".ttf", "a.ttf", "B.TTF", "fonts.ttf", "link.ttf", "\xC3\xA9.ttf"}},
      {"SeveralPatterns", {"*.otf", "*.TTC"}, false, {"c.otf", "d.OTF", "e.ttc"}},
      {"QuestionMark", {"?.TTF"}, false, {"a.ttf", "B.TTF"}},
      {"Set", {"[a-c].*"}, false, {"a.ttf", "B.TTF", "c.otf"}},
      {"NegatedSet", {"[!a-c].*"}, false, {"d.OTF", "e.ttc", "x.txt"}},
      {"NonAsciiNotFolded", {"\xC3\x89.ttf"}, false, {}},
      {"NonAsciiAsStored", {"\xC3\xA9.TTF"}, false, {"\xC3\xA9.ttf"}},
      {"RecursiveDepthFirst",
       {},
       true,
       {".ttf", "a.ttf", "B.TTF", "fonts.ttf", "link.ttf", "sub/deeper/w.ttf", "sub/z.ttf",
        "Sub2/y.TTF", "\xC3\xA9.ttf"}},
      {"RecursiveOtherPattern", {"*.txt", "deeper"}, true, {"sub/deeper", "x.txt"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    Listing listing;
    ASSERT_EQ(0, listing.Open(dir_.path(), {c.patterns, c.recursive}));
    EXPECT_EQ(c.expected, Names(listing));
    // The folder's descriptor stays open after Open, since callers open entries relative to it.
    EXPECT_GE(listing.fd(), 0);
  }
}

TEST_F(ListingTree, KindsAndLinksToFoldersAreNotWalked) {
  Listing listing;
  ASSERT_EQ(0, listing.Open(dir_.path(), {{"*"}, true}));
  for (const ListedEntry& e : listing.entries()) {
    EXPECT_EQ(0, e.error) << e.name;
    // rfind with position 0 can match only at the start, so it returns 0 exactly when the name
    // begins with "link/". The entry "link" itself is allowed, having no slash.
    EXPECT_NE(0u, e.name.rfind("link/", 0)) << "walked through a link: " << e.name;
    if (e.name == "fonts.ttf" || e.name == "sub") {
      EXPECT_EQ(EntryKind::kNotRegular, e.kind);
    } else if (e.name == "link.ttf") {
      // A link is reported as kUnknown, not as the kind of folder it leads to.
      EXPECT_EQ(EntryKind::kUnknown, e.kind);
    } else if (e.name == "a.ttf") {
      EXPECT_EQ(EntryKind::kRegular, e.kind);
    }
  }
  // Entries open relative to the listing's folder.
  const int fd = ::openat(listing.fd(), "sub/deeper/w.ttf", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
}

TEST(Listing, FolderThatCannotBeListedGivesItsCode) {
  TempDir dir;
  dir.Write("file.ttf", "x");
  Listing listing;
  EXPECT_EQ(2, listing.Open(dir / "missing"));
  EXPECT_EQ(3, listing.Open(dir / "file.ttf"));
  // The same object goes through two failed opens and then a good one: a failure leaves no entries
  // and a descriptor of -1, and does not prevent a later Open.
  EXPECT_TRUE(listing.entries().empty());
  EXPECT_EQ(-1, listing.fd());
  EXPECT_EQ(0, listing.Open(dir.path()));  // empty of fonts: no entry, no error
}

/// Removes a tree through descriptors, whatever the length of its paths.
void RemoveTreeAt(int parent, const char* name) {
  // O_NOFOLLOW keeps the removal inside the tree, because a link is never opened as a folder.
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    std::vector<std::string> children;
    // closedir closes the descriptor that its stream was given, so the stream gets a duplicate and
    // fd stays usable for the unlinkat calls. Names are gathered before anything is removed, so
    // the folder does not change while it is being read.
    if (DIR* d = ::fdopendir(::dup(fd))) {
      while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") children.push_back(n);
      }
      ::closedir(d);
    }
    for (const std::string& c : children) {
      // Without AT_REMOVEDIR, unlinkat fails on a folder, and that failure is what sends the code
      // down into it.
      if (::unlinkat(fd, c.c_str(), 0) != 0) RemoveTreeAt(fd, c.c_str());
    }
    ::close(fd);
  }
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A subfolder whose path from the listed folder is longer than PATH_MAX
// cannot be opened, also by root: one entry with code 3, and the walk goes on.
TEST(Listing, SubfolderTooDeepIsOneErrorEntry) {
  TempDir dir;
  dir.Write("top.ttf", "x");
  // One name of 250 characters fits the usual limit of 255, so only the nesting makes the path too
  // long: 17 levels give 17 * 250 + 16 = 4266 characters, past 4096, while 16 give 4015.
  const std::string level(250, 'd');
  int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const int top = fd;
  for (int depth = 0; depth < 18; ++depth) {
    ASSERT_EQ(0, ::mkdirat(fd, level.c_str(), 0755));
    const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0);
    if (depth == 0) ::close(::openat(next, "shallow.ttf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    // The first descriptor is kept open, as the cleanup at the end starts from it.
    if (fd != top) ::close(fd);
    fd = next;
  }
  ::close(::openat(fd, "unreached.ttf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  ::close(fd);

  Listing listing;
  ASSERT_EQ(0, listing.Open(dir.path(), {{}, true}));
  std::vector<std::string> names = Names(listing);
  ASSERT_EQ(3u, names.size());
  // The faulty entry sorts first because both long names share the first level and then 'd' comes
  // before 's' of "shallow.ttf".
  const ListedEntry& deep = listing.entries()[0];
  EXPECT_EQ(3, deep.error);
  EXPECT_GT(deep.name.size(), 4000u);
  EXPECT_EQ(level + "/shallow.ttf", names[1]);
  EXPECT_EQ("top.ttf", names[2]);
  listing.Release();
  RemoveTreeAt(top, level.c_str());
  ::close(top);
}

TEST(Listing, UnreadableSubfolderIsOneErrorEntry) {
  if (::geteuid() == 0) GTEST_SKIP() << "root lists a folder of mode 000";
  TempDir dir;
  std::filesystem::create_directory(dir / "locked");
  dir.Write("locked/in.ttf", "x");
  dir.Write("z.ttf", "x");
  ::chmod((dir / "locked").c_str(), 0);
  Listing listing;
  ASSERT_EQ(0, listing.Open(dir.path(), {{}, true}));
  ::chmod((dir / "locked").c_str(), 0755);
  ASSERT_EQ(2u, listing.entries().size());
  EXPECT_EQ("locked", listing.entries()[0].name);
  EXPECT_EQ(5, listing.entries()[0].error);
  EXPECT_EQ("z.ttf", listing.entries()[1].name);
}

struct GlobCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(MatchesGlob, FollowsGlobRulesWithAsciiCaseFolded) {
  // An unclosed "[" stands for itself, a "]" right after "[" or "[!" belongs to the set, and a
  // backslash makes the next character literal. Ranges fold case as well, so "[A-C]" accepts "b",
  // but the bytes of "é" and "É" stay different.
  const GlobCase cases[] = {
      {"*.ttf", "A.TTF", true},
      {"*.ttf", ".ttf", true},
      {"*.ttf", "a.ttf.bak", false},
      {"*", "", true},
      {"?", "", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"[", "[", true},
      {"[]]", "]", true},
      {"[!]]", "a", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"[A-C]x", "bX", true},
      {"*.T?F", "x.tTf", true},
      {"**", "abc", true},
      {"\xC3\xA9*", "\xC3\x89X", false},
  };
  for (const GlobCase& c : cases) {
    EXPECT_EQ(c.matches, MatchesGlob(c.pattern, c.name)) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
}  // namespace vz
