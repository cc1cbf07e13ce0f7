// The daily summary when the wall clock jumps and the zone changes while the app runs:
// suspended overnight and woken, set back by an hour or a day, a day file from a clock
// that was ahead, travel east and west. The summary comes at most once a local day and
// never in a burst.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "app_fixture.hpp"
#include "lib/daily_summary.hpp"
#include "lib/state_file.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto oct12 = std::chrono::sys_days{std::chrono::year{2026} / std::chrono::October / 12};

// The process's zone for a case (a POSIX rule), changed at will, the old one put back after.
class Zone {
 public:
  Zone() {
    if (const char* old = std::getenv("TZ")) old_ = old;
  }
  ~Zone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  void set(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

constexpr const char* india = "IST-5:30";   // UTC+5:30
constexpr const char* hawaii = "HST10";      // UTC-10
constexpr const char* line = "<+14>-14";     // UTC+14, the other side of the date line

struct JumpCase {
  const char* name;
  const char* zone;
  WallClock::time_point start;  // the wall clock at the start
  const char* day_file;         // what the day file says at the start ("" none)
  std::chrono::minutes jump;    // the wall clock moves by this at once, the monotonic one not
  const char* zone_after;       // the zone from then on (nullptr: the same)
  std::chrono::minutes then;    // how long the app runs on after the jump
  std::size_t before;           // summaries before the jump
  std::size_t after;            // summaries in all
};

void PrintTo(const JumpCase& c, std::ostream* out) { *out << c.name; }

class ClockJumps : public testing::TestWithParam<JumpCase> {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("zu-jumps-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(folder);
    fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
  }
  void TearDown() override {
    fake.finish();
    app.reset();
    fs::remove_all(folder);
  }

  // The page's part: each summary asked for is answered with the day's figure at once.
  std::size_t answer() {
    for (; answered < fake.emitted.size(); ++answered) {
      if (fake.emitted[answered].event != "zu-node:daily-summary") continue;
      const std::size_t sent = fake.notifications.size();
      EXPECT_TRUE(app->command("daily_summary", {{"amount", "3.4182"}}).ok);
      // the local day it went out on, in the zone of the moment
      if (fake.notifications.size() > sent) days.push_back(local_day(fake.wall_now()));
    }
    return fake.notifications.size();
  }

  void pass(std::chrono::minutes total) {
    for (auto gone = 0min; gone < total; gone += 1min) {
      fake.advance(1min);
      fake.drain();
      answer();
    }
  }

  Zone zone;
  fs::path folder;
  FakePlatform fake;
  std::unique_ptr<App> app;
  std::size_t answered = 0;
  std::vector<std::string> days;
};

TEST_P(ClockJumps, TheSummaryComesAtMostOnceALocalDay) {
  const JumpCase& c = GetParam();
  zone.set(c.zone);
  const fs::path day_file = folder / "daily-summary";
  if (*c.day_file) ASSERT_TRUE(write_state_file(day_file.string(), std::string(c.day_file) + "\n", nullptr));
  fake.wall_start = c.start;
  AppConfig config{"zu://app", wallet, {}, {}};
  config.summary_path = day_file.string();
  app = std::make_unique<App>(fake, std::move(config));
  std::string error;
  ASSERT_TRUE(app->setup({}, &error)) << error;
  fake.drain();
  ASSERT_TRUE(app->command("set_preferences", {{"start_at_login", false},
                                               {"keep_running_when_closed", true},
                                               {"notify_earnings", true}})
                  .ok);
  answer();
  pass(2min);
  EXPECT_EQ(answer(), c.before) << "before the jump";

  fake.wall_start += c.jump;
  if (c.zone_after) zone.set(c.zone_after);
  // the first look after the jump comes within the schedule's recheck, and asks once
  pass(summary_recheck);
  EXPECT_LE(answer(), c.after) << "at the first look after the jump";
  pass(c.then);
  EXPECT_EQ(answer(), c.after) << "in all";
  // every summary went out on a local day of its own, and the file keeps the last one's
  for (std::size_t i = 1; i < days.size(); ++i) EXPECT_NE(days[i], days[i - 1]);
  if (!days.empty()) EXPECT_EQ(read_kept_file(day_file.string(), nullptr), days.back() + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockJumps,
    testing::Values(
        // 20:30 in India is 15:00 UTC
        JumpCase{"set_back_an_hour_after_the_summary", india, oct12 + 15h, "", -60min, nullptr, 3h, 1, 1},
        JumpCase{"set_back_a_day_after_the_summary", india, oct12 + 24h + 15h, "", -24h, nullptr, 1h, 1, 1},
        // 19:00 there, then woken at 09:00 the next morning: that evening's summary, once
        JumpCase{"woken_the_next_morning", india, oct12 + 13h + 30min, "", 14h, nullptr, 12h, 0, 1},
        JumpCase{"woken_the_next_evening", india, oct12 + 15h, "", 24h, nullptr, 10min, 1, 2},
        JumpCase{"woken_a_week_later", india, oct12 + 15h, "", 7 * 24h, nullptr, 1h, 1, 2},
        // a day file from a clock far ahead is no record of a summary; one of tomorrow is
        // today's, written before the clock was set back
        JumpCase{"a_day_file_far_in_the_future", india, oct12 + 15h, "2099-01-01", 0min, nullptr, 3h, 1, 1},
        JumpCase{"a_day_file_of_tomorrow", india, oct12 + 15h, "2026-10-13", 0min, nullptr, 3h, 0, 0},
        JumpCase{"a_day_file_of_garbage", india, oct12 + 15h, "zzz", 0min, nullptr, 1h, 1, 1},
        // travel: 20:30 in India, then Hawaii's morning of the same day, until its evening
        JumpCase{"travel_west_after_the_summary", india, oct12 + 15h, "", 0min, hawaii, 16h, 1, 1},
        // 20:30 in Hawaii (06:30 UTC the next day), then the evening of the next day
        JumpCase{"travel_east_across_the_date_line", hawaii, oct12 + 30h + 30min, "", 0min, line, 1h, 1, 2},
        // 20:30 there (06:30 UTC the same day), then the evening before in Hawaii
        JumpCase{"travel_west_across_the_date_line", line, oct12 + 24h + 6h + 30min, "", 0min, hawaii, 3h, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The schedule's own answer when the day file is ahead of the local day.
TEST(SummaryPlan, ADayFileOfTomorrowCountsAsSentAndOneFurtherAheadAsNone) {
  Zone zone;
  zone.set(india);
  const auto evening = oct12 + 15h;  // 20:30 there
  EXPECT_FALSE(plan_summary(evening, "2026-10-13", true).due);
  EXPECT_TRUE(plan_summary(evening, "2026-10-14", true).due);
  EXPECT_TRUE(plan_summary(evening, "2026-10-11", true).due);
  EXPECT_FALSE(plan_summary(evening, "2026-10-12", true).due);
  // the recheck still comes within the schedule's interval
  EXPECT_LE(*plan_summary(evening, "2026-10-13", true).recheck, summary_recheck);
}

}  // namespace
}  // namespace zu::test
