/*
 * Checks where the popover lands for a given tray position, monitor layout and scale. Most tests
 * set the fake's monitors, call start(), then feed a tray rectangle through the shell's state into
 * place_popover and read the frame back from the fake window; others call place_popover_frame
 * directly to see whether the result is anchored to the icon and whether it sits above it.
 * Monitors and PixelRect values are in physical pixels, while window frames and plain Rect values
 * are in logical points, so the expected numbers at scale two are halved.
 */
#include "app_fixture.hpp"
#include "lib/placement.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;

class Placement : public AppTest {
 protected:
  // Goes through the shell's stored tray rectangle, as the app does, so the popover's height is
  // the one the shell holds at that moment. The frame is dereferenced unchecked, so a monitor must
  // be present or the window must already have a frame.
  Rect place(std::optional<TrayRect> tray) {
    app.shell().tray_rect.set(tray);
    place_popover(fake, app.shell());
    return *fake.window(WindowLabel::popover).frame;
  }
};

// The icon's centre is 1000 + 12 = 1012, and half the popover's width is 180, which gives x = 832.
// Its bottom edge is 2 + 24 = 26, and the gap of 6 gives y = 32.
TEST_F(Placement, CentresUnderTheIconSixPointsBelow) {
  start();
  EXPECT_EQ(place(TrayRect{PixelRect{1000, 2, 24, 24}}), (Rect{1012 - 180, 32, 360, 560}));
  EXPECT_TRUE(place_popover_frame(TrayRect{PixelRect{1000, 2, 24, 24}}, 560, fake).anchored);
}

// Centred under the icon, at 1435 points, the popover would reach 1615 on a screen 1440 points
// wide, so it is pushed left until its right edge is at 1434. The gap of 6 points is 12 pixels,
// hence y = (4 + 40 + 12) / 2 = 28.
TEST_F(Placement, StaysSixPointsInsideTheRightEdgeAtScaleTwo) {
  fake.monitors = {Monitor{{0, 0, 2880, 1800}, {0, 50, 2880, 1750}, 2}};
  start();
  const Rect physical = place(TrayRect{PixelRect{2850, 4, 40, 40}});
  EXPECT_EQ(physical.x + physical.width, 1440 - 6);
  EXPECT_EQ(physical.y, (4 + 40 + 12) / 2.0);
  // the same icon reported in logical points lands in the same place
  EXPECT_EQ(place(TrayRect{Rect{1425, 2, 20, 20}}), physical);
}

// The corner is taken from the work area with a margin of 8, so the 28-point panel at the top
// moves it down to y = 36.
TEST_F(Placement, FallsBackToTheTopRightOfTheWorkArea) {
  start();
  const Rect expected{1920 - 360 - 8, 28 + 8, 360, 560};
  EXPECT_EQ(place(std::nullopt), expected);
  EXPECT_FALSE(place_popover_frame(std::nullopt, 560, fake).anchored);
  // an icon more than 60 points below the top of its monitor is not in a panel
  EXPECT_EQ(place(TrayRect{Rect{500, 61, 24, 24}}), expected);
  // The limit itself still counts as in the panel: 60 is accepted where 61 is not.
  EXPECT_NE(place(TrayRect{Rect{500, 60, 24, 24}}), expected);
  // nor is one outside every monitor
  EXPECT_EQ(place(TrayRect{PixelRect{5000, 2, 24, 24}}), expected);
}

// Below the icon there is no room, so the popover's bottom edge goes 6 above the icon's top: 1050
// - 6 - 560 = 484. For the second icon, centring would give x = 1732, and the right edge limits it
// to 1554.
TEST_F(Placement, OpensAboveAnIconInABottomPanel) {
  fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1044}, 1}};
  start();
  EXPECT_EQ(place(TrayRect{PixelRect{1500, 1050, 24, 30}}), (Rect{1512 - 180, 1050 - 6 - 560, 360, 560}));
  // and keeps it on the screen near the right edge
  EXPECT_EQ(place(TrayRect{PixelRect{1900, 1050, 24, 30}}).x, 1920 - 360 - 6);
}

// Above an icon, a change of height has to move y as well: 484 at height 560 becomes 644 at 400
// and 544 at 500. Keeping the top edge fixed, as under a top panel, would open a gap or cover the
// icon.
TEST_F(Placement, AboveABottomPanelItGrowsUpwardsKeepingItsGap) {
  fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1044}, 1}};
  start();
  app.shell().tray_rect.set(TrayRect{PixelRect{1500, 1050, 24, 30}});
  app.show_popover();
  fake.run_for(100ms);
  app.command("fit_popover", {{"height", 400}});
  fake.finish();
  // the bottom edge stays 6 points above the icon, during the open and after it
  EXPECT_EQ(fake.window(WindowLabel::popover).frame, (Rect{1332, 1050 - 6 - 400, 360, 400}));
  // The open has ended by now, so draining the main thread's queue is enough to apply this height.
  app.command("fit_popover", {{"height", 500}});
  fake.drain();
  EXPECT_EQ(fake.window(WindowLabel::popover).frame, (Rect{1332, 1050 - 6 - 500, 360, 500}));
}

TEST_F(Placement, UsesTheHeightThePageAskedFor) {
  start();
  app.command("fit_popover", {{"height", 400}});
  // The command only queues the new height for the main thread; without this drain the placement
  // would still use the old one.
  fake.drain();
  EXPECT_EQ(place(TrayRect{PixelRect{1000, 2, 24, 24}}), (Rect{832, 32, 360, 400}));
}

// Centring on the icon gives 1937 - 180 = 1757, which lies on the first monitor, so the clamp has
// to use the edges of the icon's own monitor.
TEST_F(Placement, KeepsThePopoverOnTheIconsMonitor) {
  fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1},
                   Monitor{{1920, 0, 1280, 1024}, {1920, 28, 1280, 996}, 1}};
  start();
  // at the left edge of the second monitor the popover does not reach back onto the first
  EXPECT_EQ(place(TrayRect{PixelRect{1925, 2, 24, 24}}).x, 1920 + 6);
}

// With no monitor there is nothing to measure against: place_popover returns false and leaves the
// frame untouched.
TEST_F(Placement, WithoutAnyMonitorTheWindowStaysWhereItIs) {
  fake.monitors.clear();
  start();
  const auto before = fake.window(WindowLabel::popover).frame;
  EXPECT_FALSE(place_popover(fake, app.shell()));
  EXPECT_EQ(fake.window(WindowLabel::popover).frame, before);
}

// With true the target is centred on the popover: 1000 + 180 - 12 = 1168. With false it ends 12
// points short of the right edge: 1360 - 12 - 24 = 1324. Its height of 16 from y = 14 ends at 30,
// ten above the popover's top.
TEST(IconTarget, SitsTenPointsAboveThePopover) {
  EXPECT_EQ(icon_target({1000, 40, 360, 560}, true), (Rect{1168, 14, 24, 16}));
  EXPECT_EQ(icon_target({1000, 40, 360, 560}, false), (Rect{1324, 14, 24, 16}));
}


// A tray that gives only the pointer's position: the popover goes beside the panel.
struct PointCase {
  const char* name;
  std::vector<Monitor> monitors;
  Rect point;  // zero size
  // Whether the point is handed over as pixels or as logical points; the monitors are in pixels
  // either way.
  bool physical;
  Rect expected;  // logical points
  bool above;
};

class PlacementFromAPoint : public AppTest, public testing::WithParamInterface<PointCase> {};

TEST_P(PlacementFromAPoint, SitsBesideThePanelInsideTheWorkArea) {
  const PointCase& c = GetParam();
  fake.monitors = c.monitors;
  start();
  const TrayRect given = c.physical ? TrayRect{PixelRect{c.point.x, c.point.y, 0, 0}} : TrayRect{c.point};
  const auto placed = place_popover_frame(given, 560, fake);
  ASSERT_TRUE(placed.frame);
  EXPECT_EQ(*placed.frame, c.expected);
  EXPECT_TRUE(placed.anchored);
  EXPECT_EQ(placed.above, c.above);
  // the point (the icon under the pointer) stays uncovered
  const auto m = fake.monitor_at({c.point.x * (c.physical ? 1 : c.monitors[0].scale),
                                  c.point.y * (c.physical ? 1 : c.monitors[0].scale)});
  // The checks below are done in pixels. A logical point was converted with the first monitor's
  // scale, which holds for these cases because those with two monitors have scale 1 on both.
  ASSERT_TRUE(m);
  const double s = m->scale, px = c.point.x * (c.physical ? 1 : s), py = c.point.y * (c.physical ? 1 : s);
  const Rect& f = *placed.frame;
  // The comparison includes the edges, so a popover that merely touches the point fails too.
  EXPECT_FALSE(px >= f.x * s && px <= (f.x + f.width) * s && py >= f.y * s && py <= (f.y + f.height) * s);
  // and the popover lies inside the work area
  const PixelRect& wa = m->work_area;
  EXPECT_GE(f.x * s, wa.x);
  EXPECT_GE(f.y * s, wa.y);
  EXPECT_LE((f.x + f.width) * s, wa.x + wa.width);
  EXPECT_LE((f.y + f.height) * s, wa.y + wa.height);
}

// Its work area is the whole monitor, as on a desktop whose panels reserve no space.
const Monitor full_hd{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1};
Monitor with_work_area(Monitor m, PixelRect work_area) {
  m.work_area = work_area;
  return m;
}

// A top or bottom panel centres the popover on the point's x, a side panel on its y, and the
// result is then kept 6 points inside the work area. LeftPanelMiddle gives 540 - 280 = 260, while
// LeftPanelBottom would give 780 and is held at 514. The gap is measured from the panel's inner
// edge, 31 + 6 = 37 at the top; in the NoStrut cases there is no such edge, so it is measured from
// the point itself, 15 + 6 = 21.
INSTANTIATE_TEST_SUITE_P(
    Placement, PlacementFromAPoint,
    testing::Values(
        PointCase{"TopPanelRightEnd", {with_work_area(full_hd, {0, 31, 1920, 1049})}, {1900, 15, 0, 0}, false,
                  {1554, 37, 360, 560}, false},
        PointCase{"TopPanelMiddle", {with_work_area(full_hd, {0, 31, 1920, 1049})}, {960, 15, 0, 0}, false,
                  {780, 37, 360, 560}, false},
        PointCase{"TopPanelLeftEnd", {with_work_area(full_hd, {0, 31, 1920, 1049})}, {10, 15, 0, 0}, false,
                  {6, 37, 360, 560}, false},
        PointCase{"BottomPanelRightEnd", {with_work_area(full_hd, {0, 0, 1920, 1049})}, {1900, 1065, 0, 0}, false,
                  {1554, 1049 - 6 - 560, 360, 560}, true},
        PointCase{"BottomPanelLeftEnd", {with_work_area(full_hd, {0, 0, 1920, 1049})}, {3, 1079, 0, 0}, false,
                  {6, 1049 - 6 - 560, 360, 560}, true},
        PointCase{"LeftPanelBottom", {with_work_area(full_hd, {40, 0, 1880, 1080})}, {20, 1060, 0, 0}, false,
                  {46, 1080 - 6 - 560, 360, 560}, false},
        PointCase{"LeftPanelMiddle", {with_work_area(full_hd, {40, 0, 1880, 1080})}, {20, 540, 0, 0}, false,
                  {46, 260, 360, 560}, false},
        PointCase{"LeftPanelTop", {with_work_area(full_hd, {40, 0, 1880, 1080})}, {20, 10, 0, 0}, false,
                  {46, 6, 360, 560}, false},
        PointCase{"RightPanelMiddle", {with_work_area(full_hd, {0, 0, 1880, 1080})}, {1900, 540, 0, 0}, false,
                  {1880 - 6 - 360, 260, 360, 560}, false},
        PointCase{"ScaleTwoLogicalPoint", {Monitor{{0, 0, 2880, 1800}, {0, 62, 2880, 1738}, 2}}, {1430, 15, 0, 0},
                  false, {1074, 37, 360, 560}, false},
        PointCase{"ScaleTwoPhysicalPoint", {Monitor{{0, 0, 2880, 1800}, {0, 62, 2880, 1738}, 2}}, {2860, 30, 0, 0},
                  true, {1074, 37, 360, 560}, false},
        PointCase{"ScaleTwoBottomMiddle", {Monitor{{0, 0, 2880, 1800}, {0, 0, 2880, 1738}, 2}}, {720, 890, 0, 0},
                  false, {540, (1738 - 12 - 1120) / 2.0, 360, 560}, true},
        PointCase{"SecondMonitorLeftEnd",
                  {with_work_area(full_hd, {0, 0, 1920, 1049}), Monitor{{1920, 0, 1280, 1024}, {1920, 31, 1280, 993}, 1}},
                  {1930, 10, 0, 0}, false, {1926, 37, 360, 560}, false},
        PointCase{"SecondMonitorRightEnd",
                  {with_work_area(full_hd, {0, 0, 1920, 1049}), Monitor{{1920, 0, 1280, 1024}, {1920, 31, 1280, 993}, 1}},
                  {3190, 10, 0, 0}, false, {3200 - 6 - 360, 37, 360, 560}, false},
        PointCase{"FirstMonitorBottomPanel",
                  {with_work_area(full_hd, {0, 0, 1920, 1049}), Monitor{{1920, 0, 1280, 1024}, {1920, 31, 1280, 993}, 1}},
                  {1910, 1070, 0, 0}, false, {1554, 483, 360, 560}, true},
        PointCase{"NoStrutTop", {full_hd}, {960, 15, 0, 0}, false, {780, 21, 360, 560}, false},
        PointCase{"NoStrutBottom", {full_hd}, {960, 1070, 0, 0}, false, {780, 1070 - 6 - 560, 360, 560}, true}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// A host that gives the point in its own panel's coordinates: a point inside a work area
// that leaves panels out is on no panel, and the pointer, which clicked the icon, says where it is.
TEST_F(Placement, APointOnNoPanelGivesWayToThePointer) {
  fake.monitors = {with_work_area(full_hd, {0, 0, 1920, 1050})};  // a 30-point panel at the bottom
  start();
  struct Case {
    const char* what;
    Rect point;
    std::optional<PixelPoint> pointer;
    Rect expected;
  };
  const Rect bottom_right{1920 - 6 - 360, 1050 - 6 - 560, 360, 560};
  // The pointer is consulted only when the given point is on no panel: the second case has a
  // pointer at {10, 500} that must be ignored. At 1905 centring would give x = 1725, so the right
  // edge limits it to 1554.
  for (const Case& c : {
           Case{"the applet's own corner, the pointer on the icon", {0, 30, 0, 0}, {{1905, 1065}}, bottom_right},
           Case{"a point on the panel is taken as it is", {1905, 1065, 0, 0}, {{10, 500}}, bottom_right},
           Case{"off every monitor, the pointer on the icon", {-4000, 30, 0, 0}, {{1905, 1065}}, bottom_right},
           Case{"on no panel, and no pointer to ask: the top-right corner", {0, 30, 0, 0}, std::nullopt,
                {1920 - 360 - 8, 8, 360, 560}},
       }) {
    SCOPED_TRACE(c.what);
    fake.pointer = c.pointer;
    EXPECT_EQ(place(TrayRect{c.point}), c.expected);
  }
}

// The work area covers the whole monitor here, so only nearness to an edge could suggest a panel,
// and the middle of the screen is near none.
TEST_F(Placement, APointAwayFromEveryPanelFallsBackToTheTopRight) {
  fake.monitors = {full_hd};
  start();
  const auto placed = place_popover_frame(TrayRect{Rect{960, 540, 0, 0}}, 560, fake);
  EXPECT_FALSE(placed.anchored);
  EXPECT_EQ(placed.frame, (Rect{1920 - 360 - 8, 8, 360, 560}));
}

}  // namespace
}  // namespace zu::test
