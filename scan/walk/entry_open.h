// SPDX-License-Identifier: MIT
// Opening a listed entry for reading: the one way every output opens a font.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <functional>

#include "scan/base/unique_fd.h"
#include "scan/walk/entry_kind.h"

namespace vz {

/// The system call that opens an entry, openat(); tests count opens through
/// it. An entry is first opened with O_PATH (a handle that reads nothing),
/// then, a regular file, opened for reading as "/proc/self/fd/N" of that
/// handle, from AT_FDCWD.
using OpenAtFunction = std::function<int(int dirFd, const char* name, int flags)>;

/// An entry after the attempt to open it. Move-only: it owns the descriptor
/// of the open file, and moving it hands the file on.
struct OpenedEntry {
  UniqueFd fd;            ///< the open regular file; none on failure
  struct stat status {};  ///< what fstat() said of it, when open
  int code = 0;           ///< on failure: the I/O code (5 for anything but a regular file)
  int err = 0;  ///< on failure: the errno behind `code`, 0 for a code of the program's own

  bool IsOpen() const { return fd.IsOpen(); }
  /// An entry that did not open, for the errno `err` (0: not a regular file, code 5).
  static OpenedEntry Failed(int err);
};

/// Opens entries read-only, close-on-exec, non-blocking and without taking a
/// terminal. An entry that is not a regular file once symbolic links are
/// followed is never opened for reading, even one swapped in since it was
/// listed: each is looked at first through an O_PATH handle (which opens
/// nothing), and only a regular file is then opened, as the same file
/// through that handle. Anything else has the code 5.
class EntryOpener {
 public:
  explicit EntryOpener(OpenAtFunction openAt = {}) : openAt_(std::move(openAt)) {}

  /// Opens `name` relative to the folder `dirFd` (AT_FDCWD for the working directory).
  OpenedEntry Open(int dirFd, const char* name, EntryKind kind) const;

 private:
  int OpenAt(int dirFd, const char* name, int flags) const;

  OpenAtFunction openAt_;
};

/// The last-write time of an entry that could not be opened: that of what a
/// symbolic link leads to, or of the link itself where it leads nowhere.
/// False when the entry is gone.
bool EntryDate(int dirFd, const char* name, std::time_t* when);

}  // namespace vz
