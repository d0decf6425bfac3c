// SPDX-License-Identifier: MIT
// The audit's face records, filled from the rows of the record reader: the
// audit reads what a csv scan reads, and keeps only what its checks compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scan/audit/audit_face.h"
#include "scan/audit/string_pool.h"
#include "scan/record/record_columns.h"

namespace vz {

/// What the audit asks of the record reader: the fields of head, hhea and
/// post, the name IDs of AuditName chosen English first, the fingerprint,
/// and with `coverage` the cmap.* columns.
RecordOptions AuditRecordOptions(bool coverage);

/// Reads the audit's values out of rows whose columns are RecordColumns(options).
class RowFace {
 public:
  explicit RowFace(const std::vector<std::string>& columns);

  /// Fills `face` (its file aside) and `coverage` from `row`; a null cell
  /// leaves its value absent.
  void Fill(const std::vector<Cell>& row, StringPool& strings, AuditFace* face,
            FaceCoverage* coverage) const;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t fields_[kAuditFieldCount];
  std::size_t names_[kAuditNameCount];
  std::size_t index_ = kNone, error_ = kNone, fingerprint_ = kNone;
  std::size_t characters_ = kNone, scripts_ = kNone;
};

}  // namespace vz
