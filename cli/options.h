// SPDX-License-Identifier: MIT
// The command line of vezuzada-scan: what it asks for, read from its
// arguments without touching a file, and the usage and help texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/audit/audit_output.h"
#include "scan/scan_request.h"

namespace vz {

/// What a command line asks for.
struct Options {
  enum class Action {
    kScan,        ///< run the scan of `request`
    kHelp,        ///< print HelpText()
    kVersion,     ///< print the version
    kUsageError,  ///< print `problem` and the usage
  };
  Action action = Action::kScan;
  /// kUsageError: what is wrong, in French ("RÉPERTOIRE manque."); it may
  /// hold the user's bytes (an unknown option as typed).
  std::string problem;
  /// kScan, report: the directory as given, not yet resolved.
  std::string directory;
  /// kScan, csv, jsonl and html: the files and folders given, in their order.
  std::vector<std::string> paths;
  /// kScan: a list of more paths to read ("-": standard input), one a line
  /// or, with `nulSeparated`, separated by NUL bytes; empty for none.
  std::string filesFrom;
  bool nulSeparated = false;
  /// kScan: no status texts, no progress line, no closing line; errors still.
  bool quiet = false;
  /// kScan: the output's name, "-" for standard output.
  std::string output;
  /// kScan: an existing output is replaced without the question.
  bool assumeYes = false;
  /// kScan: the request, but for its directory and its output, which the
  /// command fills in once it has looked at them.
  ScanRequest request;
  /// kScan: --audit, the findings of an audit rather than rows; `request`
  /// gives its folder, listing and output, and says whether it is jsonl.
  bool audit = false;
  /// kScan with `audit`: the checks that run, the level that fails, the form.
  AuditOptions auditOptions;
  /// The checks that --checks named (none: every check) and that --skip
  /// named, as given; ParseOptions turns them into `auditOptions.checks`.
  CheckSet checksNamed, checksSkipped;
};

/// Reads a command line (`argv[0]` is the program). `defaultOutput` is the
/// output's name when no -o is given.
Options ParseOptions(int argc, char* const argv[], std::string_view defaultOutput);

/// The usage lines, ended by a line feed.
std::string UsageText();

/// What --help prints: the usage lines, an empty line and the help.
std::string HelpText();

/// The names that --tables takes, in the order of their columns, joined by
/// `separator`: "head, hhea, maxp, os2, post, vhea, fvar".
std::string TableNames(std::string_view separator);

}  // namespace vz
