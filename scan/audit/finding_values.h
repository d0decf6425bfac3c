// SPDX-License-Identifier: MIT
// Helpers that the checks share to word their findings: values as text and
// as JSON values, lists of faces, the version number of a name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/audit/audit_collection.h"
#include "scan/audit/checks.h"

namespace vz {

/// A field's value as the text shows it: "0x0040" for flags, the exact
/// decimal of a 16.16 value, else the integer.
std::string FieldText(AuditField field, std::int32_t value);
/// A field's value for the JSON form.
FindingValue FieldValue(AuditField field, std::int32_t value);

/// A finding about one face: its family, "family style" as subject, the face.
Finding FaceFinding(const AuditCollection& collection, std::uint32_t face, CheckId check,
                    std::string detail);
/// Adds the face's value of `field` (present) as a field of a one-face finding.
void AddFaceField(Finding& finding, const AuditFace& face, AuditField field);

/// The labels of these faces joined by ", ".
std::string JoinLabels(const AuditCollection& collection, const std::vector<std::uint32_t>& faces);

/// The version number of a name ID 5 string: its first run of ASCII digits
/// and of dots each followed by a digit ("Version 1.07.4; build" gives
/// "1.07.4"), or the whole string when it holds no digit.
std::string VersionNumber(std::string_view version);

/// The 64-bit fingerprint as 16 lowercase hex digits.
std::string FingerprintText(std::uint64_t fingerprint);

}  // namespace vz
