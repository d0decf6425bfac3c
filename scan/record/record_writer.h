// SPDX-License-Identifier: MIT
// csv and jsonl rows as a scan writes them: one row per font face.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scan/base/io_error.h"
#include "scan/base/local_time.h"
#include "scan/record/record_columns.h"
#include "scan/record/row_format.h"
#include "scan/walk/entry_writer.h"
#include "scan/walk/output_file.h"

namespace vz {

/// Writes the decoded record of every face (ReadFaces): a font gives one row,
/// a collection one per member, an entry that cannot be read one row with its
/// "Erreur"; with a needed text, only the faces that map it (ReadFaces). Rows
/// wait in a buffer that is written out once it holds 64 KiB.
class RecordWriter : public EntryWriter {
 public:
  enum class Format { kCsv, kJsonl, kOther };

  /// Writes to `output`, which is open.
  RecordWriter(PendingIoError& io, OutputFile& output, Format format, RecordOptions options);
  /// Rows in a format of a folder above, read with its options; `format`
  /// outlives the writer.
  RecordWriter(PendingIoError& io, OutputFile& output, RowFormat& format);

  bool Begin(const std::string& directory) override;
  bool Entry(const ListedEntry& entry, OpenedEntry& opened, const std::time_t* date) override;
  bool Finish() override;
  void Abort() override;
  RowCount rowCount() const override { return count_; }
  ReadAheadPlan ReadPlan() const override;

 private:
  bool EmitRow();
  bool WriteOut();

  PendingIoError& io_;
  OutputFile& output_;
  Format format_;
  RecordOptions options_;
  std::vector<std::string> columns_;
  std::vector<Cell> row_;
  IsoTimeFormatter times_;
  std::string out_;
  RowCount count_;
  std::uint64_t entries_ = 0;
  RowFormat* rowFormat_ = nullptr;
  std::int64_t repeatOf_ = -1;  ///< the member that the row repeats, or -1
  FileBytes file_;
};

}  // namespace vz
