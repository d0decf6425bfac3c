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
#include <utility>
#include <vector>

#include "scan/scan.h"
#include "tests/support/run_program.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

using Outcome = ProgramRun;

/// Runs vezuzada-scan with these arguments.
Outcome Scan(const TempDir& dir, std::vector<std::string> args, const char* input = "/dev/null",
             std::vector<std::string> env = {}) {
  args.insert(args.begin(), VZ_SCAN_PATH);
  return RunProgram(dir, std::move(args), input, std::move(env));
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
      {"report in a missing folder",
       {"-o", work / "no/r.txt", fonts.path()},
       1,
       "I/O error 103.\n"},
      {"full disk", {"--yes", "-o", "/dev/full", fonts.path()}, 1, "Disk full.\n"},
      {"dangling link as report", {"-o", work / "link.txt", fonts.path()}, 3, "--yes"},
  };
  ASSERT_EQ(0, ::symlink((work / "target.txt").c_str(), (work / "link.txt").c_str()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Scan(work, c.args);
    EXPECT_EQ(c.status, run.status);
    EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
  }
  EXPECT_EQ("old", ReadFile(existing));
  EXPECT_FALSE(std::filesystem::exists(work / "x.txt"));
  EXPECT_FALSE(std::filesystem::exists(work / "target.txt"));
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

/// Starts vezuzada-scan with these arguments, without a terminal and with
/// its messages dropped; WaitFor gives its exit status.
pid_t StartScan(const TempDir& home, std::vector<std::string> args) {
  args.insert(args.begin(), VZ_SCAN_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string homeVar = "HOME=" + home.path(), locale = "LC_ALL=C", tz = "TZ=UTC";
  char* envp[] = {homeVar.data(), locale.data(), tz.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Two scans started together onto one new name, without --yes and without a
// terminal: exactly one creates it and finishes; the other finds it made and
// leaves it alone (3). The file is the whole output of one of them, never a
// mix. In the report format and in csv.
TEST_F(CliTest, TwoScansOntoOneNewNameNeverShareIt) {
  TempDir others;
  others.Write("c.ttf", SimpleFont("Cde"));
  const std::vector<std::string> formats[] = {{}, {"--format", "csv"}};
  const TempDir* folders[] = {&fonts, &others};
  const auto args = [&](int format, int folder, const std::string& name) {
    std::vector<std::string> all = formats[format];
    all.insert(all.end(), {"-o", name, folders[folder]->path()});
    return all;
  };
  std::string whole[2][2];  // by format and folder
  for (int format : {0, 1}) {
    for (int folder : {0, 1}) {
      const std::string name = work / "whole.txt";
      ::unlink(name.c_str());
      ASSERT_EQ(0, WaitFor(StartScan(work, args(format, folder, name))));
      whole[format][folder] = ReadFile(name);
    }
  }
  for (int i = 0; i < 100; ++i) {
    const int format = i % 2;
    const std::string name = work / ("r" + std::to_string(i) + ".txt");
    const pid_t first = StartScan(work, args(format, 0, name));
    const pid_t second = StartScan(work, args(format, 1, name));
    const int firstStatus = WaitFor(first), secondStatus = WaitFor(second);
    ASSERT_TRUE((firstStatus == 0 && secondStatus == 3) || (firstStatus == 3 && secondStatus == 0))
        << "try " << i << ": " << firstStatus << " and " << secondStatus;
    ASSERT_EQ(whole[format][firstStatus == 0 ? 0 : 1], ReadFile(name)) << "try " << i;
  }
}

// Limits and signals: nothing dies silently, nothing is lost.
TEST_F(CliTest, LimitsAndSignals) {
  for (int i = 0; i < 300; ++i) {  // more report than a pipe holds
    ASSERT_EQ(
        0, ::link((fonts / "a.ttf").c_str(), (fonts / ("c" + std::to_string(i) + ".ttf")).c_str()));
  }
  const std::string whole = work / "whole.txt";
  ASSERT_EQ(0, Scan(work, {"-y", "-o", whole, fonts.path()}).status);
  const struct {
    const char* what;
    std::string script;
    const char* status;
    const char* err;  ///< what standard error starts with
    bool whole;       ///< and nothing follows
  } cases[] = {
      // A file-size limit is a full disk: the report keeps everything up to it.
      {"file size limit", "ulimit -f 4; \"$VZ\" -y -o cut.txt \"$FONTS\"; echo $?", "1\n",
       "Début de l'exploration.\nDisk full.\nvezuzada-scan : arrêt sur « ", false},
      // A reader that goes away ends the command quietly, as SIGPIPE ends a filter.
      {"closed pipe", "\"$VZ\" -o - \"$FONTS\" | head -c 10 >/dev/null; echo ${PIPESTATUS[0]}",
       "141\n", "Début de l'exploration.\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = "cd '" + work.path() + "'; FONTS='" + fonts.path() + "'; VZ='" +
                               VZ_SCAN_PATH + "'; " + c.script;
    const Outcome run = RunProgram(work, {"/bin/bash", "-c", script}, "/dev/null", {});
    EXPECT_EQ(c.status, run.out);
    EXPECT_EQ(0u, run.err.find(c.err)) << run.err;
    if (c.whole) {
      EXPECT_EQ(c.err, run.err);
    }
  }
  const std::string cut = ReadFile(work / "cut.txt");
  EXPECT_EQ(4096u, cut.size());
  EXPECT_EQ(ReadFile(whole).substr(0, 4096), cut);
}

// Under a low open-file limit the walk gives back the folder descriptors it
// holds and goes on from the top: a 12-level tree gives the same bytes at
// any limit from 8 up, in every format. Where even that leaves no room, a
// subfolder that cannot be opened is a row of its own in csv, and stops the
// report, as its folder would.
TEST_F(CliTest, ALowOpenFileLimitLosesNoSubtree) {
  TempDir tree;
  std::string folder = tree.path();
  for (int level = 0; level < 12; ++level) {
    for (const char* name : {"a.ttf", "m.ttf"}) {
      tree.Write(folder.substr(tree.path().size()) + "/" + name,
                 SimpleFont("L" + std::to_string(level) + name));
    }
    folder += "/d" + std::to_string(level);
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
  }
  const auto run = [&](const std::string& limit, const std::string& format) {
    // Only the standard descriptors are open when the command starts.
    const std::string script = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; cd '" + work.path() +
                               "'; " + limit + "'" + VZ_SCAN_PATH + "' -r -y --format " + format +
                               " -o out.txt '" + tree.path() + "'; echo $?";
    const Outcome outcome = RunProgram(work, {"/bin/bash", "-c", script}, "/dev/null", {});
    return std::make_pair(outcome.out, ReadFile(work / "out.txt"));
  };
  for (const std::string format : {"report", "csv", "jsonl"}) {
    const auto unlimited = run("", format);
    EXPECT_EQ("0\n", unlimited.first);
    EXPECT_NE(std::string::npos, unlimited.second.find("d9/d10/m.ttf")) << format;
    for (int limit = 8; limit <= 14; limit += 3) {
      SCOPED_TRACE(format + " at " + std::to_string(limit));
      EXPECT_EQ(unlimited, run("ulimit -n " + std::to_string(limit) + "; ", format));
    }
  }
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' runtime needs descriptors of its own (a pipe to probe
  // memory) that a limit of 7 leaves none for.
  GTEST_SKIP() << "no room under the sanitizers at a limit of 7";
#endif
  EXPECT_EQ("1\n", run("ulimit -n 7; ", "report").first);
  const auto csv = run("ulimit -n 7; ", "csv");
  EXPECT_EQ("4\n", csv.first);
  EXPECT_NE(std::string::npos, csv.second.find(",d0,,Erreur N°4 : ")) << csv.second;
}

// No name or path that a message carries reaches the terminal with a control
// character in it (a raw C1 byte too), in any format: each becomes "?".
TEST_F(CliTest, MessagesShowNamesWithoutControlCharacters) {
  const std::string hostile = "x\x1B[31m\x07\xC2\x9B\x9B";
  const std::string shown = "x?[31m???";
  const std::string existing = work.Write(hostile + ".out", "old");
  for (const std::string format : {"report", "csv", "jsonl"}) {
    // The rows take a missing path as a row of its own, and a list of paths
    // that cannot be read as a message.
    const std::vector<std::string> missing =
        format == "report" ? std::vector<std::string>{"-o", "-", work / hostile}
                           : std::vector<std::string>{"-o", "-", "--files-from", work / hostile};
    const struct {
      const char* what;
      std::vector<std::string> args;
    } cases[] = {
        {"report not created", {"-o", work / (hostile + "/r"), fonts.path()}},
        {"existing report", {"-o", existing, fonts.path()}},
        {"missing directory or list", missing},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(format) + ", " + c.what);
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), {"--format", format});
      const Outcome run = Scan(work, args);
      EXPECT_NE(0, run.status);
      EXPECT_NE(std::string::npos, run.err.find(shown)) << run.err;
      EXPECT_EQ(std::string::npos, run.err.find_first_of("\x1B\x07\x7F")) << run.err;
      EXPECT_EQ(std::string::npos, run.err.find('\x9B')) << run.err;
    }
  }
  EXPECT_EQ("old", ReadFile(existing));
}

// A stop names the entry being read and, where the system gave one, the reason.
TEST_F(CliTest, StopExplainsItself) {
  std::string cut = SimpleFont();
  cut.resize(20);
  fonts.Write("c.ttf", cut);
  Outcome run = Scan(work, {"-y", "-o", work / "r.txt", fonts.path()});
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(
      "Début de l'exploration.\nRead beyond end of file.\nvezuzada-scan : arrêt sur « c.ttf »\n",
      run.err);
  run = Scan(work, {"-o", work / "no/r.txt", fonts.path()});
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(
      "Début de l'exploration.\nI/O error 103.\nvezuzada-scan : arrêt sur « a.ttf » : "
      "rapport « " +
          work / "no/r.txt" + " » non créé : No such file or directory\n",
      run.err);
}

}  // namespace
}  // namespace vz
