// SPDX-License-Identifier: MIT
#include "scan/report/font_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using test::TempDir;

TEST(FontFile, ReadSeekAndPosition) {
  TempDir dir;
  const std::string path = dir.Write("f.ttf", "0123456789");
  PendingIoError io;
  FontFile font(io);
  font.Open(AT_FDCWD, path.c_str());
  ASSERT_TRUE(font.IsOpen());
  EXPECT_EQ(10, font.Status().st_size);
  EXPECT_EQ(0, font.Position());

  char buf[8];
  EXPECT_EQ(4u, font.Read(buf, 4));
  EXPECT_EQ("0123", std::string(buf, 4));
  EXPECT_EQ(4, font.Position());
  EXPECT_EQ(0u, font.Read(buf, 0));  // a count of 0 is no error
  EXPECT_EQ(0, io.code());

  // A short read stores the bytes that exist, leaves the rest, advances by them.
  font.Seek(7);
  std::memset(buf, '*', sizeof buf);
  EXPECT_EQ(3u, font.Read(buf, 8));
  EXPECT_EQ("789*****", std::string(buf, 8));
  EXPECT_EQ(10, font.Position());
  EXPECT_EQ(100, io.Take());

  // A negative position fails and leaves the position where it was.
  font.Seek(2);
  font.Seek(-1);
  EXPECT_EQ(131, io.Take());
  EXPECT_EQ(2, font.Position());

  // Past the end is accepted; the read then comes short.
  font.Seek(1000);
  EXPECT_EQ(0, io.code());
  EXPECT_EQ(0u, font.Read(buf, 1));
  EXPECT_EQ(100, io.Take());
  EXPECT_EQ(1000, font.Position());

  font.Close();
  EXPECT_FALSE(font.IsOpen());
  EXPECT_EQ(0, io.code());
  font.Read(buf, 1);
  EXPECT_EQ(103, io.Take());
}

TEST(FontFile, OnlyRegularFilesOpen) {
  TempDir dir;
  const std::string fifo = dir / "pipe.ttf";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
  ASSERT_EQ(0, ::mkdir((dir / "dir.ttf").c_str(), 0755));
  ASSERT_EQ(0, ::symlink("/dev/zero", (dir / "zero.ttf").c_str()));
  ASSERT_EQ(0, ::symlink(dir.Write("real", "abc").c_str(), (dir / "link.ttf").c_str()));
  ASSERT_EQ(0, ::symlink("nowhere", (dir / "broken.ttf").c_str()));
  const struct {
    const char* name;
    FontFile::Kind kind;
    int code;
  } cases[] = {
      {"pipe.ttf", FontFile::Kind::kUnknown, 5},
      {"dir.ttf", FontFile::Kind::kUnknown, 5},
      {"zero.ttf", FontFile::Kind::kUnknown, 5},
      {"broken.ttf", FontFile::Kind::kUnknown, 2},
      {"missing.ttf", FontFile::Kind::kRegular, 2},
      {"dir.ttf", FontFile::Kind::kRegular, 5},  // told regular, found otherwise
      {"pipe.ttf", FontFile::Kind::kNotRegular, 5},
      {"link.ttf", FontFile::Kind::kUnknown, 0},
  };
  const int dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PendingIoError io;
    FontFile font(io);
    font.Open(dirFd, c.name, c.kind);
    EXPECT_EQ(c.code, io.code());
    EXPECT_EQ(c.code == 0, font.IsOpen());
  }
  ::close(dirFd);
}

/// A disk that cannot read the bytes in [begin, end): a read that starts
/// before them stops short at `begin`, one that starts inside them fails.
struct BadRegion {
  std::int64_t begin = 0, end = 0;
  ssize_t operator()(int fd, void* dst, std::size_t n, off_t offset) const {
    if (offset >= begin && offset < end) {
      errno = EIO;
      return -1;
    }
    if (offset < begin) n = std::min<std::size_t>(n, static_cast<std::size_t>(begin - offset));
    return ::pread(fd, dst, n, offset);
  }
};

// Reads served from the windows must be those of one system call per read:
// same bytes, same counts, same positions and codes, across window edges, on
// a sound disk and on one that fails inside a window.
TEST(FontFile, WindowedReadsMatchDirectReads) {
  TempDir dir;
  std::mt19937 random(7);
  std::string bytes(3 * FontFile::kWindowSize + 123, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  const std::string path = dir.Write("f.ttf", bytes);

  const BadRegion disks[] = {{}, {FontFile::kWindowSize + 1000, FontFile::kWindowSize + 1010}};
  for (const BadRegion& disk : disks) {
    SCOPED_TRACE(disk.begin);
    PendingIoError ioA, ioB;
    FontFile windowed(ioA, disk), direct(ioB, disk);
    windowed.Open(AT_FDCWD, path.c_str());
    direct.Open(AT_FDCWD, path.c_str());
    direct.DisableWindow();
    std::uniform_int_distribution<int> op(0, 3);
    std::uniform_int_distribution<std::int32_t> where(0,
                                                      static_cast<std::int32_t>(bytes.size()) + 40);
    std::uniform_int_distribution<std::size_t> count(0, 2 * FontFile::kWindowSize);
    std::vector<char> a(2 * FontFile::kWindowSize), b(a.size());
    int failures = 0;
    for (int i = 0; i < 5000; ++i) {
      if (op(random) == 0) {
        const std::int32_t to = where(random);
        windowed.Seek(to);
        direct.Seek(to);
      } else {
        const std::size_t n = op(random) == 1 ? count(random) : count(random) % 40;
        std::fill(a.begin(), a.end(), 'x');
        std::fill(b.begin(), b.end(), 'x');
        ASSERT_EQ(direct.Read(b.data(), n), windowed.Read(a.data(), n));
        ASSERT_EQ(b, a);
        ASSERT_EQ(direct.HitEnd(), windowed.HitEnd());
      }
      ASSERT_EQ(direct.Position(), windowed.Position());
      const int code = ioB.Take();
      ASSERT_EQ(code, ioA.Take());
      failures += code == 1117;
    }
    EXPECT_EQ(disk.end > 0, failures > 0);
  }
}

// A read that meets a failing disk keeps the bytes before the failure,
// advances by them and leaves the system's code, not 100.
TEST(FontFile, FailedReadKeepsTheBytesBeforeIt) {
  TempDir dir;
  const std::string path = dir.Write("f.ttf", std::string(100, 'a'));
  for (bool windowed : {true, false}) {
    SCOPED_TRACE(windowed);
    PendingIoError io;
    FontFile font(io, BadRegion{40, 50});
    font.Open(AT_FDCWD, path.c_str());
    if (!windowed) font.DisableWindow();
    char buf[16] = {};
    font.Seek(30);
    EXPECT_EQ(10u, font.Read(buf, sizeof buf));
    EXPECT_EQ(std::string(10, 'a') + std::string(6, '\0'), std::string(buf, sizeof buf));
    EXPECT_EQ(40, font.Position());
    EXPECT_EQ(1117, io.code());
    EXPECT_EQ(IoFile::kFont, io.file());
    EXPECT_FALSE(font.HitEnd());
    font.Seek(60);  // past the bad bytes all is well again
    EXPECT_EQ(16u, font.Read(buf, sizeof buf));
  }
}

}  // namespace
}  // namespace vz
