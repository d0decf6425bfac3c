// SPDX-License-Identifier: MIT
// The walk of a scan, whatever it writes: the question and the output's
// creation, the listing, each entry opened one way with its date, progress,
// and the stop with the entry and the reason.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "scan/base/io_error.h"
#include "scan/scan_request.h"
#include "scan/walk/entry_open.h"
#include "scan/walk/entry_writer.h"
#include "scan/walk/listing.h"
#include "scan/walk/output_file.h"
#include "scan/walk/read_ahead.h"

namespace vz {

/// One scan: runs `writer` over the listing of `request`.
class ScanDriver {
 public:
  /// `output` is opened and closed here, and written by `writer`.
  ScanDriver(const ScanRequest& request, ScanHost& host, PendingIoError& io, OutputFile& output,
             EntryWriter& writer, OpenAtFunction openEntry = {})
      : request_(request),
        host_(host),
        io_(io),
        output_(output),
        writer_(writer),
        opener_(std::move(openEntry)) {}

  ScanResult Run();

 private:
  /// Asks before an existing output is replaced, then opens it, or adopts
  /// the request's descriptor; false when the answer is No. An output that
  /// cannot be opened is taken as the stop of code 103 ("I/O error 103.",
  /// the output named as not created): csv and jsonl stop here, before any
  /// entry; the metrics report, as its design has it, only sets the pending
  /// error, and its first I/O check stops the scan.
  bool OpenOutput();
  /// The rows of the entries listed; false at a stop, with the name of the
  /// entry in `*stopped`.
  bool WalkListing(std::string* stopped);
  /// The rows of one of the request's paths: a folder's entries, or the one
  /// row of a file or of a path that leads nowhere; false at a stop.
  bool WalkPath(const std::string& path, std::string* stopped);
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
  OutputFile& output_;
  EntryWriter& writer_;
  EntryOpener opener_;
  Listing listing_;
  std::size_t filesRead_ = 0;  ///< entries opened and handed to the writer
};

}  // namespace vz
