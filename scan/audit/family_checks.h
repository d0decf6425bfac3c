// SPDX-License-Identifier: MIT
// The checks of a family: pure functions of its faces' records.
#pragma once

#include <cstdint>
#include <span>

#include "scan/audit/audit_collection.h"
#include "scan/audit/checks.h"

namespace vz {

/// Runs the family checks of `checks` over `faces`, the distinct faces of one
/// family (one face for each set of copies) in the order the output lists
/// them, each finding to `sink` in CheckId order.
void CheckFamily(const AuditCollection& collection, std::span<const std::uint32_t> faces,
                 const CheckSet& checks, const FindingSink& sink);

}  // namespace vz
