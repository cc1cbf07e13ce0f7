// What the core decides about its pages: where they may go, and what follows when the web
// process under them ends.
#include "app_fixture.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;

struct NavigationCase {
  const char* uri;
  bool allowed;
};

class Navigation : public AppTest, public testing::WithParamInterface<NavigationCase> {};

// The answer is on_navigation's return value alone, so the test never calls start(). The address
// is streamed into the failure message because the generated test names carry only an index.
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
  std::chrono::milliseconds after;
};

struct EndsCase {
  const char* name;
  std::vector<End> ends;
  // Needs at least one entry, since the test reads back() to tell whether the fault should be
  // showing.
  std::vector<std::string> expected;  // the reloads and the fault, in order
};

class WebProcessEnds : public AppTest, public testing::WithParamInterface<EndsCase> {};

// Keeps the entries about reloads and the fault message in their logged order and drops the rest,
// so unrelated log lines cannot break a comparison.
std::vector<std::string> page_log(const std::vector<std::string>& log) {
  std::vector<std::string> pages;
  for (const auto& entry : log)
    if (entry.starts_with("reload ") || entry.ends_with(" fault")) pages.push_back(entry);
  return pages;
}

// The log is cleared after start() so that only reactions to the ends are compared. Each pause
// runs on the virtual clock before its end is reported.
TEST_P(WebProcessEnds, ReloadUntilItKeepsEndingThenShowTheMessage) {
  start();
  fake.log.clear();
  for (const auto& [window, after] : GetParam().ends) {
    fake.run_for(after, 100ms);
    app.on_web_process_ended(window, false);
  }
  EXPECT_EQ(page_log(fake.log), GetParam().expected);
  EXPECT_EQ(fake.page_fault, GetParam().expected.back() == "show fault");
}

constexpr auto main_window = WindowLabel::main;
constexpr auto popover = WindowLabel::popover;

// In the second case six reports arrive, but each pair 100 ms apart counts as one end, so three
// ends stay under the limit. In the third the ends fall at 0, 10, 20 and 30 s: the fourth shows
// the fault, and the popover's report after it reloads nothing. In the last, four ends in a row
// span 75 s, so a minute never holds four.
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

// Four ends 5 s apart bring up the fault. They are reported with true here and with false in the
// cases above, and both count.
TEST_F(AppTest, AskingForThePagesAgainReloadsBothAndCountsAfresh) {
  start();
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
  // These three ends still fall within a minute of the first four, so they reload only because
  // asking for the pages emptied the count.
  for (int i = 0; i < 3; ++i) {
    fake.run_for(5s, 100ms);
    app.on_web_process_ended(WindowLabel::main, false);
  }
  EXPECT_EQ(page_log(fake.log), (std::vector<std::string>{"reload main", "reload main", "reload main"}));
}

}  // namespace
}  // namespace zu::test
