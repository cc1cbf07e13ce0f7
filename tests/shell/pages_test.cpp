// What the core decides about its pages: where they may go, what follows when the web
// process under them ends, and when a page that does not load is loaded again.
#include "app_fixture.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;

struct NavigationCase {
  const char* uri;
  bool allowed;
};

class Navigation : public AppTest, public testing::WithParamInterface<NavigationCase> {};

TEST_P(Navigation, PagesStayOnTheAppsOwnOrigin) {
  EXPECT_EQ(app.on_navigation(GetParam().uri), GetParam().allowed) << GetParam().uri;
}

INSTANTIATE_TEST_SUITE_P(Addresses, Navigation,
                         testing::Values(NavigationCase{"zu://app", true}, NavigationCase{"zu://app/", true},
                                         NavigationCase{"zu://app/index.html#/setup", true},
                                         NavigationCase{"zu://app/popover.html?open=1", true},
                                         NavigationCase{"zu://apple/", false}, NavigationCase{"zu://app.example/", false},
                                         NavigationCase{"zu://app?x=1", false}, NavigationCase{"ZU://APP/", false},
                                         NavigationCase{"https://wallet.zevoru.example/", false},
                                         NavigationCase{"about:blank", false}, NavigationCase{"", false}));

// One end of the web process as a window hears it: which window, and how long after the one before.
struct End {
  WindowLabel window;
  // Counted from the entry before, so the times in a case add up: 0 ms, 10 s, 10 s, 10 s puts the
  // fourth end at 30 s.
  std::chrono::milliseconds after;
};

struct EndsCase {
  const char* name;
  std::vector<End> ends;
  // Must hold at least one entry, because the test calls back() on it to tell whether the message
  // should be up.
  std::vector<std::string> expected;  // the reloads and the fault, in order
};

class WebProcessEnds : public AppTest, public testing::WithParamInterface<EndsCase> {};

// Keeps the entries that tell what became of the pages, in their order, so the expected lists need
// not name whatever else the fake logged. The " fault" ending takes in both "show fault" and "hide
// fault"; neither says which fault it was, so a test that cares reads page_fault_kind as well.
std::vector<std::string> page_log(const std::vector<std::string>& log) {
  std::vector<std::string> pages;
  for (const auto& entry : log)
    if (entry.starts_with("reload ") || entry.starts_with("restart ") || entry.ends_with(" fault"))
      pages.push_back(entry);
  return pages;
}

TEST_P(WebProcessEnds, ReloadUntilItKeepsEndingThenShowTheMessage) {
  start();
  // What the start logged is dropped, so the comparison sees just what the ends below cause.
  fake.log.clear();
  for (const auto& [window, after] : GetParam().ends) {
    // The clock moves before the end is reported, because the delay belongs in front of its own
    // entry.
    fake.run_for(after, 100ms);
    app.on_web_process_ended(window, false);
  }
  EXPECT_EQ(page_log(fake.log), GetParam().expected);
  EXPECT_EQ(fake.page_fault, GetParam().expected.back() == "show fault");
}

constexpr auto main_window = WindowLabel::main;
constexpr auto popover = WindowLabel::popover;

// Ends 100 ms apart in the two windows count as one, so the six reports of the second case make
// three ends and stay under the limit. Ends at 0, 10, 20 and 30 s make four within a minute: the
// fourth shows the message, and the popover's report after it reloads nothing. With 25 s between
// them, the end at 75 s has just those at 25 and 50 s within the minute before it, so five ends in
// a row still reload each time.
INSTANTIATE_TEST_SUITE_P(
    Ends, WebProcessEnds,
    testing::Values(
        EndsCase{"OneEndReloadsThatPage", {{main_window, 0ms}}, {"reload main"}},
        EndsCase{"BothWindowsHearingOneEndReloadBothAndCountOnce",
                 {{main_window, 0ms}, {popover, 100ms}, {main_window, 10s}, {popover, 100ms}, {main_window, 10s},
                  {popover, 100ms}},
                 {"reload main", "reload tray", "reload main", "reload tray", "reload main", "reload tray"}},
        EndsCase{"TheFourthWithinAMinuteIsGivenUp",
                 {{main_window, 0ms}, {main_window, 10s}, {main_window, 10s}, {main_window, 10s}, {popover, 100ms}},
                 {"reload main", "reload main", "reload main", "show fault"}},
        EndsCase{"EndsMoreThanAMinuteApartAreNotHeldAgainstIt",
                 {{main_window, 0ms}, {main_window, 25s}, {main_window, 25s}, {main_window, 25s}, {main_window, 25s}},
                 {"reload main", "reload main", "reload main", "reload main", "reload main"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, AskingForThePagesAgainReloadsBothAndCountsAfresh) {
  start();
  // Ends at 5, 10, 15 and 20 s: the fourth falls within a minute of the first and brings up the
  // message.
  for (int i = 0; i < 4; ++i) {
    fake.run_for(5s, 100ms);
    app.on_web_process_ended(WindowLabel::main, true);
  }
  ASSERT_TRUE(fake.page_fault);
  fake.log.clear();
  app.on_web_process_ended(WindowLabel::popover, false);
  EXPECT_TRUE(page_log(fake.log).empty()) << "nothing reloads once given up";

  app.on_reload_asked();
  EXPECT_FALSE(fake.page_fault);
  EXPECT_EQ(page_log(fake.log), (std::vector<std::string>{"hide fault", "reload main", "reload tray"}));
  fake.log.clear();
  // These three come 5, 10 and 15 s after the last of the four above, all within the same minute.
  // If the request had not cleared the count, the first of them would bring the message back
  // instead of a reload.
  for (int i = 0; i < 3; ++i) {
    fake.run_for(5s, 100ms);
    app.on_web_process_ended(WindowLabel::main, false);
  }
  EXPECT_EQ(page_log(fake.log), (std::vector<std::string>{"reload main", "reload main", "reload main"}));
}

// One step of a page's life as the desktop reports it, or time passing.
struct LoadStep {
  // The time matters to waits alone and the window to the other three; the helpers below fill in
  // whichever the step uses.
  enum class What { loads, paints, ends, waits } what;
  WindowLabel window = WindowLabel::main;
  std::chrono::milliseconds time{0};  // waits: how long
};

LoadStep loads(WindowLabel window) { return {LoadStep::What::loads, window}; }
LoadStep paints(WindowLabel window) { return {LoadStep::What::paints, window}; }
LoadStep ends(WindowLabel window) { return {LoadStep::What::ends, window}; }
LoadStep waits(std::chrono::milliseconds time) { return {LoadStep::What::waits, WindowLabel::main, time}; }

struct LoadCase {
  const char* name;
  std::vector<LoadStep> steps;
  // May be empty, unlike the list in EndsCase: a page left alone logs nothing.
  std::vector<std::string> expected;  // the reloads, restarts and the fault, in order
  PageFault fault = PageFault::none;
};

class PageLoads : public AppTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(PageLoads, APageThatDoesNotLoadIsLoadedAgainOnceInANewWebProcessThenGivenUp) {
  start();
  fake.log.clear();
  // Each report is made by hand, so after a reload or restart the case itself has to list the new
  // load with another loads step for it to be watched.
  for (const auto& step : GetParam().steps) {
    switch (step.what) {
      case LoadStep::What::loads: app.on_page_loading(step.window); break;
      case LoadStep::What::paints: app.on_page_ready(step.window); break;
      case LoadStep::What::ends: app.on_web_process_ended(step.window, false); break;
      case LoadStep::What::waits: fake.run_for(step.time, 100ms); break;
    }
  }
  EXPECT_EQ(page_log(fake.log), GetParam().expected);
  EXPECT_EQ(fake.page_fault_kind, GetParam().fault);
}

// A load has 20 s to paint: 19 s passes, 20 s restarts. Two cases would fail if an older load's
// watch lived on: with loads at 0 and 15 s it would fire at 20 s, though the newer load paints at
// 30 s, when it is 15 s old. In the two-window case the popover loads at 5 s and stalls at 25 s,
// although the main window has painted. In the last case the first two ends come at the same
// instant and count once, so the fault waits for the fifth report.
INSTANTIATE_TEST_SUITE_P(
    Loads, PageLoads,
    testing::Values(
        LoadCase{"APageThatPaintsInTimeIsLeftAlone", {loads(main_window), waits(19s), paints(main_window), waits(2min)}, {}},
        LoadCase{"APageThatNeverPaintsStartsAgainInANewWebProcess", {loads(main_window), waits(20s)}, {"restart pages"}},
        LoadCase{"ThePageLoadedAgainThatPaintsIsLeftAlone",
                 {loads(main_window), waits(20s), loads(main_window), waits(3s), paints(main_window), waits(2min)},
                 {"restart pages"}},
        LoadCase{"ThePageLoadedAgainThatAlsoNeverPaintsShowsTheMessage",
                 {loads(main_window), waits(20s), loads(main_window), waits(20s), loads(main_window), waits(2min)},
                 {"restart pages", "show fault"},
                 PageFault::not_loading},
        LoadCase{"AStallLongAfterTheRecoveryIsLoadedAgainOnceMore",
                 {loads(main_window), waits(20s), loads(main_window), paints(main_window), waits(10min),
                  loads(main_window), waits(20s)},
                 {"restart pages", "restart pages"}},
        LoadCase{"OnlyTheLatestLoadIsWatched",
                 {loads(main_window), waits(15s), loads(main_window), waits(15s), paints(main_window), waits(2min)},
                 {}},
        LoadCase{"EachWindowIsWatchedOnItsOwn",
                 {loads(main_window), waits(5s), loads(popover), paints(main_window), waits(20s)},
                 {"restart pages"}},
        LoadCase{"APageThatPaintedStaysPaintedWhenTheOtherStalls",
                 {loads(main_window), paints(main_window), loads(popover), waits(20s), loads(popover), waits(20s)},
                 {"restart pages", "show fault"},
                 PageFault::not_loading},
        LoadCase{"AWebProcessThatEndsWhileAPageLoadsReloadsItAndWatchesTheNewLoad",
                 {loads(main_window), waits(5s), ends(main_window), loads(main_window), waits(19s),
                  paints(main_window), waits(2min)},
                 {"reload main"}},
        LoadCase{"OnceTheCrashesAreGivenUpNoLoadIsWatched",
                 {loads(main_window), ends(main_window), ends(main_window), waits(5s), ends(main_window), waits(5s),
                  ends(main_window), waits(5s), ends(main_window), loads(main_window), waits(2min)},
                 {"reload main", "reload main", "reload main", "reload main", "show fault"},
                 PageFault::crashing}),
    [](const auto& info) { return std::string(info.param.name); });

// The request's answer depends on the fault: after crashes both windows are reloaded, while after
// pages that did not load a new web process is started.
TEST_F(AppTest, AskingAgainAfterThePagesDidNotLoadStartsThemInANewWebProcessAndWatchesAfresh) {
  start();
  app.on_page_loading(WindowLabel::main);
  fake.run_for(20s, 100ms);
  app.on_page_loading(WindowLabel::main);
  // The second stall in a row: the first one used up the single restart, so this one shows the
  // message.
  fake.run_for(20s, 100ms);
  ASSERT_EQ(fake.page_fault_kind, PageFault::not_loading);
  fake.log.clear();

  app.on_reload_asked();
  EXPECT_EQ(fake.page_fault_kind, PageFault::none);
  EXPECT_EQ(page_log(fake.log), (std::vector<std::string>{"hide fault", "restart pages"}));
  // the pages loading after the user's request may stall once more before it is given up again
  fake.log.clear();
  app.on_page_loading(WindowLabel::main);
  fake.run_for(20s, 100ms);
  app.on_page_loading(WindowLabel::main);
  fake.run_for(20s, 100ms);
  // A restart comes before the message again, which shows that the request gave back the one
  // restart. Without that, the first stall here would go straight to "show fault".
  EXPECT_EQ(page_log(fake.log), (std::vector<std::string>{"restart pages", "show fault"}));
}

}  // namespace
}  // namespace zu::test
