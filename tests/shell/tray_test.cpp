#include "app_fixture.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;

TrayEvent click(bool released = true, TrayEvent::Button button = TrayEvent::Button::primary) {
  return {TrayEvent::Kind::click, button, released, TrayRect{PixelRect{1000, 2, 24, 24}}};
}

class Tray : public AppTest {
 protected:
  bool popover_open() { return fake.window(WindowLabel::popover).visible; }
};

TEST_F(Tray, TheMenuIsExactlyAsDesigned) {
  const auto menu = App::tray_menu();
  ASSERT_EQ(menu.size(), 6u);
  EXPECT_EQ(menu[0].id, "open");
  EXPECT_EQ(menu[0].label, "Open ZU Rozi");
  EXPECT_EQ(menu[1].id, "compact");
  EXPECT_EQ(menu[1].label, "Show compact view");
  EXPECT_EQ(menu[2].kind, MenuItem::Kind::separator);
  EXPECT_EQ(menu[3].kind, MenuItem::Kind::submenu);
  EXPECT_EQ(menu[3].label, "Sample state (design preview)");
  EXPECT_EQ(menu[4].kind, MenuItem::Kind::separator);
  EXPECT_EQ(menu[5].id, "quit");
  EXPECT_EQ(menu[5].label, "Quit ZU Rozi");
  std::vector<std::string> states;
  for (const auto& item : menu[3].children) states.push_back(item.id + "=" + item.label);
  EXPECT_EQ(states, (std::vector<std::string>{
                        "state:firstrun=First run", "state:starting=Starting", "state:syncing=Syncing",
                        "state:running=Running and earning", "state:standby=Synced, no jobs", "state:paused=Paused",
                        "state:stopped=Error: node stopped", "state:diskfull=Error: disk full",
                        "state:offline=Error: offline", "state:update=Toggle: update available"}));
}

TEST_F(Tray, SampleStatesGoToEveryWindow) {
  start();
  app.on_menu("state:running");
  app.on_menu("state:update");
  app.on_menu("bogus");
  ASSERT_EQ(fake.emitted.size(), 2u);
  EXPECT_EQ(fake.emitted[0].event, "zu-node:sample-state");
  EXPECT_EQ(fake.emitted[0].payload, "running");
  EXPECT_EQ(fake.emitted[0].to, std::nullopt);
  EXPECT_EQ(fake.emitted[1].payload, "update");
}

TEST_F(Tray, MenuItemsOpenShowAndQuit) {
  start({.main_visible = false});
  app.on_menu("compact");
  EXPECT_TRUE(popover_open());
  fake.finish();
  app.on_menu("open");
  fake.finish();
  EXPECT_TRUE(fake.window(WindowLabel::main).visible);
  EXPECT_FALSE(popover_open());
  app.on_menu("quit");
  EXPECT_EQ(fake.quit_status, 0);
}

TEST_F(Tray, EveryEventRemembersTheIconButOnlyAReleasedPrimaryClickActs) {
  start();
  for (const auto& event :
       {click(false), click(true, TrayEvent::Button::secondary), click(true, TrayEvent::Button::middle),
        TrayEvent{TrayEvent::Kind::scroll, TrayEvent::Button::primary, true, TrayRect{PixelRect{7, 2, 24, 24}}, 1},
        TrayEvent{TrayEvent::Kind::scroll, TrayEvent::Button::primary, true, TrayRect{PixelRect{9, 2, 24, 24}}, -1}}) {
    app.on_tray_event(event);
    EXPECT_FALSE(popover_open());
    EXPECT_EQ(app.shell().tray_rect.get(), event.rect);
  }
  app.on_tray_event(click());
  EXPECT_TRUE(popover_open());
}

TEST_F(Tray, TwoClicksASecondApartOpenThenClose) {
  start();
  app.on_tray_event(click());
  EXPECT_TRUE(popover_open());
  fake.run_for(1000ms);
  // the popover kept the focus: the second click hides it
  app.on_tray_event(click());
  EXPECT_FALSE(popover_open());
  fake.run_for(1000ms);
  app.on_tray_event(click());
  fake.run_for(1000ms);
  // this time the click takes the focus first: the popover hides, and the click does not bring it back
  app.on_focus_lost(WindowLabel::popover);
  fake.run_for(5ms);
  app.on_tray_event(click());
  EXPECT_FALSE(popover_open());
}

TEST_F(Tray, AClickSoonAfterAFocusLossDoesNotReopen) {
  start();
  app.on_tray_event(click());
  fake.finish();
  app.on_focus_lost(WindowLabel::popover);
  fake.run_for(100ms);
  app.on_tray_event(click());
  EXPECT_FALSE(popover_open());
  fake.run_for(300ms);
  app.on_tray_event(click());
  EXPECT_TRUE(popover_open());
}

TEST_F(Tray, NothingOpensWhileAMorphRuns) {
  start();
  app.shell().busy.set(true);
  app.on_tray_event(click());
  app.on_menu("compact");
  app.show_popover();
  EXPECT_FALSE(popover_open());
  EXPECT_TRUE(fake.emitted.empty());
}

TEST_F(Tray, ThePopoverOpensUnderTheIcon) {
  start();
  app.on_tray_event(click());
  fake.finish();
  EXPECT_EQ(fake.window(WindowLabel::popover).frame, (Rect{832, 32, 360, 560}));
  EXPECT_TRUE(fake.window(WindowLabel::popover).focused);
}

TEST_F(Tray, WithoutAFrameThePopoverIsJustShown) {
  start();
  fake.monitors.clear();
  fake.window(WindowLabel::popover).frame.reset();
  app.show_popover();
  EXPECT_TRUE(popover_open());
  EXPECT_TRUE(fake.window(WindowLabel::popover).focused);
  EXPECT_TRUE(fake.emitted.empty());
}


TEST_F(Tray, APressOnTheIconClosesThePopoverAndItsReleaseNeverReopensIt) {
  start({.main_visible = false});
  app.on_tray_event(click());
  fake.finish();
  ASSERT_TRUE(popover_open());
  // a slow click: the button held well past the guard against a click that took the focus
  for (const auto held : {50ms, 400ms, 2000ms}) {
    SCOPED_TRACE(held.count());
    app.on_tray_event(click(false));
    EXPECT_FALSE(popover_open()) << "the press closes it";
    fake.run_for(held, 10ms);
    app.on_tray_event(click());
    fake.finish();
    EXPECT_FALSE(popover_open()) << "the release of the same click";
    fake.run_for(300ms, 10ms);
    app.on_tray_event(click(false));
    app.on_tray_event(click());
    fake.finish();
    EXPECT_TRUE(popover_open()) << "the next click opens it";
  }
}

TEST_F(Tray, AClickWhoseReleaseWasLostStillLetsTheNextOneOpen) {
  start({.main_visible = false});
  app.on_tray_event(click());
  fake.finish();
  app.on_tray_event(click(false));  // closes; its release went elsewhere
  ASSERT_FALSE(popover_open());
  fake.run_for(500ms, 10ms);
  app.on_tray_event(click(false));
  app.on_tray_event(click());
  fake.finish();
  EXPECT_TRUE(popover_open());
}

// A press somewhere while the popover shows, as a desktop without focus for it reports it.
struct OutsideCase {
  const char* name;
  OutsidePress press;
  bool hidden_at_press;    // the press itself hides it (the icon's own press)
  bool hidden_at_release;  // hidden once the button is up
  bool icon_in_points = false;  // the tray gave the icon's rectangle in points, not pixels
};

class OutsidePresses : public Tray, public testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsidePresses, APressAwayHidesThePopoverAtItsReleaseAndThePressOnTheIconAtOnce) {
  start({.main_visible = false});
  fake.reported_tray_rect = GetParam().icon_in_points ? TrayRect{Rect{1000, 2, 24, 24}} : TrayRect{PixelRect{1000, 2, 24, 24}};
  app.on_tray_event(click());
  fake.finish();
  ASSERT_TRUE(popover_open());

  OutsidePress press = GetParam().press;
  EXPECT_EQ(app.on_outside_press(press), GetParam().hidden_at_press) << "taken as the icon's press";
  EXPECT_EQ(popover_open(), !GetParam().hidden_at_press);
  fake.run_for(100ms, 10ms);
  press.released = true;
  app.on_outside_press(press);
  if (GetParam().hidden_at_press) app.on_tray_event(click());  // the icon's release, after the grab went
  fake.finish();
  EXPECT_EQ(popover_open(), !GetParam().hidden_at_release);

  if (GetParam().hidden_at_release && !GetParam().hidden_at_press) {
    // the click went elsewhere: one on the icon right after is the same turn away, not a reopen
    app.on_tray_event(click());
    fake.finish();
    EXPECT_FALSE(popover_open());
  }
}

constexpr auto secondary = TrayEvent::Button::secondary;

INSTANTIATE_TEST_SUITE_P(
    Presses, OutsidePresses,
    testing::Values(OutsideCase{"OnTheDesktop", {{500, 500}}, false, true},
                    OutsideCase{"OnAPanelBesideTheIcon", {{990, 10}}, false, true},
                    OutsideCase{"OnTheIcon", {{1010, 10}}, true, true},
                    OutsideCase{"OnTheIconsLastPixel", {{1023, 25}}, true, true},
                    OutsideCase{"JustPastTheIcon", {{1024, 10}}, false, true},
                    OutsideCase{"OnTheIconWithTheSecondaryButton", {{1010, 10}, secondary}, false, true},
                    OutsideCase{"OnAnIconGivenInPoints", {{1010, 10}}, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tray, AReleaseWithoutItsPressOrAPressWhileHiddenDoesNothing) {
  start({.main_visible = false});
  app.on_outside_press({{500, 500}, TrayEvent::Button::primary, false});  // nothing shows
  app.on_tray_event(click());
  fake.finish();
  ASSERT_TRUE(popover_open());
  app.on_outside_press({{500, 500}, TrayEvent::Button::primary, true});
  fake.finish();
  EXPECT_TRUE(popover_open()) << "the release of a press made while it was hidden";
}

struct DesktopCase {
  const char* current_desktop;
  bool opens_menu;
};

class MenuOrder : public testing::TestWithParam<DesktopCase> {};

TEST_P(MenuOrder, WhereALeftClickOpensTheMenuThePopoverIsItsFirstEntry) {
  const auto& [desktop, opens_menu] = GetParam();
  EXPECT_EQ(primary_click_opens_menu(desktop), opens_menu) << desktop;
  const auto menu = App::tray_menu(primary_click_opens_menu(desktop));
  ASSERT_EQ(menu.size(), 6u);
  EXPECT_EQ(menu[0].id, opens_menu ? "compact" : "open") << desktop;
  EXPECT_EQ(menu[1].id, opens_menu ? "open" : "compact") << desktop;
  EXPECT_EQ(menu[5].id, "quit");
}

INSTANTIATE_TEST_SUITE_P(Desktops, MenuOrder,
                         testing::Values(DesktopCase{"GNOME", true}, DesktopCase{"ubuntu:GNOME", true},
                                         DesktopCase{"GNOME-Classic:GNOME", true}, DesktopCase{"gnome", true},
                                         DesktopCase{"KDE", false}, DesktopCase{"XFCE", false},
                                         DesktopCase{"X-Cinnamon", false}, DesktopCase{"GNOME-Flashback", false},
                                         DesktopCase{"GNOMEX", false}, DesktopCase{"", false},
                                         DesktopCase{":", false}));

// Started in the tray, on a desktop where no tray shows the icon: the app must not run unseen.
class WithoutATrayHost : public Tray {
 protected:
  void start_hidden(bool host) {
    fake.tray_host = host;
    start({.main_visible = false});
  }
  const FakeWindow& main() { return fake.window(WindowLabel::main); }
};

TEST_F(WithoutATrayHost, AfterTheGraceTheMainWindowWaitsMinimisedAndOneNotificationSaysSo) {
  start_hidden(false);
  fake.run_for(tray_host_grace - 100ms, 100ms);
  EXPECT_FALSE(main().visible) << "a panel may still come within the grace";
  EXPECT_TRUE(fake.notifications.empty());
  fake.run_for(200ms, 100ms);
  EXPECT_TRUE(main().visible);
  EXPECT_TRUE(main().minimized);
  ASSERT_EQ(fake.notifications.size(), 1u);
  EXPECT_EQ(fake.notifications[0].title, "ZU Rozi is running");
  EXPECT_EQ(fake.notifications[0].action, "open");
  fake.run_for(60s, 1s);
  EXPECT_EQ(fake.notifications.size(), 1u) << "said once";

  app.on_notification("open");
  fake.finish();
  EXPECT_TRUE(main().visible);
  EXPECT_FALSE(main().minimized);
}

TEST_F(WithoutATrayHost, NothingHappensWhereATrayShowsTheIconOrAWindowShows) {
  start_hidden(true);
  fake.run_for(tray_host_grace + 1s, 100ms);
  EXPECT_FALSE(main().visible);
  EXPECT_TRUE(fake.notifications.empty());
}

TEST_F(WithoutATrayHost, APanelThatComesWithinTheGraceIsEnough) {
  start_hidden(false);
  fake.run_for(2s, 100ms);
  fake.tray_host = true;
  fake.run_for(tray_host_grace, 100ms);
  EXPECT_FALSE(main().visible);
  EXPECT_TRUE(fake.notifications.empty());
}

TEST_F(WithoutATrayHost, AStartWithTheWindowShownNeedsNoNotification) {
  fake.tray_host = false;
  start();
  fake.run_for(tray_host_grace + 1s, 100ms);
  EXPECT_TRUE(fake.notifications.empty());
  EXPECT_FALSE(main().minimized);
}

TEST_F(WithoutATrayHost, ClosingTheMainWindowMinimisesItInsteadOfHidingIt) {
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host ? "with a tray host" : "without one");
    FakePlatform desk;
    desk.monitors = fake.monitors;
    desk.tray_host = host;
    App other{desk, AppConfig{"zu://app", wallet, {}, {}}};
    std::string error;
    ASSERT_TRUE(other.setup({}, &error)) << error;
    desk.finish();
    other.on_close_requested(WindowLabel::main);
    desk.finish();
    EXPECT_EQ(desk.window(WindowLabel::main).visible, !host);
    EXPECT_EQ(desk.window(WindowLabel::main).minimized, !host);
    EXPECT_FALSE(desk.quit_status.has_value());
  }
}

}  // namespace
}  // namespace zu::test
