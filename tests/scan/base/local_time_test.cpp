// SPDX-License-Identifier: MIT
// Local times of last writes: the report's short date and the ISO time of the
// csv and jsonl rows, through changes of offset within a local hour.
#include "scan/base/local_time.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace vz {
namespace {

struct Instant {
  std::time_t when;
  const char* iso;
  const char* date;  ///< in the C locale's short date format
};

struct Zone {
  const char* tz;
  bool fromTzdata;                ///< a zone of the system's time zone data, else a POSIX rule
  std::vector<Instant> instants;  ///< formatted in this order, by one pair of formatters
};

// 2026-03-01 23:30 at +01:00: the clock moves on half an hour, to 00:00 the next day.
constexpr std::time_t kMidnightShift = 1772404200;

const Zone kZones[] = {
    {"Europe/Paris",
     true,
     {{1774745999, "2026-03-29T01:59:59+01:00", "03/29/26"},
      {1774746000, "2026-03-29T03:00:00+02:00", "03/29/26"},
      {1774744200, "2026-03-29T01:30:00+01:00", "03/29/26"}}},
    {"Australia/Lord_Howe",
     true,
     {{1775314799, "2026-04-05T01:59:59+11:00", "04/05/26"},
      {1775314800, "2026-04-05T01:30:00+10:30", "04/05/26"},
      {1775313000, "2026-04-05T01:30:00+11:00", "04/05/26"}}},
    // Half an hour on at 23:30: the hour of 23:10 ends on the next day.
    {"XST-1XDT-1:30,J60/23:30,J300/0",
     false,
     {{kMidnightShift - 1200, "2026-03-01T23:10:00+01:00", "03/01/26"},
      {kMidnightShift + 600, "2026-03-02T00:10:00+01:30", "03/02/26"},
      {kMidnightShift - 600, "2026-03-01T23:20:00+01:00", "03/01/26"}}},
    // Local mean time, 44 min 30 s behind UTC: no ISO offset names it, UTC does.
    {"Africa/Monrovia",
     true,
     {{0, "1970-01-01T00:00:00Z", "12/31/69"},
      {1, "1970-01-01T00:00:01Z", "12/31/69"},
      {1797336000, "2026-12-15T12:00:00+00:00", "12/15/26"}}},
    {"LMT+0:44:30",
     false,
     {{0, "1970-01-01T00:00:00Z", "12/31/69"},
      {1800, "1970-01-01T00:30:00Z", "12/31/69"},
      {1797336000, "2026-12-15T12:00:00Z", "12/15/26"}}},
    {"UTC0",
     false,
     {{1797336000, "2026-12-15T12:00:00+00:00", "12/15/26"},
      {1797339599, "2026-12-15T12:59:59+00:00", "12/15/26"},
      {1797339600, "2026-12-15T13:00:00+00:00", "12/15/26"}}},
};

class LocalTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_.empty()) {
      ::unsetenv("TZ");
    } else {
      ::setenv("TZ", saved_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string saved_;
};

TEST_F(LocalTimeTest, EachInstantHasTheOffsetAndDateOfItsMoment) {
  for (const Zone& zone : kZones) {
    SCOPED_TRACE(zone.tz);
    if (zone.fromTzdata &&
        ::access((std::string("/usr/share/zoneinfo/") + zone.tz).c_str(), R_OK) != 0) {
      continue;
    }
    ::setenv("TZ", zone.tz, 1);
    tzset();
    IsoTimeFormatter iso;
    DateFormatter dates;
    for (const Instant& instant : zone.instants) {
      SCOPED_TRACE(instant.when);
      EXPECT_EQ(instant.iso, iso.Format(instant.when));
      EXPECT_EQ(instant.date, dates.Format(instant.when));
    }
  }
}

TEST_F(LocalTimeTest, SteadyHoursAreFoundOnceAndShiftingOnesNot) {
  ::setenv("TZ", "XST-1XDT-1:30,J60/23:30,J300/0", 1);
  tzset();
  LocalHours hours;
  const LocalHours::Hour* hour = hours.Find(kMidnightShift - 3600 - 1);  // 22:29:59
  ASSERT_NE(nullptr, hour);
  EXPECT_EQ(kMidnightShift - 5400, hour->start);
  EXPECT_EQ(22, hour->local.tm_hour);
  EXPECT_EQ(hour, hours.Find(kMidnightShift - 1801));     // 22:59:59, the same hour
  EXPECT_EQ(nullptr, hours.Find(kMidnightShift - 1200));  // 23:10: its hour ends at 00:19:59
  hour = hours.Find(kMidnightShift + 1800);               // 00:30 of the next day, at +01:30
  ASSERT_NE(nullptr, hour);
  EXPECT_EQ(kMidnightShift, hour->start);
  EXPECT_EQ(0, hour->local.tm_hour);
  EXPECT_EQ(5400, hour->local.tm_gmtoff);
}

}  // namespace
}  // namespace vz
