// SPDX-License-Identifier: MIT
// The system call that reads a font file, replaceable by tests.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace vz {

/// pread(2); tests make reads fail, or record them, through it.
using PreadFunction = std::function<ssize_t(int fd, void* dst, std::size_t n, off_t offset)>;

}  // namespace vz
