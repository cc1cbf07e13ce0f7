#pragma once

// The product mark, drawn: the application's icon (orange on a dark rounded tile) for
// the windows and the installed PNG sizes, and the tray's mark. Cairo alone, so the build
// step that writes the PNGs needs nothing else.

#include <cairo.h>

#include "lib/desktop.hpp"

namespace zu::gtk {

// Adds the mark's outline to the current path, in the mark's own units.
void trace_mark(cairo_t* cr, const Mark& mark);

// A size × size ARGB image of the app icon; the caller destroys it.
cairo_surface_t* draw_app_icon(const Mark& mark, int size);

// The tray's mark where the panel does not recolour it: a deep orange that stands out at
// 3:1 or more on light panels (white 3.9:1, Breeze's #eff0f1 3.4:1) and dark ones (black
// 5.4:1, #303030 3.4:1). Hosts that recolour icons draw it in their own text colour.
inline constexpr unsigned tray_mark_rgb = 0xd95a00;

// The tray's mark in tray_mark_rgb in the central 30 × 30 pixels of a 44 × 44 image;
// the caller destroys it.
inline constexpr int tray_icon_size = 44;
cairo_surface_t* draw_tray_mark(const Mark& mark);

}  // namespace zu::gtk
