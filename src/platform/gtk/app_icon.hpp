#pragma once

// The application's icon: the product mark in orange on a dark rounded tile. The same
// drawing gives the windows their icon and the installed PNG sizes.

#include <cairo.h>
#include <gtk/gtk.h>

namespace zu::gtk {

// A size × size ARGB image of the icon; the caller destroys it.
cairo_surface_t* draw_app_icon(int size);

// Gives every window of the process the icon (by theme name where installed, drawn otherwise).
void set_default_window_icon();

}  // namespace zu::gtk
