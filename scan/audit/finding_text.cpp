// SPDX-License-Identifier: MIT
#include "scan/audit/finding_text.h"

#include <cstdio>

#include "scan/record/row_text.h"

namespace vz {
namespace {

// The buffer holds exactly the four characters of "\x1B" and the terminating null. The unsigned
// parameter keeps bytes from 0x80 up from being sign-extended into more digits.
void AppendHexByte(std::string& out, unsigned char b) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", b);
  out += hex;
}

// Integers, fixed values and booleans share the number member, so the kind decides how it is read.
// Only texts go through AppendJsonString; the other kinds are written bare.
void AppendJsonValue(std::string& out, const FindingValue& value) {
  switch (value.kind) {
    case FindingValue::Kind::kNull:
      out += "null";
      return;
    case FindingValue::Kind::kInt:
      out += std::to_string(value.number);
      return;
    case FindingValue::Kind::kFixed:
      out += FixedText(static_cast<std::int32_t>(value.number));
      return;
    case FindingValue::Kind::kText:
      AppendJsonString(out, value.text);
      return;
    case FindingValue::Kind::kBool:
      out += value.number != 0 ? "true" : "false";
      return;
  }
}

}  // namespace

void AppendPlainText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // In UTF-8 the C1 controls are 0xC2 followed by 0x80 to 0x9F, so both bytes are tested
    // together: U+0085 becomes "\xC2\x85", while U+00A0 (C2 A0) passes unchanged. The bound check
    // covers a text that ends in a lone 0xC2.
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      AppendHexByte(out, b);
      // The increment consumes the second byte, which would otherwise be appended again on the
      // next turn.
      AppendHexByte(out, static_cast<unsigned char>(text[++i]));
    } else if (b < 0x20 || b == 0x7F) {
      AppendHexByte(out, b);
    } else {
      // Other bytes from 0x80 up are copied as they are, which keeps accented letters and other
      // scripts readable.
      out.push_back(text[i]);
    }
  }
}

void AppendFindingText(std::string& out, const AuditCollection& collection,
                       const Finding& finding) {
  const CheckInfo& info = InfoOf(finding.check);
  out += LevelName(info.level);
  out += ' ';
  out += info.name;
  out += "  ";
  // Subject, detail and locations can hold strings from fonts or file paths, so they are escaped;
  // the separators are appended directly. The closing line feed thus stays the only one from these
  // parts.
  AppendPlainText(out, finding.subject);
  out += " : ";
  AppendPlainText(out, finding.detail);
  if (!finding.detailNamesFiles && !finding.faces.empty()) {
    out += " — ";
    for (std::size_t i = 0; i < finding.faces.size(); ++i) {
      if (i > 0) out += ", ";
      AppendPlainText(out, collection.Location(collection.face(finding.faces[i])));
    }
  }
  out += '\n';
}

void AppendFindingJson(std::string& out, const AuditCollection& collection,
                       const Finding& finding) {
  const CheckInfo& info = InfoOf(finding.check);
  out += "{\"check\":";
  AppendJsonString(out, info.name);
  out += ",\"level\":";
  AppendJsonString(out, LevelName(info.level));
  out += ",\"family\":";
  if (finding.family.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, finding.family);
  }
  out += ",\"subject\":";
  AppendJsonString(out, finding.subject);
  out += ",\"message\":";
  AppendJsonString(out, finding.detail);
  out += ",\"faces\":[";
  for (std::size_t i = 0; i < finding.faces.size(); ++i) {
    const AuditFace& face = collection.face(finding.faces[i]);
    out += i > 0 ? ",{\"path\":" : "{\"path\":";
    AppendJsonString(out, collection.Path(face.file));
    out += ",\"index\":";
    // A negative member means that the face has no index, written as null; member 0 is a real
    // index and is written as 0.
    out += face.member >= 0 ? std::to_string(face.member) : "null";
    out += ",\"style\":";
    if (collection.Style(face).empty()) {
      out += "null";
    } else {
      AppendJsonString(out, collection.Style(face));
    }
    out += '}';
  }
  out += "],\"values\":{";
  for (std::size_t f = 0; f < finding.fields.size(); ++f) {
    if (f > 0) out += ',';
    AppendJsonString(out, finding.fields[f].name);
    out += ":[";
    // The checks fill these values in the order of the faces, so a reader can pair the two arrays
    // by position.
    for (std::size_t v = 0; v < finding.fields[f].values.size(); ++v) {
      if (v > 0) out += ',';
      AppendJsonValue(out, finding.fields[f].values[v]);
    }
    out += ']';
  }
  out += "}}\n";
}

}  // namespace vz
