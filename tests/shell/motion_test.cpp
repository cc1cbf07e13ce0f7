// The animations' timing on its own: the curves, and the animator's worker on the fake
// desktop's virtual clock.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "fake_platform.hpp"
#include "motion/animator.hpp"
#include "motion/easing.hpp"

namespace zu::test {
namespace {

using namespace std::chrono_literals;

TEST(Easing, Curves) {
  EXPECT_EQ(ease_in_out_cubic(0), 0);
  EXPECT_EQ(ease_in_out_cubic(0.25), 0.0625);
  EXPECT_EQ(ease_in_out_cubic(0.5), 0.5);
  EXPECT_EQ(ease_in_out_cubic(1), 1);
  EXPECT_EQ(ease_out_cubic(0.5), 0.875);
  EXPECT_EQ(ease_out_cubic(1), 1);
}

// An animation whose length is no multiple of the worker's tick still ends on its plan, and
// leaves the main thread free of frames in its last tick.
TEST(AnimatorTest, EndsOnThePlanAndQueuesNoFrameInTheLastTick) {
  FakePlatform fake;
  Animator animator(fake);
  const auto t0 = fake.now();
  std::vector<MonoClock::time_point> frames;
  std::optional<MonoClock::time_point> done;
  animator.animate(animator.begin(), 34ms, 422ms, [&](double) { frames.push_back(fake.now()); },
                   [&] { done = fake.now(); });
  fake.finish();
  ASSERT_TRUE(done);
  EXPECT_EQ(*done - t0, 34ms + 422ms);
  ASSERT_GE(frames.size(), 100u);
  EXPECT_LE(frames.back() - t0, 34ms + 422ms - Animator::tick);
}

}  // namespace
}  // namespace zu::test
