#pragma once

// The product mark, read from the same outline the interface draws, as simple drawing
// steps (lines and circular arcs) that any 2D canvas can follow.

#include <string_view>
#include <vector>

namespace zu {

struct MarkStep {
  enum class Kind { move, line, arc, close } kind = Kind::move;
  double x = 0, y = 0;  // move, line: the point; arc: its centre
  double radius = 0, from = 0, to = 0;  // arc: angles in radians
  bool clockwise = true;  // arc direction on a y-down canvas
};

// The mark's outline as SVG path data, and its box.
std::string_view mark_path();
inline constexpr double mark_width = 30.001;
inline constexpr double mark_height = 32.0;

// Absolute M, L, H, V, A (circular) and Z commands; anything else ends the outline.
std::vector<MarkStep> parse_path(std::string_view d);

}  // namespace zu
