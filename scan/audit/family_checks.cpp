// SPDX-License-Identifier: MIT
#include "scan/audit/family_checks.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "scan/audit/finding_values.h"

namespace vz {
namespace {

using F = AuditField;

/// The faces that share one value of what is compared.
struct Group {
  // Groups are compared on number and text together, so a numeric comparison leaves text empty and
  // a textual one leaves number at 0.
  std::int64_t number = 0;  ///< the value, or 0 for a text
  std::string text;         ///< the value as text, for a text
  std::string shown;        ///< how the finding's words show it
  FindingValue value;       ///< how the JSON form shows it
  std::vector<std::uint32_t> faces;
};

/// Groups the faces by value: the smallest groups first (the odd ones out),
/// then by value.
std::vector<Group> GroupByValue(std::vector<Group> single) {
  // Sorting puts equal values side by side, so the loop below need only look at the last group.
  // Being stable, it keeps the faces of one value in the order they came in.
  std::stable_sort(single.begin(), single.end(), [](const Group& a, const Group& b) {
    return std::tie(a.number, a.text) < std::tie(b.number, b.text);
  });
  std::vector<Group> groups;
  for (Group& g : single) {
    if (!groups.empty() && groups.back().number == g.number && groups.back().text == g.text) {
      // Takes the first face only: the callers pass one Group per face, and further faces in a
      // merged entry would be dropped.
      groups.back().faces.push_back(g.faces.front());
    } else {
      groups.push_back(std::move(g));
    }
  }
  // Stable again, so groups of equal size stay in value order. With A=800, B=750, C=800 the result
  // is 750 (B), then 800 (A, C).
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.faces.size() < b.faces.size(); });
  return groups;
}

/// "<name> v1 (A) ≠ v2 (B, C)", the faces in the same order, one value each.
Finding Disagreement(const AuditCollection& c, CheckId check, std::string_view name,
                     const std::vector<Group>& groups) {
  // Needs at least one group with at least one face, since the family name is read from the first
  // face of the first group. GiveIfSplit ensures this by asking for two groups.
  Finding finding;
  finding.check = check;
  finding.family = std::string(c.Family(c.face(groups.front().faces.front())));
  finding.subject = finding.family;
  finding.detail = std::string(name) + ' ';
  FindingField field{std::string(name), {}};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) finding.detail += " ≠ ";
    finding.detail += groups[i].shown + " (" + JoinLabels(c, groups[i].faces) + ")";
    // The value is repeated for each face of its group, so that values[k] belongs to faces[k]:
    // groups 750 (B) and 800 (A, C) give faces B, A, C and values 750, 800, 800.
    for (const std::uint32_t face : groups[i].faces) {
      finding.faces.push_back(face);
      field.values.push_back(groups[i].value);
    }
  }
  finding.fields.push_back(std::move(field));
  return finding;
}

// Runs the enabled comparisons over one family and hands findings to the sink as they are made. It
// holds references and a span, not copies, so the arguments must outlive it; CheckFamily uses it
// as a temporary within one statement.
class FamilyChecker {
 public:
  FamilyChecker(const AuditCollection& collection, std::span<const std::uint32_t> faces,
                const CheckSet& checks, const FindingSink& sink)
      : c_(collection), faces_(faces), checks_(checks), sink_(sink) {}

  void Run() {
    if (faces_.size() < 2) return;
    // The order of these tests is the order in which findings come out, so a new check has to be
    // placed by its CheckId. Each metric is compared separately, so this check alone can give up
    // to eight findings.
    if (checks_.Has(CheckId::kFamilyVerticalMetrics)) {
      for (const F f : {F::kTypoAscender, F::kTypoDescender, F::kTypoLineGap, F::kHheaAscender,
                        F::kHheaDescender, F::kHheaLineGap, F::kWinAscent, F::kWinDescent}) {
        CompareField(CheckId::kFamilyVerticalMetrics, f);
      }
    }
    if (checks_.Has(CheckId::kFamilyUnitsPerEm))
      CompareField(CheckId::kFamilyUnitsPerEm, F::kUnitsPerEm);
    // Can give two findings under one CheckId: the binary revision first, then the version strings
    // of the names.
    if (checks_.Has(CheckId::kFamilyVersions)) {
      CompareField(CheckId::kFamilyVersions, F::kFontRevision);
      CompareVersionNames();
    }
    if (checks_.Has(CheckId::kFamilyDuplicateStyle)) DuplicateStyles();
    if (checks_.Has(CheckId::kFamilyPanose)) CompareField(CheckId::kFamilyPanose, F::kPanoseFamily);
    if (checks_.Has(CheckId::kFamilyFixedPitch))
      CompareField(CheckId::kFamilyFixedPitch, F::kFixedPitch);
    if (checks_.Has(CheckId::kFamilyCoverage)) Coverage();
  }

 private:
  void GiveIfSplit(CheckId check, std::string_view name, std::vector<Group> single) {
    const std::vector<Group> groups = GroupByValue(std::move(single));
    // No group at all means that no face had the value, and one group means that they agree;
    // neither is reported.
    if (groups.size() >= 2) sink_(Disagreement(c_, check, name, groups));
  }

  void CompareField(CheckId check, F field) {
    std::vector<Group> single;
    for (const std::uint32_t i : faces_) {
      const AuditFace& face = c_.face(i);
      // An absent field is left out rather than read as 0, so a face without the table cannot
      // disagree with the others.
      if (!face.Has(field)) continue;
      const std::int32_t v = face.Value(field);
      single.push_back({v, {}, FieldText(field, v), FieldValue(field, v), {i}});
    }
    GiveIfSplit(check, FieldInfo(field).name, std::move(single));
  }

  void CompareVersionNames() {
    std::vector<Group> single;
    for (const std::uint32_t i : faces_) {
      const AuditFace& face = c_.face(i);
      // kNone means that the name is absent. A name that is present but empty passes and is
      // grouped under an empty text.
      if (face.Name(AuditName::kVersion) == StringPool::kNone) continue;
      // Only the extracted number is compared, so "Version 1.07; x" and "1.07" agree. The
      // comparison is textual, though: "1.0" and "1.00" form two groups.
      std::string number = VersionNumber(c_.Name(face, AuditName::kVersion));
      single.push_back({0, number, number, FindingValue::Text(number), {i}});
    }
    GiveIfSplit(CheckId::kFamilyVersions, "name.version", std::move(single));
  }

  void DuplicateStyles() {
    // The ordered key fixes the order of findings: by weight, then width, then upright before
    // italic. Within a key the faces keep the family's order.
    std::map<std::tuple<std::int32_t, std::int32_t, bool>, std::vector<std::uint32_t>> styles;
    for (const std::uint32_t i : faces_) {
      const AuditFace& face = c_.face(i);
      if (!face.Has(F::kWeightClass) || !face.Has(F::kWidthClass) || !face.Has(F::kFsSelection))
        continue;
      // Bit 0 of fsSelection is ITALIC; the other bits play no part in the key.
      styles[{face.Value(F::kWeightClass), face.Value(F::kWidthClass),
              (face.Value(F::kFsSelection) & 1) != 0}]
          .push_back(i);
    }
    for (const auto& [style, faces] : styles) {
      if (faces.size() < 2) continue;
      const auto& [weight, width, italic] = style;
      Finding finding;
      finding.check = CheckId::kFamilyDuplicateStyle;
      finding.family = std::string(c_.Family(c_.face(faces.front())));
      finding.subject = finding.family;
      finding.detail = JoinLabels(c_, faces) + " ont les mêmes usWeightClass " +
                       std::to_string(weight) + ", usWidthClass " + std::to_string(width) +
                       " et bit ITALIC " + (italic ? "1" : "0");
      finding.faces = faces;
      // The shared values are repeated once per face to keep each values list as long as
      // finding.faces.
      finding.fields = {{"usWeightClass", std::vector(faces.size(), FindingValue::Int(weight))},
                        {"usWidthClass", std::vector(faces.size(), FindingValue::Int(width))},
                        {"italic", std::vector(faces.size(), FindingValue::Bool(italic))}};
      sink_(std::move(finding));
    }
  }

  void Coverage();

  const AuditCollection& c_;
  std::span<const std::uint32_t> faces_;
  const CheckSet& checks_;
  const FindingSink& sink_;
};

using ScriptCode = std::array<char, 4>;
/// The "others" of FaceCoverage, as a script of its own.
constexpr ScriptCode kOthers = {'*', '*', '*', '*'};

// Gives 0 for a script without a slot, so a face that lacks a script altogether is compared like
// one with few of its characters.
std::uint32_t CountOf(const FaceCoverage& coverage, const ScriptCode& script) {
  if (script == kOthers) return coverage.others;
  for (std::size_t i = 0; i < coverage.scriptCount; ++i)
    if (coverage.scripts[i].script == script) return coverage.scripts[i].characters;
  return 0;
}

// Works in two passes: it first sets a reference count per script from all readable faces, then
// reports each face that falls below it, with one finding per face rather than one per script.
void FamilyChecker::Coverage() {
  std::vector<std::uint32_t> read;  // the faces whose cmap was read without fault
  for (const std::uint32_t i : faces_) {
    const FaceCoverage* coverage = c_.Coverage(i);
    if (coverage != nullptr && coverage->present) read.push_back(i);
  }
  // With two faces the reference picked below would be the smaller count, so neither face could
  // fall under it.
  if (read.size() < 3) return;  // no character is mapped by most faces that one lacks
  std::map<ScriptCode, std::uint32_t> reference;
  for (const std::uint32_t i : read) {
    const FaceCoverage& coverage = *c_.Coverage(i);
    // Indexing only creates the key with a count of 0; the real reference is filled in by the next
    // loop.
    for (std::size_t s = 0; s < coverage.scriptCount; ++s) reference[coverage.scripts[s].script];
    if (coverage.others > 0) reference[kOthers];
  }
  // A script's reference: the most characters that more than half of the faces have.
  for (auto& [script, count] : reference) {
    std::vector<std::uint32_t> counts;
    for (const std::uint32_t i : read) counts.push_back(CountOf(*c_.Coverage(i), script));
    std::sort(counts.begin(), counts.end(), std::greater<>());
    // In descending order, the element at size/2 is reached by at least size/2 + 1 faces, which is
    // more than half. Counts 840, 840, 310 give 840; counts 840, 840, 310, 300 give 310.
    count = counts[counts.size() / 2];
  }
  for (const std::uint32_t i : read) {
    std::vector<std::pair<std::uint32_t, ScriptCode>> lacking;
    std::uint64_t total = 0;
    for (const auto& [script, count] : reference) {
      const std::uint32_t has = CountOf(*c_.Coverage(i), script);
      // Also keeps the unsigned subtraction below from wrapping around.
      if (has >= count) continue;
      lacking.emplace_back(count - has, script);
      total += count - has;
    }
    if (lacking.empty()) continue;
    // The largest gaps come first; equal gaps keep the script order of the map.
    std::stable_sort(lacking.begin(), lacking.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string scripts;
    for (const auto& [n, script] : lacking) {
      if (!scripts.empty()) scripts += ' ';
      // The four characters have no terminating null, so the length must be given explicitly.
      scripts += (script == kOthers ? std::string("autres") : std::string(script.data(), 4)) + ':' +
                 std::to_string(n);
    }
    Finding finding;
    finding.check = CheckId::kFamilyCoverage;
    finding.family = std::string(c_.Family(c_.face(i)));
    finding.subject = finding.family;
    finding.detail = c_.Label(c_.face(i)) + " a " + std::to_string(total) +
                     " caractères de moins que la plupart de la famille (" + scripts + ")";
    finding.faces = {i};
    finding.fields = {{"missing", {FindingValue::Int(static_cast<std::int64_t>(total))}},
                      {"scripts", {FindingValue::Text(scripts)}}};
    sink_(std::move(finding));
  }
}

}  // namespace

void CheckFamily(const AuditCollection& collection, std::span<const std::uint32_t> faces,
                 const CheckSet& checks, const FindingSink& sink) {
  FamilyChecker(collection, faces, checks, sink).Run();
}

}  // namespace vz
