// The click that closes the popover where no client may hold the pointer. On Wayland, and
// under XWayland (GNOME), a press on the bare desktop or another program's window reaches
// no window of ours and moves no focus: while the popover (or our menu) shows, a clear
// window of our own under it takes that press. On Wayland it is a layer surface over the
// whole output, panels included; under XWayland a window over the work area, below the
// popover, that never takes the keyboard.
#include "platform/gtk/gtk_platform.hpp"

namespace zu::gtk {

void GtkPlatform::show_click_catcher(bool shown) {
  if (!shown) {
    // Taken off during its own press, it would never get the release: GTK would then
    // keep sending every later click to it, and the menu's buttons would get none.
    if (click_catcher_ && !catcher_pressed_) gtk_widget_hide(click_catcher_);
    return;
  }
  if (!click_catcher_) {
    click_catcher_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(click_catcher_);
    GtkWindow* window = GTK_WINDOW(click_catcher_);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(click_catcher_)))
      gtk_widget_set_visual(click_catcher_, rgba);
    gtk_widget_set_app_paintable(click_catcher_, TRUE);
    if (wayland_) {
      layer_init_catcher(window);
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
    gtk_widget_add_events(click_catcher_, GDK_BUTTON_PRESS_MASK);
    signals_.connect(click_catcher_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                       cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                       cairo_paint(cr);
                       return TRUE;
                     }),
                     nullptr);
    signals_.connect(click_catcher_, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       auto* platform = static_cast<GtkPlatform*>(self);
                       platform->catcher_pressed_ = true;
                       if (platform->visible(WindowLabel::popover).value_or(false))
                         platform->events().on_focus_lost(WindowLabel::popover);
                       return TRUE;
                     }),
                     this);
    // it goes once the click has ended (or its grab was taken), unless the popover showed again meanwhile
    const auto click_ended = G_CALLBACK(+[](GtkWidget* catcher, GdkEvent*, gpointer self) -> gboolean {
      auto* platform = static_cast<GtkPlatform*>(self);
      platform->catcher_pressed_ = false;
      if (!platform->visible(WindowLabel::popover).value_or(false)) gtk_widget_hide(catcher);
      return FALSE;
    });
    signals_.connect(click_catcher_, "button-release-event", click_ended, this);
    signals_.connect(click_catcher_, "grab-broken-event", click_ended, this);
  }
  if (wayland_) {
    layer_catcher_monitor(GTK_WINDOW(click_catcher_));
    gtk_widget_show(click_catcher_);
    return;
  }
  // the work area of the popover's monitor; the window manager keeps the panels clear
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = nullptr;
  if (auto* popover = find(WindowLabel::popover); popover && gtk_widget_get_window(GTK_WIDGET(popover->window)))
    monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(popover->window)));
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
    gtk_window_set_geometry_hints(GTK_WINDOW(click_catcher_), nullptr, &hints,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_move(GTK_WINDOW(click_catcher_), area.x, area.y);
    gtk_window_resize(GTK_WINDOW(click_catcher_), area.width, area.height);
  }
  gtk_widget_show(click_catcher_);
  // shown after the popover, it would lie over it: the popover goes back on top
  if (auto* popover = find(WindowLabel::popover); popover && gtk_widget_get_visible(GTK_WIDGET(popover->window)))
    gdk_window_raise(gtk_widget_get_window(GTK_WIDGET(popover->window)));
}

}  // namespace zu::gtk
