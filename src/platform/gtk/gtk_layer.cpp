// Layer surfaces for the popover, the menu and the click catcher. The compositor keeps a
// layer surface clear of a panel's exclusive zone, so the popover's gap is measured from
// the panel whatever the panel's size.
#include <gtk-layer-shell/gtk-layer-shell.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/placement.hpp"
#include "platform/gtk/gtk_layer.hpp"
#include "product.hpp"

namespace zu::gtk::layer {
namespace {

constexpr int panel_gap = static_cast<int>(popover_gap);
bool plasma_panels = false;

// A compositor closes a layer surface when it cannot keep it (its output went, or a reload
// placed it nowhere), and gtk-layer-shell passes that on as a close of the window, which
// would destroy it: the surface only goes, and the window comes back the next time it is shown.
void hide_when_closed(GtkWindow* window) {
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
}

}  // namespace

bool panels_outside_layers() { return plasma_panels; }

bool available() {
  // asked before GTK opens its display, so that GTK can still be sent to X11 without it
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  struct Found {
    bool layer_shell = false;
    bool plasma_shell = false;
  } found;
  static const wl_registry_listener listener{
      +[](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        auto* found = static_cast<Found*>(data);
        if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) found->layer_shell = true;
        if (std::strcmp(interface, "org_kde_plasma_shell") == 0) found->plasma_shell = true;
      },
      +[](void*, wl_registry*, uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &found);
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  plasma_panels = found.plasma_shell;
  return found.layer_shell;
}

void init(GtkWindow* window, bool popover) {
  gtk_layer_init_for_window(window);
  hide_when_closed(window);
  gtk_layer_set_namespace(window, std::string(program).c_str());
  // above the click catcher (below), which lies above every window and the panels
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
  if (popover) {
    // it takes the keyboard when clicked, and loses it (and hides) when the user clicks elsewhere
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
    gtk_layer_set_exclusive_zone(window, 0);
  } else {
    // the menu sits at the very point the host named, panels or not
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
    gtk_layer_set_exclusive_zone(window, -1);
  }
}

void place(GtkWindow* window, const Rect& frame, bool popover) {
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
  // Where panels are layer surfaces (wlroots), the compositor keeps ours clear of them and
  // the gap counts from the panel. KDE's panels are surfaces of its own shell, which KWin
  // does not keep layer surfaces clear of: there the popover goes where the core put it,
  // beside the panel that the work area (as XWayland's window manager tells it) leaves out.
  int margin = popover ? panel_gap : static_cast<int>(frame.y - area.y);
  if (popover && plasma_panels)
    margin = std::max(panel_gap, static_cast<int>(bottom ? area.y + area.height - (frame.y + frame.height) : frame.y - area.y));
  gtk_layer_set_margin(window, bottom ? GTK_LAYER_SHELL_EDGE_BOTTOM : GTK_LAYER_SHELL_EDGE_TOP, margin);
}

void init_catcher(GtkWindow* window) {
  gtk_layer_init_for_window(window);
  hide_when_closed(window);
  gtk_layer_set_namespace(window, (std::string(program) + "-click-catcher").c_str());
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
  gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  gtk_layer_set_exclusive_zone(window, -1);
  for (auto edge :
       {GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM, GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT})
    gtk_layer_set_anchor(window, edge, TRUE);
}

void catcher_on_primary_monitor(GtkWindow* window) {
  if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default()))
    gtk_layer_set_monitor(window, monitor);
}

}  // namespace zu::gtk::layer
