// SPDX-License-Identifier: MIT
// vezuzada-scan --format csv|jsonl: one row per font face, decoded values.
#pragma once

#include <string>

#include "scan/listing.h"
#include "scan/scan.h"

namespace vz {

/// The options that choose what vezuzada-scan lists and how it writes it.
struct TableOptions {
  enum class Format { kReport, kCsv, kJsonl };
  Format format = Format::kReport;
  ListingOptions listing;
  unsigned tables = 0;  ///< TableFieldSet bits of --tables
  bool tablesGiven = false;

  /// "report", "csv" or "jsonl"; false for anything else.
  bool SetFormat(const std::string& name);
  /// A --tables list; false for an unknown table name.
  bool SetTables(const std::string& list);
};

/// Exit statuses of a csv or jsonl scan beside those of the report.
inline constexpr int kExitRowErrors = 4;  ///< finished, and at least one row has an "Erreur"
inline constexpr int kExitBrokenPipe = 141;

/// Scans `request.directory` into csv or jsonl rows written to
/// `request.reportName` (or `request.reportFd`), asking `host` before an
/// existing file is replaced. Returns the exit status: 0, 1 (the output or
/// the listing failed; the message went to the host), 3 (not replaced), 4
/// (some row has an "Erreur"), 141 (standard output is a closed pipe).
int RunTableScan(const TableOptions& options, const ScanRequest& request, ScanHost& host);

}  // namespace vz
