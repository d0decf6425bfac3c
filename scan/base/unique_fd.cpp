// SPDX-License-Identifier: MIT
#include "scan/base/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace vz {

// Replaces or closes the held descriptor; resetting to the descriptor already held leaves it open
// and owned.
void UniqueFd::Reset(int fd) {
  if (fd == fd_) return;
  Close();
  fd_ = fd;
}

int UniqueFd::Close() {
  const int fd = Release();
  if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

}  // namespace vz
