// SPDX-License-Identifier: MIT
// Every face a scan met, as the audit keeps it until the scan has seen the
// whole collection: the fixed records, their files' paths, the shared strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/audit/audit_face.h"
#include "scan/audit/string_pool.h"

namespace vz {

class AuditCollection {
 public:
  /// Keeps a file's path (as the rows' Chemin writes it) and returns its number.
  std::uint32_t AddFile(std::string_view path);
  std::string_view Path(std::uint32_t file) const;
  std::size_t fileCount() const { return pathStarts_.size(); }

  /// Keeps a face; `coverage` with --coverage only (then for every face).
  void AddFace(const AuditFace& face, const FaceCoverage* coverage = nullptr);
  const std::vector<AuditFace>& faces() const { return faces_; }
  const AuditFace& face(std::uint32_t i) const { return faces_[i]; }
  /// The coverage of face i, or null when none was kept.
  const FaceCoverage* Coverage(std::uint32_t i) const {
    return i < coverage_.size() ? &coverage_[i] : nullptr;
  }

  StringPool& strings() { return strings_; }
  const StringPool& strings() const { return strings_; }
  std::string_view Name(const AuditFace& face, AuditName name) const {
    return strings_.Text(face.Name(name));
  }
  /// The face's family: name ID 16 when it is there and not empty, else ID 1.
  std::string_view Family(const AuditFace& face) const;
  /// The face's style: name ID 17 when it is there and not empty, else ID 2.
  std::string_view Style(const AuditFace& face) const;
  /// The face's file, and "#N" after it for member N of a collection.
  std::string Location(const AuditFace& face) const;
  /// How a finding names the face among its family: its style, else its location.
  std::string Label(const AuditFace& face) const;
  /// Family and style, for a finding about the face alone.
  std::string Subject(const AuditFace& face) const;

  /// The bytes kept, records, paths and strings together, roughly.
  std::size_t MemoryBytes() const;

 private:
  std::vector<AuditFace> faces_;
  std::vector<FaceCoverage> coverage_;
  std::string paths_;
  std::vector<std::size_t> pathStarts_;
  StringPool strings_;
};

}  // namespace vz
