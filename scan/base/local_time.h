// SPDX-License-Identifier: MIT
// Last-write times as local time: the report's short date and the ISO 8601
// time of the csv and jsonl rows, both kept per local hour.
#pragma once

#include <ctime>
#include <string>

namespace vz {

/// The local hour that holds an instant. Fonts of one folder mostly share a
/// few hours; within an hour whose offset does not change, every instant has
/// the date and the hour of the hour's start and counts its minutes and
/// seconds from it, so that what is formatted of the hour can be kept.
class LocalHours {
 public:
  struct Hour {
    std::time_t start = 0;  ///< the instant at which the hour begins (minute 0, second 0)
    std::tm local{};        ///< the local time at `start`
  };

  /// The hour of `when`, or null when it is not a steady hour (its offset
  /// changes within it) or the system cannot convert `when`. Valid until the
  /// next call.
  const Hour* Find(std::time_t when);

 private:
  Hour hour_;
  std::time_t end_ = 0;  ///< hour_ holds for [hour_.start, end_); empty at first
};

/// The user's short date format (nl_langinfo(D_FMT) of LC_TIME, as the
/// environment sets it), in local time: "12/15/26" in the C locale.
class DateFormatter {
 public:
  DateFormatter();
  /// The date of `when`; empty if the system cannot convert it.
  const std::string& Format(std::time_t when);

 private:
  std::string format_;
  LocalHours hours_;
  std::time_t textHour_ = -1;  ///< the hour start that `text_` is the date of; -1 for none
  bool hasText_ = false;
  std::string text_;
};

/// ISO 8601 local times with their offset: "2023-03-10T14:05:00+01:00". An
/// offset that is not a whole number of minutes (local mean time before
/// standard time) has no exact ISO text: such an instant is written in UTC,
/// "1970-01-01T00:00:00Z".
class IsoTimeFormatter {
 public:
  /// The time of `when`; empty if the system cannot convert it.
  std::string Format(std::time_t when);

 private:
  LocalHours hours_;
  bool hasHead_ = false;
  std::time_t headHour_ = 0;   ///< the hour start that head_ and offset_ belong to
  std::string head_, offset_;  ///< "2023-03-10T14:" and "+01:00"
};

}  // namespace vz
