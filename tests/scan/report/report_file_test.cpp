// SPDX-License-Identifier: MIT
#include "scan/report/report_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using test::ReadFile;
using test::TempDir;

TEST(ReportFile, WritesOutWhenTheBufferFillsAndAtFlush) {
  TempDir dir;
  PendingIoError io;
  OutputFile output;
  const std::string path = dir / "r.txt";
  ASSERT_EQ(OutputFile::Opened::kOpen, output.Open(path, {}));
  ReportFile report(io, output);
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
  report.Flush();
  EXPECT_EQ(0, output.Close());
  EXPECT_FALSE(report.IsOpen());
  EXPECT_EQ(0, io.code());
  EXPECT_EQ(std::string(127, 'a') + "b-2147483648065536\r\nend", ReadFile(path));
}

// Before the output is opened, when it could not be, and after it is closed.
TEST(ReportFile, EveryOperationOnAReportThatIsNotOpenGives103) {
  TempDir dir;
  OutputFile output;
  for (const char* when : {"never opened", "refused", "closed"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "refused") {
      ASSERT_EQ(OutputFile::Opened::kRefused, output.Open(dir / "missing/r.txt", {}));
    } else if (std::string(when) == "closed") {
      ASSERT_EQ(OutputFile::Opened::kOpen, output.Open(dir / "r.txt", {}));
      output.Close();
    }
    PendingIoError io;
    ReportFile report(io, output);
    for (auto op :
         {+[](ReportFile& r) { r.AppendText("x"); }, +[](ReportFile& r) { r.AppendChar('x'); },
          +[](ReportFile& r) { r.AppendInt(1); }, +[](ReportFile& r) { r.EndLine(); },
          +[](ReportFile& r) { r.Flush(); }}) {
      op(report);
      EXPECT_EQ(103, io.Take());
    }
  }
  EXPECT_EQ("", ReadFile(dir / "r.txt"));
}

TEST(ReportFile, RefusedWriteOutSetsTheSystemCode) {
  PendingIoError io;
  OutputFile output;
  ASSERT_EQ(OutputFile::Opened::kOpen, output.Open("/dev/full", {}));
  ReportFile report(io, output);
  report.AppendText(std::string(100, 'x'));
  EXPECT_EQ(0, io.code());
  report.AppendText(std::string(100, 'x'));
  EXPECT_EQ(IoFile::kReport, io.file());
  EXPECT_EQ(101, io.Take());  // the rest of that text went with the buffer
  report.AppendChar('y');
  report.Flush();
  EXPECT_EQ(101, io.code());  // and every later write-out is refused too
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
    OutputFile output;
    output.Open(path, {});
    ReportFile report(io, output);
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
    report.Flush();
    const bool ok = code == 101 && flushCode == 101 && io.code() == 101 &&
                    output.refusedErrno() == EFBIG && output.Close() == 0 &&
                    ReadFile(path) == std::string(128, 'a');
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// Every write-out is one write of what the buffer holds, at the moment it
// happens: when the buffer fills, and at a flush (none when it is empty).
TEST(ReportFile, EachWriteOutIsOneWrite) {
  TempDir dir;
  PendingIoError io;
  std::vector<std::size_t> writes;
  OutputFile output([&](int fd, const void* data, std::size_t size) {
    writes.push_back(size);
    return ::write(fd, data, size);
  });
  output.Open(dir / "r.txt", {});
  ReportFile report(io, output);
  report.AppendText(std::string(300, 'a'));
  EXPECT_EQ((std::vector<std::size_t>{128, 128}), writes);
  report.Flush();
  report.Flush();
  report.AppendChar('b');
  report.AppendInt(-12);
  report.EndLine();
  report.Flush();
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
  OutputFile output([&](int fd, const void* data, std::size_t size) -> ssize_t {
    if (++calls == 3) {
      errno = EIO;
      return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(size, 100));
  });
  output.Open(dir / "r.txt", {});
  ReportFile report(io, output);
  report.AppendText(std::string(128, 'a'));  // two writes: 100, then 28
  EXPECT_EQ(0, io.code());
  report.AppendText(std::string(130, 'b'));  // refused: the buffer and the rest are dropped
  EXPECT_EQ(1117, io.code());
  EXPECT_EQ(IoFile::kReport, io.file());
  report.Flush();
  EXPECT_EQ(std::string(128, 'a'), ReadFile(dir / "r.txt"));
}

}  // namespace
}  // namespace vz
