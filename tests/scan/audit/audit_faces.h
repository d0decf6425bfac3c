// SPDX-License-Identifier: MIT
// Face records for the audit's tests: a face that passes every check, and
// the means to change one of its values or names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/audit/audit_collection.h"
#include "scan/audit/audit_output.h"
#include "scan/audit/checks.h"
#include "scan/audit/finding_text.h"

namespace vz::test {

/// A regular face of the family "Fam" that no check finds fault with.
inline AuditFace GoodFace(AuditCollection& c, std::string_view path,
                          std::string_view style = "Regular") {
  AuditFace face;
  face.file = c.AddFile(path);
  const std::string s(style);
  const std::string ps = "Fam-" + s;
  const std::pair<AuditName, std::string> names[] = {
      {AuditName::kFamily, "Fam"},        {AuditName::kSubfamily, s},
      {AuditName::kFullName, "Fam " + s}, {AuditName::kVersion, "Version 1.000"},
      {AuditName::kPostScript, ps},
  };
  for (const auto& [name, text] : names)
    face.names[static_cast<std::size_t>(name)] = c.strings().Intern(text);
  using F = AuditField;
  const std::pair<F, std::int32_t> values[] = {
      {F::kOs2Version, 4},
      {F::kWeightClass, 400},
      {F::kWidthClass, 5},
      {F::kFsType, 0},
      {F::kFsSelection, 0x40},
      {F::kPanoseFamily, 2},
      {F::kPanoseProportion, 3},
      {F::kTypoAscender, 800},
      {F::kTypoDescender, -200},
      {F::kTypoLineGap, 0},
      {F::kWinAscent, 1000},
      {F::kWinDescent, 300},
      {F::kFontRevision, 0x10000},
      {F::kUnitsPerEm, 1000},
      {F::kYMin, -250},
      {F::kYMax, 950},
      {F::kMacStyle, 0},
      {F::kHheaAscender, 800},
      {F::kHheaDescender, -200},
      {F::kHheaLineGap, 0},
      {F::kItalicAngle, 0},
      {F::kFixedPitch, 0},
  };
  for (const auto& [field, value] : values) face.Set(field, value);
  face.hasFingerprint = true;
  face.fingerprint = std::hash<std::string_view>()(path);
  return face;
}

/// Sets a name of `face` (interned in `c`).
inline void SetName(AuditCollection& c, AuditFace& face, AuditName name, std::string_view text) {
  face.names[static_cast<std::size_t>(name)] = c.strings().Intern(text);
}

/// The text lines of every finding the sink is given.
struct Lines {
  const AuditCollection& c;
  std::string text;
  FindingSink Sink() {
    return [this](Finding&& f) { AppendFindingText(text, c, f); };
  }
};

/// The whole audit's output, text or JSON.
inline std::string AuditText(const AuditCollection& c, AuditOptions options = {},
                             AuditTally* tally = nullptr) {
  std::string all, out;
  AuditTally ignored;
  WriteAudit(
      c, options, out,
      [&] {
        all += out;
        out.clear();
        return true;
      },
      tally != nullptr ? tally : &ignored);
  return all + out;
}

}  // namespace vz::test
