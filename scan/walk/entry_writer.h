// SPDX-License-Identifier: MIT
// What a scan writes, as the driver sees it: the interface of the report's
// writer and of the csv/jsonl writer.

#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "scan/walk/entry_open.h"
#include "scan/walk/listing.h"
#include "scan/walk/read_ahead.h"

namespace vz {

/// What a scan writes: the metrics report or csv/jsonl rows. Failures set the
/// pending I/O error that the writer shares with the driver.
class EntryWriter {
 public:
  virtual ~EntryWriter() = default;

  /// Creates the output (emptied), or writes to an open descriptor that it
  /// leaves open. A failure is kept for the first write. An existing output
  /// is replaced only when `askReplace` says Yes; false when it said No.
  virtual bool Create(const std::string& name, const std::function<bool()>& askReplace) = 0;
  virtual void Adopt(int fd) = 0;
  /// The system's errno of a failed creation, or 0.
  virtual int createErrno() const = 0;

  /// Before the listing: the lines that come first. False stops the scan.
  virtual bool Begin(const std::string& directory) = 0;
  /// The rows of one listed entry. `opened` is the entry opened for reading
  /// (the writer may take its descriptor) or why it could not be; `date` its
  /// last-write time, null when it has none left. False stops the scan.
  virtual bool Entry(const ListedEntry& entry, OpenedEntry& opened, const std::time_t* date) = 0;
  /// After the last entry: all of the output written and closed. False stops the scan.
  virtual bool Finish() = 0;
  /// At a stop: closes what is open.
  virtual void Abort() = 0;
  /// The errno of a refused write-out of the output, or 0; it outweighs any
  /// failure met after it.
  virtual int refusedErrno() const { return 0; }
  /// True once a row holds an "Erreur".
  virtual bool rowErrors() const { return false; }
  /// What Entry() reads of a font past its head: the naming and OS/2 tables.
  virtual ReadAheadPlan ReadPlan() const {
    return ReadAheadPlan().Read("name", ReadAheadPlan::kNames).Read("OS/2");
  }
};

}  // namespace vz
