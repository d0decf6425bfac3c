// SPDX-License-Identifier: MIT
// What a scan writes, as the driver sees it: the interface of the report's
// writer and of the csv/jsonl writer.

#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "scan/walk/entry_open.h"
#include "scan/walk/listing.h"
#include "scan/walk/read_ahead.h"

namespace vz {

/// What a scan writes: the metrics report or csv/jsonl rows, to the output
/// that the driver opens, lends it and closes. Failures set the pending I/O
/// error that the writer shares with the driver.
class EntryWriter {
 public:
  virtual ~EntryWriter() = default;

  /// Before the listing: the lines that come first. False stops the scan.
  virtual bool Begin(const std::string& directory) = 0;
  /// The rows of one listed entry. `opened` is the entry opened for reading
  /// (the writer may take its descriptor) or why it could not be; `date` its
  /// last-write time, null when it has none left. False stops the scan.
  virtual bool Entry(const ListedEntry& entry, OpenedEntry& opened, const std::time_t* date) = 0;
  /// After the last entry: all of the output written out; the driver closes
  /// it then. False stops the scan.
  virtual bool Finish() = 0;
  /// At a stop: writes out what the output must keep and closes what the
  /// writer opened; the driver closes the output then.
  virtual void Abort() = 0;
  /// The rows written so far, and how many of them hold an "Erreur".
  struct RowCount {
    std::size_t rows = 0;
    std::size_t errors = 0;
  };
  virtual RowCount rowCount() const { return {}; }
  /// What Entry() reads of a font past its head: the naming and OS/2 tables.
  virtual ReadAheadPlan ReadPlan() const {
    return ReadAheadPlan().Read("name", ReadAheadPlan::kNames).Read("OS/2");
  }
};

}  // namespace vz
