// SPDX-License-Identifier: MIT
// The listing: patterns, letter case, order, recursion, folders that cannot be listed.
#include "scan/walk/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using test::TempDir;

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
      const std::string path = dir_ / f;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      dir_.Write(f, "x");
    }
    std::filesystem::create_directory(dir_ / "fonts.ttf");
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
    EXPECT_GE(listing.fd(), 0);
  }
}

TEST_F(ListingTree, KindsAndLinksToFoldersAreNotWalked) {
  Listing listing;
  ASSERT_EQ(0, listing.Open(dir_.path(), {{"*"}, true}));
  for (const ListedEntry& e : listing.entries()) {
    EXPECT_EQ(0, e.error) << e.name;
    EXPECT_NE(0u, e.name.rfind("link/", 0)) << "walked through a link: " << e.name;
    if (e.name == "fonts.ttf" || e.name == "sub") {
      EXPECT_EQ(EntryKind::kNotRegular, e.kind);
    } else if (e.name == "link.ttf") {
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

/// The identity of a file, to tell whether two opens reached the same one.
std::pair<dev_t, ino_t> Identity(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {0, 0};
  return {st.st_dev, st.st_ino};
}

TEST_F(ListingTree, FolderOfReachesEveryEntryByItsFolder) {
  dir_.Write("outside.ttf", "y");
  std::filesystem::create_symlink(dir_ / "outside.ttf", dir_ / "sub/deeper/link.ttf");
  Listing listing;
  ASSERT_EQ(0, listing.Open(dir_.path(), {{"*"}, true}));
  for (const ListedEntry& e : listing.entries()) {
    std::string leaf;
    const int folder = listing.FolderOf(e, &leaf);
    ASSERT_GE(folder, 0) << e.name;
    EXPECT_EQ(e.name.substr(e.name.rfind('/') + 1), leaf);
    // The entry itself is followed when it is a link, as opening it by its whole name does.
    const int byFolder = ::openat(folder, leaf.c_str(), O_RDONLY | O_CLOEXEC);
    const int byName = ::openat(listing.fd(), e.name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(byFolder, 0) << e.name;
    ASSERT_GE(byName, 0) << e.name;
    EXPECT_EQ(Identity(byName), Identity(byFolder)) << e.name;
    ::close(byFolder);
    ::close(byName);
  }
}

struct SwapCase {
  const char* name;
  const char* openedBefore;  ///< an entry whose folder is asked first, or nullptr
  const char* swapped;       ///< the folder replaced after the listing
  bool byFile;               ///< replaced by a file; else by a link to a folder outside
  const char* entry;
  int expectedErrno;
};

// A folder swapped after the listing is never entered: FolderOf fails, and
// the scan gives the row its open error.
TEST(Listing, FolderSwappedSinceTheListingIsNotEntered) {
  const SwapCase cases[] = {
      {"FolderForLink", nullptr, "sub", false, "sub/z.ttf", ELOOP},
      {"AncestorForLink", nullptr, "sub", false, "sub/deeper/w.ttf", ELOOP},
      {"DeeperForLink", nullptr, "sub/deeper", false, "sub/deeper/w.ttf", ELOOP},
      {"DeeperForLinkBelowTheLastFolder", "sub/z.ttf", "sub/deeper", false, "sub/deeper/w.ttf",
       ELOOP},
      {"AncestorForLinkAfterASibling", "other/x.ttf", "sub", false, "sub/deeper/w.ttf", ELOOP},
      {"FolderForFile", nullptr, "sub", true, "sub/z.ttf", ENOTDIR},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir outside;
    outside.Write("z.ttf", "x");
    std::filesystem::create_directory(outside / "deeper");
    outside.Write("deeper/w.ttf", "x");
    TempDir dir;
    std::filesystem::create_directories(dir / "sub/deeper");
    std::filesystem::create_directory(dir / "other");
    for (const char* f : {"sub/z.ttf", "sub/deeper/w.ttf", "other/x.ttf"}) dir.Write(f, "x");

    Listing listing;
    ASSERT_EQ(0, listing.Open(dir.path(), {{}, true}));
    std::string leaf;
    if (c.openedBefore != nullptr) {
      ASSERT_GE(listing.FolderOf({c.openedBefore}, &leaf), 0);
    }
    const std::string swapped = dir / c.swapped;
    std::filesystem::rename(swapped, dir / "moved");
    if (c.byFile) {
      dir.Write(c.swapped, "x");
    } else {
      std::filesystem::create_directory_symlink(
          std::string(c.swapped) == "sub" ? outside.path() : outside / "deeper", swapped);
    }
    errno = 0;
    EXPECT_EQ(-1, listing.FolderOf({c.entry}, &leaf));
    EXPECT_EQ(c.expectedErrno, errno);
  }
}

/// Makes under `dir` a chain of `levels` folders "d/d/...", with in each
/// folder (the top too) a font "f.ttf" and, when `emptyFolders`, an empty
/// folder "e.ttf"; returns the entries a recursive listing gives, in order.
std::vector<std::string> MakeChain(const std::string& dir, int levels, bool emptyFolders) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; fd >= 0; ++level) {
    ::close(::openat(fd, "f.ttf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (emptyFolders) ::mkdirat(fd, "e.ttf", 0755);
    const int next = level < levels && ::mkdirat(fd, "d", 0755) == 0
                         ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1;
    ::close(fd);
    fd = next;
  }
  // Each folder's "d" comes before its own entries: the deepest are first.
  std::vector<std::string> expected;
  for (int level = levels; level >= 0; --level) {
    std::string prefix;
    for (int i = 0; i < level; ++i) prefix += "d/";
    if (emptyFolders) expected.push_back(prefix + "e.ttf");
    expected.push_back(prefix + "f.ttf");
  }
  return expected;
}

/// Removes a chain that MakeChain made, without a path longer than one level.
void RemoveChain(const std::string& dir) {
  const int top = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (;;) {
    ::unlinkat(top, "d/f.ttf", 0);
    ::unlinkat(top, "d/e.ttf", AT_REMOVEDIR);
    const bool deeper = ::renameat(top, "d/d", top, "next") == 0;
    ::unlinkat(top, "d", AT_REMOVEDIR);
    if (!deeper || ::renameat(top, "next", top, "d") != 0) break;
  }
  ::close(top);
}

/// Lists `dir` recursively and checks the entries against `expected` and that
/// each opens through FolderOf; 0 when all holds (a child's exit status).
int ListAndOpenAll(const std::string& dir, const std::vector<std::string>& expected) {
  Listing listing;
  if (const int code = listing.Open(dir, {{}, true}); code != 0) {
    std::fprintf(stderr, "listing failed with code %d\n", code);
    return 1;
  }
  if (Names(listing) != expected) {
    std::fprintf(stderr, "%zu entries, %zu expected, or another order\n", listing.entries().size(),
                 expected.size());
    return 2;
  }
  for (const ListedEntry& e : listing.entries()) {
    if (e.name.size() >= PATH_MAX) continue;
    std::string leaf;
    const int folder = listing.FolderOf(e, &leaf);
    const int fd = folder < 0 ? -1 : ::openat(folder, leaf.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "%s does not open: %d\n", e.name.c_str(), errno);
      return 3;
    }
    ::close(fd);
  }
  return 0;
}

/// In a forked child: ListAndOpenAll under an open-file limit of 64.
[[noreturn]] void ListUnderFileLimit(const std::string& dir,
                                     const std::vector<std::string>& expected) {
  const rlimit limit{64, 64};
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(9);
  std::_Exit(ListAndOpenAll(dir, expected));
}

/// In a forked child: ListAndOpenAll on a thread with a native stack of 256 KiB.
[[noreturn]] void ListOnSmallStack(const std::string& dir,
                                   const std::vector<std::string>& expected) {
  struct Job {
    const std::string* dir;
    const std::vector<std::string>* expected;
    int status;
  } job{&dir, &expected, -1};
  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  ::pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  const auto run = [](void* arg) -> void* {
    Job* j = static_cast<Job*>(arg);
    j->status = ListAndOpenAll(*j->dir, *j->expected);
    return nullptr;
  };
  if (::pthread_create(&thread, &attr, run, &job) != 0) std::_Exit(9);
  ::pthread_join(thread, nullptr);
  std::_Exit(job.status);
}

// The walk holds a few descriptors whatever the depth: a tree deeper than the
// open-file limit lists in order, and every entry opens by its folder.
TEST(Listing, TreeDeeperThanTheOpenFileLimitLists) {
  TempDir dir;
  const std::vector<std::string> expected = MakeChain(dir.path(), 300, true);
  ASSERT_EQ(602u, expected.size());
  EXPECT_EXIT(ListUnderFileLimit(dir.path(), expected), testing::ExitedWithCode(0), "");
  RemoveChain(dir.path());
}

// The walk keeps its own stack: 2,048 levels (as deep as a path from the top
// can go) list on a thread with a small native stack.
TEST(Listing, DeepTreeListsOnASmallStack) {
  TempDir dir;
  const std::vector<std::string> expected = MakeChain(dir.path(), 2048, false);
  EXPECT_EXIT(ListOnSmallStack(dir.path(), expected), testing::ExitedWithCode(0), "");
  RemoveChain(dir.path());
}

TEST(Listing, FolderThatCannotBeListedGivesItsCode) {
  TempDir dir;
  dir.Write("file.ttf", "x");
  Listing listing;
  EXPECT_EQ(2, listing.Open(dir / "missing"));
  EXPECT_EQ(3, listing.Open(dir / "file.ttf"));
  EXPECT_TRUE(listing.entries().empty());
  EXPECT_EQ(-1, listing.fd());
  EXPECT_EQ(0, listing.Open(dir.path()));  // empty of fonts: no entry, no error
}

/// Removes a tree through descriptors, whatever the length of its paths.
void RemoveTreeAt(int parent, const char* name) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    std::vector<std::string> children;
    if (DIR* d = ::fdopendir(::dup(fd))) {
      while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") children.push_back(n);
      }
      ::closedir(d);
    }
    for (const std::string& c : children) {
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
  const std::string level(250, 'd');
  int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const int top = fd;
  for (int depth = 0; depth < 18; ++depth) {
    ASSERT_EQ(0, ::mkdirat(fd, level.c_str(), 0755));
    const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0);
    if (depth == 0) ::close(::openat(next, "shallow.ttf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (fd != top) ::close(fd);
    fd = next;
  }
  ::close(::openat(fd, "unreached.ttf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  ::close(fd);

  Listing listing;
  ASSERT_EQ(0, listing.Open(dir.path(), {{}, true}));
  std::vector<std::string> names = Names(listing);
  ASSERT_EQ(3u, names.size());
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
