// SPDX-License-Identifier: MIT
#include "scan/audit/row_face.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>

#include "scan/sfnt/name_ids.h"
#include "scan/sfnt/os2_layout.h"

namespace vz {
namespace {

using F = AuditField;

/// The column of an OS/2 field, found by its offset in the table.
std::string_view Os2Title(std::size_t offset) {
  // An offset that is not in kOS2Fields gives an empty title.
  for (const OS2Field& field : kOS2Fields)
    if (field.offset == offset) return field.title;
  return {};
}

/// The column title of each field, in AuditField order.
std::string_view FieldTitle(F field) {
  // These titles must equal the record reader's column titles exactly: the constructor finds
  // columns by them, and a field whose title is not found stays absent from the faces.
  switch (field) {
    case F::kOs2Version:
      return Os2Title(offsetof(OS2Record, version));
    case F::kWeightClass:
      return Os2Title(offsetof(OS2Record, usWeightClass));
    case F::kWidthClass:
      return Os2Title(offsetof(OS2Record, usWidthClass));
    case F::kFsType:
      return Os2Title(offsetof(OS2Record, fsType));
    case F::kFsSelection:
      return Os2Title(offsetof(OS2Record, fsSelection));
    case F::kPanoseFamily:
      return Os2Title(offsetof(OS2Record, panose));
    case F::kPanoseProportion:
      // The fourth of the ten PANOSE bytes, which has a column of its own; the case above uses the
      // offset of the first byte.
      return Os2Title(offsetof(OS2Record, panose) + 3);
    case F::kTypoAscender:
      return Os2Title(offsetof(OS2Record, sTypoAscender));
    case F::kTypoDescender:
      return Os2Title(offsetof(OS2Record, sTypoDescender));
    case F::kTypoLineGap:
      return Os2Title(offsetof(OS2Record, sTypoLineGap));
    case F::kWinAscent:
      return Os2Title(offsetof(OS2Record, usWinAscent));
    case F::kWinDescent:
      return Os2Title(offsetof(OS2Record, usWinDescent));
    case F::kFontRevision:
      return "head.fontRevision";
    case F::kUnitsPerEm:
      return "head.unitsPerEm";
    case F::kYMin:
      return "head.yMin";
    case F::kYMax:
      return "head.yMax";
    case F::kMacStyle:
      return "head.macStyle";
    case F::kHheaAscender:
      return "hhea.ascender";
    case F::kHheaDescender:
      return "hhea.descender";
    case F::kHheaLineGap:
      return "hhea.lineGap";
    case F::kItalicAngle:
      return "post.italicAngle";
    case F::kFixedPitch:
      return "post.isFixedPitch";
    case F::kCount:
      break;
  }
  return {};
}

/// Parses "Latn:840 Zyyy:310" into the coverage's scripts, the first
/// kScriptSlots kept and the others' characters summed.
void ParseScripts(std::string_view text, FaceCoverage* coverage) {
  while (!text.empty()) {
    // For the last item find gives npos, so substr takes the rest and the text becomes empty,
    // which ends the loop. A doubled space gives an empty item, which the size test drops.
    const std::size_t space = text.find(' ');
    const std::string_view item = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    std::uint32_t n = 0;
    // Six characters are the least an item can have: a four-letter tag, the colon and one digit.
    // Items that are malformed or whose number overflows 32 bits are skipped without stopping the
    // parse.
    if (item.size() < 6 || item[4] != ':' ||
        std::from_chars(item.data() + 5, item.data() + item.size(), n).ec != std::errc()) {
      continue;
    }
    // Slots are filled in text order, so which scripts keep their own count depends on the order
    // of the cell. Once the slots are full, only the sum of the remaining counts is kept.
    if (coverage->scriptCount < FaceCoverage::kScriptSlots) {
      FaceCoverage::ScriptCount& slot = coverage->scripts[coverage->scriptCount++];
      std::copy(item.begin(), item.begin() + 4, slot.script.begin());
      slot.characters = n;
    } else {
      coverage->others += n;
    }
  }
}

}  // namespace

RecordOptions AuditRecordOptions(bool coverage) {
  // The columns given to RowFace have to come from these same options, or the values it looks for
  // have no column.
  RecordOptions options;
  options.tables = kHeadFields | kHheaFields | kPostFields;
  options.names.ids.assign(std::begin(kAuditNameIds), std::end(kAuditNameIds));
  options.namePreference = NamePreference::kEnglish;
  options.fingerprint = true;
  options.repeatsInFull = true;
  options.coverage = coverage;
  return options;
}

// Looks the titles up once, so that Fill can read each row by position.
RowFace::RowFace(const std::vector<std::string>& columns) {
  const auto find = [&columns](std::string_view title) {
    const auto at = std::find(columns.begin(), columns.end(), title);
    // kNone is the largest size_t, so it fails the bounds test in Fill, and a missing column reads
    // just like a null cell.
    return at == columns.end() ? kNone : static_cast<std::size_t>(at - columns.begin());
  };
  // The loop index is cast to the enum, so fields_[f] follows AuditField order; names_[n] likewise
  // follows kAuditNameIds, the order in which Fill writes face->names.
  for (std::size_t f = 0; f < kAuditFieldCount; ++f) fields_[f] = find(FieldTitle(F(f)));
  for (std::size_t n = 0; n < kAuditNameCount; ++n) names_[n] = find(NameIdTitle(kAuditNameIds[n]));
  index_ = find("Index");
  error_ = find("Erreur");
  fingerprint_ = find(kFingerprintTitle);
  characters_ = find("cmap.characters");
  scripts_ = find("cmap.scripts");
}

// Does not clear the face first: values whose cells are null keep what the face already held, so
// pass a fresh one. The coverage, by contrast, is reset.
void RowFace::Fill(const std::vector<Cell>& row, StringPool& strings, AuditFace* face,
                   FaceCoverage* coverage) const {
  const auto cell = [&row](std::size_t column) -> const Cell* {
    return column < row.size() && row[column].kind != Cell::Kind::kNull ? &row[column] : nullptr;
  };
  for (std::size_t f = 0; f < kAuditFieldCount; ++f) {
    if (const Cell* c = cell(fields_[f])) {
      // post.isFixedPitch is 32 bits wide; only whether it is 0 counts.
      face->Set(F(f), F(f) == F::kFixedPitch ? (c->number != 0 ? 1 : 0)
                                             : static_cast<std::int32_t>(c->number));
    }
  }
  for (std::size_t n = 0; n < kAuditNameCount; ++n) {
    // Interning gives equal names the same id. An empty text that is not null gets an id of its
    // own, distinct from an absent name.
    if (const Cell* c = cell(names_[n])) face->names[n] = strings.Intern(c->text);
  }
  if (const Cell* c = cell(index_)) face->member = static_cast<std::int32_t>(c->number);
  // Must come before the coverage part, which reads face->error to decide whether the coverage
  // counts as present.
  if (const Cell* c = cell(error_)) face->error = strings.Intern(c->text);
  if (const Cell* c = cell(fingerprint_)) {
    face->hasFingerprint = true;
    // The conversion works modulo 2^64, so a fingerprint held as a negative number gets its upper
    // bit back.
    face->fingerprint = static_cast<std::uint64_t>(c->number);
  }
  if (coverage == nullptr) return;
  *coverage = {};
  const Cell* characters = cell(characters_);
  // A row with an error never counts as present even if it has a character count, so the family
  // coverage check leaves that face out instead of reporting characters as missing.
  coverage->present = characters != nullptr && face->error == StringPool::kNone;
  if (characters != nullptr) coverage->characters = static_cast<std::uint32_t>(characters->number);
  if (const Cell* c = cell(scripts_)) ParseScripts(c->text, coverage);
}

}  // namespace vz
