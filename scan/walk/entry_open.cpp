// SPDX-License-Identifier: MIT
#include "scan/walk/entry_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "scan/base/io_error.h"

namespace vz {

OpenedEntry OpenedEntry::Failed(int err) {
  OpenedEntry failed;
  failed.code = err != 0 ? IoCodeFromErrno(err) : kIoAccessDenied;
  failed.err = err;
  return failed;
}

OpenedEntry EntryOpener::Open(int dirFd, const char* name, EntryKind kind) const {
  if (kind == EntryKind::kNotRegular) return OpenedEntry::Failed(0);
  OpenedEntry opened;
  if (kind == EntryKind::kUnknown) {
    // Devices and FIFOs are never opened, so that none of them can hang the scan.
    if (::fstatat(dirFd, name, &opened.status, 0) != 0) return OpenedEntry::Failed(errno);
    if (!S_ISREG(opened.status.st_mode)) return OpenedEntry::Failed(0);
  }
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  opened.fd.Reset(openAt_ ? openAt_(dirFd, name, kFlags) : ::openat(dirFd, name, kFlags));
  if (!opened.IsOpen()) return OpenedEntry::Failed(errno);
  if (::fstat(opened.fd.get(), &opened.status) != 0) return OpenedEntry::Failed(errno);
  if (!S_ISREG(opened.status.st_mode))
    return OpenedEntry::Failed(0);  // swapped since it was looked at
  return opened;
}

bool EntryDate(int dirFd, const char* name, std::time_t* when) {
  struct stat st;
  if (::fstatat(dirFd, name, &st, 0) != 0 &&
      ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  *when = st.st_mtime;
  return true;
}

}  // namespace vz
