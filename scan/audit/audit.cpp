// SPDX-License-Identifier: MIT
#include "scan/audit/audit.h"

#include <cerrno>

#include "scan/audit/audit_format.h"
#include "scan/base/io_error.h"
#include "scan/record/record_writer.h"
#include "scan/scan_driver.h"
#include "scan/walk/listing_options.h"

namespace vz {

// Runs the ordinary scan with AuditFormat in the place of a row format: the driver feeds the
// writer, the format keeps the faces and writes the findings at its end.
AuditResult RunAudit(const ScanRequest& request, const AuditOptions& options, ScanHost& host,
                     const ScanSeams& seams) {
  // The audit reads what the rows read (every font file by default), and the
  // driver treats its output as theirs.
  ScanRequest audited = request;
  if (audited.listing.patterns.empty()) audited.listing.patterns = FontFilePatterns();
  audited.output = ScanRequest::Output::kJsonl;
  PendingIoError io;
  OutputFile output(seams.write);
  AuditFormat format(options);
  RecordWriter writer(io, output, format);
  AuditResult result;
  result.scan = ScanDriver(audited, host, io, output, writer, seams.openEntry).Run();
  // Read after Run, since the format fills its tally only in End.
  result.tally = format.tally();
  // The format catches its own lack of memory and still returns true from End, so the driver may
  // report a finished scan. That is turned into a stop here; a scan that stopped earlier keeps its
  // own cause.
  if (format.outOfMemory() && result.scan.outcome == ScanResult::Outcome::kFinished) {
    const int code = IoCodeFromErrno(ENOMEM);
    host.ShowStop(IoMessage(code));
    result.scan.outcome = ScanResult::Outcome::kStopped;
    result.scan.code = code;
    result.scan.reason = "mémoire insuffisante pour les " +
                         std::to_string(format.collection().faces().size()) + " fontes gardées";
  }
  return result;
}

}  // namespace vz
