// SPDX-License-Identifier: MIT
#include "scan/audit/collection_checks.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "scan/audit/finding_values.h"

namespace vz {
namespace {

/// Runs of `faces` (already sorted) on which `same` holds between neighbours.
template <typename Same, typename Each>
void ForEachRun(const std::vector<std::uint32_t>& faces, Same same, Each each) {
  // Only neighbours are compared, so equal faces must already be adjacent. Each face lands in
  // exactly one run, single faces included: keys A A B give {A, A} and {B}. An empty list makes no
  // call.
  for (std::size_t start = 0; start < faces.size();) {
    std::size_t end = start + 1;
    while (end < faces.size() && same(faces[start], faces[end])) ++end;
    each(std::vector<std::uint32_t>(faces.begin() + static_cast<std::ptrdiff_t>(start),
                                    faces.begin() + static_cast<std::ptrdiff_t>(end)));
    start = end;
  }
}

/// The family that all these faces share, or empty.
std::string SharedFamily(const AuditCollection& c, const std::vector<std::uint32_t>& faces) {
  // `faces` must not be empty, since the first face gives the family that the others are compared
  // with.
  const std::string_view family = c.Family(c.face(faces.front()));
  for (const std::uint32_t i : faces)
    if (c.Family(c.face(i)) != family) return {};
  return std::string(family);
}

/// A face's version as the PostScript name checks compare it.
struct Version {
  // The flags keep an absent value distinct from a present zero or empty one.
  bool hasRevision = false;
  std::int32_t revision = 0;
  bool hasName = false;
  std::string number;  ///< VersionNumber of name ID 5

  // Equality and order both come from this one tuple, so the faces that sorting brings together
  // are exactly those that compare equal. As false sorts before true, versions without a
  // head.fontRevision come first, then the others by rising revision, then by name.
  auto Key() const { return std::tie(hasRevision, revision, hasName, number); }
  bool operator==(const Version& o) const { return Key() == o.Key(); }
  bool operator<(const Version& o) const { return Key() < o.Key(); }
  std::string Text() const {
    std::string out;
    if (hasName) out = "name.version " + number;
    if (hasRevision) {
      if (!out.empty()) out += ", ";
      out += "head.fontRevision " + FieldText(AuditField::kFontRevision, revision);
    }
    return out.empty() ? "sans version" : out;
  }
};

Version VersionOf(const AuditCollection& c, const AuditFace& face) {
  Version v;
  v.hasRevision = face.Has(AuditField::kFontRevision);
  // Key compares this number even when hasRevision is false, so two faces without a revision are
  // equal only if Value gives the same number for both.
  v.revision = face.Value(AuditField::kFontRevision);
  v.hasName = face.Name(AuditName::kVersion) != StringPool::kNone;
  if (v.hasName) v.number = VersionNumber(c.Name(face, AuditName::kVersion));
  return v;
}

// Holds the state that both collection checks share: first_ maps a face to the first of its
// copies, and rank_ maps a face to its place in `order`. Face indexes say nothing about output
// order, so the sorts that arrange findings go through rank_. The other members are references and
// must outlive the checker.
class CollectionChecker {
 public:
  CollectionChecker(const AuditCollection& collection, const std::vector<std::uint32_t>& order,
                    const CheckSet& checks, const FindingSink& sink)
      : c_(collection), order_(order), checks_(checks), sink_(sink), rank_(order.size()) {
    // rank_ is the inverse of `order`: {2, 0, 1} gives {1, 2, 0}. It has one entry per element of
    // `order` but is indexed by face, so `order` must be a permutation of all the faces.
    for (std::size_t r = 0; r < order.size(); ++r) rank_[order[r]] = static_cast<std::uint32_t>(r);
    first_ = FirstCopies(collection, order);
  }

  void Run() {
    if (checks_.Has(CheckId::kDuplicates)) Duplicates();
    // One pass serves both checks, because OneName decides for each name which of the two applies.
    if (checks_.Has(CheckId::kVersionConflict) || checks_.Has(CheckId::kSamePostScriptName))
      PostScriptNames();
  }

 private:
  void Duplicates() {
    std::vector<std::uint32_t> faces;
    for (const std::uint32_t i : order_)
      if (c_.face(i).hasFingerprint) faces.push_back(i);
    // Brings copies together by their shared first face. Being stable, the sort keeps them in
    // `order` sequence, so the front of each run is the first copy.
    std::stable_sort(faces.begin(), faces.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return first_[a] < first_[b]; });
    std::vector<std::vector<std::uint32_t>> sets;
    ForEachRun(
        faces, [this](std::uint32_t a, std::uint32_t b) { return first_[a] == first_[b]; },
        [&](std::vector<std::uint32_t> run) {
          if (run.size() >= 2) sets.push_back(std::move(run));
        });
    // The sets are now in the order of their first face's index; this puts them back in the order
    // of the audit.
    std::sort(sets.begin(), sets.end(),
              [this](const auto& a, const auto& b) { return rank_[a.front()] < rank_[b.front()]; });
    for (std::vector<std::uint32_t>& set : sets) {
      const AuditFace& face = c_.face(set.front());
      Finding finding;
      finding.check = CheckId::kDuplicates;
      finding.family = SharedFamily(c_, set);
      finding.subject = c_.Subject(face);
      finding.detail = std::to_string(set.size()) + " copies identiques (empreinte " +
                       FingerprintText(face.fingerprint) + ")";
      finding.fields = {
          {"fingerprint",
           std::vector(set.size(), FindingValue::Text(FingerprintText(face.fingerprint)))}};
      // Moved last, because the size of the set is still needed for the detail and for the one
      // fingerprint value per face.
      finding.faces = std::move(set);
      sink_(std::move(finding));
    }
  }

  void PostScriptNames() {
    std::vector<std::uint32_t> faces;
    // Leaves out faces without a usable PostScript name, which would otherwise form one large
    // group of unrelated fonts.
    for (const std::uint32_t i : order_)
      if (!c_.Name(c_.face(i), AuditName::kPostScript).empty()) faces.push_back(i);
    // Sorts by the pool's identifiers, not by the text. That is enough for grouping, and the
    // alphabetical order doesn't matter because the groups are sorted again by rank.
    std::stable_sort(faces.begin(), faces.end(), [this](std::uint32_t a, std::uint32_t b) {
      return c_.face(a).Name(AuditName::kPostScript) < c_.face(b).Name(AuditName::kPostScript);
    });
    std::vector<std::vector<std::uint32_t>> named;
    ForEachRun(
        faces,
        [this](std::uint32_t a, std::uint32_t b) {
          return c_.face(a).Name(AuditName::kPostScript) == c_.face(b).Name(AuditName::kPostScript);
        },
        [&](std::vector<std::uint32_t> run) {
          // Counts different fonts rather than faces, as only the first of a set of copies is its
          // own first copy. If faces 4 and 9 are copies, first_ is 4 for both, the count is 1 and
          // the name is dropped. A face without a fingerprint counts as a font of its own.
          const auto distinct = std::count_if(run.begin(), run.end(),
                                              [this](std::uint32_t i) { return first_[i] == i; });
          if (distinct >= 2) named.push_back(std::move(run));
        });
    // Each run kept the sequence of order_, so its front is its earliest face and gives the group
    // its place in the output.
    std::sort(named.begin(), named.end(),
              [this](const auto& a, const auto& b) { return rank_[a.front()] < rank_[b.front()]; });
    for (const std::vector<std::uint32_t>& run : named) OneName(run);
  }

  /// Faces that share a PostScript name and are not all copies of one font.
  void OneName(const std::vector<std::uint32_t>& run) {
    std::vector<std::pair<Version, std::uint32_t>> versions;
    for (const std::uint32_t i : run) versions.emplace_back(VersionOf(c_, c_.face(i)), i);
    // Comparing with the first version suffices: if all equal it, they equal each other.
    const bool conflict = std::any_of(versions.begin(), versions.end(), [&](const auto& v) {
      return !(v.first == versions[0].first);
    });
    // A name gives at most one finding. When its versions differ and the conflict check is off,
    // nothing is reported, even if the check for shared names is on.
    const CheckId check = conflict ? CheckId::kVersionConflict : CheckId::kSamePostScriptName;
    if (!checks_.Has(check)) return;
    Finding finding;
    finding.check = check;
    finding.family = SharedFamily(c_, run);
    finding.subject = std::string(c_.Name(c_.face(run.front()), AuditName::kPostScript));
    finding.detailNamesFiles = true;
    if (conflict) {
      // Groups the faces by version for the text below; within a version they keep the order of
      // the run.
      std::stable_sort(versions.begin(), versions.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      FindingField revisions{"head.fontRevision", {}}, names{"name.version", {}};
      for (std::size_t i = 0; i < versions.size(); ++i) {
        const auto& [version, face] = versions[i];
        // A parenthesis opens at each new version and closes at the next one or after the loop.
        // Files a and b at version 1 and c at version 2 give "1 (a, b) ≠ 2 (c)", with the full
        // version text in place of the numbers.
        const bool opens = i == 0 || !(versions[i - 1].first == version);
        if (i > 0) finding.detail += opens ? ") ≠ " : ", ";
        if (opens) finding.detail += version.Text() + " (";
        finding.detail += c_.Location(c_.face(face));
        // The faces and both value lists grow in the same loop, since a FindingField holds one
        // value per face in the order of Finding::faces.
        finding.faces.push_back(face);
        revisions.values.push_back(version.hasRevision ? FindingValue::Fixed(version.revision)
                                                       : FindingValue::Null());
        names.values.push_back(version.hasName ? FindingValue::Text(version.number)
                                               : FindingValue::Null());
      }
      finding.detail += ')';
      finding.fields = {std::move(revisions), std::move(names)};
    } else {
      std::vector<std::uint32_t> faces = run;
      // Puts each copy right after the first of its set, so that the separators below need only
      // compare neighbours.
      std::stable_sort(faces.begin(), faces.end(), [this](std::uint32_t a, std::uint32_t b) {
        return rank_[first_[a]] < rank_[first_[b]];
      });
      // Without a conflict all versions are equal, so the first one speaks for every face.
      finding.detail = versions[0].first.Text() + " partout, fontes différentes : ";
      FindingField prints{"fingerprint", {}};
      for (std::size_t i = 0; i < faces.size(); ++i) {
        // A comma joins copies of one font and " ≠ " separates different fonts: a and b being
        // copies and c another font, the text reads "a, b ≠ c".
        if (i > 0) finding.detail += first_[faces[i]] == first_[faces[i - 1]] ? ", " : " ≠ ";
        finding.detail += c_.Location(c_.face(faces[i]));
        const AuditFace& face = c_.face(faces[i]);
        prints.values.push_back(face.hasFingerprint
                                    ? FindingValue::Text(FingerprintText(face.fingerprint))
                                    : FindingValue::Null());
      }
      finding.faces = std::move(faces);
      finding.fields = {std::move(prints)};
    }
    sink_(std::move(finding));
  }

  const AuditCollection& c_;
  const std::vector<std::uint32_t>& order_;
  const CheckSet& checks_;
  const FindingSink& sink_;
  std::vector<std::uint32_t> rank_;
  std::vector<std::uint32_t> first_;
};

}  // namespace

std::vector<std::uint32_t> FirstCopies(const AuditCollection& collection,
                                       const std::vector<std::uint32_t>& order) {
  // Entries start at 0, which is also a valid face index, so a face missing from `order` would
  // look like a copy of face 0.
  std::vector<std::uint32_t> first(collection.faces().size());
  std::vector<std::uint32_t> printed;
  for (const std::uint32_t i : order) {
    first[i] = i;
    // Faces without a fingerprint stay out of the sort, so they remain their own first copy and
    // are never matched with one another.
    if (collection.face(i).hasFingerprint) printed.push_back(i);
  }
  // Stable: among copies, the one that comes first in `order` stays first.
  std::stable_sort(printed.begin(), printed.end(), [&](std::uint32_t a, std::uint32_t b) {
    return collection.face(a).fingerprint < collection.face(b).fingerprint;
  });
  ForEachRun(
      printed,
      [&](std::uint32_t a, std::uint32_t b) {
        return collection.face(a).fingerprint == collection.face(b).fingerprint;
      },
      [&](const std::vector<std::uint32_t>& run) {
        for (const std::uint32_t i : run) first[i] = run.front();
      });
  return first;
}

void CheckCollection(const AuditCollection& collection, const std::vector<std::uint32_t>& order,
                     const CheckSet& checks, const FindingSink& sink) {
  CollectionChecker(collection, order, checks, sink).Run();
}

}  // namespace vz
