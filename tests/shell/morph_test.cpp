#include <random>

#include "app_fixture.hpp"
#include "motion/animator.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

constexpr Rect main_frame{320, 140, 1280, 800};
constexpr Rect popover_frame{832, 32, 360, 560};

class MorphTest : public AppTest {
 protected:
  // The popover showing under the icon, the main window hidden at its own frame.
  void popover_up() {
    fake.reported_tray_rect = TrayRect{PixelRect{1000, 2, 24, 24}};
    start({.main_visible = false});
    fake.window(WindowLabel::main).frame = main_frame;
    app.show_popover();
    fake.finish();
    ASSERT_TRUE(fake.window(WindowLabel::popover).visible);
    fake.emitted.clear();
    fake.frames.clear();
    fake.alphas.clear();
  }

  Ms since(MonoClock::time_point t0, MonoClock::time_point t) {
    return std::chrono::duration_cast<Ms>(t - t0);
  }

  // The first instant at which a window was given this alpha or less.
  std::optional<MonoClock::time_point> first_alpha_at_most(WindowLabel window, double alpha) {
    for (const auto& [at, a] : fake.alphas[window])
      if (a <= alpha) return at;
    return std::nullopt;
  }
};

TEST_F(MorphTest, ThePopoverOpensWithAScaleAndFade) {
  fake.reported_tray_rect = TrayRect{PixelRect{1000, 2, 24, 24}};
  start();
  app.show_popover();
  ASSERT_EQ(fake.emitted.size(), 1u);
  EXPECT_EQ(fake.emitted[0].payload.dump(), R"({"window":"tray","kind":"open","width":360.0,"height":560.0,"ms":200})");
  // it starts at 96 %, centred, with the top edge in place, transparent
  ASSERT_FALSE(fake.frames[WindowLabel::popover].empty());
  const Rect start_frame = fake.frames[WindowLabel::popover].back();
  EXPECT_NEAR(start_frame.x, 832 + 7.2, 1e-9);
  EXPECT_EQ(start_frame.y, 32);
  EXPECT_NEAR(start_frame.width, 345.6, 1e-9);
  EXPECT_NEAR(start_frame.height, 537.6, 1e-9);
  EXPECT_EQ(fake.window(WindowLabel::popover).alpha, 0);
  EXPECT_TRUE(fake.window(WindowLabel::popover).visible);
  EXPECT_FALSE(app.shell().busy.get());

  // the page asks for a new height mid-way: applied at once and again at the end
  fake.run_for(100ms);
  app.command("fit_popover", {{"height", 400}});
  fake.finish();
  EXPECT_EQ(fake.window(WindowLabel::popover).frame, (Rect{832, 32, 360, 400}));
  EXPECT_EQ(fake.window(WindowLabel::popover).alpha, 1);
  ASSERT_EQ(fake.emitted.size(), 2u);
  EXPECT_EQ(fake.emitted[1].event, "zu-node:morph-end");
  EXPECT_EQ(fake.emitted[1].payload, "tray");
  EXPECT_EQ(since(fake.emitted[0].at, fake.emitted[1].at), 200ms);
}

TEST_F(MorphTest, ExpandGrowsTheMainWindowOutOfThePopover) {
  popover_up();
  const auto t0 = fake.now();
  app.morph().expand(std::nullopt);
  EXPECT_TRUE(app.shell().busy.get());
  ASSERT_EQ(fake.emitted.size(), 1u);
  EXPECT_EQ(fake.emitted[0].payload.dump(),
            R"({"window":"main","kind":"expand","width":1280.0,"height":800.0,"ms":420})");
  // the main window starts exactly over the popover, transparent
  EXPECT_EQ(fake.window(WindowLabel::main).frame, popover_frame);
  EXPECT_TRUE(fake.window(WindowLabel::main).visible);
  EXPECT_TRUE(fake.window(WindowLabel::main).lights_hidden);

  fake.run_for(33ms);
  EXPECT_EQ(fake.window(WindowLabel::main).frame, popover_frame);  // the 34 ms pause
  fake.finish();

  const auto& mains = fake.frames[WindowLabel::main];
  ASSERT_GT(mains.size(), 50u);
  // every frame lies between the popover's and the main window's
  for (const Rect& f : mains) {
    EXPECT_GE(f.width, popover_frame.width - 1e-9);
    EXPECT_LE(f.width, main_frame.width + 1e-9);
  }
  // the popover is gone by 40 % of the time: 34 + 168 ms
  const auto gone = first_alpha_at_most(WindowLabel::popover, 0);
  ASSERT_TRUE(gone);
  EXPECT_LE(since(t0, *gone), 34ms + 168ms + 4ms);
  EXPECT_GE(since(t0, *gone), 34ms + 160ms);

  ASSERT_EQ(fake.emitted.size(), 2u);
  EXPECT_EQ(fake.emitted[1].event, "zu-node:morph-end");
  EXPECT_EQ(fake.emitted[1].payload, "main");
  EXPECT_EQ(since(t0, fake.emitted[1].at), 34ms + 420ms);
  EXPECT_EQ(fake.window(WindowLabel::main).frame, main_frame);
  EXPECT_EQ(fake.window(WindowLabel::main).alpha, 1);
  EXPECT_FALSE(fake.window(WindowLabel::main).lights_hidden);
  EXPECT_FALSE(fake.window(WindowLabel::popover).visible);
  EXPECT_EQ(fake.window(WindowLabel::popover).frame, popover_frame);
  EXPECT_EQ(fake.window(WindowLabel::popover).alpha, 1);
  EXPECT_FALSE(app.shell().busy.get());
}

TEST_F(MorphTest, ExpandCountsItsLeadFromTheMorphEvent) {
  popover_up();
  // mapping the main window keeps the main thread busy for a while after the event
  fake.show_takes = 16ms;
  app.morph().expand(std::nullopt);
  fake.finish();
  ASSERT_EQ(fake.emitted.size(), 2u);
  const auto sent = fake.emitted[0].at;
  const auto& alphas = fake.alphas[WindowLabel::main];
  const auto first = std::find_if(alphas.begin(), alphas.end(), [](const auto& a) { return a.second > 0; });
  ASSERT_NE(first, alphas.end());
  EXPECT_GE(since(sent, first->first), 34ms);
  EXPECT_LE(since(sent, first->first), 34ms + Animator::tick);
  EXPECT_EQ(since(sent, fake.emitted[1].at), 34ms + 420ms);
  EXPECT_EQ(fake.window(WindowLabel::main).frame, main_frame);
}

TEST_F(MorphTest, ExpandFramesFollowTheClockNotTheFrameCount) {
  popover_up();
  app.morph().expand(std::nullopt);
  // a main thread that only gets to run every 50 ms still ends on time, with fewer frames
  const auto t0 = fake.now();
  while (fake.workers() > 0) {
    for (int i = 0; i < 50; ++i) fake.advance(1ms);
    fake.drain();
  }
  fake.drain();
  EXPECT_LE(fake.frames[WindowLabel::main].size(), 12u);
  EXPECT_LE(since(t0, fake.emitted.back().at), 34ms + 420ms + 50ms);
  EXPECT_EQ(fake.window(WindowLabel::main).frame, main_frame);
}

// Reduced motion, and a desktop that does not put windows where they are asked to go
// (Wayland; a compositor that owns positions), both take the fade path.
class FadeOnly : public MorphTest, public testing::WithParamInterface<bool> {};

TEST_P(FadeOnly, CrossFadesWithoutMorphEventsOrFrameMoves) {
  popover_up();
  (GetParam() ? fake.reduced_motion : fake.windows_placed) = GetParam();
  const auto t0 = fake.now();
  app.morph().expand(std::nullopt);
  fake.finish();
  EXPECT_TRUE(fake.emitted.empty());
  EXPECT_TRUE(fake.frames[WindowLabel::main].empty());
  EXPECT_EQ(fake.window(WindowLabel::main).alpha, 1);
  EXPECT_FALSE(fake.window(WindowLabel::popover).visible);
  EXPECT_EQ(fake.window(WindowLabel::popover).alpha, 1);
  EXPECT_EQ(since(t0, fake.alphas[WindowLabel::main].back().first), 120ms);
  EXPECT_FALSE(app.shell().busy.get());
  // and back to the tray the same way
  fake.frames.clear();
  app.morph().collapse();
  fake.finish();
  EXPECT_TRUE(fake.frames[WindowLabel::main].empty());
  EXPECT_FALSE(fake.window(WindowLabel::main).visible);
}

INSTANTIATE_TEST_SUITE_P(Morph, FadeOnly, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "ReducedMotion" : "WindowsNotPlaced";
                         });

TEST_F(MorphTest, SlowMotionRunsTenTimesLonger) {
  fake.reported_tray_rect = TrayRect{PixelRect{1000, 2, 24, 24}};
  start({.main_visible = false, .slow_motion = true});
  fake.window(WindowLabel::main).frame = main_frame;
  app.show_popover();
  EXPECT_EQ(fake.emitted[0].payload["ms"], 2000);
  fake.finish();
  fake.emitted.clear();
  const auto t0 = fake.now();
  app.morph().expand(std::nullopt);
  EXPECT_EQ(fake.emitted[0].payload["ms"], 4200);
  fake.finish();
  // the pause before the first frame is not scaled
  EXPECT_EQ(since(t0, fake.emitted.back().at), 34ms + 4200ms);
}

TEST_F(MorphTest, ExpandWithoutThePopoverFadesTheMainWindowIn) {
  start({.main_visible = false});
  fake.window(WindowLabel::main).frame = main_frame;
  fake.window(WindowLabel::main).minimized = true;
  app.morph().expand(std::nullopt);
  fake.finish();
  EXPECT_TRUE(fake.emitted.empty());
  EXPECT_TRUE(fake.window(WindowLabel::main).visible);
  EXPECT_FALSE(fake.window(WindowLabel::main).minimized);
  EXPECT_EQ(fake.window(WindowLabel::main).frame, main_frame);
  EXPECT_EQ(fake.alphas[WindowLabel::main].front().second, 0);
  EXPECT_EQ(fake.window(WindowLabel::main).alpha, 1);
  EXPECT_FALSE(app.shell().busy.get());
}

TEST_F(MorphTest, CollapseShrinksTowardsTheIconFadingLate) {
  popover_up();
  app.morph().expand(std::nullopt);
  fake.finish();
  fake.emitted.clear();
  fake.frames.clear();
  fake.alphas.clear();

  const auto t0 = fake.now();
  app.morph().collapse();
  ASSERT_EQ(fake.emitted.size(), 1u);
  EXPECT_EQ(fake.emitted[0].payload.dump(),
            R"({"window":"main","kind":"collapse","width":1280.0,"height":800.0,"ms":320})");
  fake.finish();

  const Rect target{832 + 180 - 12, 32 - 26, 24, 16};
  const auto& frames = fake.frames[WindowLabel::main];
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[frames.size() - 2], target);
  EXPECT_EQ(frames.back(), main_frame);  // restored for the next time
  // fully opaque until 45 % of the time, then fading
  for (const auto& [at, alpha] : fake.alphas[WindowLabel::main]) {
    if (since(t0, at) <= 34ms + 144ms) EXPECT_EQ(alpha, 1) << since(t0, at).count();
  }
  EXPECT_FALSE(fake.window(WindowLabel::main).visible);
  EXPECT_EQ(fake.window(WindowLabel::main).alpha, 1);
  EXPECT_FALSE(fake.window(WindowLabel::main).lights_hidden);
  EXPECT_EQ(fake.emitted.back().payload, "main");
  EXPECT_EQ(since(t0, fake.emitted.back().at), 34ms + 320ms);
  EXPECT_FALSE(app.shell().busy.get());
  // the next expand shows it at its old frame
  app.morph().expand(std::nullopt);
  fake.finish();
  EXPECT_EQ(fake.window(WindowLabel::main).frame, main_frame);
}

TEST_F(MorphTest, CollapseWithThePopoverShowingFadesInPlace) {
  popover_up();
  fake.window(WindowLabel::main).visible = true;
  app.morph().collapse();
  fake.finish();
  EXPECT_TRUE(fake.emitted.empty());
  EXPECT_TRUE(fake.frames[WindowLabel::main].empty());
  EXPECT_FALSE(fake.window(WindowLabel::main).visible);
  EXPECT_TRUE(fake.window(WindowLabel::popover).visible);
}

TEST_F(MorphTest, CollapseOfAFullscreenOrMinimisedWindowHidesItAtOnce) {
  start();
  for (auto state : {&FakeWindow::fullscreen, &FakeWindow::minimized}) {
    auto& main = fake.window(WindowLabel::main);
    main.visible = true;
    main.*state = true;
    app.morph().collapse();
    EXPECT_FALSE(main.visible);
    EXPECT_FALSE(app.shell().busy.get());
    EXPECT_EQ(fake.workers(), 0);
    main.*state = false;
  }
}

TEST_F(MorphTest, CollapseDuringAnExpandDoesNothing) {
  popover_up();
  app.morph().expand(std::nullopt);
  fake.run_for(100ms);
  const auto log_size = fake.log.size();
  app.morph().collapse();
  EXPECT_EQ(fake.log.size(), log_size);
  EXPECT_EQ(fake.emitted.size(), 1u);
  fake.finish();
  EXPECT_TRUE(fake.window(WindowLabel::main).visible);
  EXPECT_EQ(fake.emitted.size(), 2u);
}

TEST_F(MorphTest, ASupersededAnimationEndsAtOnceAndNeverAgain) {
  fake.reported_tray_rect = TrayRect{PixelRect{1000, 2, 24, 24}};
  start({.main_visible = false});
  fake.window(WindowLabel::main).frame = main_frame;
  app.show_popover();
  fake.run_for(50ms);
  app.morph().expand(std::nullopt);  // a newer animation
  fake.finish();
  std::vector<std::string> ends;
  for (const auto& e : events("zu-node:morph-end")) ends.push_back(e.payload);
  // the popover's open was brought to its end when the expand began, not left half done
  EXPECT_EQ(ends, (std::vector<std::string>{"tray", "main"}));
  EXPECT_EQ(since(fake.start(), events("zu-node:morph-end")[0].at), 50ms);
}

TEST_F(MorphTest, APopoverOpenedDuringAFadeLeavesTheMainWindowOpaque) {
  start({.main_visible = false});
  app.morph().expand(std::nullopt);  // a plain fade-in
  fake.run_for(16ms);
  app.show_popover();  // takes over before the fade ends
  fake.finish();
  EXPECT_EQ(fake.window(WindowLabel::main).alpha, 1);
  EXPECT_EQ(fake.window(WindowLabel::popover).alpha, 1);
}

TEST_F(MorphTest, AFailedWorkerEndsTheProcess) {
  start();
  fake.fail_spawn = true;
  EXPECT_EXIT(app.show_popover(), testing::ExitedWithCode(1), "failed to spawn thread");
}

}  // namespace
}  // namespace zu::test
