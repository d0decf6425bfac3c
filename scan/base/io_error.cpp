// SPDX-License-Identifier: MIT
#include "scan/base/io_error.h"

#include <cerrno>

namespace vz {

// Maps errno values onto a small set of I/O codes, and those codes onto the sentence shown for
// them. SetErrno stores the mapped code beside the raw errno, which still tells apart errors that
// share one code.
int IoCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case ENXIO:
      return kIoAccessDenied;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case EBUSY:
      return 32;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kIoDiskFull;
    case EIO:
      return 1117;
    default:
      // No branch gives 0, so a failure recorded through SetErrno is seen as pending by IoCheck.
      return 31;
  }
}

void PendingIoError::SetErrno(int err, IoFile file) {
  code_ = IoCodeFromErrno(err);
  errno_ = err;
  file_ = file;
}

std::string IoMessage(int code) {
  switch (code) {
    case 2:
      return "File not found.";
    case 3:
      return "Invalid filename.";
    case 4:
      return "Too many open files.";
    case 5:
      return "File access denied.";
    case kIoReadShort:
      return "Read beyond end of file.";
    case kIoDiskFull:
      return "Disk full.";
    case 106:
      return "Invalid numeric input.";
    default:
      // EBUSY, for example, maps to 32, which has no sentence here and reads "I/O error 32."
      return "I/O error " + std::to_string(code) + ".";
  }
}

}  // namespace vz
