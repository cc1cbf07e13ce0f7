// The shell's intervals when the wall clock jumps between the events they measure: the
// web process's ends counted within a minute, and the guard that keeps the click which took
// the popover's focus from opening it again. Both are spans of the monotonic clock: the wall
// clock set forward by hours (woken from a sleep) or back by an hour (a time sync) between
// two events changes neither what is counted nor what is let through.
#include <chrono>
#include <string>
#include <vector>

#include "app_fixture.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;

// One step: the wall clock moves at once (the monotonic one not), time passes on both, or
// the desktop reports something.
struct Step {
  enum class What { wall_jumps, passes, web_process_ends, popover_opens, focus_lost, click } what;
  std::chrono::milliseconds time{0};  // wall_jumps: by how much; passes: how long
};

Step wall_jumps(std::chrono::milliseconds by) { return {Step::What::wall_jumps, by}; }
Step passes(std::chrono::milliseconds time) { return {Step::What::passes, time}; }
constexpr Step web_process_ends{Step::What::web_process_ends};
constexpr Step popover_opens{Step::What::popover_opens};
constexpr Step focus_lost{Step::What::focus_lost};
constexpr Step click{Step::What::click};

struct TimerCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> expected;  // what the shell did, in order: reloads, the fault, the popover shown or not
};

void PrintTo(const TimerCase& c, std::ostream* out) { *out << c.name; }

class TimerJumps : public AppTest, public testing::WithParamInterface<TimerCase> {
 protected:
  bool popover_open() { return fake.window(WindowLabel::popover).visible; }
};

TrayEvent tray_click() { return {TrayEvent::Kind::click, TrayEvent::Button::primary, true, TrayRect{PixelRect{1000, 2, 24, 24}}}; }

TEST_P(TimerJumps, IntervalsAreMeasuredOnTheMonotonicClock) {
  start({.main_visible = false});
  std::vector<std::string> done;
  std::size_t seen = fake.log.size();
  // the reloads and the fault the shell asked for since the last look
  const auto pages = [&] {
    for (; seen < fake.log.size(); ++seen) {
      const std::string& entry = fake.log[seen];
      if (entry == "reload main" || entry == "show fault") done.push_back(entry);
    }
  };
  for (const Step& step : GetParam().steps) {
    switch (step.what) {
      case Step::What::wall_jumps: fake.wall_start += step.time; break;
      case Step::What::passes: fake.run_for(step.time, 10ms); break;
      case Step::What::web_process_ends:
        app.on_web_process_ended(WindowLabel::main, false);
        pages();
        break;
      case Step::What::popover_opens:
        app.on_tray_event(tray_click());
        fake.finish();
        done.push_back(popover_open() ? "opened" : "stayed shut");
        break;
      case Step::What::focus_lost: app.on_focus_lost(WindowLabel::popover); break;
      case Step::What::click:
        app.on_tray_event(tray_click());
        fake.finish();
        done.push_back(popover_open() ? "opened" : "stayed shut");
        if (popover_open()) {
          // shut it again, as a click elsewhere would, long enough ago for the next
          app.on_focus_lost(WindowLabel::popover);
          fake.run_for(1s, 10ms);
        }
        break;
    }
  }
  EXPECT_EQ(done, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerJumps,
    testing::Values(
        // four ends within a minute of the monotonic clock are a process that keeps ending,
        // whatever the wall clock did between them
        TimerCase{"EndsWithinAMinuteWithTheWallSetForwardBetweenAreGivenUp",
                  {web_process_ends, passes(10s), wall_jumps(8h), web_process_ends, passes(10s), wall_jumps(8h),
                   web_process_ends, passes(10s), wall_jumps(24h), web_process_ends},
                  {"reload main", "reload main", "reload main", "show fault"}},
        TimerCase{"EndsWithinAMinuteWithTheWallSetBackBetweenAreGivenUp",
                  {web_process_ends, passes(10s), wall_jumps(-1h), web_process_ends, passes(10s), wall_jumps(-1h),
                   web_process_ends, passes(10s), web_process_ends},
                  {"reload main", "reload main", "reload main", "show fault"}},
        // and ends far apart on it are not held against it, also where the wall clock was
        // set back after each so that they seem 5 s apart
        TimerCase{"EndsMinutesApartWithTheWallSetBackBetweenAreReloaded",
                  {web_process_ends, passes(25s), wall_jumps(-20s), web_process_ends, passes(25s), wall_jumps(-20s),
                   web_process_ends, passes(25s), wall_jumps(-20s), web_process_ends, passes(25s), wall_jumps(-20s),
                   web_process_ends},
                  {"reload main", "reload main", "reload main", "reload main", "reload main"}},
        // the click that took the focus does not reopen the popover, though the wall clock says
        // hours went by since; one a moment later does, though the wall clock says it came first
        TimerCase{"TheClickThatTookTheFocusStaysShutWithTheWallSetForward",
                  {popover_opens, focus_lost, wall_jumps(8h), passes(100ms), click, passes(300ms), click},
                  {"opened", "stayed shut", "opened"}},
        TimerCase{"AClickAMomentAfterTheFocusLossOpensWithTheWallSetBack",
                  {popover_opens, focus_lost, passes(100ms), wall_jumps(-1h), click, passes(300ms), click},
                  {"opened", "stayed shut", "opened"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zu::test
