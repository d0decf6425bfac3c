// SPDX-License-Identifier: MIT
// What a directory listing knows of an entry before it is opened.
#pragma once

namespace vz {

enum class EntryKind {
  kRegular,     ///< a regular file: opened directly
  kNotRegular,  ///< a directory, FIFO, socket or device: refused with code 5, never opened
  kUnknown,     ///< a symbolic link or an unknown type: looked at first
};

}  // namespace vz
