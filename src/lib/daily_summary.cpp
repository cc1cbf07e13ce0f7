#include "lib/daily_summary.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace zu {
namespace {

std::tm local_tm(WallClock::time_point at) {
  const std::time_t t = WallClock::to_time_t(at);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

std::string local_day(WallClock::time_point at) {
  const std::tm tm = local_tm(at);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

WallClock::time_point local_hour_of_day(WallClock::time_point at, int hour) {
  std::tm tm = local_tm(at);
  tm.tm_hour = hour;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  tm.tm_isdst = -1;  // whichever offset the zone has at that hour
  return WallClock::from_time_t(std::mktime(&tm));
}

SummaryPlan plan_summary(WallClock::time_point now, const std::string& last_day, bool on) {
  if (!on) return {};
  const auto today_at = local_hour_of_day(now, summary_hour);
  const std::string today = local_day(now);
  // The day after today is today's too: the clock was set back since, or the zone moved
  // west across the date line, and that day's summary went out hours ago. A day further
  // ahead is no record of a summary (a clock that was far off), and does not hold one back.
  // (Days as "YYYY-MM-DD" order as their texts do.)
  const std::string tomorrow = local_day(local_hour_of_day(now, 12) + std::chrono::hours(24));
  const bool sent_today = last_day == today || (last_day > today && last_day <= tomorrow);
  if (!sent_today && now >= today_at) return {true, summary_recheck};
  // today's hour, or tomorrow's once today's has gone out (a day is not always 24 hours)
  const auto next = sent_today ? local_hour_of_day(today_at + std::chrono::hours(26), summary_hour) : today_at;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
  return {false, std::min<std::chrono::milliseconds>(wait, summary_recheck)};
}

}  // namespace zu
