#pragma once

// Where the popover goes: 360 points wide and as tall as its page asked, 6 points
// below the tray icon (or above it, for a panel at the bottom of the screen), kept on
// the icon's monitor; beside the panel, inside the work area, when the tray gives only
// the pointer's position; at the top-right of the primary work area when the icon's
// place is unknown.

#include <optional>

#include "lib/shell.hpp"
#include "lib/desktop.hpp"

namespace zu {

inline constexpr double popover_width = 360.0;
// The space between the popover and the icon's panel, or the edge of the screen.
inline constexpr double popover_gap = 6.0;

struct Placement {
  std::optional<Rect> frame;  // none: no monitor to place it on
  bool anchored = false;      // placed at the tray icon
  bool above = false;         // above the icon, in a panel at the bottom
};

Placement place_popover_frame(const std::optional<TrayRect>& tray, double popover_height, Platform& platform);

// Moves and sizes the popover window under the icon; answers whether it is anchored there.
bool place_popover(Platform& platform, Shell& shell);

// Gives the popover `height`, keeping the edge that faces the icon where it is: the top
// edge, or the bottom edge when it was placed above the icon.
void resize_popover(Platform& platform, Shell& shell, double height);

// The same from a known frame, for when the window's own may lag behind.
Rect resized_popover(const Rect& frame, double height, bool keep_bottom);

// The small rectangle where the icon is, for the collapse morph to aim at: 10 points
// above the placed popover, centred when it is anchored, near its right end otherwise.
Rect icon_target(const Rect& popover, bool anchored);

}  // namespace zu
