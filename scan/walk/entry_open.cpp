// SPDX-License-Identifier: MIT
#include "scan/walk/entry_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "scan/base/io_error.h"

namespace vz {

OpenedEntry OpenedEntry::Failed(int err) {
  OpenedEntry failed;
  failed.code = err != 0 ? IoCodeFromErrno(err) : kIoAccessDenied;
  failed.err = err;
  return failed;
}

int EntryOpener::OpenAt(int dirFd, const char* name, int flags) const {
  return openAt_ ? openAt_(dirFd, name, flags) : ::openat(dirFd, name, flags);
}

OpenedEntry EntryOpener::Open(int dirFd, const char* name, EntryKind kind) const {
  if (kind == EntryKind::kNotRegular) return OpenedEntry::Failed(0);
  OpenedEntry opened;
  // A handle that reads nothing and wakes no driver: what the entry is now is
  // known before anything is opened for reading.
  UniqueFd handle(OpenAt(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!handle.IsOpen()) return OpenedEntry::Failed(errno);
  if (::fstat(handle.get(), &opened.status) != 0) return OpenedEntry::Failed(errno);
  if (S_ISLNK(opened.status.st_mode)) {
    // A link is read as what it leads to.
    handle.Reset(OpenAt(dirFd, name, O_PATH | O_CLOEXEC));
    if (!handle.IsOpen()) return OpenedEntry::Failed(errno);
    if (::fstat(handle.get(), &opened.status) != 0) return OpenedEntry::Failed(errno);
  }
  // Devices, FIFOs and sockets are never opened: none of them can hang the scan
  // or act on being opened.
  if (!S_ISREG(opened.status.st_mode)) return OpenedEntry::Failed(0);
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // The file looked at, whatever its name leads to now.
  const std::string self = "/proc/self/fd/" + std::to_string(handle.get());
  opened.fd.Reset(OpenAt(AT_FDCWD, self.c_str(), kFlags));
  if (opened.IsOpen()) return opened;
  if (errno != ENOENT) return OpenedEntry::Failed(errno);
  // Without /proc: by its name, and kept only when it is still that file.
  opened.fd.Reset(OpenAt(dirFd, name, kFlags));
  if (!opened.IsOpen()) return OpenedEntry::Failed(errno);
  struct stat now;
  if (::fstat(opened.fd.get(), &now) != 0) return OpenedEntry::Failed(errno);
  if (now.st_dev != opened.status.st_dev || now.st_ino != opened.status.st_ino)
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
