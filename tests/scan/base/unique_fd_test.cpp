// SPDX-License-Identifier: MIT
#include "scan/base/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vz {
namespace {

bool IsOpenDescriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int OpenNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesWhatItOwnsOnce) {
  int raw = -1;
  {
    UniqueFd fd(OpenNull());
    raw = fd.get();
    ASSERT_TRUE(fd.IsOpen());
    UniqueFd moved = std::move(fd);
    EXPECT_FALSE(fd.IsOpen());  // a moved-from descriptor holds none
    EXPECT_EQ(raw, moved.get());
    UniqueFd assigned;
    assigned = std::move(moved);
    EXPECT_EQ(raw, assigned.get());
    EXPECT_TRUE(IsOpenDescriptor(raw));
  }
  EXPECT_FALSE(IsOpenDescriptor(raw));
}

TEST(UniqueFd, ReleaseHandsTheDescriptorOn) {
  UniqueFd fd(OpenNull());
  const int raw = fd.Release();
  EXPECT_FALSE(fd.IsOpen());
  EXPECT_EQ(0, fd.Close());  // nothing held
  EXPECT_TRUE(IsOpenDescriptor(raw));
  UniqueFd again(raw);
}

TEST(UniqueFd, ResetClosesTheOldDescriptor) {
  UniqueFd fd(OpenNull());
  const int first = fd.get();
  const int second = OpenNull();
  fd.Reset(second);
  EXPECT_FALSE(IsOpenDescriptor(first));
  EXPECT_EQ(second, fd.get());
  fd.Reset(second);  // the same descriptor: kept, not closed
  EXPECT_TRUE(IsOpenDescriptor(second));
  fd.Reset();
  EXPECT_FALSE(IsOpenDescriptor(second));
}

TEST(UniqueFd, CloseGivesTheErrnoOfAFailedClose) {
  UniqueFd fd(OpenNull());
  EXPECT_EQ(0, fd.Close());
  EXPECT_FALSE(fd.IsOpen());
  // A descriptor that is not open fails as EBADF, and is given up all the same.
  UniqueFd stale(1000000);
  EXPECT_EQ(EBADF, stale.Close());
  EXPECT_FALSE(stale.IsOpen());
}

}  // namespace
}  // namespace vz
