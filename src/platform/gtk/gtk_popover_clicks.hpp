#pragma once

// The click that closes the popover where no focus moves for it. Panels take no focus,
// and some window managers move none on a click on the desktop: on X11 the popover holds
// the pointer while it shows, and reports a press outside it. On Wayland, and under
// XWayland (GNOME), no client may hold the pointer: a clear window of our own under the
// popover takes the press instead. Either way the core hears the press and its release,
// and decides.

#include <gtk/gtk.h>

#include "platform/gtk/gobject.hpp"
#include "platform/gtk/gtk_common.hpp"

namespace zu::gtk {

class PopoverClicks {
 public:
  PopoverClicks(const DisplayKind& display, const Events& events, const Bench& bench)
      : display_(display), events_(events), bench_(bench) {}
  ~PopoverClicks() { stop(); }
  PopoverClicks(const PopoverClicks&) = delete;
  PopoverClicks& operator=(const PopoverClicks&) = delete;

  // Watches the popover's window from now on.
  void attach(GtkWindow* popover);
  void stop();

 private:
  // X11: the pointer, taken when the popover shows, again shortly while another client holds it.
  void grab_pointer(int tries_left);
  void report(const GdkEventButton* event, bool released);
  // Wayland, XWayland: the catcher, shown while the popover shows.
  void show_catcher(bool shown);

  const DisplayKind& display_;
  const Events& events_;
  const Bench& bench_;
  Signals signals_;
  GtkWindow* popover_ = nullptr;  // owned by the windows
  guint grab_retry_ = 0;
  bool pressed_outside_ = false;  // X11: a press outside the popover was reported, its release is ours
  GtkWidget* catcher_ = nullptr;
  bool catcher_pressed_ = false;  // between a press on the catcher and its release
};

}  // namespace zu::gtk
