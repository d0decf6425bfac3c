// SPDX-License-Identifier: MIT
#include "scan/report/report_layout.h"

namespace vz {

void AppendNameText(ReportFile& report, std::string_view name) {
  // The name shrinks past each replaced byte: "a|b" goes out as "a", "\" and "b".
  for (std::size_t at; (at = name.find_first_of("|\r\n")) != std::string_view::npos;) {
    report.AppendText(name.substr(0, at));
    report.AppendChar('\\');
    name.remove_prefix(at + 1);
  }
  report.AppendText(name);
}

// Builds the report's opening lines from buffered appends, passing the directory through the same
// replacement as other names; titles are appended as they stand.
void WriteFirstLine(ReportFile& report, std::string_view directory) {
  report.AppendText(kFirstLinePrefix);
  AppendNameText(report, directory);
  report.EndLine();
}

void WriteHeaderLine(ReportFile& report) {
  for (std::string_view title : kColumnTitles) {
    report.AppendText(title);
    report.AppendChar('|');
  }
  report.EndLine();
}

}  // namespace vz
