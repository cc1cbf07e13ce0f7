#pragma once

// Layer surfaces, on a Wayland compositor that has them (wlroots-based ones such as sway,
// KDE's kwin): Wayland gives no application its windows' positions, so the popover, the
// menu and the click catcher are layer surfaces anchored to an output's edges instead.

#include <gtk/gtk.h>

#include "lib/desktop.hpp"

namespace zu::gtk::layer {

// Whether the compositor has layer surfaces; asked before GTK opens its display, so that
// GTK can still be sent to X11 without them.
bool available();
// KDE's: its panels are no layer surfaces, and the compositor keeps ours clear of none.
bool panels_outside_layers();

// The popover (by the panel, taking the keyboard when clicked) or a menu (at its point).
void init(GtkWindow* window, bool popover);
// Puts it at `frame`: on the frame's monitor, anchored to the edge nearest it.
void place(GtkWindow* window, const Rect& frame, bool popover);
// The click catcher: over the whole output, panels included, below the popover.
void init_catcher(GtkWindow* window);
void catcher_on_primary_monitor(GtkWindow* window);

}  // namespace zu::gtk::layer
