// SPDX-License-Identifier: MIT
// Runs a program as a user would, for the command's tests.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vz::test {

struct ProgramRun {
  int status = -1;  ///< the exit status, -1 for a death by signal
  std::string out, err;
};

/// Runs args[0] with these arguments, in the C locale and the time zone `tz`,
/// HOME at `dir`, and `env` besides. Standard input is the file `input`;
/// standard output and error go to files of `dir` and come back in the result.
inline ProgramRun RunProgram(const TempDir& dir, std::vector<std::string> args,
                             const char* input = "/dev/null", std::vector<std::string> env = {},
                             const char* tz = "UTC") {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  env.insert(env.begin(), {"LC_ALL=C", std::string("TZ=") + tz, "HOME=" + dir.path()});
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  const std::string outPath = dir / "stdout", errPath = dir / "stderr";
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  ProgramRun run;
  pid_t pid;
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

}  // namespace vz::test
