// SPDX-License-Identifier: MIT
// The four naming values of a face, read from its naming table: the header
// and the name records, then the strings of the chosen records only.
#pragma once

#include <cstdint>

#include "scan/face_reads.h"
#include "scan/record_columns.h"

namespace vz {

/// The values of name IDs 1, 2, 3 and 5 (null when no record or no string),
/// and the first fault met.
struct NameValues {
  Cell cells[4];
  FirstError error;
};

/// Reads the naming table that starts at `offset`, of which the file holds
/// `held` bytes (its length as far as the file goes).
NameValues ReadNameValues(FileReads& reads, std::uint64_t offset, std::uint64_t held);

}  // namespace vz
