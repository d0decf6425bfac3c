// SPDX-License-Identifier: MIT
// The scan driver under every output: which entries it opens, and the file
// cells of the csv and jsonl rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "scan/scan.h"
#include "scan/scan_seams.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

class QuietHost : public ScanHost {
 public:
  bool AskReplace(std::string_view, std::string_view) override { return true; }
  void SetStatus(std::string_view) override {}
  void ShowStop(std::string_view message) override { stops.emplace_back(message); }
  std::vector<std::string> stops;
};

constexpr ScanRequest::Output kOutputs[] = {ScanRequest::Output::kReport, ScanRequest::Output::kCsv,
                                            ScanRequest::Output::kJsonl};

const char* OutputName(ScanRequest::Output output) {
  switch (output) {
    case ScanRequest::Output::kReport:
      return "report";
    case ScanRequest::Output::kCsv:
      return "csv";
    case ScanRequest::Output::kJsonl:
      return "jsonl";
  }
  return "";
}

/// Ends a child process when the test ends, however it ends.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status;
    ::waitpid(pid, &status, 0);
  }
};

/// A process blocked in opening `fifo` for writing, as a writer waiting for
/// its reader; it ends as soon as anyone opens the FIFO for reading.
pid_t BlockedWriter(const std::string& fifo) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    std::_Exit(fd >= 0 ? 0 : 1);
  }
  // Wait until it sleeps in its open.
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  for (int tries = 0; tries < 2000; ++tries) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t paren = text.rfind(')');
    if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'S') break;
    ::usleep(1000);
  }
  return pid;
}

// A link named like a font to a character device, a FIFO or a socket is never
// opened, in any output: its row says "not a regular file" (code 5) without an
// open, and a writer blocked on the FIFO stays blocked.
TEST(ScanDriver, LinksToDevicesFifosAndSocketsAreNeverOpened) {
  TempDir fonts, out, elsewhere;
  fonts.Write("font.ttf", SimpleFont());
  ASSERT_EQ(0, ::symlink("/dev/zero", (fonts / "zero.ttf").c_str()));
  const std::string fifo = elsewhere / "fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
  ASSERT_EQ(0, ::symlink(fifo.c_str(), (fonts / "fifo.ttf").c_str()));
  const std::string socketPath = elsewhere / "socket";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(0, ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, ::symlink(socketPath.c_str(), (fonts / "socket.ttf").c_str()));
  const pid_t writer = BlockedWriter(fifo);
  ASSERT_GT(writer, 0);
  const ChildGuard guard{writer};

  for (ScanRequest::Output output : kOutputs) {
    SCOPED_TRACE(OutputName(output));
    std::vector<std::string> opened;
    ScanSeams seams;
    seams.openEntry = [&](int dirFd, const char* name, int flags) {
      opened.emplace_back(name);
      return ::openat(dirFd, name, flags);
    };
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = out / OutputName(output);
    request.output = output;
    QuietHost host;
    const ScanResult result = RunScan(request, host, seams);
    EXPECT_EQ(ScanResult::Outcome::kFinished, result.outcome);
    EXPECT_EQ(std::vector<std::string>{"font.ttf"}, opened);
    const std::string written = ReadFile(out / OutputName(output));
    const std::string refused = output == ScanRequest::Output::kReport
                                    ? "|Erreur lors de l'ouverture du fichier : Erreur N\xB0"
                                      "5|-1|"
                                    : "Erreur N°5 : File access denied.";
    for (const char* name : {"zero.ttf", "fifo.ttf", "socket.ttf"}) {
      const std::size_t at = written.find(name);
      ASSERT_NE(std::string::npos, at) << name;
      const std::size_t start = written.rfind('\n', at) + 1, end = written.find('\n', at);
      EXPECT_NE(std::string::npos, written.substr(start, end - start).find(refused)) << name;
    }
  }
  int status = 0;
  EXPECT_EQ(0, ::waitpid(writer, &status, WNOHANG));  // still waiting for a reader
  ::close(sock);
}

// csv and jsonl keep a file name's valid UTF-8 and give back its other bytes:
// "\xHH" for a byte outside UTF-8, "\\" for a backslash.
TEST(ScanDriver, RecordFileCellsGiveTheNameBack) {
  TempDir fonts, out;
  ::mkdir((fonts / "d\xE9j\xC3\xA0").c_str(), 0755);
  fonts.Write("d\xE9j\xC3\xA0/a\\x41\xFF.ttf", SimpleFont());
  const struct {
    ScanRequest::Output output;
    const char* name;
    const char* path;
  } cases[] = {
      {ScanRequest::Output::kCsv, "a\\\\x41\\xFF.ttf", "d\\xE9j\xC3\xA0/a\\\\x41\\xFF.ttf"},
      {ScanRequest::Output::kJsonl, "\"a\\\\\\\\x41\\\\xFF.ttf\"",
       "\"d\\\\xE9j\xC3\xA0/a\\\\\\\\x41\\\\xFF.ttf\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(OutputName(c.output));
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = out / "rows";
    request.output = c.output;
    request.listing.recursive = true;
    QuietHost host;
    ASSERT_EQ(ScanResult::Outcome::kFinished, RunScan(request, host).outcome);
    const std::string rows = ReadFile(out / "rows");
    EXPECT_NE(std::string::npos, rows.find(c.name)) << rows;
    EXPECT_NE(std::string::npos, rows.find(c.path)) << rows;
  }
}

}  // namespace
}  // namespace vz
