// SPDX-License-Identifier: MIT
// The checks of the whole collection: copies of one font, and PostScript
// names that several different fonts claim.
#pragma once

#include <cstdint>
#include <vector>

#include "scan/audit/audit_collection.h"
#include "scan/audit/checks.h"

namespace vz {

/// For each face, the first face (in `order`, a permutation of the faces)
/// with the same fingerprint: itself for the first of a set of copies and
/// for a face without a fingerprint.
std::vector<std::uint32_t> FirstCopies(const AuditCollection& collection,
                                       const std::vector<std::uint32_t>& order);

/// Runs the collection checks of `checks`, each finding to `sink`: copies,
/// then PostScript names, each in the order of their first face in `order`.
void CheckCollection(const AuditCollection& collection, const std::vector<std::uint32_t>& order,
                     const CheckSet& checks, const FindingSink& sink);

}  // namespace vz
