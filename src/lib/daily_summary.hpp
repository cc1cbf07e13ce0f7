#pragma once

// When the day's earnings summary is due: once a day at 20:00 local time, or at the
// first chance later that day when the app was not running then; never twice a day.
// Pure functions of the wall clock; local time is the process's time zone (TZ).

#include <chrono>
#include <optional>
#include <string>

namespace zu {

using WallClock = std::chrono::system_clock;

inline constexpr int summary_hour = 20;
// However far off the next summary is, the schedule looks again this often: a timer
// counts no time while the computer sleeps, and the clock or the time zone may change.
inline constexpr std::chrono::minutes summary_recheck{5};

// The local calendar day an instant falls on, as "YYYY-MM-DD".
std::string local_day(WallClock::time_point at);

// `hour`:00:00 local time on the day `at` falls on.
WallClock::time_point local_hour_of_day(WallClock::time_point at, int hour);

struct SummaryPlan {
  bool due = false;  // a summary should go out now
  // when to look again; nothing when the summary is off
  std::optional<std::chrono::milliseconds> recheck;
};

// What the schedule says at `now`, given the day the last summary went out ("" for none).
// A last day of tomorrow counts as today (the clock set back, travel west); one further
// ahead, or no date at all, as none.
SummaryPlan plan_summary(WallClock::time_point now, const std::string& last_day, bool on);

}  // namespace zu
