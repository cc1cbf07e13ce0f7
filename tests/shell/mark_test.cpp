/*
 * Checks the path reader that turns outline text into drawing steps, first on the product's own
 * mark and then on short paths with known results. The short paths cover arc conversion, implied
 * lines and input that cannot be read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "lib/mark.hpp"

namespace zu::test {
namespace {

TEST(Mark, ReadsTheInterfacesOutline) {
  const auto steps = parse_path(mark_path());
  ASSERT_FALSE(steps.empty());
  int moves = 0, closes = 0, arcs = 0;
  // The limits start far outside the outline, so the first point replaces all four.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const auto& s : steps) {
    moves += s.kind == MarkStep::Kind::move;
    closes += s.kind == MarkStep::Kind::close;
    arcs += s.kind == MarkStep::Kind::arc;
    // Arc steps are left out because their x and y give the centre, which need not lie on the
    // outline.
    if (s.kind == MarkStep::Kind::move || s.kind == MarkStep::Kind::line) {
      left = std::min(left, s.x), right = std::max(right, s.x);
      top = std::min(top, s.y), bottom = std::max(bottom, s.y);
    }
  }
  EXPECT_EQ(moves, closes);
  EXPECT_GT(moves, 0);
  EXPECT_GT(arcs, 0);
  // the outline fills its box edge to edge
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(right, mark_width);
  EXPECT_EQ(bottom, mark_height);
  const Mark mark = product_mark();
  EXPECT_EQ(std::pair(mark.width, mark.height), std::pair(mark_width, mark_height));
}

TEST(Mark, TurnsEndpointArcsIntoCentresAndAngles) {
  // a half circle of radius 2 from (21, 24) to (25, 24), bending down
  const auto steps = parse_path("M21 24A2 2 0 0 0 25 24Z");
  ASSERT_EQ(steps.size(), 3u);
  const MarkStep& arc = steps[1];
  EXPECT_EQ(arc.kind, MarkStep::Kind::arc);
  EXPECT_NEAR(arc.x, 23, 1e-9);
  EXPECT_NEAR(arc.y, 24, 1e-9);
  EXPECT_NEAR(arc.radius, 2, 1e-9);
  // The arc starts left of its centre at (23, 24), where pi and -pi are the same direction, so
  // either sign is accepted.
  EXPECT_NEAR(std::abs(arc.from), std::numbers::pi, 1e-9);
  EXPECT_NEAR(arc.to, 0, 1e-9);
  EXPECT_FALSE(arc.clockwise);
}

TEST(Mark, ImplicitPairsAfterAMoveAreLines) {
  const auto steps = parse_path("M0 0 10 0 10 10Z M1 1H2V2L1 2");
  // The eight steps are move, two implied lines, close, move, then one line each for H, V and L.
  // Step 6 comes from `V2`.
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].kind, MarkStep::Kind::move);
  EXPECT_EQ(steps[1].kind, MarkStep::Kind::line);
  EXPECT_EQ(steps[2].kind, MarkStep::Kind::line);
  EXPECT_EQ(steps[3].kind, MarkStep::Kind::close);
  EXPECT_EQ(steps[4].kind, MarkStep::Kind::move);
  EXPECT_EQ(steps[6].y, 2);
}

// Steps read before the fault are kept: `L5` lacks its y and `C` is not supported, so only the
// move remains.
TEST(Mark, StopsAtWhatItCannotRead) {
  EXPECT_EQ(parse_path("M0 0 L5").size(), 1u);
  EXPECT_EQ(parse_path("M0 0 C1 1 2 2 3 3").size(), 1u);
  EXPECT_TRUE(parse_path("").empty());
}

}  // namespace
}  // namespace zu::test
