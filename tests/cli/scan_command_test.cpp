// SPDX-License-Identifier: MIT
// The steps around the scan in-process: the directory looked at, and the
// exit status of each way a scan ends.
#include "cli/scan_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using vz::test::TempDir;

// Each case runs the call on a fresh host. A link and a path with dot-dot must both come out as
// the plain path of fonts, while a missing entry and a regular file each bring their own message.
TEST(ResolveDirectory, GivesThePhysicalPathOrSaysWhy) {
  TempDir dir;
  std::filesystem::create_directory(dir / "fonts");
  // The target is relative, so it is resolved against the directory that holds the link and leads
  // to fonts beside it.
  ASSERT_EQ(0, ::symlink("fonts", (dir / "link").c_str()));
  const std::string file = dir.Write("a.ttf", "x");
  const struct {
    std::string given;
    const char* text;     ///< the resolved path, or nullptr
    std::string message;  ///< what the host is told
  } cases[] = {
      {dir / "link/", nullptr, ""},
      {dir / "fonts/../fonts", nullptr, ""},
      {dir / "missing", nullptr,
       "vezuzada-scan : répertoire « " + dir / "missing" + " » : No such file or directory\n"},
      {file, nullptr, "vezuzada-scan : « " + file + " » n'est pas un répertoire.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    std::istringstream in;
    // Fresh streams for each case, so err holds only what this one call told the host.
    std::ostringstream err;
    TerminalHost host({in, err, false, false}, "-", false);
    // A failed call must leave the caller's string alone; this starting value makes any write to
    // it show.
    std::string text = "unchanged";
    const bool found = ResolveDirectory(c.given, &text, host);
    // An empty message marks a case that must succeed. It settles the expected return value here
    // and, on the next line, whether text becomes the path of fonts or keeps its old value.
    EXPECT_EQ(c.message.empty(), found);
    EXPECT_EQ(c.message.empty() ? dir / "fonts" : "unchanged", text);
    EXPECT_EQ(c.message, err.str());
  }
}

// Row errors turn the 0 of a finished scan into 4. Only the stop writes a message, naming the file
// it stopped at. A broken pipe gives 141, which is 128 plus 13, the status a shell reports for a
// program ended by SIGPIPE.
TEST(ExitStatus, OnePerOutcome) {
  using Outcome = ScanResult::Outcome;
  const struct {
    Outcome outcome;
    bool rowErrors;
    int status;
    const char* err;
  } cases[] = {
      {Outcome::kFinished, false, 0, ""},
      {Outcome::kFinished, true, 4, ""},
      {Outcome::kDeclined, false, 3, ""},
      {Outcome::kStopped, false, 1, "vezuzada-scan : arrêt sur « a.ttf »\n"},
      {Outcome::kBrokenPipe, false, 141, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    std::istringstream in;
    std::ostringstream err;
    TerminalHost host({in, err, false, false}, "-", false);
    // The third value is the name quoted in the stop message, so it is filled for that outcome
    // alone.
    ScanResult result{c.outcome, 0, c.outcome == Outcome::kStopped ? "a.ttf" : "", ""};
    result.rowErrors = c.rowErrors;
    EXPECT_EQ(c.status, ExitStatus(result, host));
    EXPECT_EQ(c.err, err.str());
  }
}

// Findings outrank row errors: a finished audit with both gives 5, not 4. The outcome outranks
// findings in turn, so a stopped scan stays at 1 even when the tally has failed.
TEST(ExitStatus, AnAuditFailsOnItsFindings) {
  using Outcome = ScanResult::Outcome;
  const struct {
    Outcome outcome;
    bool rowErrors, failed;
    int status;
  } cases[] = {
      {Outcome::kFinished, false, false, 0}, {Outcome::kFinished, true, false, 4},
      {Outcome::kFinished, false, true, 5},  {Outcome::kFinished, true, true, 5},
      {Outcome::kStopped, false, true, 1},   {Outcome::kDeclined, false, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    std::istringstream in;
    std::ostringstream err;
    TerminalHost host({in, err, false, false}, "-", false);
    AuditResult result;
    result.scan.outcome = c.outcome;
    result.scan.rowErrors = c.rowErrors;
    result.tally.failed = c.failed;
    EXPECT_EQ(c.status, ExitStatus(result, host));
  }
}

}  // namespace
}  // namespace vz
