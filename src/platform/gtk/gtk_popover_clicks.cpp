#include "platform/gtk/gtk_popover_clicks.hpp"

#include <utility>

#include "platform/gtk/gtk_layer.hpp"

namespace zu::gtk {

void PopoverClicks::attach(GtkWindow* popover) {
  popover_ = popover;
  if (display_.wayland || display_.xwayland) {
    // Under XWayland a grab would hold the pointer over X11 windows only, and at times it
    // kept GNOME's top bar from getting the click on the icon: there the catcher alone takes
    // the presses outside the popover, on the compositor's own surfaces and on other windows alike.
    signals_.connect(popover, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<PopoverClicks*>(self)->show_catcher(true);
                       return FALSE;
                     }),
                     this);
    signals_.connect(popover, "unmap-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<PopoverClicks*>(self)->show_catcher(false);
                       return FALSE;
                     }),
                     this);
    return;
  }
  gtk_widget_add_events(GTK_WIDGET(popover), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  signals_.connect(popover, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<PopoverClicks*>(self)->grab_pointer(20);
                     return FALSE;
                   }),
                   this);
  signals_.connect(popover, "unmap-event", G_CALLBACK(+[](GtkWidget* hidden, GdkEvent*, gpointer self) -> gboolean {
                     auto* clicks = static_cast<PopoverClicks*>(self);
                     if (clicks->grab_retry_) g_source_remove(std::exchange(clicks->grab_retry_, 0));
                     clicks->pressed_outside_ = false;
                     gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(hidden)));
                     return FALSE;
                   }),
                   this);
  signals_.connect(popover, "button-press-event",
                   G_CALLBACK(+[](GtkWidget* shown, GdkEventButton* event, gpointer self) -> gboolean {
                     // the press may be reported on another of our windows (the icon): by the screen
                     int x = 0;
                     int y = 0;
                     gdk_window_get_origin(gtk_widget_get_window(shown), &x, &y);
                     const bool outside = event->x_root < x || event->y_root < y ||
                                          event->x_root >= x + gtk_widget_get_allocated_width(shown) ||
                                          event->y_root >= y + gtk_widget_get_allocated_height(shown);
                     if (!outside) return FALSE;
                     auto* clicks = static_cast<PopoverClicks*>(self);
                     clicks->pressed_outside_ = true;
                     clicks->report(event, false);
                     return TRUE;
                   }),
                   this);
  // the release of a press outside is ours too, as is the end of the grab that held it
  const auto click_ended = G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer self) -> gboolean {
    auto* clicks = static_cast<PopoverClicks*>(self);
    if (!std::exchange(clicks->pressed_outside_, false)) return FALSE;
    clicks->report(event->type == GDK_BUTTON_RELEASE ? &event->button : nullptr, true);
    return TRUE;
  });
  signals_.connect(popover, "button-release-event", click_ended, this);
  signals_.connect(popover, "grab-broken-event", click_ended, this);
}

void PopoverClicks::report(const GdkEventButton* event, bool released) {
  if (!events_.live()) return;
  OutsidePress press;
  press.released = released;
  if (event) {
    press.at = {event->x_root, event->y_root};
    press.button = event->button == 1   ? TrayEvent::Button::primary
                   : event->button == 3 ? TrayEvent::Button::secondary
                                        : TrayEvent::Button::middle;
  }
  if (events_().on_outside_press(press)) bench_("tray-click");
}

void PopoverClicks::grab_pointer(int tries_left) {
  GtkWidget* popover = GTK_WIDGET(popover_);
  GdkWindow* window = gtk_widget_get_window(popover);
  if (!window || !gtk_widget_get_mapped(popover)) return;
  const GdkGrabStatus status = gdk_seat_grab(gdk_display_get_default_seat(gtk_widget_get_display(popover)), window,
                                             GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr);
  // another client may still hold the pointer for a moment (the panel, for the click
  // that opened the popover): try again shortly
  if (status == GDK_GRAB_SUCCESS || tries_left <= 0) return;
  if (grab_retry_) g_source_remove(grab_retry_);
  struct Retry {
    PopoverClicks* clicks;
    int tries_left;
  };
  grab_retry_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 50,
      +[](gpointer data) -> gboolean {
        auto* retry = static_cast<Retry*>(data);
        retry->clicks->grab_retry_ = 0;
        retry->clicks->grab_pointer(retry->tries_left);
        return G_SOURCE_REMOVE;
      },
      new Retry{this, tries_left - 1}, +[](gpointer data) { delete static_cast<Retry*>(data); });
}

// On Wayland the catcher is a layer surface over the whole output, panels included; under
// XWayland a window over the work area, below the popover, that never takes the keyboard.
void PopoverClicks::show_catcher(bool shown) {
  if (!shown) {
    // Taken off during its own press, it would never get the release: GTK would then
    // keep sending every later click to it, and the menu's buttons would get none.
    if (catcher_ && !catcher_pressed_) gtk_widget_hide(catcher_);
    return;
  }
  if (!catcher_) {
    catcher_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(catcher_);
    GtkWindow* window = GTK_WINDOW(catcher_);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(catcher_)))
      gtk_widget_set_visual(catcher_, rgba);
    gtk_widget_set_app_paintable(catcher_, TRUE);
    if (display_.wayland) {
      layer::init_catcher(window);
    } else {
      gtk_window_set_decorated(window, FALSE);
      gtk_window_set_accept_focus(window, FALSE);
      gtk_window_set_focus_on_map(window, FALSE);
      gtk_window_set_skip_taskbar_hint(window, TRUE);
      gtk_window_set_skip_pager_hint(window, TRUE);
      gtk_window_set_keep_above(window, TRUE);
      gtk_window_stick(window);
      gtk_window_set_title(window, "");
    }
    gtk_widget_add_events(catcher_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    signals_.connect(catcher_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                       cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                       cairo_paint(cr);
                       return TRUE;
                     }),
                     nullptr);
    signals_.connect(catcher_, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                       auto* clicks = static_cast<PopoverClicks*>(self);
                       clicks->catcher_pressed_ = true;
                       clicks->report(event, false);
                       return TRUE;
                     }),
                     this);
    // it goes once the click has ended (or its grab was taken), unless the popover showed again meanwhile
    const auto click_ended = G_CALLBACK(+[](GtkWidget* catcher, GdkEvent* event, gpointer self) -> gboolean {
      auto* clicks = static_cast<PopoverClicks*>(self);
      if (!std::exchange(clicks->catcher_pressed_, false)) return FALSE;
      clicks->report(event->type == GDK_BUTTON_RELEASE ? &event->button : nullptr, true);
      if (!gtk_widget_get_visible(GTK_WIDGET(clicks->popover_))) gtk_widget_hide(catcher);
      return FALSE;
    });
    signals_.connect(catcher_, "button-release-event", click_ended, this);
    signals_.connect(catcher_, "grab-broken-event", click_ended, this);
  }
  if (display_.wayland) {
    layer::catcher_on_primary_monitor(GTK_WINDOW(catcher_));
    gtk_widget_show(catcher_);
    return;
  }
  // the work area of the popover's monitor; the window manager keeps the panels clear
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(popover_)))
    monitor = gdk_display_get_monitor_at_window(display, shown);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (monitor) {
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // of a fixed size: mutter maximises a resizable window that opens as large as the work
    // area, and a press on GNOME's empty top bar then drags that window, raising it over
    // the popover
    GdkGeometry hints{};
    hints.min_width = hints.max_width = area.width;
    hints.min_height = hints.max_height = area.height;
    gtk_window_set_geometry_hints(GTK_WINDOW(catcher_), nullptr, &hints,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_move(GTK_WINDOW(catcher_), area.x, area.y);
    gtk_window_resize(GTK_WINDOW(catcher_), area.width, area.height);
  }
  gtk_widget_show(catcher_);
  // shown after the popover, it would lie over it: the popover goes back on top
  if (gtk_widget_get_visible(GTK_WIDGET(popover_))) gdk_window_raise(gtk_widget_get_window(GTK_WIDGET(popover_)));
}

void PopoverClicks::stop() {
  signals_.disconnect_all();
  if (grab_retry_) g_source_remove(std::exchange(grab_retry_, 0));
  if (catcher_) {
    gtk_widget_destroy(catcher_);
    g_object_unref(std::exchange(catcher_, nullptr));
  }
}

}  // namespace zu::gtk
