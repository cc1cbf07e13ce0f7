#include "app_fixture.hpp"

namespace zu::test {
namespace {

TEST_F(AppTest, SetupBuildsBothWindowsThenTheTray) {
  fake.reported_tray_rect = TrayRect{PixelRect{1800, 2, 24, 24}};
  start();
  EXPECT_EQ(fake.log, (std::vector<std::string>{"create main", "create tray", "style popover", "create tray"}));
  ASSERT_EQ(fake.created.size(), 2u);
  const WindowSpec& main = fake.created[0];
  EXPECT_EQ(main.path, "/");
  EXPECT_EQ(main.title, "ZU Rozi");
  EXPECT_EQ(std::pair(main.width, main.height), std::pair(1280.0, 800.0));
  EXPECT_EQ(main.min_size, std::make_optional(std::pair(1024.0, 700.0)));
  EXPECT_TRUE(main.centered && main.resizable && main.decorated && main.visible);
  const WindowSpec& tray = fake.created[1];
  EXPECT_EQ(tray.path, "/compact");
  EXPECT_EQ(std::pair(tray.width, tray.height), std::pair(360.0, 560.0));
  EXPECT_FALSE(tray.resizable || tray.decorated || tray.visible);
  EXPECT_TRUE(tray.always_on_top && tray.all_workspaces && tray.skip_taskbar);
  EXPECT_EQ(app.shell().tray_rect.get(), fake.reported_tray_rect);
  EXPECT_EQ(fake.tray_menu.size(), 6u);
}

TEST_F(AppTest, LaunchFlagsReachTheShell) {
  start({.compact = true, .main_visible = false, .reduce_motion = true, .slow_motion = true});
  EXPECT_FALSE(fake.window(WindowLabel::main).visible);
  // the popover opens once its page has painted, not while it loads
  EXPECT_FALSE(fake.window(WindowLabel::popover).visible);
  app.on_page_ready(WindowLabel::main);
  EXPECT_FALSE(fake.window(WindowLabel::popover).visible);
  app.on_page_ready(WindowLabel::popover);
  EXPECT_TRUE(fake.window(WindowLabel::popover).visible);
  // and only at launch
  fake.window(WindowLabel::popover).visible = false;
  app.on_page_ready(WindowLabel::popover);
  EXPECT_FALSE(fake.window(WindowLabel::popover).visible);
  EXPECT_TRUE(app.shell().force_reduce_motion.get());
  EXPECT_TRUE(app.shell().slow_motion.get());
}

TEST_F(AppTest, HiddenShowsNothingButTheTray) {
  start({.main_visible = false});
  EXPECT_FALSE(fake.window(WindowLabel::main).visible);
  EXPECT_FALSE(fake.window(WindowLabel::popover).visible);
  EXPECT_TRUE(fake.tray);
}

struct Failure {
  const char* window;
  bool tray;
  const char* error;
};

class SetupFailure : public AppTest, public testing::WithParamInterface<Failure> {};

TEST_P(SetupFailure, StopsWithTheError) {
  fake.fail_window = GetParam().window;
  fake.fail_tray = GetParam().tray;
  std::string error;
  EXPECT_FALSE(app.setup({}, &error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Setup, SetupFailure,
                         testing::Values(Failure{"main", false, "no window for main"},
                                         Failure{"tray", false, "no window for tray"},
                                         Failure{"", true, "no tray"}));

TEST_F(AppTest, ClosingTheMainWindowCollapsesItInsteadOfDestroyingIt) {
  start();
  app.on_close_requested(WindowLabel::main);
  EXPECT_TRUE(app.shell().busy.get());
  fake.finish();
  EXPECT_FALSE(fake.window(WindowLabel::main).visible);
  EXPECT_TRUE(fake.windows.contains(WindowLabel::main));
  EXPECT_FALSE(app.shell().busy.get());
}

TEST_F(AppTest, ThePopoverHidesWhenItLosesFocusUnlessAMorphRuns) {
  start();
  fake.window(WindowLabel::popover).visible = true;
  app.shell().busy.set(true);
  app.on_focus_lost(WindowLabel::popover);
  EXPECT_TRUE(fake.window(WindowLabel::popover).visible);
  EXPECT_FALSE(app.shell().last_blur_hide.get());

  app.shell().busy.set(false);
  app.on_focus_lost(WindowLabel::main);
  EXPECT_TRUE(fake.window(WindowLabel::popover).visible);
  app.on_focus_lost(WindowLabel::popover);
  EXPECT_FALSE(fake.window(WindowLabel::popover).visible);
  EXPECT_EQ(app.shell().last_blur_hide.get(), fake.now());
}

TEST_F(AppTest, HidingThePopoverOurselvesIsNotALossOfFocus) {
  start();
  fake.window(WindowLabel::popover).visible = false;
  app.on_focus_lost(WindowLabel::popover);
  EXPECT_FALSE(app.shell().last_blur_hide.get());
}

TEST_F(AppTest, LaunchingAgainBringsUpTheMainWindow) {
  start({.main_visible = false});
  app.on_reopen();
  fake.finish();
  EXPECT_TRUE(fake.window(WindowLabel::main).visible);
  EXPECT_TRUE(fake.window(WindowLabel::main).focused);
  EXPECT_EQ(fake.window(WindowLabel::main).alpha, 1);
}

TEST_F(AppTest, AnOpenPopoverFollowsTheMonitorsWhenTheyChange) {
  fake.reported_tray_rect = TrayRect{PixelRect{1880, 2, 24, 24}};
  start();
  app.show_popover();
  fake.finish();
  const Rect before = *fake.window(WindowLabel::popover).frame;
  // the screen shrinks to 1280 wide and the icon moves with the panel's end
  fake.monitors = {Monitor{{0, 0, 1280, 800}, {0, 28, 1280, 772}, 1}};
  app.shell().tray_rect.set(TrayRect{PixelRect{1240, 2, 24, 24}});
  app.on_monitors_changed();
  const Rect after = *fake.window(WindowLabel::popover).frame;
  EXPECT_NE(after.x, before.x);
  EXPECT_LE(after.x + after.width, 1280);
  // a hidden popover is placed when it next opens, not now
  fake.hide(WindowLabel::popover);
  fake.frames.clear();
  app.on_monitors_changed();
  EXPECT_TRUE(fake.frames[WindowLabel::popover].empty());
}

TEST_F(AppTest, EachPageHearsWhenItsWindowIsShownOrHidden) {
  start();
  app.on_visibility_changed(WindowLabel::popover, true);
  app.on_visibility_changed(WindowLabel::main, false);
  const auto told = events("zu-node:visibility");
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].to, WindowLabel::popover);
  EXPECT_EQ(told[0].payload, true);
  EXPECT_EQ(told[1].to, WindowLabel::main);
  EXPECT_EQ(told[1].payload, false);
}

}  // namespace
}  // namespace zu::test
