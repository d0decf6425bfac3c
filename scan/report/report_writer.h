// SPDX-License-Identifier: MIT
// The metrics report as a scan writes it: one row per listed entry.
#pragma once

#include "scan/base/local_time.h"
#include "scan/report/font_file.h"
#include "scan/report/report_file.h"
#include "scan/walk/entry_writer.h"
#include "scan/walk/output_file.h"

namespace vz {

/// Writes the report through its 128-byte buffer, written out when full, after
/// a row's file cells, before each naming string and at the close. A font is
/// read as the report reads it (FontFile): signed 32-bit positions, reads that
/// go on past a short table, the pending I/O error checked after the cells.
class ReportWriter : public EntryWriter {
 public:
  /// Writes to `output`, open or not (every write to it is then code 103).
  ReportWriter(PendingIoError& io, OutputFile& output)
      : io_(io), output_(output), report_(io, output), font_(io) {}

  bool Begin(const std::string& directory) override;
  bool Entry(const ListedEntry& entry, OpenedEntry& opened, const std::time_t* date) override;
  bool Finish() override;
  void Abort() override;
  /// The naming and OS/2 tables, each read through the font's windows.
  ReadAheadPlan ReadPlan() const override {
    ReadAheadPlan plan = EntryWriter::ReadPlan();
    plan.window = FontFile::kWindowSize;
    return plan;
  }

 private:
  void AppendDate(const std::time_t* date);

  PendingIoError& io_;
  OutputFile& output_;
  ReportFile report_;
  FontFile font_;
  DateFormatter dates_;
};

}  // namespace vz
