// SPDX-License-Identifier: MIT
// The steps of vezuzada-scan around the scan: the directory looked at or
// the paths gathered, the output and its signals, the closing line and the
// exit status.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/terminal_host.h"
#include "scan/audit/audit.h"
#include "scan/scan_request.h"

namespace vz {

inline constexpr int kExitOk = 0;         ///< finished
inline constexpr int kExitStopped = 1;    ///< stopped by an I/O error
inline constexpr int kExitUsage = 2;      ///< bad arguments or directory
inline constexpr int kExitDeclined = 3;   ///< the output exists and is kept
inline constexpr int kExitRowErrors = 4;  ///< csv, jsonl: finished, some row has an Erreur
inline constexpr int kExitFindings = 5;   ///< --audit: a finding reached --fail-on
inline constexpr int kExitBrokenPipe = 141;

/// A file-size limit is a full disk, not a death: SIGXFSZ is ignored.
void IgnoreFileSizeSignal();

/// The directory's text as the report shows it: its absolute physical path.
/// False, with the message on the host, for a directory that is missing,
/// not a directory or cannot be read.
bool ResolveDirectory(const std::string& given, std::string* text, TerminalHost& host);

/// Appends to `paths` those of the list `from` ("-": `standardInput`), one a
/// line or, with `nul`, separated by NUL bytes; empty ones are left out.
/// False, with the message on the host, when the list cannot be read.
bool ReadPathList(const std::string& from, bool nul, std::istream& standardInput,
                  std::vector<std::string>* paths, TerminalHost& host);

/// The text that names the paths scanned, as the html page's heading shows
/// it: each folder's absolute physical path, each other path as given,
/// separated by ", ".
std::string PathsText(const std::vector<std::string>& paths);

/// Points the request at the output, "-" for standard output, and sets
/// SIGPIPE to match: a reader of standard output that goes away ends the
/// command at once, as it ends any filter; a named FIFO without a reader is
/// an I/O error.
void RouteOutput(const std::string& output, ScanRequest* request);

/// The exit status of a scan; the explanation of a stop goes to the host.
int ExitStatus(const ScanResult& result, TerminalHost& host);

/// The exit status of an audit: as a scan's, but kExitFindings, ahead of
/// kExitRowErrors, when a finding reached --fail-on.
int ExitStatus(const AuditResult& result, TerminalHost& host);

/// The scan that `options` ask for, from the directory or the paths to the
/// exit status; `standardInput` holds the list of --files-from -.
int RunCommand(const Options& options, std::istream& standardInput, TerminalHost& host);

}  // namespace vz
