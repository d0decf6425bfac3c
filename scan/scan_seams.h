// SPDX-License-Identifier: MIT
// A scan with its system calls replaced, for tests and fuzzers.
#pragma once

#include "scan/scan_request.h"
#include "scan/walk/entry_open.h"
#include "scan/walk/output_file.h"

namespace vz {

/// The system calls that a scan makes through a seam; empty ones are the system's.
struct ScanSeams {
  /// Writes the output out (the report's 128-byte write-outs, the rows' buffers).
  WriteFunction write;
  /// Opens a listed entry for reading.
  OpenAtFunction openEntry;
};

/// RunScan with these system calls.
ScanResult RunScan(const ScanRequest& request, ScanHost& host, const ScanSeams& seams);

}  // namespace vz
