// SPDX-License-Identifier: MIT
#include "scan/audit/finding_values.h"

#include <cstdio>

#include "scan/record/row_text.h"

namespace vz {
namespace {

// Unlike std::isdigit, this depends on no locale and accepts negative char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FieldText(AuditField field, std::int32_t value) {
  switch (FieldInfo(field).form) {
    case FieldForm::kFixed:
      return FixedText(value);
    case FieldForm::kBits: {
      char hex[8];
      // The mask keeps the low 16 bits, so a negative value cannot print eight digits; "0x", four
      // digits and the null take 7 of the 8 bytes.
      std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(value) & 0xFFFFu);
      return hex;
    }
    case FieldForm::kInt:
      break;
  }
  return std::to_string(value);
}

// Flags are integers here although FieldText shows them in hex: "0x0040" in the text is 64 in
// JSON.
FindingValue FieldValue(AuditField field, std::int32_t value) {
  return FieldInfo(field).form == FieldForm::kFixed ? FindingValue::Fixed(value)
                                                    : FindingValue::Int(value);
}

Finding FaceFinding(const AuditCollection& collection, std::uint32_t face, CheckId check,
                    std::string detail) {
  const AuditFace& f = collection.face(face);
  Finding finding;
  finding.check = check;
  finding.family = std::string(collection.Family(f));
  finding.subject = collection.Subject(f);
  finding.detail = std::move(detail);
  finding.faces.push_back(face);
  return finding;
}

void AddFaceField(Finding& finding, const AuditFace& face, AuditField field) {
  finding.fields.push_back(
      {std::string(FieldInfo(field).name), {FieldValue(field, face.Value(field))}});
}

std::string JoinLabels(const AuditCollection& collection, const std::vector<std::uint32_t>& faces) {
  std::string out;
  for (const std::uint32_t i : faces) {
    if (!out.empty()) out += ", ";
    out += collection.Label(collection.face(i));
  }
  return out;
}

std::string VersionNumber(std::string_view version) {
  std::size_t at = 0;
  while (at < version.size() && !IsDigit(version[at])) ++at;
  // Returning the whole string lets versions without digits still be compared with one another.
  if (at == version.size()) return std::string(version);
  std::size_t end = at;
  while (end < version.size()) {
    if (IsDigit(version[end])) {
      ++end;
    } else if (version[end] == '.' && end + 1 < version.size() && IsDigit(version[end + 1])) {
      // Takes the dot and its digit together, so a trailing dot is left out. In "Version 1.07.4;
      // build", at is 8 and end moves 9, 11, 12, 14, then stops at the semicolon: "1.07.4".
      end += 2;
    } else {
      break;
    }
  }
  return std::string(version.substr(at, end - at));
}

std::string FingerprintText(std::uint64_t fingerprint) {
  char hex[17];
  // Zero padding gives a fixed width of 16 digits, plus the null. The cast matches %llx on
  // platforms where uint64_t is another type.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fingerprint));
  return hex;
}

}  // namespace vz
