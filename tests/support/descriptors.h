// SPDX-License-Identifier: MIT
// The descriptors a test process holds.
#pragma once

#include <dirent.h>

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

}  // namespace vz::test
