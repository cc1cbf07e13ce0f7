#pragma once

// The curves of the window animations, and the step between two values.

namespace zu {

constexpr double ease_in_out_cubic(double r) {
  if (r < 0.5) return 4 * r * r * r;
  const double f = 2 - 2 * r;
  return 1 - f * f * f / 2;
}

constexpr double ease_out_cubic(double r) {
  const double f = 1 - r;
  return 1 - f * f * f;
}

constexpr double lerp(double from, double to, double t) { return from + (to - from) * t; }

}  // namespace zu
