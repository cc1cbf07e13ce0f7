#pragma once

// The application's icon: the product mark in orange on a dark rounded tile. The same
// drawing gives the windows their icon and the installed PNG sizes.

#include <cairo.h>
#include <gtk/gtk.h>

namespace zu::gtk {

// Adds the product mark's outline to the current path, in the mark's own units
// (mark_width × mark_height, see lib/mark.hpp).
void trace_mark(cairo_t* cr);

// A size × size ARGB image of the icon; the caller destroys it.
cairo_surface_t* draw_app_icon(int size);

// Gives every window of the process the icon (by theme name where installed, drawn otherwise).
void set_default_window_icon();

}  // namespace zu::gtk
