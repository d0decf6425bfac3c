// SPDX-License-Identifier: MIT
// vezuzada-scan run as a program: options, exit statuses, messages, report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scan/scan.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace vz {
namespace {

using namespace vz::test;

struct Outcome {
  int status = -1;
  std::string out, err;
};

/// Runs vezuzada-scan with these arguments; standard input is `input` (a
/// path), outputs go to files of `dir`.
Outcome Scan(const TempDir& dir, std::vector<std::string> args, const char* input = "/dev/null",
         std::vector<std::string> env = {}) {
  args.insert(args.begin(), VZ_SCAN_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = {"LC_ALL=C", "TZ=UTC", "HOME=" + dir.path()};
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  const std::string outPath = dir / "stdout", errPath = dir / "stderr";
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  Outcome run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    fonts.Write("a.ttf", SimpleFont("Abc"));
    fonts.Write("b.ttf", SimpleFont("Bcd"));
  }
  TempDir fonts, work;
};

TEST_F(CliTest, WritesTheReportOfTheScan) {
  const Outcome run = Scan(work, {"--yes", "-o", work / "r.txt", fonts.path()});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("Début de l'exploration.\nFin de l'exploration.\n", run.err);
  EXPECT_EQ("", run.out);
  const std::string report = ReadFile(work / "r.txt");
  EXPECT_EQ(0u, report.find("Exploration du r\xE9pertoire : " + fonts.path() + "\r\n"));
  EXPECT_NE(std::string::npos, report.find("\r\nb.ttf|"));

  // "-" writes the same bytes to standard output; the default name is in the home folder.
  EXPECT_EQ(report, Scan(work, {"-o", "-", fonts.path()}).out);
  EXPECT_EQ(0, Scan(work, {fonts.path()}).status);
  EXPECT_EQ(report, ReadFile(work / "RUZOdovav.txt"));
}

TEST_F(CliTest, ExitStatuses) {
  const std::string existing = work.Write("old.txt", "old");
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {"help", {"--help"}, 0, ""},
      {"unknown option", {"--nope", fonts.path()}, 2, "Usage"},
      {"no directory", {"-o", work / "x.txt"}, 2, "Usage"},
      {"missing directory", {"-o", work / "x.txt", fonts / "missing"}, 2, "missing"},
      {"a file as directory", {"-o", work / "x.txt", existing}, 2, "old.txt"},
      {"existing report, no terminal", {"-o", existing, fonts.path()}, 3, "--yes"},
      {"report in a missing folder", {"-o", work / "no/r.txt", fonts.path()}, 1, "I/O error 103.\n"},
      {"full disk", {"--yes", "-o", "/dev/full", fonts.path()}, 1, "Disk full.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Scan(work, c.args);
    EXPECT_EQ(c.status, run.status);
    EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
  }
  EXPECT_EQ("old", ReadFile(existing));
  EXPECT_FALSE(std::filesystem::exists(work / "x.txt"));
  EXPECT_EQ(0, Scan(work, {"--version"}).out.find("vezuzada-scan "));
}

TEST_F(CliTest, AsksOnATerminal) {
  for (const auto& [answer, status] : {std::pair{"n\n", 3}, std::pair{"o\n", 0}}) {
    SCOPED_TRACE(answer);
    const std::string report = work.Write("old.txt", "old");
    int master, slave;
    ASSERT_EQ(0, ::openpty(&master, &slave, nullptr, nullptr, nullptr));
    ASSERT_EQ(2, ::write(master, answer, 2));
    const Outcome run = Scan(work, {"-o", report, fonts.path()}, ttyname(slave));
    ::close(slave);
    ::close(master);
    EXPECT_EQ(status, run.status);
    EXPECT_NE(std::string::npos, run.err.find("Ecraser le fichier existant ? (o/N)"));
    EXPECT_EQ(status == 0, ReadFile(report) != "old");
  }
}

}  // namespace
}  // namespace vz
