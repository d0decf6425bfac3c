// SPDX-License-Identifier: MIT
#include "scan/scan.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "scan/catalog/html_rows.h"
#include "scan/record/record_writer.h"
#include "scan/report/report_writer.h"
#include "scan/scan_driver.h"
#include "scan/scan_seams.h"

namespace vz {

// Picks the writer that suits the requested output and runs one ScanDriver with it; the default
// report name is also built here. Each run has its own pending error and output, shared by
// reference between writer and driver, so both must outlive them. The report uses the request as
// given, while the row formats use a copy that may gain default patterns.
ScanResult RunScan(const ScanRequest& request, ScanHost& host, const ScanSeams& seams) {
  PendingIoError io;
  OutputFile output(seams.write);
  if (request.output == ScanRequest::Output::kReport) {
    ReportWriter writer(io, output);
    return ScanDriver(request, host, io, output, writer, seams.openEntry).Run();
  }
  // The rows read every font file by default; the report, its "*.ttf".
  ScanRequest rows = request;
  if (rows.listing.patterns.empty()) rows.listing.patterns = FontFilePatterns();
  if (request.output == ScanRequest::Output::kHtml) {
    HtmlRows format(request.record, request.sample);
    RecordWriter writer(io, output, format);
    return ScanDriver(rows, host, io, output, writer, seams.openEntry).Run();
  }
  RecordWriter writer(io, output,
                      request.output == ScanRequest::Output::kCsv ? RecordWriter::Format::kCsv
                                                                  : RecordWriter::Format::kJsonl,
                      request.record);
  return ScanDriver(rows, host, io, output, writer, seams.openEntry).Run();
}

ScanResult RunScan(const ScanRequest& request, ScanHost& host) {
  return RunScan(request, host, ScanSeams{});
}

std::string DefaultReportName() {
  std::string home;
  // An empty HOME counts as unset; the password entry of the real user is then tried.
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  // With no home known, the name stays relative to the working directory.
  if (home.empty()) return "RUZOdovav.txt";
  // A home of "/" gives "/RUZOdovav.txt", without a doubled slash.
  if (home.back() != '/') home += '/';
  return home + "RUZOdovav.txt";
}

}  // namespace vz
