// Random sequences of everything that can start, stop or disturb a morph, on the fake
// desktop with real worker threads. Built with ThreadSanitizer in `make test`.
#include <cstdlib>
#include <map>
#include <random>

#include "app_fixture.hpp"
#include "lib/placement.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;

int sequences() {
  const char* value = std::getenv("ZU_STRESS_SEQUENCES");
  return value ? std::max(1, std::atoi(value)) : 1000;
}

Rect bounds(std::initializer_list<Rect> rects) {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const Rect& r : rects) {
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool inside(const Rect& r, const Rect& box) {
  constexpr double e = 1e-6;
  return r.x >= box.x - e && r.y >= box.y - e && r.x + r.width <= box.x + box.width + e &&
         r.y + r.height <= box.y + box.height + e;
}

TEST(MorphStress, RandomSequencesLeaveConsistentWindows) {
  const int count = sequences();
  for (int seed = 0; seed < count; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<unsigned>(seed));
    FakePlatform fake;
    fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
    fake.reported_tray_rect = TrayRect{PixelRect{1000, 2, 24, 24}};
    fake.reduced_motion = random() % 4 == 0;
    App app(fake, AppConfig{"zu://app", wallet, {}, {}});
    std::string error;
    ASSERT_TRUE(app.setup({.main_visible = random() % 2 == 0, .slow_motion = random() % 8 == 0}, &error));
    const Rect main_frame{320, 140, 1280, 800};
    fake.window(WindowLabel::main).frame = main_frame;

    for (int step = 0, steps = 4 + static_cast<int>(random() % 12); step < steps; ++step) {
      switch (random() % 7) {
        case 0: app.morph().expand(std::nullopt); break;
        case 1: app.morph().collapse(); break;
        case 2: app.show_popover(); break;
        case 3: app.command("fit_popover", {{"height", 300 + static_cast<int>(random() % 400)}}); break;
        case 4: app.on_focus_lost(WindowLabel::popover); break;
        case 5: app.on_tray_event({TrayEvent::Kind::click, TrayEvent::Button::primary, true, std::nullopt}); break;
        case 6: app.on_close_requested(WindowLabel::main); break;
      }
      fake.run_for(std::chrono::milliseconds(random() % 300), 4ms);
    }
    fake.finish();

    EXPECT_FALSE(app.shell().busy.get());
    EXPECT_EQ(fake.workers(), 0);
    EXPECT_EQ(fake.window(WindowLabel::main).alpha, 1);
    EXPECT_EQ(fake.window(WindowLabel::popover).alpha, 1);

    // every morph ends once for its window, unless a newer one took over first
    std::map<std::string, int> open;
    for (const auto& e : fake.emitted) {
      if (e.event == "zu-node:morph") {
        open[e.payload["window"].get<std::string>()] = 1;
      } else if (e.event == "zu-node:morph-end") {
        const auto window = e.payload.get<std::string>();
        EXPECT_EQ(open[window], 1) << "an end without its morph for " << window;
        open[window] = 0;
      }
    }

    // no frame of the main window leaves the space between popover, icon and its own frame
    const Rect popover = *place_popover_frame(fake.reported_tray_rect, 640, fake).frame;
    const Rect box = bounds({main_frame, popover, icon_target(popover, true)});
    for (const Rect& f : fake.frames[WindowLabel::main]) EXPECT_TRUE(inside(f, box));
    if (::testing::Test::HasFailure()) break;
  }
}

// Quitting at any moment: once quit begins, every worker ends within a tick or two of
// the clock without the main thread's help, and nothing that is still queued touches a
// window any more.
TEST(MorphStress, QuitAtRandomMomentsStopsEveryWorker) {
  const int count = sequences();
  for (int seed = 0; seed < count; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<unsigned>(seed) + 7919u);
    FakePlatform fake;
    fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
    fake.reported_tray_rect = TrayRect{PixelRect{1000, 2, 24, 24}};
    fake.reduced_motion = random() % 4 == 0;
    auto app = std::make_unique<App>(fake, AppConfig{"zu://app", wallet, {}, {}});
    std::string error;
    ASSERT_TRUE(app->setup({.main_visible = random() % 2 == 0, .slow_motion = random() % 3 == 0}, &error));
    fake.window(WindowLabel::main).frame = Rect{320, 140, 1280, 800};

    for (int step = 0, steps = 1 + static_cast<int>(random() % 5); step < steps; ++step) {
      switch (random() % 3) {
        case 0: app->morph().expand(std::nullopt); break;
        case 1: app->morph().collapse(); break;
        case 2: app->show_popover(); break;
      }
      fake.run_for(std::chrono::milliseconds(random() % 200), 4ms);
    }
    // quit, as the menu or a signal would, in the middle of whatever runs
    app->on_quit();
    for (int i = 0; i < 3 && fake.workers() > 0; ++i) fake.advance(MorphTiming::lead);
    EXPECT_EQ(fake.workers(), 0);
    const auto operations = fake.log.size();
    const auto frames = fake.frames[WindowLabel::main].size() + fake.frames[WindowLabel::popover].size();
    const auto alphas = fake.alphas[WindowLabel::main].size() + fake.alphas[WindowLabel::popover].size();
    fake.drain();
    EXPECT_EQ(fake.log.size(), operations);
    EXPECT_EQ(fake.frames[WindowLabel::main].size() + fake.frames[WindowLabel::popover].size(), frames);
    EXPECT_EQ(fake.alphas[WindowLabel::main].size() + fake.alphas[WindowLabel::popover].size(), alphas);
    // and an animation asked for now does not start
    app->morph().collapse();
    EXPECT_EQ(fake.workers(), 0);
    app.reset();
    fake.drain();  // what is still queued finds nothing to touch
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace zu::test
