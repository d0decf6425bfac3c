// SPDX-License-Identifier: MIT
// A finding as a line of the French text, and as a JSON object.
#pragma once

#include <string>
#include <string_view>

#include "scan/audit/audit_collection.h"
#include "scan/audit/checks.h"

namespace vz {

/// Appends `text` with every control character (C0, DEL, and C1 as UTF-8)
/// written "\xHH" per byte, so that no font's string can end a line or drive
/// a terminal.
void AppendPlainText(std::string& out, std::string_view text);

/// Appends the finding's line: "<level> <check>  <subject> : <detail>", then,
/// unless the detail names them, " — " and the faces' locations joined by ", ";
/// a line feed ends it.
void AppendFindingText(std::string& out, const AuditCollection& collection, const Finding& finding);

/// Appends the finding as one JSON object and a line feed: "check", "level",
/// "family" (null when empty), "subject", "message" (the detail), "faces"
/// (each "path", "index", "style") and "values" (each field's values, one
/// per face).
void AppendFindingJson(std::string& out, const AuditCollection& collection, const Finding& finding);

}  // namespace vz
