// SPDX-License-Identifier: MIT
// vezuzada-scan --audit: a scan of a collection that writes findings rather
// than rows.
#pragma once

#include "scan/audit/audit_output.h"
#include "scan/scan_request.h"
#include "scan/scan_seams.h"

namespace vz {

/// How an audit ended: the scan's outcome, and what the audit found once
/// the scan finished.
struct AuditResult {
  ScanResult scan;
  AuditTally tally;
};

/// Runs the scan of `request` (its folder, listing and output; its output
/// format and record options are not used) and writes the audit of every
/// face it lists.
AuditResult RunAudit(const ScanRequest& request, const AuditOptions& options, ScanHost& host,
                     const ScanSeams& seams = {});

}  // namespace vz
