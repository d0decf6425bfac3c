// SPDX-License-Identifier: MIT
#include "scan/walk/read_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scan/record/byte_source.h"
#include "scan/record/face_reader.h"
#include "scan/record/file_reads.h"
#include "scan/record/record_writer.h"
#include "scan/report/font_file.h"
#include "scan/report/naming_cells.h"
#include "scan/report/os2_cells.h"
#include "scan/report/report_writer.h"
#include "scan/report/sfnt_directory.h"
#include "tests/support/descriptors.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_font_builder.h"

namespace vz {
namespace {

using test::Collection;
using test::NameEntry;
using test::NameTable;
using test::OpenDescriptors;
using test::Os2Table;
using test::SfntBuilder;
using test::SimpleFont;
using test::TempDir;
using test::UnderLowLimit;
using test::Utf16Be;

ino_t InodeOf(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  return st.st_ino;
}

ReadAheadPlan ReportPlan() {
  ReadAheadPlan plan;
  plan.Read("name", ReadAheadPlan::kNames).Read("OS/2");
  return plan;
}

/// A folder of entries and the opener of its entries, in the order added.
class Folder {
 public:
  Folder() : fd_(::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Folder() { ::close(fd_); }

  void AddFont(const std::string& name, const std::string& bytes) {
    dir_.Write(name, bytes);
    names_.push_back(name);
  }
  /// An entry made by `make`, given its path.
  template <typename Make>
  void Add(const std::string& name, Make make) {
    make(dir_ / name);
    names_.push_back(name);
  }
  AheadOpener Opener() const {
    return [this](std::size_t k) { return Open(k); };
  }
  OpenedEntry Open(std::size_t k) const {
    return EntryOpener().Open(fd_, names_[k].c_str(), EntryKind::kUnknown);
  }
  const std::string& path() const { return dir_.path(); }
  const std::vector<std::string>& names() const { return names_; }
  ino_t Inode(std::size_t k) const {
    struct stat st {};
    ::fstatat(fd_, names_[k].c_str(), &st, 0);
    return st.st_ino;
  }

 private:
  TempDir dir_;
  int fd_;
  std::vector<std::string> names_;
};

Folder& Fonts(Folder& folder, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%03zu.ttf", i);
    folder.AddFont(name, SimpleFont());
  }
  return folder;
}

/// A disk on which nothing is in memory until a test says so; it records the
/// hints given.
class FakeDisk : public HintCalls {
 public:
  struct Hint {
    ino_t file;
    std::uint64_t offset, length;
    bool operator==(const Hint&) const = default;
  };
  void WillNeed(int fd, std::uint64_t offset, std::uint64_t length) override {
    hints.push_back({InodeOf(fd), offset, length});
  }
  ssize_t ReadIfInMemory(int fd, void* dst, std::size_t n, std::uint64_t offset) override {
    if (HintsOf(InodeOf(fd)).empty()) readsBeforeAHint.push_back(InodeOf(fd));
    if (cannotSay || !inMemory) {
      errno = cannotSay ? EOPNOTSUPP : EAGAIN;
      return -1;
    }
    return ::pread(fd, dst, n, static_cast<off_t>(offset));
  }
  int InMemory(int, std::uint64_t) override {
    if (!tellsPages) return -1;
    return inMemory ? 1 : 0;
  }
  std::vector<Hint> HintsOf(ino_t file) const {
    std::vector<Hint> of;
    std::copy_if(hints.begin(), hints.end(), std::back_inserter(of),
                 [&](const Hint& h) { return h.file == file; });
    return of;
  }

  bool inMemory = false;
  /// A file system on which a read cannot be told not to wait.
  bool cannotSay = false;
  /// Whether the system tells which pages of a file are in memory.
  bool tellsPages = false;
  std::vector<Hint> hints;
  /// Files read before any of their bytes was hinted.
  std::vector<ino_t> readsBeforeAHint;
};

TEST(ReadAhead, HoldsAtMostItsDepthAndHandsEachEntryItsOwnDescriptor) {
  Folder folder;
  Fonts(folder, 60);
  for (std::size_t depth : {1u, 5u, 32u}) {
    SCOPED_TRACE(depth);
    const std::size_t before = OpenDescriptors();
    std::size_t most = 0;
    {
      FakeDisk cold;
      ReadAhead ahead(folder.names().size(), folder.Opener(), ReportPlan(), depth, &cold);
      for (std::size_t k = 0; k < folder.names().size(); ++k) {
        const UniqueFd fd = ahead.Take(k).fd;
        ASSERT_TRUE(fd.IsOpen());
        EXPECT_EQ(folder.Inode(k), InodeOf(fd.get()));
        most = std::max(most, OpenDescriptors());
      }
    }
    // The entry taken and the `depth` entries after it.
    EXPECT_EQ(before + depth + 1, most);
    EXPECT_EQ(before, OpenDescriptors());
  }
}

// Hints that reach the disk together cost less each than hints spread out:
// past the first, entries are opened ahead half the depth at a time.
TEST(ReadAhead, OpensEntriesAheadABatchAtATime) {
  Folder folder;
  Fonts(folder, 40);
  FakeDisk cold;
  std::vector<std::size_t> openedDuring(folder.names().size(), 0);
  std::size_t taking = 0;
  const AheadOpener open = folder.Opener();
  ReadAhead ahead(
      folder.names().size(),
      [&](std::size_t j) {
        ++openedDuring[taking];
        return open(j);
      },
      ReportPlan(), 8, &cold);
  EXPECT_EQ(4u, ahead.Batch());
  for (taking = 0; taking < folder.names().size(); ++taking) ahead.Take(taking);
  EXPECT_EQ(9u, openedDuring[0]);  // the entry taken and the 8 after it
  for (std::size_t k = 1; k < openedDuring.size(); ++k) {
    // Near the end, the batch is what is left.
    if (openedDuring[k] != 0 && k + 9 < folder.names().size()) {
      EXPECT_GE(openedDuring[k], 4u) << k;
    }
  }
  EXPECT_EQ(folder.names().size(),
            std::accumulate(openedDuring.begin(), openedDuring.end(), std::size_t{0}));
}

TEST(ReadAhead, ClosesTheEntriesPassedOver) {
  Folder folder;
  Fonts(folder, 20);
  const std::size_t before = OpenDescriptors();
  FakeDisk cold;
  ReadAhead ahead(folder.names().size(), folder.Opener(), ReportPlan(), 4, &cold);
  for (std::size_t k = 0; k < folder.names().size(); k += 3) {
    const UniqueFd fd = ahead.Take(k).fd;
    ASSERT_TRUE(fd.IsOpen());
    EXPECT_EQ(folder.Inode(k), InodeOf(fd.get()));
    EXPECT_LE(OpenDescriptors(), before + 4 + 1);
  }
  EXPECT_FALSE(ahead.Take(0).IsOpen());  // an entry already gone by
}

/// Every entry opened ahead or, failing that, by the caller, and read.
int ReadEvery(const Folder& folder, ReadAhead& ahead) {
  for (std::size_t k = 0; k < folder.names().size(); ++k) {
    UniqueFd fd = ahead.Take(k).fd;
    if (!fd.IsOpen()) fd = folder.Open(k).fd;
    if (!fd.IsOpen()) return 3;
    char tag[4];
    if (::pread(fd.get(), tag, sizeof tag, 0) != 4) return 4;
  }
  return 0;
}

TEST(ReadAhead, ALowOpenFileLimitLeavesRoomForTheScan) {
  Folder folder;
  Fonts(folder, 40);
  EXPECT_EQ(0, UnderLowLimit([&] {
              const std::size_t depth = ReadAhead::DepthForLimit();
              if (depth == 0 || depth > 4) return 2;
              ReadAhead ahead(folder.names().size(), folder.Opener(), ReportPlan());
              return ReadEvery(folder, ahead);
            }));
  // Asked for more than the limit leaves: the opens that fail shrink the depth.
  EXPECT_EQ(0, UnderLowLimit([&] {
              while (OpenDescriptors() < 13) {
                if (::dup(0) < 0) return 5;
              }
              ReadAhead ahead(folder.names().size(), folder.Opener(), ReportPlan(), 8);
              const int status = ReadEvery(folder, ahead);
              return status != 0 ? status : ahead.depth() < 8 ? 0 : 6;
            }));
}

TEST(ReadAhead, OpensNothingButRegularFiles) {
  Folder folder;
  folder.AddFont("a.ttf", SimpleFont());
  folder.Add("fifo.ttf", [](const std::string& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0644)); });
  folder.Add("link-to-fifo.ttf", [&](const std::string& p) {
    ASSERT_EQ(0, ::symlink((folder.path() + "/fifo.ttf").c_str(), p.c_str()));
  });
  folder.Add("zero.ttf",
             [](const std::string& p) { ASSERT_EQ(0, ::symlink("/dev/zero", p.c_str())); });
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  folder.Add("socket.ttf", [&](const std::string& p) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(p.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    ASSERT_EQ(0, ::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr));
  });
  folder.Add("folder.ttf", [](const std::string& p) { ASSERT_EQ(0, ::mkdir(p.c_str(), 0755)); });
  folder.Add("broken.ttf",
             [](const std::string& p) { ASSERT_EQ(0, ::symlink("none", p.c_str())); });
  folder.AddFont("b.ttf", SimpleFont());

  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_OPEN), 0);
  const std::size_t before = OpenDescriptors();
  std::vector<std::string> handed;
  {
    ReadAhead ahead(folder.names().size(), folder.Opener(), ReportPlan(), 8);
    for (std::size_t k = 0; k < folder.names().size(); ++k) {
      if (!ahead.Take(k).IsOpen()) continue;
      handed.push_back(folder.names()[k]);
    }
  }
  EXPECT_EQ(before, OpenDescriptors());
  EXPECT_EQ((std::vector<std::string>{"a.ttf", "b.ttf"}), handed);

  std::set<std::string> opened;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
    for (char* p = events; p < events + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      if (e->len > 0) opened.insert(e->name);
      p += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  ::close(sock);
  EXPECT_EQ((std::set<std::string>{"a.ttf", "b.ttf"}), opened);
}

struct Range {
  std::uint64_t offset, length;
};

std::string NameOfLength(std::size_t length) {
  std::string table = NameTable({{3, 1, 1033, 1, Utf16Be("Abc")}});
  table.resize(length, '\0');
  return table;
}

struct HintCase {
  const char* name;
  std::string font;
  bool members;
  std::vector<Range> tables;  ///< hinted once the directory is in, after its head
  std::uint64_t window = 0;
  std::uint64_t webFonts = 0;  ///< ReadAheadPlan::webFonts

  friend void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<HintCase> HintCases() {
  std::vector<HintCase> cases;
  SfntBuilder far;  // name and OS/2 past the first 4 KiB
  far.AddTable("glyf", std::string(6000, 'g')).AddTable("OS/2", Os2Table());
  far.AddTable("post", std::string(32, 'p')).AddTable("name", NameOfLength(100));
  cases.push_back(
      {"TablesPastTheHead", far.Bytes(), false, {{far.OffsetOf(1), 86}, {far.OffsetOf(3), 100}}});
  cases.push_back({"TablesInTheHead", SimpleFont(), false, {}});
  // A reader that reads 4 KiB at a time reads that far past each table.
  cases.push_back({"TablesPastTheHeadWithTheirWindows",
                   far.Bytes(),
                   false,
                   {{far.OffsetOf(1), 86 + 4096}, {far.OffsetOf(3), 100 + 4096}},
                   4096});
  cases.push_back({"TablesInTheHeadWithTheirWindows", SimpleFont(), false, {}, 4096});

  SfntBuilder big;
  big.AddTable("name", NameOfLength(200000)).AddTable("OS/2", std::string(9000, 'o'));
  cases.push_back({"LongTablesCapped",
                   big.Bytes(),
                   false,
                   {{big.OffsetOf(0), 65536}, {big.OffsetOf(1), 4096}}});

  // Records past the bytes read are not looked at, whatever numTables says.
  std::string many(12 + 16 * 300, '\0');
  test::PatchU16(many, 4, 0xFFFF);
  many += "name";
  test::PutU32(many, 0);
  test::PutU32(many, 8000);
  test::PutU32(many, 50);
  many.resize(8100, '\0');
  cases.push_back({"RecordsPastTheHeadUnread", many, false, {}});

  SfntBuilder member;
  member.AddTable("glyf", std::string(5000, 'g')).AddTable("name", NameOfLength(100));
  const std::string ttc = Collection({member, member});
  const std::uint32_t first = 12 + 8;
  const std::uint32_t second = first + static_cast<std::uint32_t>(member.Bytes(first).size());
  cases.push_back({"CollectionMembers",
                   ttc,
                   true,
                   {{first, 4096},
                    {second, 4096},
                    {member.OffsetOf(1, first), 100},
                    {member.OffsetOf(1, second), 100}}});
  // A member said to start at the collection's own header is no member.
  std::string loop;
  test::PutU32(loop, 0x74746366);  // "ttcf"
  test::PutU32(loop, 0x00010000);
  test::PutU32(loop, 2);
  test::PutU32(loop, 0);
  test::PutU32(loop, 0);
  cases.push_back({"CollectionPointingAtItself", loop, true, {}});
  // The report reads the offset table at the start of the file only.
  cases.push_back({"CollectionReadAsOneFont", ttc, false, {}});

  // A WOFF2 file: its stream, from the head's end to its own; a WOFF file:
  // the compressed tables of the plan (glyf is not).
  std::string noise(100000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 >> 3);
  const std::string woff2 = test::Woff2File(0x00010000, {{"name", 100}}, noise);
  // The stream starts after the header (48 bytes) and the one entry (2).
  cases.push_back({"Woff2Stream", woff2, true, {{4096, 50 + noise.size() - 4096}}, 0, 1 << 24});
  cases.push_back({"Woff2StreamCapped", woff2, true, {{4096, 50000 - 4096}}, 0, 50000 - 4096});
  const std::string woff = test::WoffFile(
      0x00010000, {{"OS/2", Os2Table(), 86}, {"glyf", noise, 100000}, {"name", "nnnn", 100}});
  const std::uint64_t nameAt = 44 + 3 * 20 + 88 + 100000;
  cases.push_back({"WoffTables", woff, true, {{nameAt, 4}}, 0, 1 << 24});
  // Read as any other file: no hint follows a directory that is not there.
  cases.push_back({"WebFontsReadAsFonts", woff2, true, {}});
  return cases;
}

class HintsFollowTheDirectory : public testing::TestWithParam<HintCase> {};

TEST_P(HintsFollowTheDirectory, OnceItIsInMemory) {
  const HintCase& c = GetParam();
  Folder folder;
  Fonts(folder, 2);
  folder.AddFont("case.ttf", c.font);
  ReadAheadPlan plan = ReportPlan();
  plan.members = c.members;
  plan.window = c.window;
  plan.webFonts = c.webFonts;
  FakeDisk disk;
  ReadAhead ahead(folder.names().size(), folder.Opener(), plan, 2, &disk);

  ASSERT_TRUE(ahead.Take(0).IsOpen());
  const ino_t file = folder.Inode(2);
  // Opened cold: its head alone is hinted until it is in memory.
  const std::vector<FakeDisk::Hint> head{{file, 0, ReadAhead::kHeadSize + c.window}};
  EXPECT_EQ(head, disk.HintsOf(file));

  disk.inMemory = true;
  ASSERT_TRUE(ahead.Take(1).IsOpen());
  std::vector<FakeDisk::Hint> want = head;
  for (const Range& r : c.tables) want.push_back({file, r.offset, r.length});
  EXPECT_EQ(want, disk.HintsOf(file));
  EXPECT_EQ(file, InodeOf(ahead.Take(2).fd.get()));
}

INSTANTIATE_TEST_SUITE_P(ReadAhead, HintsFollowTheDirectory, testing::ValuesIn(HintCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// Of many records of a tag, the readers use the last: it alone is hinted,
// and what is hinted of a file never passes what may be read of it. A sparse
// file of 5 GiB names 255 cmap tables of 16 MiB each; 16 MiB are hinted.
TEST(ReadAhead, HintsTheRecordTheReaderUsesWithinItsBound) {
  constexpr std::uint64_t kMiB = 1 << 20, kApart = 16 * kMiB;
  std::string head;
  test::PutU32(head, 0x00010000);
  test::PutU16(head, 255);
  head.append(6, '\0');
  for (std::uint32_t i = 1; i <= 255; ++i) {
    head += "cmap";
    test::PutU32(head, 0);
    test::PutU32(head, static_cast<std::uint32_t>(i * kApart));
    test::PutU32(head, static_cast<std::uint32_t>(16 * kMiB));
  }
  Folder folder;
  Fonts(folder, 2);
  folder.Add("sparse.ttf", [&](const std::string& p) {
    std::ofstream(p, std::ios::binary)
        .write(head.data(), static_cast<std::streamsize>(head.size()));
    ASSERT_EQ(0, ::truncate(p.c_str(), static_cast<off_t>(5 * 1024 * kMiB)));
  });
  RecordOptions coverage;
  coverage.coverage = true;
  PendingIoError io;
  OutputFile output;
  const ReadAheadPlan plan =
      RecordWriter(io, output, RecordWriter::Format::kCsv, coverage).ReadPlan();
  FakeDisk disk;
  ReadAhead ahead(folder.names().size(), folder.Opener(), plan, 2, &disk);
  ahead.Take(0);
  disk.inMemory = true;
  ahead.Take(1);
  ASSERT_TRUE(ahead.Take(2).IsOpen());
  const ino_t file = folder.Inode(2);
  const std::vector<FakeDisk::Hint> want{{file, 0, ReadAhead::kHeadSize},
                                         {file, 255 * kApart, kReadBoundPerFile - 4096}};
  EXPECT_EQ(want, disk.HintsOf(file));
}

TEST(ReadAhead, AFontAlreadyInMemoryGetsNoHint) {
  for (const bool tellsPages : {false, true}) {  // a small file is looked at whole, or by its head
    Folder folder;
    Fonts(folder, 3);
    FakeDisk disk;
    disk.inMemory = true;
    disk.tellsPages = tellsPages;
    ReadAhead ahead(folder.names().size(), folder.Opener(), ReportPlan(), 2, &disk);
    for (std::size_t k = 0; k < folder.names().size(); ++k) ahead.Take(k);
    EXPECT_TRUE(disk.hints.empty()) << tellsPages;
  }
}

// A warm folder is left to the reader but for its probes, until one finds a
// head that is not in memory: the entries after it are opened ahead again.
TEST(ReadAhead, AWarmFolderIsLeftToTheReaderUntilAProbeFindsItCold) {
  Folder folder;
  Fonts(folder, 200);
  constexpr std::size_t kCold = 100, kDepth = 8;
  FakeDisk disk;
  disk.inMemory = true;
  std::size_t opens = 0;
  const AheadOpener opener = folder.Opener();
  ReadAhead ahead(
      folder.names().size(),
      [&](std::size_t k) {
        ++opens;
        return opener(k);
      },
      ReportPlan(), kDepth, &disk);
  std::vector<std::size_t> handed;
  for (std::size_t k = 0; k < folder.names().size(); ++k) {
    if (k == kCold) {
      EXPECT_LE(opens, ReadAhead::kWarmAfter + kDepth + kCold / ReadAhead::kProbeEvery + 1);
      disk.inMemory = false;
    }
    const OpenedEntry taken = ahead.Take(k);
    if (!taken.IsOpen()) continue;
    EXPECT_EQ(folder.Inode(k), InodeOf(taken.fd.get()));
    handed.push_back(k);
  }
  // From the first probe after the change, every entry is handed.
  const std::size_t probe =
      (kCold + ReadAhead::kProbeEvery - 1) / ReadAhead::kProbeEvery * ReadAhead::kProbeEvery + 1;
  const auto first = std::find(handed.begin(), handed.end(), probe);
  ASSERT_NE(handed.end(), first);
  EXPECT_EQ(folder.names().size() - probe, static_cast<std::size_t>(handed.end() - first));
  EXPECT_TRUE(disk.HintsOf(folder.Inode(folder.names().size() - 1)).size() > 0);
}

// The system's answers on a file just read whole, on a disk and on tmpfs,
// which cannot read without waiting: there mincore() tells.
TEST(ReadAhead, AFileJustReadIsInMemory) {
  const TempDir dir;
  std::vector<std::string> folders{dir.path()};
  struct stat shm {};
  if (::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0)
    folders.push_back("/dev/shm");
  for (const std::string& folder : folders) {
    const std::string path = folder + "/vezuzada-read-ahead-" + std::to_string(::getpid());
    const std::string text = std::string(6000, 'x') + "end";
    {
      const int out = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
      ASSERT_GE(out, 0);
      ASSERT_EQ(static_cast<ssize_t>(text.size()), ::write(out, text.data(), text.size()));
      ::close(out);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::unlink(path.c_str());
    ASSERT_GE(fd, 0);
    std::string bytes(text.size(), '\0');
    ASSERT_EQ(static_cast<ssize_t>(text.size()), ::pread(fd, bytes.data(), bytes.size(), 0));
    HintCalls calls;
    EXPECT_EQ(1, calls.InMemory(fd, text.size())) << folder;
    EXPECT_EQ(1, calls.InMemory(fd, 0)) << folder;
    char tail[3] = {};
    EXPECT_EQ(3, calls.ReadIfInMemory(fd, tail, 3, 6000)) << folder;
    EXPECT_EQ("end", std::string(tail, 3)) << folder;
    ::close(fd);
  }
}

// A small file is hinted whole as soon as it is opened, unless it is in
// memory: no head first, nothing left to hint once its directory is in.
TEST(ReadAhead, ASmallFileIsHintedWhole) {
  for (const bool inMemory : {false, true}) {
    Folder folder;
    Fonts(folder, 3);
    FakeDisk disk;
    disk.tellsPages = true;
    disk.inMemory = inMemory;
    ReadAhead ahead(folder.names().size(), folder.Opener(), ReportPlan(), 2, &disk);
    for (std::size_t k = 0; k < folder.names().size(); ++k) ahead.Take(k);
    std::vector<FakeDisk::Hint> want;
    if (!inMemory) {
      for (std::size_t k = 0; k < folder.names().size(); ++k)
        want.push_back({folder.Inode(k), 0, SimpleFont().size()});
    }
    EXPECT_EQ(want, disk.hints) << inMemory;
  }
}

// A read of a head not in memory, even one that does not wait, starts the
// kernel's own read-ahead of it, four times the head: where the system tells
// what is in memory, a file is read only once its head is hinted.
TEST(ReadAhead, AColdHeadIsHintedBeforeItIsRead) {
  SfntBuilder big;  // past the size hinted whole
  big.AddTable("glyf", std::string(ReadAhead::kWholeFile, 'g')).AddTable("OS/2", Os2Table());
  big.AddTable("name", NameOfLength(100));
  for (const bool tellsPages : {true, false}) {
    Folder folder;
    for (int i = 0; i < 4; ++i) folder.AddFont("f" + std::to_string(10 + i) + ".ttf", big.Bytes());
    FakeDisk disk;
    disk.tellsPages = tellsPages;
    ReadAhead ahead(folder.names().size(), folder.Opener(), ReportPlan(), 2, &disk);
    for (std::size_t k = 0; k < folder.names().size(); ++k) {
      if (k == 2) disk.inMemory = true;  // the heads hinted come in
      ahead.Take(k);
    }
    const ino_t last = folder.Inode(3);
    EXPECT_EQ((FakeDisk::Hint{last, 0, ReadAhead::kHeadSize}), disk.HintsOf(last).at(0));
    EXPECT_EQ(3u, disk.HintsOf(last).size()) << "the head, then OS/2 and name";
    // Without a way to tell, the head is read first to find out.
    EXPECT_EQ(!tellsPages, !disk.readsBeforeAHint.empty()) << tellsPages;
  }
}

// Where nothing tells when a head has come in, only the heads are hinted:
// the hints never wait for one.
TEST(ReadAhead, WhereNothingTellsWhatIsInMemoryOnlyHeadsAreHinted) {
  SfntBuilder far;
  far.AddTable("glyf", std::string(6000, 'g')).AddTable("OS/2", Os2Table());
  far.AddTable("name", NameOfLength(100));
  Folder folder;
  for (int i = 0; i < 4; ++i) folder.AddFont("f" + std::to_string(10 + i) + ".ttf", far.Bytes());
  FakeDisk disk;
  disk.cannotSay = true;
  ReadAhead ahead(folder.names().size(), folder.Opener(), ReportPlan(), 2, &disk);
  for (std::size_t k = 0; k < folder.names().size(); ++k) {
    const OpenedEntry taken = ahead.Take(k);
    ASSERT_TRUE(taken.IsOpen());
    EXPECT_EQ(folder.Inode(k), InodeOf(taken.fd.get()));
  }
  for (std::size_t k = 0; k < folder.names().size(); ++k) {
    const ino_t file = folder.Inode(k);
    EXPECT_EQ((std::vector<FakeDisk::Hint>{{file, 0, ReadAhead::kHeadSize}}), disk.HintsOf(file));
  }
}

/// The pages that these byte ranges of a file of `size` bytes lie on.
std::set<std::uint64_t> Pages(const std::vector<Range>& ranges, std::uint64_t size) {
  constexpr std::uint64_t kPage = 4096;
  std::set<std::uint64_t> pages;
  for (const Range& r : ranges) {
    const std::uint64_t end = std::min(size, r.offset + r.length);
    for (std::uint64_t at = r.offset / kPage * kPage; at < end; at += kPage)
      pages.insert(at / kPage);
  }
  return pages;
}

struct ReaderCase {
  const char* name;
  /// The read-ahead plan of the writer, and its reading of a font through
  /// `pread`.
  std::function<ReadAheadPlan()> plan;
  std::function<void(OpenedEntry&, const PreadFunction&)> read;
  /// Whether the reader reads every page hinted: one that reads a window
  /// past a table's end has it hinted, whether a table lies there or not.
  bool readsEveryPageHinted;

  friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }
};

void ReadAsTheRecord(const RecordOptions& options, OpenedEntry& opened,
                     const PreadFunction& pread) {
  FileSource source(opened.fd.get(), static_cast<std::uint64_t>(opened.status.st_size), pread);
  std::vector<Cell> row(RecordColumns(options).size());
  ReadFaces(source, options, row, [] { return true; });
}

std::vector<ReaderCase> ReaderCases() {
  RecordOptions tables;
  tables.tables = kHeadFields | kPostFields;
  tables.coverage = true;
  return {
      {"Report",
       [] {
         PendingIoError io;
         OutputFile output;
         return ReportWriter(io, output).ReadPlan();
       },
       [](OpenedEntry& opened, const PreadFunction& pread) {
         PendingIoError io;
         FontFile font(io, pread);
         font.Adopt(opened);
         const UniqueFd sink(::open("/dev/null", O_WRONLY | O_CLOEXEC));
         OutputFile output;
         output.Adopt(sink.get());
         ReportFile report(io, output);
         const TableOffsets offsets = LocateTables(font);
         WriteNamingCells(font, offsets.nameOffset, report);
         EXPECT_TRUE(WriteOS2Cells(font, offsets.os2Offset, report, io));
       },
       false},
      {"Csv",
       [] {
         PendingIoError io;
         OutputFile output;
         return RecordWriter(io, output, RecordWriter::Format::kCsv, {}).ReadPlan();
       },
       [](OpenedEntry& opened, const PreadFunction& pread) { ReadAsTheRecord({}, opened, pread); },
       true},
      {"CsvWithTablesAndCoverage",
       [tables] {
         PendingIoError io;
         OutputFile output;
         return RecordWriter(io, output, RecordWriter::Format::kCsv, tables).ReadPlan();
       },
       [tables](OpenedEntry& opened, const PreadFunction& pread) {
         ReadAsTheRecord(tables, opened, pread);
       },
       true},
  };
}

class ColdReads : public testing::TestWithParam<ReaderCase> {};

// Cold, a read of a byte that no hint asked for waits on the disk alone: each
// writer's plan hints every page that its reader then reads. A page hinted
// and never read costs the disk a read for nothing: the record reader's
// hints are exactly the pages it reads.
TEST_P(ColdReads, StayWithinTheHints) {
  const ReaderCase& c = GetParam();
  SfntBuilder far;  // the tables read lie past the head, apart
  far.AddTable("glyf", std::string(9000, 'g')).AddTable("OS/2", Os2Table());
  far.AddTable("hmtx", std::string(20000, 'h')).AddTable("head", std::string(54, '\0'));
  far.AddTable("loca", std::string(30000, 'l')).AddTable("post", std::string(32, '\0'));
  far.AddTable("prep", std::string(12000, 'p'));
  // A cmap read whole, longer than a page.
  far.AddTable(
      "cmap",
      test::CmapTable({{3, 1, test::CmapFormat6(0x20, std::vector<std::uint16_t>(20000, 1))}}));
  far.AddTable("kern", std::string(15000, 'k'));
  far.AddTable("name", NameTable({{3, 1, 1033, 1, Utf16Be("Family")},
                                  {3, 1, 1033, 2, Utf16Be("Regular")},
                                  {3, 1, 1033, 4, Utf16Be("Family Regular")}}));
  far.AddTable("zzzz", std::string(20000, 'z'));
  Folder folder;
  Fonts(folder, 2);
  folder.AddFont("case.ttf", far.Bytes());
  FakeDisk disk;
  ReadAhead ahead(folder.names().size(), folder.Opener(), c.plan(), 2, &disk);
  ahead.Take(0);
  disk.inMemory = true;
  ahead.Take(1);
  OpenedEntry opened = ahead.Take(2);
  ASSERT_TRUE(opened.IsOpen());
  const std::uint64_t size = static_cast<std::uint64_t>(opened.status.st_size);

  std::vector<Range> hinted, read;
  for (const FakeDisk::Hint& h : disk.HintsOf(folder.Inode(2)))
    hinted.push_back({h.offset, h.length});
  c.read(opened, [&](int fd, void* dst, std::size_t n, off_t at) {
    read.push_back({static_cast<std::uint64_t>(at), n});
    return ::pread(fd, dst, n, at);
  });
  ASSERT_FALSE(read.empty());
  const std::set<std::uint64_t> hintedPages = Pages(hinted, size);
  const std::set<std::uint64_t> readPages = Pages(read, size);
  for (const std::uint64_t page : readPages) {
    EXPECT_TRUE(hintedPages.contains(page)) << "page " << page << " read, not hinted";
  }
  if (c.readsEveryPageHinted) {
    EXPECT_EQ(hintedPages, readPages);
  }
}

INSTANTIATE_TEST_SUITE_P(ReadAhead, ColdReads, testing::ValuesIn(ReaderCases()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vz
