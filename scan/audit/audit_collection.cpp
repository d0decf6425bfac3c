// SPDX-License-Identifier: MIT
#include "scan/audit/audit_collection.h"

namespace vz {
namespace {

// Indexed by the value of AuditField, so the entries must follow the enum's order. A field added
// there without its line here would still compile, with an empty name.
constexpr AuditFieldInfo kFieldInfo[kAuditFieldCount] = {
    {"OS/2.version", FieldForm::kInt},        {"usWeightClass", FieldForm::kInt},
    {"usWidthClass", FieldForm::kInt},        {"fsType", FieldForm::kBits},
    {"fsSelection", FieldForm::kBits},        {"bFamilyType", FieldForm::kInt},
    {"bProportion", FieldForm::kInt},         {"sTypoAscender", FieldForm::kInt},
    {"sTypoDescender", FieldForm::kInt},      {"sTypoLineGap", FieldForm::kInt},
    {"usWinAscent", FieldForm::kInt},         {"usWinDescent", FieldForm::kInt},
    {"head.fontRevision", FieldForm::kFixed}, {"head.unitsPerEm", FieldForm::kInt},
    {"head.yMin", FieldForm::kInt},           {"head.yMax", FieldForm::kInt},
    {"head.macStyle", FieldForm::kBits},      {"hhea.ascender", FieldForm::kInt},
    {"hhea.descender", FieldForm::kInt},      {"hhea.lineGap", FieldForm::kInt},
    {"post.italicAngle", FieldForm::kFixed},  {"post.isFixedPitch", FieldForm::kInt},
};

/// `first` when it is there and not empty, else `second`.
std::string_view Either(std::string_view first, std::string_view second) {
  return first.empty() ? second : first;
}

}  // namespace

const AuditFieldInfo& FieldInfo(AuditField field) {
  return kFieldInfo[static_cast<std::size_t>(field)];
}

// The paths lie end to end in one string, with only their starts kept: "a.ttf" then "b/c.ttf"
// gives the starts 0 and 5. The number returned is the index of the start.
std::uint32_t AuditCollection::AddFile(std::string_view path) {
  pathStarts_.push_back(paths_.size());
  paths_ += path;
  return static_cast<std::uint32_t>(pathStarts_.size() - 1);
}

// `file` must come from AddFile; it is not checked. The view points into `paths_`, so a later
// AddFile may invalidate it.
std::string_view AuditCollection::Path(std::uint32_t file) const {
  const std::size_t start = pathStarts_[file];
  // A path ends where the next one starts, and the last one at the end of the string.
  const std::size_t end = file + 1 < pathStarts_.size() ? pathStarts_[file + 1] : paths_.size();
  return std::string_view(paths_).substr(start, end - start);
}

void AuditCollection::AddFace(const AuditFace& face, const FaceCoverage* coverage) {
  faces_.push_back(face);
  if (coverage != nullptr) {
    // Keeps both vectors on the same index: if faces 0 and 1 had no coverage, face 2 first grows
    // this one to two empty records, then lands at 2. When each face has one, the resize changes
    // nothing.
    coverage_.resize(faces_.size() - 1);  // faces kept before have none
    coverage_.push_back(*coverage);
  }
}

std::string_view AuditCollection::Family(const AuditFace& face) const {
  return Either(Name(face, AuditName::kTypoFamily), Name(face, AuditName::kFamily));
}

std::string_view AuditCollection::Style(const AuditFace& face) const {
  return Either(Name(face, AuditName::kTypoSubfamily), Name(face, AuditName::kSubfamily));
}

std::string AuditCollection::Location(const AuditFace& face) const {
  std::string out(Path(face.file));
  // Member 0 is written as "#0"; only a lone font, at -1, goes without.
  if (face.member >= 0) out += '#' + std::to_string(face.member);
  return out;
}

std::string AuditCollection::Label(const AuditFace& face) const {
  const std::string_view style = Style(face);
  return style.empty() ? Location(face) : std::string(style);
}

std::string AuditCollection::Subject(const AuditFace& face) const {
  const std::string_view family = Family(face);
  const std::string_view style = Style(face);
  // A style without a family would not identify the face, so the location is used even when a
  // style is there.
  if (family.empty()) return Location(face);
  if (style.empty()) return std::string(family);
  return std::string(family) + ' ' + std::string(style);
}

// Counts capacities rather than sizes, as the spare room of the vectors is held too.
std::size_t AuditCollection::MemoryBytes() const {
  return faces_.capacity() * sizeof(AuditFace) + coverage_.capacity() * sizeof(FaceCoverage) +
         paths_.capacity() + pathStarts_.capacity() * sizeof(std::size_t) + strings_.MemoryBytes();
}

}  // namespace vz
