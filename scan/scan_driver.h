// SPDX-License-Identifier: MIT
// The walk of a scan, whatever it writes: the question and the output's
// creation, the listing, each entry opened one way with its date, progress,
// and the stop with the entry and the reason.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "scan/entry_open.h"
#include "scan/io_error.h"
#include "scan/listing.h"
#include "scan/read_ahead.h"
#include "scan/scan_request.h"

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

/// One scan: runs `writer` over the listing of `request`.
class ScanDriver {
 public:
  ScanDriver(const ScanRequest& request, ScanHost& host, PendingIoError& io, EntryWriter& writer,
             OpenAtFunction openEntry = {})
      : request_(request), host_(host), io_(io), writer_(writer), opener_(std::move(openEntry)) {}

  ScanResult Run();

 private:
  /// Asks before an existing output is replaced, then creates or adopts it;
  /// false when the answer is No.
  bool OpenOutput();
  /// Opens entry i, or takes it from `ahead`, and hands it to the writer;
  /// false at a stop.
  bool Row(std::size_t i, ReadAhead& ahead);
  /// Opens entry i ahead of its turn, as Row() would open it.
  OpenedEntry OpenAhead(std::size_t i);
  ScanResult Stop(std::string entry);
  std::string Reason(int code, int err, IoFile file) const;

  const ScanRequest& request_;
  ScanHost& host_;
  PendingIoError& io_;
  EntryWriter& writer_;
  EntryOpener opener_;
  Listing listing_;
};

}  // namespace vz
