// SPDX-License-Identifier: MIT
#include "scan/base/local_time.h"

#include <langinfo.h>

namespace vz {
namespace {

// Turns instants into local dates and ISO times while converting as few of them as it can. Both
// formatters ask their own LocalHours for the hour around an instant and reuse the text kept for
// it while the hour stays the same. When no steady hour is found, they convert the instant itself
// and keep nothing from it.
void AppendTwoDigits(std::string& out, long v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

/// The offset of a broken-down local time in whole minutes: "+01:00".
std::string OffsetText(long offset) {
  // The sign is dropped before dividing: -19800 seconds gives 330 minutes, written "-05:30".
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  std::string out(1, offset < 0 ? '-' : '+');
  AppendTwoDigits(out, minutes / 60);
  out += ':';
  AppendTwoDigits(out, minutes % 60);
  return out;
}

std::string Formatted(const char* format, const std::tm& t) {
  char text[128];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  return std::string(text, std::strftime(text, sizeof text, format, &t));
}

}  // namespace

const LocalHours::Hour* LocalHours::Find(std::time_t when) {
  if (when >= hour_.start && when < end_) return &hour_;
  end_ = hour_.start;  // empty until the new hour is known to be steady
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return nullptr;
  // At 14:05:30 this goes back 330 seconds, to 14:00:00.
  const std::time_t start = when - (local.tm_min * 60 + local.tm_sec);
  const std::time_t last = start + 3599;
  // Both ends of the hour must read as that hour, with that offset.
  std::tm first{}, end{};
  const auto same = [&](const std::tm& t, int minute, int second) {
    return t.tm_gmtoff == local.tm_gmtoff && t.tm_year == local.tm_year &&
           t.tm_yday == local.tm_yday && t.tm_hour == local.tm_hour && t.tm_min == minute &&
           t.tm_sec == second;
  };
  if (localtime_r(&start, &first) == nullptr || !same(first, 0, 0) ||
      localtime_r(&last, &end) == nullptr || !same(end, 59, 59)) {
    return nullptr;
  }
  hour_.start = start;
  hour_.local = first;
  end_ = start + 3600;
  return &hour_;
}

DateFormatter::DateFormatter() {
  // POSIX does not require localtime_r to set up the time zone, so it is done here.
  tzset();
  const char* format = nl_langinfo(D_FMT);
  format_ = format != nullptr && *format != '\0' ? format : "%m/%d/%y";
}

const std::string& DateFormatter::Format(std::time_t when) {
  const LocalHours::Hour* hour = hours_.Find(when);
  if (hour != nullptr && hasText_ && hour->start == textHour_) return text_;
  // Cleared first, so that text made outside a steady hour is not reused for a later instant.
  hasText_ = false;
  std::tm local{};
  if (hour != nullptr) {
    local = hour->local;
  } else if (localtime_r(&when, &local) == nullptr) {
    text_.clear();
    return text_;
  }
  text_ = Formatted(format_.c_str(), local);
  if (hour != nullptr) {
    hasText_ = true;
    textHour_ = hour->start;
  }
  return text_;
}

std::string IsoTimeFormatter::Format(std::time_t when) {
  const LocalHours::Hour* hour = hours_.Find(when);
  if (hour != nullptr && hour->local.tm_gmtoff % 60 == 0) {
    if (!hasHead_ || headHour_ != hour->start) {
      head_ = Formatted("%Y-%m-%dT%H:", hour->local);
      offset_ = OffsetText(hour->local.tm_gmtoff);
      headHour_ = hour->start;
      hasHead_ = true;
    }
    // From 0 to 3599 in a steady hour: 330 gives "05:30" after the kept head.
    const long into = static_cast<long>(when - hour->start);
    std::string out = head_;
    AppendTwoDigits(out, into / 60);
    out += ':';
    AppendTwoDigits(out, into % 60);
    out += offset_;
    return out;
  }
  std::tm t{};
  if (localtime_r(&when, &t) == nullptr) return {};
  if (t.tm_gmtoff % 60 == 0) return Formatted("%Y-%m-%dT%H:%M:%S", t) + OffsetText(t.tm_gmtoff);
  if (gmtime_r(&when, &t) == nullptr) return {};
  return Formatted("%Y-%m-%dT%H:%M:%SZ", t);
}

}  // namespace vz
