// SPDX-License-Identifier: MIT
// The descriptors a test process holds, and a limit on them.
#pragma once

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

namespace vz::test {

/// Descriptors open in this process, the one that counts them excepted.
inline std::size_t OpenDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) std::abort();
  std::size_t count = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count - 1;
}

/// Runs `body` in a child process under an open-file limit of 16; its exit
/// status is the child's (98: the limit could not be set; 99: no exit).
template <typename Body>
int UnderLowLimit(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 16;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(98);
    std::_Exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return 99;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace vz::test
