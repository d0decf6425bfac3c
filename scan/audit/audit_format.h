// SPDX-License-Identifier: MIT
// The audit as a format of the record writer's rows: each face read as for a
// csv row and kept as a fixed record, the findings written at the end, once
// the scan has seen every entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/audit/audit_collection.h"
#include "scan/audit/audit_output.h"
#include "scan/audit/row_face.h"
#include "scan/record/row_format.h"

namespace vz {

class AuditFormat : public RowFormat {
 public:
  explicit AuditFormat(AuditOptions options);

  /// AuditRecordOptions: what the checks compare, and nothing else.
  const RecordOptions& ReadOptions() const override { return record_; }
  bool NeedsFileBytes() const override { return false; }
  void Begin(std::string& out, std::string_view directory,
             const std::vector<std::string>& columns) override;
  /// Keeps the face of the row (an entry that could not be read is a face
  /// with its Erreur); writes nothing.
  void Row(std::string& out, const std::vector<Cell>& row, const FileBytes& file) override;
  /// Writes the findings (WriteAudit), handing them on as they grow.
  bool End(std::string& out, const std::function<bool()>& writeOut) override;

  const AuditTally& tally() const { return tally_; }
  const AuditCollection& collection() const { return collection_; }
  /// Whether the memory ran out while the faces were kept or checked: then
  /// no finding is written.
  bool outOfMemory() const { return outOfMemory_; }

 private:
  AuditOptions options_;
  RecordOptions record_;
  RowFace rowFace_;
  AuditCollection collection_;
  AuditTally tally_;
  std::string lastPath_;
  std::uint32_t file_ = 0;
  bool anyFile_ = false;
  bool outOfMemory_ = false;
};

}  // namespace vz
