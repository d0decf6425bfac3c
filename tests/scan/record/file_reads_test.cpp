// SPDX-License-Identifier: MIT
// The record reader's work is bounded by the bytes a file really holds:
// sparse files whose length fields announce gigabytes, collections whose
// members all lead to one face, members that lead to no font, the bound per
// file. The work is shown by the bytes asked of the source, never by a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "scan/record/face_reader.h"
#include "scan/record/row_text.h"
#include "tests/support/counting_source.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

struct Rows {
  std::vector<std::string> columns = RecordColumns({});
  std::vector<std::vector<Cell>> rows;
  std::uint64_t bytesRead = 0;

  const Cell& At(std::size_t row, std::string_view title) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == title) return rows.at(row).at(i);
    static const Cell kNone;
    ADD_FAILURE() << "no column " << title;
    return kNone;
  }
};

Rows ReadSource(ByteSource& source) {
  Rows out;
  CountingSource counting(source);
  std::vector<Cell> row(out.columns.size());
  ReadFaces(counting, {}, row, [&] {
    out.rows.push_back(row);
    return true;
  });
  out.bytesRead = counting.read;
  return out;
}

/// A file of `size` bytes, a hole but for the pieces written at their offsets.
std::string SparseFile(const TempDir& dir, std::string_view name, std::uint64_t size,
                       const std::vector<std::pair<std::uint64_t, std::string>>& pieces) {
  const std::string path = dir / name;
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(0, ::ftruncate(fd, static_cast<off_t>(size)));
  for (const auto& [at, bytes] : pieces) {
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()),
              ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)));
  }
  ::close(fd);
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_LT(st.st_blocks * 512, 4 << 20) << "the file should be sparse";
  return path;
}

Rows ReadPath(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  ::fstat(fd, &st);
  FileSource source(fd, static_cast<std::uint64_t>(st.st_size));
  Rows out = ReadSource(source);
  ::close(fd);
  return out;
}

struct Entry {
  const char* tag;
  std::uint32_t offset, length;
};

/// An offset table of version 1.0 and these directory records.
std::string Directory(const std::vector<Entry>& entries) {
  std::string out;
  PutU32(out, 0x00010000);
  PutU16(out, static_cast<std::uint16_t>(entries.size()));
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, 0);
  for (const Entry& e : entries) {
    out.append(e.tag, 4);
    PutU32(out, 0);
    PutU32(out, e.offset);
    PutU32(out, e.length);
  }
  return out;
}

std::string FourNames(std::string_view family) {
  return NameTable({{3, 1, 1033, 1, Utf16Be(family)},
                    {3, 1, 1033, 2, Utf16Be("Regular")},
                    {3, 1, 1033, 3, Utf16Be("Id")},
                    {3, 1, 1033, 5, Utf16Be("Version 1.0")}});
}

TEST(FaceBounds, AGigabyteNamingTableCostsItsRecordsAndChosenStrings) {
  TempDir dir;
  constexpr std::uint32_t kGiB = 1u << 30;
  const std::string path =
      SparseFile(dir, "big.ttf", 4096 + std::uint64_t{kGiB},
                 {{0, Directory({{"name", 4096, kGiB}})}, {4096, FourNames("Big")}});
  const Rows r = ReadPath(path);
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_EQ("Big", r.At(0, "Nom").text);
  EXPECT_EQ("Version 1.0", r.At(0, "Version").text);
  EXPECT_EQ(Cell::Kind::kNull, r.At(0, "Erreur").kind);
  EXPECT_LT(r.bytesRead, 8192u);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAsan = true;  // its shadow memory does not fit an address-space limit
#else
constexpr bool kUnderAsan = false;
#endif

// Two tables of 4 GiB each, read in a child whose address space is limited
// to 1 GiB: the font before them keeps its row and both rows come out.
TEST(FaceBounds, FourGigabyteTablesUnderAMemoryLimit) {
  TempDir dir;
  const std::string good = dir.Write("a.ttf", SimpleFont("Before"));
  const std::string huge =
      SparseFile(dir, "b.ttf", 8192 + std::uint64_t{0xFFFFFFFFu},
                 {{0, Directory({{"name", 4096, 0xFFFFFFFFu}, {"OS/2", 8192, 0xFFFFFFFFu}})},
                  {4096, FourNames("Huge")},
                  {8192, Os2Table()}});
  int out[2];
  ASSERT_EQ(0, ::pipe(out));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    if (!kUnderAsan) {
      const rlimit limit{1u << 30, 1u << 30};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    }
    std::string csv;
    for (const std::string& path : {good, huge}) {
      const Rows r = ReadPath(path);
      if (r.bytesRead > 65536) ::_exit(4);
      for (const auto& row : r.rows) AppendCsvRow(csv, row);
    }
    const bool written = ::write(out[1], csv.data(), csv.size()) == ssize_t(csv.size());
    ::_exit(written ? 0 : 5);
  }
  ::close(out[1]);
  std::string csv;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) csv.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status));
  ASSERT_EQ(2, std::count(csv.begin(), csv.end(), '\n')) << csv;
  EXPECT_EQ(0u, csv.find(",,,Before,"));  // the file columns are the caller's
  EXPECT_NE(std::string::npos, csv.find("\n,,,Huge,Regular,"));
}

/// A collection header announcing `count` members and its offsets.
std::string CollectionHead(std::uint32_t count, const std::vector<std::uint32_t>& offsets) {
  std::string out;
  PutU32(out, 0x74746366);  // "ttcf"
  PutU32(out, 0x00010000);
  PutU32(out, count);
  for (std::uint32_t at : offsets) PutU32(out, at);
  return out;
}

/// A naming table of 5,000 records that name nothing wanted (60 KB), then
/// those of the family and the subfamily, padded to 600 KiB.
constexpr std::size_t kLargeRecords = 5002;
std::string LargeNamingTable(std::string_view family) {
  std::vector<NameEntry> entries(kLargeRecords - 2, NameEntry{3, 1, 1033, 4, ""});
  entries.push_back({3, 1, 1033, 1, Utf16Be(family)});
  entries.push_back({3, 1, 1033, 2, Utf16Be("Bold")});
  std::string table = NameTable(entries);
  table.resize(600 << 10, 'n');
  return table;
}

TEST(FaceBounds, MembersOfOneFaceShareItsReading) {
  constexpr std::uint32_t kMembers = 4096;
  const std::uint32_t face = 12 + 4 * kMembers;
  SfntBuilder builder;
  builder.AddTable("name", LargeNamingTable("Shared")).AddTable("OS/2", Os2Table({}, 600 << 10));
  const std::string bytes =
      CollectionHead(kMembers, std::vector<std::uint32_t>(kMembers, face)) + builder.Bytes(face);
  ASSERT_GT(bytes.size(), 1u << 20);
  MemorySource source(bytes);
  const Rows r = ReadSource(source);
  ASSERT_EQ(kMembers, r.rows.size());
  EXPECT_EQ("Shared", r.At(0, "Nom").text);
  EXPECT_EQ(1038, r.At(0, "xAvgCharWidth").number);
  // The other members name the first: their rows are short.
  EXPECT_EQ("même fonte que le membre 0", r.At(kMembers - 1, "Nom").text);
  EXPECT_EQ(Cell::Kind::kNull, r.At(kMembers - 1, "xAvgCharWidth").kind);
  EXPECT_EQ(std::int64_t{kMembers - 1}, r.At(kMembers - 1, "Index").number);
  // One reading of the records and of the offsets; members x tables would be 4 GB.
  EXPECT_LT(r.bytesRead, 12 * kLargeRecords + 4 * kMembers + 4096);

  // Two members with their own directories and one naming table between them.
  SfntBuilder tables;
  tables.AddTable("name", LargeNamingTable("Both"));
  const std::string names = tables.Bytes(0).substr(tables.OffsetOf(0));
  const std::uint32_t first = 12 + 8, second = first + 28, nameAt = second + 44;
  std::string shared = CollectionHead(2, {first, second});
  shared += Directory({{"name", nameAt, std::uint32_t(names.size())}});
  shared += Directory({{"name", nameAt, std::uint32_t(names.size())}, {"OS/2", 0, 86}});
  shared += names;
  MemorySource sharedSource(shared);
  const Rows s = ReadSource(sharedSource);
  ASSERT_EQ(2u, s.rows.size());
  EXPECT_EQ("Both", s.At(0, "Nom").text);
  EXPECT_EQ("Both", s.At(1, "Nom").text);
  EXPECT_EQ(Cell::Kind::kNull, s.At(1, "Erreur").kind);
  EXPECT_LT(s.bytesRead, 12 * kLargeRecords + 4096);
}

TEST(FaceBounds, ACollectionEndsAtAMemberThatLeadsToNoFont) {
  TempDir dir;
  SfntBuilder builder;
  builder.AddTable("name", FourNames("Real")).AddTable("OS/2", Os2Table());
  // Two members at byte 20; the face's first bytes then read as a third
  // offset, 0x00010000, where the sparse file holds only zeros.
  const std::string path = SparseFile(
      dir, "many.ttc", 16 << 20, {{0, CollectionHead(0xFFFFFFFFu, {20, 20}) + builder.Bytes(20)}});
  const Rows r = ReadPath(path);
  ASSERT_EQ(3u, r.rows.size());
  EXPECT_EQ("Real", r.At(0, "Nom").text);
  EXPECT_EQ("même fonte que le membre 0", r.At(1, "Nom").text);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(Cell::Kind::kNull, r.At(i, "Erreur").kind);
  EXPECT_EQ(2, r.At(2, "Index").number);
  EXPECT_EQ(Cell::Kind::kNull, r.At(2, "Nom").kind);
  EXPECT_EQ("Erreur : le membre 2 ne mène pas à une fonte", r.At(2, "Erreur").text);
  EXPECT_LT(r.bytesRead, 64u << 10);
}

// Members that each lead to their own directory of 65535 records (1 MiB):
// the reading stops at the bound, with the reason in the row that met it.
TEST(FaceBounds, ReadingStopsAtTheBoundPerFile) {
  constexpr std::uint32_t kMembers = 64;
  const std::uint32_t start = 12 + 4 * kMembers;
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t i = 0; i < kMembers; ++i) offsets.push_back(start + 16 * i);
  std::string block;
  PutU32(block, 0x00010000);
  PutU16(block, 0xFFFF);
  block.resize(16, '\0');
  std::string bytes = CollectionHead(kMembers, offsets);
  while (bytes.size() < start + 16 * kMembers + (1u << 20) + 16) bytes += block;
  MemorySource source(bytes);
  const Rows r = ReadSource(source);
  ASSERT_GT(r.rows.size(), 1u);
  ASSERT_LT(r.rows.size(), std::size_t{kMembers});
  const std::string& last = r.At(r.rows.size() - 1, "Erreur").text;
  EXPECT_EQ("Erreur : répertoire des tables : plus de 16 Mio à lire dans le fichier", last);
  EXPECT_LE(r.bytesRead, kReadBoundPerFile);
}

}  // namespace
}  // namespace vz
