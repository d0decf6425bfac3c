// SPDX-License-Identifier: MIT
#include "scan/report_layout.h"

#include <langinfo.h>

namespace vz {

void AppendNameText(ReportFile& report, std::string_view name) {
  for (std::size_t at; (at = name.find_first_of("|\r\n")) != std::string_view::npos;) {
    report.AppendText(name.substr(0, at));
    report.AppendChar('\\');
    name.remove_prefix(at + 1);
  }
  report.AppendText(name);
}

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

DateFormatter::DateFormatter() {
  tzset();
  const char* format = nl_langinfo(D_FMT);
  format_ = format != nullptr && *format != '\0' ? format : "%m/%d/%y";
}

const std::string& DateFormatter::Format(std::time_t when) {
  // Fonts of one folder mostly share a few dates: keep the last day's text.
  if (when >= dayStart_ && when < dayEnd_) return text_;
  text_.clear();
  dayStart_ = 1;
  dayEnd_ = 0;
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return text_;
  char out[128];
  const std::size_t n = std::strftime(out, sizeof out, format_.c_str(), &local);
  text_.assign(out, n);
  // Kept for the rest of the local hour, when both its ends fall on the same
  // date (a shift of the offset by less than an hour could move one of them).
  const std::time_t start = when - (local.tm_min * 60 + local.tm_sec);
  const std::time_t end = start + 3599;
  std::tm first{}, last{};
  const auto sameDate = [&](const std::tm& t) {
    return t.tm_year == local.tm_year && t.tm_yday == local.tm_yday;
  };
  if (localtime_r(&start, &first) != nullptr && sameDate(first) &&
      localtime_r(&end, &last) != nullptr && sameDate(last)) {
    dayStart_ = start;
    dayEnd_ = start + 3600;
  }
  return text_;
}

}  // namespace vz
