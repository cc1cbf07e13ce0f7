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

// The tray's mark: white with a dark edge in the central 30 × 30 pixels of a 44 × 44
// image, so it reads on light and dark panels alike; the caller destroys it.
inline constexpr int tray_icon_size = 44;
cairo_surface_t* draw_tray_mark(const Mark& mark);

}  // namespace zu::gtk
