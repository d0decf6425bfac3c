// SPDX-License-Identifier: MIT
// A range of Unicode code points.

#pragma once

#include <cstdint>

namespace vz {

/// The code points first..last, both included.
struct CodeRange {
  std::uint32_t first;
  std::uint32_t last;
  friend bool operator==(const CodeRange&, const CodeRange&) = default;
};

}  // namespace vz
