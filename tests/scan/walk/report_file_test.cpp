// SPDX-License-Identifier: MIT
#include "scan/walk/report_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using test::ReadFile;
using test::TempDir;

TEST(ReportFile, WritesOutWhenTheBufferFillsAndAtFlushAndClose) {
  TempDir dir;
  PendingIoError io;
  ReportFile report(io);
  const std::string path = dir / "r.txt";
  report.Create(path);
  ASSERT_TRUE(report.IsOpen());
  report.AppendText(std::string(127, 'a'));
  EXPECT_EQ(0u, ReadFile(path).size());
  report.AppendChar('b');  // the 128th byte fills the buffer
  EXPECT_EQ(128u, ReadFile(path).size());
  report.AppendInt(-2147483648LL);
  report.AppendInt(0);
  report.AppendInt(65536);
  report.EndLine();
  EXPECT_EQ(128u, ReadFile(path).size());
  report.Flush();
  EXPECT_EQ(std::string(127, 'a') + "b-2147483648065536\r\n", ReadFile(path));
  report.AppendText("end");
  report.Close();
  EXPECT_FALSE(report.IsOpen());
  EXPECT_EQ(0, io.code());
  EXPECT_EQ(std::string(127, 'a') + "b-2147483648065536\r\nend", ReadFile(path));
}

TEST(ReportFile, CreateReplacesTheOldContent) {
  TempDir dir;
  const std::string path = dir.Write("r.txt", "old content that is longer");
  PendingIoError io;
  ReportFile report(io);
  report.Create(path);
  report.AppendText("new");
  report.Close();
  EXPECT_EQ("new", ReadFile(path));
}

TEST(ReportFile, EveryOperationOnAReportThatIsNotOpenGives103) {
  PendingIoError io;
  ReportFile report(io);
  for (auto op :
       {+[](ReportFile& r) { r.AppendText("x"); }, +[](ReportFile& r) { r.AppendChar('x'); },
        +[](ReportFile& r) { r.AppendInt(1); }, +[](ReportFile& r) { r.EndLine(); },
        +[](ReportFile& r) { r.Flush(); }, +[](ReportFile& r) { r.Close(); }}) {
    op(report);
    EXPECT_EQ(103, io.Take());
  }
}

TEST(ReportFile, RefusedCreations) {
  TempDir dir;
  const std::string readOnly = dir.Write("ro.txt", "keep");
  ::chmod(readOnly.c_str(), 0444);
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
  const struct {
    const char* what;
    std::string name;
    int code;
  } cases[] = {
      {"empty name", "", 2},
      {"missing folder", dir / "missing/r.txt", 2},
      {"directory", dir.path(), 5},
      {"no write bit, even for root", readOnly, 5},
      {"FIFO without a reader", fifo, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PendingIoError io;
    ReportFile report(io);
    report.Create(c.name);
    EXPECT_FALSE(report.IsOpen());
    EXPECT_EQ(c.code, io.code());
  }
  EXPECT_EQ("keep", ReadFile(readOnly));
}

// What is at the report's name is looked at once, and the open acts on that
// with its own flags: a link put there between the look and the open (the
// seam) is never followed unless the question was asked about it.
TEST(OpenReport, LinkPutThereMeanwhileIsNeverFollowedUnasked) {
  enum class Before { kNothing, kFile, kLink, kDirectory };
  enum class Seam { kNone, kLink, kRemove };
  const struct {
    const char* what;
    Before before;
    Seam seam;
    bool answer;
    int questions;
    bool declined;
    int error;
    const char* report;  ///< the name's content afterwards, for a regular file there
  } cases[] = {
      {"new report", Before::kNothing, Seam::kNone, false, 0, false, 0, "new"},
      {"link made before the create: it exists now, No", Before::kNothing, Seam::kLink, false, 1,
       true, 0, nullptr},
      {"existing report, Yes", Before::kFile, Seam::kNone, true, 1, false, 0, "new"},
      {"existing report, No", Before::kFile, Seam::kNone, false, 1, true, 0, "old"},
      {"link swapped in after Yes is refused", Before::kFile, Seam::kLink, true, 1, false, ELOOP,
       nullptr},
      {"report gone after Yes is made anew", Before::kFile, Seam::kRemove, true, 1, false, 0,
       "new"},
      {"link as the name, Yes: followed", Before::kLink, Seam::kNone, true, 1, false, 0, nullptr},
      {"directory: no question", Before::kDirectory, Seam::kNone, true, 0, false, EISDIR, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir / "r.txt", target = dir.Write("target.txt", "keep");
    switch (c.before) {
      case Before::kNothing:
        break;
      case Before::kFile:
        dir.Write("r.txt", "old");
        break;
      case Before::kLink:
        ASSERT_EQ(0, ::symlink(target.c_str(), name.c_str()));
        break;
      case Before::kDirectory:
        ASSERT_EQ(0, ::mkdir(name.c_str(), 0755));
        break;
    }
    int questions = 0;
    const OpenedReport opened = OpenReport(
        name,
        [&] {
          ++questions;
          return c.answer;
        },
        [&] {
          const std::string link = dir / "link";
          switch (c.seam) {
            case Seam::kNone:
              break;
            case Seam::kLink:  // the link takes the name's place in one step
              ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
              ASSERT_EQ(0, ::rename(link.c_str(), name.c_str()));
              break;
            case Seam::kRemove:
              ASSERT_EQ(0, ::unlink(name.c_str()));
              break;
          }
        });
    EXPECT_EQ(c.questions, questions);
    EXPECT_EQ(c.declined, opened.declined);
    EXPECT_EQ(c.error, opened.error);
    EXPECT_EQ(c.declined || c.error != 0, !opened.fd.IsOpen());
    if (opened.fd.IsOpen()) {
      ASSERT_EQ(3, ::write(opened.fd.get(), "new", 3));
    }
    const bool agreedLink = c.before == Before::kLink && c.answer;
    EXPECT_EQ(agreedLink ? "new" : "keep", ReadFile(target));
    if (c.report != nullptr) {
      EXPECT_EQ(c.report, ReadFile(name));
    }
  }
}

TEST(ReportFile, RefusedWriteOutSetsTheSystemCode) {
  PendingIoError io;
  ReportFile report(io);
  report.Create("/dev/full");
  ASSERT_TRUE(report.IsOpen());
  report.AppendText(std::string(100, 'x'));
  EXPECT_EQ(0, io.code());
  report.AppendText(std::string(100, 'x'));
  EXPECT_EQ(101, io.Take());  // the rest of that text went with the buffer
  report.Close();
  EXPECT_EQ(0, io.code());
  report.Create("/dev/full");
  report.AppendChar('y');
  report.Close();
  EXPECT_EQ(101, io.code());
}

// A write-out that fails drops the buffer and the rest of the text being
// appended, and no later write-out reaches the file, even once there is room
// again: the file stays a prefix of what was appended. The file size limit
// makes the second write-out fail with EFBIG; it runs in a child process.
TEST(ReportFileDeathTest, RefusedWriteOutDropsBufferAndEverythingAfter) {
  TempDir dir;
  const std::string path = dir / "r.txt";
  const auto child = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    PendingIoError io;
    ReportFile report(io);
    report.Create(path);
    rlimit limit{128, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    report.AppendText(std::string(128, 'a') + std::string(128, 'b') + std::string(50, 'c'));
    const int code = io.Take();
    limit.rlim_cur = RLIM_INFINITY;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    report.AppendText("tail");
    report.Flush();
    const int flushCode = io.Take();
    report.AppendText("end");
    report.Close();
    const bool ok = code == 101 && flushCode == 101 && io.code() == 101 &&
                    report.refusedErrno() == EFBIG && ReadFile(path) == std::string(128, 'a');
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// Every write-out is one write of what the buffer holds, at the moment it
// happens: when the buffer fills, at a flush (none when it is empty), at the close.
TEST(ReportFile, EachWriteOutIsOneWrite) {
  TempDir dir;
  PendingIoError io;
  std::vector<std::size_t> writes;
  ReportFile report(io, [&](int fd, const void* data, std::size_t size) {
    writes.push_back(size);
    return ::write(fd, data, size);
  });
  report.Create(dir / "r.txt");
  report.AppendText(std::string(300, 'a'));
  EXPECT_EQ((std::vector<std::size_t>{128, 128}), writes);
  report.Flush();
  report.Flush();
  report.AppendChar('b');
  report.AppendInt(-12);
  report.EndLine();
  report.Close();
  EXPECT_EQ((std::vector<std::size_t>{128, 128, 44, 6}), writes);
  EXPECT_EQ(std::string(300, 'a') + "b-12\r\n", ReadFile(dir / "r.txt"));
  EXPECT_EQ(0, io.code());
}

// A write that the system takes in part is finished by further writes; a
// refusal after that keeps the system's code.
TEST(ReportFile, PartialWritesGoOnAndRefusalsSetTheCode) {
  TempDir dir;
  PendingIoError io;
  int calls = 0;
  ReportFile report(io, [&](int fd, const void* data, std::size_t size) -> ssize_t {
    if (++calls == 3) {
      errno = EIO;
      return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(size, 100));
  });
  report.Create(dir / "r.txt");
  report.AppendText(std::string(128, 'a'));  // two writes: 100, then 28
  EXPECT_EQ(0, io.code());
  report.AppendText(std::string(130, 'b'));  // refused: the buffer and the rest are dropped
  EXPECT_EQ(1117, io.code());
  EXPECT_EQ(IoFile::kReport, io.file());
  report.Close();
  EXPECT_EQ(std::string(128, 'a'), ReadFile(dir / "r.txt"));
}

}  // namespace
}  // namespace vz
