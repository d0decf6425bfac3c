// SPDX-License-Identifier: MIT
#include "scan/audit/audit_format.h"

#include <new>
#include <utility>

namespace vz {

// The members are built in the order the header declares them, each from the one before: `record_`
// reads `options_`, `rowFace_` reads `record_`. The parameter is already moved from by then.
AuditFormat::AuditFormat(AuditOptions options)
    : options_(std::move(options)),
      record_(AuditRecordOptions(options_.coverage)),
      rowFace_(RecordColumns(record_)) {}

void AuditFormat::Begin(std::string& /*out*/, std::string_view /*directory*/,
                        const std::vector<std::string>& /*columns*/) {}

void AuditFormat::Row(std::string& /*out*/, const std::vector<Cell>& row,
                      const FileBytes& /*file*/) {
  // Once memory has run out, the remaining rows are dropped.
  if (outOfMemory_) return;
  try {
    // The rows of one file follow each other: a new path is a new file.
    const std::string& path = row[kPathColumn].text;
    // `lastPath_` starts empty, so `anyFile_` is what makes a first row with an empty path still
    // register its file.
    if (!anyFile_ || path != lastPath_) {
      file_ = collection_.AddFile(path);
      lastPath_ = path;
      anyFile_ = true;
    }
    AuditFace face;
    face.file = file_;
    FaceCoverage coverage;
    rowFace_.Fill(row, collection_.strings(), &face, &coverage);
    collection_.AddFace(face, options_.coverage ? &coverage : nullptr);
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;
  }
}

bool AuditFormat::End(std::string& out, const std::function<bool()>& writeOut) {
  if (outOfMemory_) return true;
  try {
    return WriteAudit(collection_, options_, out, writeOut, &tally_);
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;
    // True because no write failed; false is kept for `writeOut` refusing the text. The caller
    // learns of the lack of memory from outOfMemory().
    return true;
  }
}

}  // namespace vz
