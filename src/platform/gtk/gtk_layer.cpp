// The popover on a Wayland compositor with layer surfaces (wlroots-based ones such as
// sway, KDE's kwin): Wayland gives no application its windows' positions, so the
// popover is a layer surface anchored to the output's edge by the panel instead. The
// compositor keeps a layer surface clear of the panel's exclusive zone, so its gap is
// measured from the panel whatever the panel's size.
#include <gtk-layer-shell/gtk-layer-shell.h>
#include <wayland-client.h>

#include <cstring>

#include "platform/gtk/gtk_platform.hpp"

namespace zu::gtk {
namespace {

// The popover's distance from the panel, as everywhere else.
constexpr int panel_gap = 6;

}  // namespace

bool GtkPlatform::layer_shell_available() {
  // asked before GTK opens its display, so that GTK can still be sent to X11 without it
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  bool found = false;
  static const wl_registry_listener listener{
      +[](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(data) = true;
      },
      +[](void*, wl_registry*, uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &found);
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return found;
}

void GtkPlatform::layer_init(GtkWindow* window, bool popover) {
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "zu-rozi");
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
  if (popover) {
    // it takes the keyboard when clicked, and loses it (and hides) when the user clicks elsewhere
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
    gtk_layer_set_exclusive_zone(window, 0);
  } else {
    // the menu's anchor sits at the very point the host named, panels or not
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
    gtk_layer_set_exclusive_zone(window, -1);
  }
}

void GtkPlatform::layer_place(GtkWindow* window, const Rect& frame, bool popover) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, static_cast<int>(frame.x + frame.width / 2),
                                                         static_cast<int>(frame.y + frame.height / 2));
  if (!monitor) return;
  gtk_layer_set_monitor(window, monitor);
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  // the edge nearest the frame is the panel's
  const bool bottom = popover && frame.y + frame.height / 2 > area.y + area.height / 2.0;
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_TOP, !bottom);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_BOTTOM, bottom);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_RIGHT, FALSE);
  gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_LEFT, static_cast<int>(frame.x - area.x));
  gtk_layer_set_margin(window, bottom ? GTK_LAYER_SHELL_EDGE_BOTTOM : GTK_LAYER_SHELL_EDGE_TOP,
                       popover ? panel_gap : static_cast<int>(frame.y - area.y));
}

}  // namespace zu::gtk
