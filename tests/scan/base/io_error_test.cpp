// SPDX-License-Identifier: MIT
#include "scan/base/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vz {
namespace {

// One errno value and the code it must map to. Several errno values share a code, such as ENOSPC,
// EDQUOT and EFBIG with 101, so the original errno cannot be recovered from it.
struct ErrnoCase {
  const char* name;
  int err;
  int code;
};
// EPROTO stands for the values without a mapping of their own, which give 31.
constexpr ErrnoCase kErrnoCases[] = {
    {"NoEntry", ENOENT, 2},   {"NotDir", ENOTDIR, 3},      {"NameTooLong", ENAMETOOLONG, 3},
    {"Loop", ELOOP, 3},       {"ProcessFiles", EMFILE, 4}, {"SystemFiles", ENFILE, 4},
    {"Access", EACCES, 5},    {"Perm", EPERM, 5},          {"IsDir", EISDIR, 5},
    {"ReadOnlyFs", EROFS, 5}, {"TextBusy", ETXTBSY, 5},    {"NoDevice", ENXIO, 5},
    {"BadFd", EBADF, 6},      {"NoMemory", ENOMEM, 8},     {"Busy", EBUSY, 32},
    {"NoSpace", ENOSPC, 101}, {"Quota", EDQUOT, 101},      {"Io", EIO, 1117},
    {"Other", EPROTO, 31},    {"FileTooBig", EFBIG, 101},
};

class ErrnoMapping : public testing::TestWithParam<ErrnoCase> {};
TEST_P(ErrnoMapping, GivesWindowsCode) {
  EXPECT_EQ(GetParam().code, IoCodeFromErrno(GetParam().err));
}
INSTANTIATE_TEST_SUITE_P(Platform, ErrnoMapping, testing::ValuesIn(kErrnoCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A code without a text of its own is shown by number, as 103 is, although its neighbours 101 and
// 106 have texts.
TEST(IoMessage, NamedCodesAndTheRest) {
  const std::pair<int, const char*> cases[] = {
      {2, "File not found."},
      {3, "Invalid filename."},
      {4, "Too many open files."},
      {5, "File access denied."},
      {100, "Read beyond end of file."},
      {101, "Disk full."},
      {106, "Invalid numeric input."},
      {103, "I/O error 103."},
      {131, "I/O error 131."},
      {1117, "I/O error 1117."},
  };
  for (const auto& [code, message] : cases) EXPECT_EQ(message, IoMessage(code)) << code;
}

// One slot holds the pending error: 2 replaces 100. IoCheck only looks, so the error is still
// there for Take, which returns it and resets the code to 0.
TEST(PendingIoError, NewestWinsAndTakeClears) {
  PendingIoError io;
  EXPECT_TRUE(IoCheck(io));
  io.Set(100);
  io.Set(2);
  EXPECT_FALSE(IoCheck(io));
  EXPECT_EQ(2, io.Take());
  EXPECT_EQ(0, io.code());
}

}  // namespace
}  // namespace vz
