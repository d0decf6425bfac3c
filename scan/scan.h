// SPDX-License-Identifier: MIT
// The scan of a source directory into the metrics report, the body of the
// window's "&Traiter" command, or into csv or jsonl rows of its faces; both
// for the vezuzada-scan command.
#pragma once

#include <string>

#include "scan/scan_request.h"

namespace vz {

/// Runs one scan, of the report or of the rows as the request asks, from
/// the question to the end or to the stop.
ScanResult RunScan(const ScanRequest& request, ScanHost& host);

/// The name of the report file that the window proposes at start and that
/// vezuzada-scan writes by default: RUZOdovav.txt in the user's home directory.
std::string DefaultReportName();

}  // namespace vz
