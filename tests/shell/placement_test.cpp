#include "app_fixture.hpp"
#include "lib/placement.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;

class Placement : public AppTest {
 protected:
  Rect place(std::optional<TrayRect> tray) {
    app.shell().tray_rect.set(tray);
    place_popover(fake, app.shell());
    return *fake.window(WindowLabel::tray).frame;
  }
};

TEST_F(Placement, CentresUnderTheIconSixPointsBelow) {
  start();
  EXPECT_EQ(place(TrayRect{{1000, 2, 24, 24}, true}), (Rect{1012 - 180, 32, 360, 560}));
  EXPECT_TRUE(place_popover_frame(TrayRect{{1000, 2, 24, 24}, true}, 560, fake).anchored);
}

TEST_F(Placement, StaysSixPointsInsideTheRightEdgeAtScaleTwo) {
  fake.monitors = {Monitor{{0, 0, 2880, 1800}, {0, 50, 2880, 1750}, 2}};
  start();
  const Rect physical = place(TrayRect{{2850, 4, 40, 40}, true});
  EXPECT_EQ(physical.x + physical.width, 1440 - 6);
  EXPECT_EQ(physical.y, (4 + 40 + 12) / 2.0);
  // the same icon reported in logical points lands in the same place
  EXPECT_EQ(place(TrayRect{{1425, 2, 20, 20}, false}), physical);
}

TEST_F(Placement, FallsBackToTheTopRightOfTheWorkArea) {
  start();
  const Rect expected{1920 - 360 - 8, 28 + 8, 360, 560};
  EXPECT_EQ(place(std::nullopt), expected);
  EXPECT_FALSE(place_popover_frame(std::nullopt, 560, fake).anchored);
  // an icon more than 60 points below the top of its monitor is not in a panel
  EXPECT_EQ(place(TrayRect{{500, 61, 24, 24}, false}), expected);
  EXPECT_NE(place(TrayRect{{500, 60, 24, 24}, false}), expected);
  // nor is one outside every monitor
  EXPECT_EQ(place(TrayRect{{5000, 2, 24, 24}, true}), expected);
}

TEST_F(Placement, OpensAboveAnIconInABottomPanel) {
  fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1044}, 1}};
  start();
  EXPECT_EQ(place(TrayRect{{1500, 1050, 24, 30}, true}), (Rect{1512 - 180, 1050 - 6 - 560, 360, 560}));
  // and keeps it on the screen near the right edge
  EXPECT_EQ(place(TrayRect{{1900, 1050, 24, 30}, true}).x, 1920 - 360 - 6);
}

TEST_F(Placement, AboveABottomPanelItGrowsUpwardsKeepingItsGap) {
  fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1044}, 1}};
  start();
  app.shell().tray_rect.set(TrayRect{{1500, 1050, 24, 30}, true});
  app.show_popover();
  fake.run_for(100ms);
  app.command("fit_popover", {{"height", 400}});
  fake.finish();
  // the bottom edge stays 6 points above the icon, during the open and after it
  EXPECT_EQ(fake.window(WindowLabel::tray).frame, (Rect{1332, 1050 - 6 - 400, 360, 400}));
  app.command("fit_popover", {{"height", 500}});
  fake.drain();
  EXPECT_EQ(fake.window(WindowLabel::tray).frame, (Rect{1332, 1050 - 6 - 500, 360, 500}));
}

TEST_F(Placement, UsesTheHeightThePageAskedFor) {
  start();
  app.command("fit_popover", {{"height", 400}});
  fake.drain();
  EXPECT_EQ(place(TrayRect{{1000, 2, 24, 24}, true}), (Rect{832, 32, 360, 400}));
}

TEST_F(Placement, KeepsThePopoverOnTheIconsMonitor) {
  fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1},
                   Monitor{{1920, 0, 1280, 1024}, {1920, 28, 1280, 996}, 1}};
  start();
  // at the left edge of the second monitor the popover does not reach back onto the first
  EXPECT_EQ(place(TrayRect{{1925, 2, 24, 24}, true}).x, 1920 + 6);
}

TEST_F(Placement, WithoutAnyMonitorTheWindowStaysWhereItIs) {
  fake.monitors.clear();
  start();
  const auto before = fake.window(WindowLabel::tray).frame;
  EXPECT_FALSE(place_popover(fake, app.shell()));
  EXPECT_EQ(fake.window(WindowLabel::tray).frame, before);
}

TEST(IconTarget, SitsTenPointsAboveThePopover) {
  EXPECT_EQ(icon_target({1000, 40, 360, 560}, true), (Rect{1168, 14, 24, 16}));
  EXPECT_EQ(icon_target({1000, 40, 360, 560}, false), (Rect{1324, 14, 24, 16}));
}

}  // namespace
}  // namespace zu::test
