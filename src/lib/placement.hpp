#pragma once

// Where the popover goes: 360 points wide and as tall as its page asked, 6 points
// below the tray icon (or above it, for a panel at the bottom of the screen), kept on
// the icon's monitor; at the top-right of the primary work area when the icon's place
// is unknown.

#include <optional>

#include "lib/shell.hpp"
#include "platform/platform.hpp"

namespace zu {

inline constexpr double popover_width = 360.0;

struct Placement {
  std::optional<Rect> frame;  // none: no monitor to place it on
  bool anchored = false;      // placed at the tray icon
};

Placement place_popover_frame(const std::optional<TrayRect>& tray, double popover_height, Platform& platform);

// Moves and sizes the popover window under the icon; answers whether it is anchored there.
bool place_popover(Platform& platform, Shell& shell);

// Keeps the popover's top edge where it is and gives it `height`.
void resize_popover(Platform& platform, WindowLabel window, double height);

// The small rectangle where the icon is, for the collapse morph to aim at: 10 points
// above the placed popover, centred when it is anchored, near its right end otherwise.
Rect icon_target(const Rect& popover, bool anchored);

}  // namespace zu
