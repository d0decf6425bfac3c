// SPDX-License-Identifier: MIT
// A read or a decoding of a font file's bytes that failed, as its row tells it.
#pragma once

#include <string>
#include <utility>

#include "scan/base/io_error.h"

namespace vz {

/// A failure of a read or of a decoding: its code, the errno behind it and
/// what failed. Holding several, a reader keeps the first (Fail).
struct ReadFault {
  bool set = false;    ///< whether anything failed
  int code = 0;        ///< the I/O code; 0 for a fault in the bytes that no read met
  int err = 0;         ///< the errno of a failed system call, else 0
  std::string detail;  ///< what failed (French), empty when the code says it all

  explicit operator bool() const { return set; }

  /// A system call that failed with `systemErrno`.
  static ReadFault System(int systemErrno) {
    return {true, IoCodeFromErrno(systemErrno), systemErrno, {}};
  }
  /// A read that came short, or another code of the program's own.
  static ReadFault Code(int failCode) { return {true, failCode, 0, {}}; }

  /// Records a fault unless one is held: the first one met is kept.
  void Fail(int failCode, std::string failDetail) {
    if (set) return;
    set = true;
    code = failCode;
    detail = std::move(failDetail);
  }
  /// Records `other` unless a fault is held.
  void Fail(const ReadFault& other) {
    if (set || !other.set) return;
    *this = other;
  }
};

}  // namespace vz
