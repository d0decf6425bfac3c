// SPDX-License-Identifier: MIT
// The checks of one face alone: pure functions of its record.
#pragma once

#include <cstdint>
#include <string_view>

#include "scan/audit/audit_collection.h"
#include "scan/audit/checks.h"

namespace vz {

/// Runs the face checks of `checks` on face `face`, each finding to `sink`
/// in CheckId order.
void CheckFace(const AuditCollection& collection, std::uint32_t face, const CheckSet& checks,
               const FindingSink& sink);

/// The weight class that a style name's words ask for, or 0 when it holds
/// none: ASCII case, spaces, hyphens and underscores ignored, the name is
/// scanned from its start and at each place the longest word that matches
/// wins (thin, hairline 100; extralight, ultralight 200; light 300;
/// semilight, demilight 350; medium 500; semibold, demibold 600; bold 700;
/// extrabold, ultrabold 800; black, heavy 900; extrablack, ultrablack 950).
int StyleNameWeight(std::string_view style);

}  // namespace vz
