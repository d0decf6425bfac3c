// SPDX-License-Identifier: MIT
#include "scan/walk/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "scan/base/io_error.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using test::ReadFile;
using test::TempDir;

// Checks how an output file is opened, written and closed, using real files in a temporary folder.
// An open ends as open, declined or refused, and the tests compare that outcome with the errno
// kept and with what is on disk afterwards. Questions, a hook between look and open, and a
// replacement write function are passed in as callables, so that answers, races and a full disk
// can be staged. Content is read back after Close.
TEST(OutputFile, OpenEmptiesAnExistingFileOnceTheQuestionSaysYes) {
  TempDir dir;
  const std::string path = dir.Write("r.txt", "old content that is longer");
  OutputFile output;
  EXPECT_EQ(OutputFile::Opened::kDeclined, output.Open(path, [] { return false; }));
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ("old content that is longer", ReadFile(path));
  // The same object is opened again after a declined open. The old text is longer than the new on
  // purpose: without truncation the file would read "new content that is longer".
  ASSERT_EQ(OutputFile::Opened::kOpen, output.Open(path, [] { return true; }));
  ASSERT_TRUE(output.Write("new", 3));
  EXPECT_EQ(0, output.Close());
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ("new", ReadFile(path));
}

TEST(OutputFile, RefusedOpens) {
  TempDir dir;
  const std::string readOnly = dir.Write("ro.txt", "keep");
  ::chmod(readOnly.c_str(), 0444);
  // A blocking write-only open of a FIFO waits for a reader, so the ENXIO row also shows that the
  // open does not hang.
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
  const struct {
    const char* what;
    std::string name;
    int err;
    int code;
  } cases[] = {
      {"empty name", "", ENOENT, 2},
      {"missing folder", dir / "missing/r.txt", ENOENT, 2},
      {"directory", dir.path(), EISDIR, 5},
      {"no write bit, even for root", readOnly, EACCES, 5},
      {"FIFO without a reader", fifo, ENXIO, 5},
  };
  // Root may open a 0444 file for writing, so the EACCES row holds for root only if the mode bits
  // are checked apart from the kernel's own permission check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutputFile output;
    EXPECT_EQ(OutputFile::Opened::kRefused, output.Open(c.name, {}));
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(c.err, output.openErrno());
    EXPECT_EQ(c.code, IoCodeFromErrno(output.openErrno()));
    // Cleared so that the EBADF below can only come from this Write. Writing to an output that
    // never opened fails, but is not recorded as a refused write: refusedErrno() stays 0.
    errno = 0;
    EXPECT_FALSE(output.Write("x", 1));
    EXPECT_EQ(EBADF, errno);
    EXPECT_EQ(0, output.refusedErrno());
  }
  EXPECT_EQ("keep", ReadFile(readOnly));
}

// What is at the output's name is looked at once, and the open acts on that
// with its own flags: a link put there between the look and the open (the
// seam) is never followed unless the question was asked about it.
TEST(OutputFile, LinkPutThereMeanwhileIsNeverFollowedUnasked) {
  enum class Before { kNothing, kFile, kLink, kDirectory };
  enum class Seam { kNone, kLink, kRemove };
  const struct {
    const char* what;
    Before before;
    Seam seam;
    bool answer;
    int questions;
    OutputFile::Opened opened;
    int error;
    const char* report;  ///< the name's content afterwards, for a regular file there
  } cases[] = {
      {"new report", Before::kNothing, Seam::kNone, false, 0, OutputFile::Opened::kOpen, 0, "new"},
      {"link made before the create: it exists now, No", Before::kNothing, Seam::kLink, false, 1,
       OutputFile::Opened::kDeclined, 0, nullptr},
      {"existing report, Yes", Before::kFile, Seam::kNone, true, 1, OutputFile::Opened::kOpen, 0,
       "new"},
      {"existing report, No", Before::kFile, Seam::kNone, false, 1, OutputFile::Opened::kDeclined,
       0, "old"},
      {"link swapped in after Yes is refused", Before::kFile, Seam::kLink, true, 1,
       OutputFile::Opened::kRefused, ELOOP, nullptr},
      {"report gone after Yes is made anew", Before::kFile, Seam::kRemove, true, 1,
       OutputFile::Opened::kOpen, 0, "new"},
      {"link as the name, Yes: followed", Before::kLink, Seam::kNone, true, 1,
       OutputFile::Opened::kOpen, 0, nullptr},
      {"directory: no question", Before::kDirectory, Seam::kNone, true, 0,
       OutputFile::Opened::kRefused, EISDIR, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The target exists in every row, so a link followed by mistake would show as a change to
    // "keep".
    const std::string name = dir / "r.txt", target = dir.Write("target.txt", "keep");
    switch (c.before) {
      case Before::kNothing:
        break;
      case Before::kFile:
        dir.Write("r.txt", "old");
        break;
      case Before::kLink:
        ASSERT_EQ(0, ::symlink(target.c_str(), name.c_str()));
        break;
      case Before::kDirectory:
        ASSERT_EQ(0, ::mkdir(name.c_str(), 0755));
        break;
    }
    int questions = 0;
    OutputFile output;
    const OutputFile::Opened opened = output.Open(
        name,
        [&] {
          ++questions;
          return c.answer;
        },
        [&] {
          const std::string link = dir / "link";
          switch (c.seam) {
            case Seam::kNone:
              break;
            case Seam::kLink:  // the link takes the name's place in one step
              // The link is made under a spare name and renamed, because symlink() fails with
              // EEXIST when the name is taken, as it is in the kFile row.
              ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
              ASSERT_EQ(0, ::rename(link.c_str(), name.c_str()));
              break;
            case Seam::kRemove:
              ASSERT_EQ(0, ::unlink(name.c_str()));
              break;
          }
        });
    // With nothing there at first and a link put in by the seam, the count is still 1: the
    // question comes once the create finds the name taken.
    EXPECT_EQ(c.questions, questions);
    EXPECT_EQ(c.opened, opened);
    EXPECT_EQ(c.error, output.openErrno());
    EXPECT_EQ(c.opened == OutputFile::Opened::kOpen, output.IsOpen());
    if (output.IsOpen()) {
      EXPECT_TRUE(output.Write("new", 3));
    }
    // Close returns 0 for declined and refused opens too, where there is nothing to close.
    EXPECT_EQ(0, output.Close());
    // True for one row only, the link that was there from the start and was answered Yes; there
    // "new" lands in the target.
    const bool agreedLink = c.before == Before::kLink && c.answer;
    EXPECT_EQ(agreedLink ? "new" : "keep", ReadFile(target));
    if (c.report != nullptr) {
      EXPECT_EQ(c.report, ReadFile(name));
    }
  }
}

TEST(OutputFile, AnAdoptedDescriptorIsWrittenAndLeftOpen) {
  TempDir dir;
  const int fd = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  OutputFile output;
  ASSERT_TRUE(output.Adopt(fd));
  EXPECT_TRUE(output.Write("rows", 4));
  EXPECT_EQ(0, output.Close());
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(4, ::write(fd, " end", 4));  // still open: it was only lent
  ::close(fd);
  EXPECT_EQ("rows end", ReadFile(dir / "out"));
  // Relies on the descriptor number still being free: an open kept since the close could have been
  // given the same number.
  EXPECT_FALSE(output.Adopt(fd));  // closed now
  EXPECT_EQ(EBADF, output.openErrno());
  EXPECT_FALSE(output.Adopt(-1));
}

// Once a write is refused, nothing more reaches the file, even when the
// system would take it: the file stays a prefix of what was written.
TEST(OutputFile, ARefusalIsKept) {
  TempDir dir;
  int calls = 0;
  // Only the second call fails; a third would succeed, so the missing "third" shows that the
  // output itself stopped writing.
  OutputFile output([&](int fd, const void* data, std::size_t size) -> ssize_t {
    if (++calls == 2) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  });
  ASSERT_EQ(OutputFile::Opened::kOpen, output.Open(dir / "r.txt", {}));
  EXPECT_TRUE(output.Write("first ", 6));
  EXPECT_FALSE(output.Write("second ", 7));
  EXPECT_EQ(ENOSPC, output.refusedErrno());
  // Cleared so that ENOSPC below must be set again from the kept refusal, as the system is not
  // called.
  errno = 0;
  EXPECT_FALSE(output.Write("third", 5));
  EXPECT_EQ(ENOSPC, errno);
  EXPECT_EQ(2, calls);  // the third write never reached the system
  // Close reports 0 even after a refused write, so a caller learns of the loss from Write or
  // refusedErrno().
  EXPECT_EQ(0, output.Close());
  EXPECT_EQ("first ", ReadFile(dir / "r.txt"));
}

}  // namespace
}  // namespace vz
