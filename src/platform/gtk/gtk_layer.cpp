// The popover on a Wayland compositor with layer surfaces (wlroots-based ones such as
// sway, KDE's kwin): Wayland gives no application its windows' positions, so the
// popover is a layer surface anchored to the output's edge by the panel instead. The
// compositor keeps a layer surface clear of the panel's exclusive zone, so its gap is
// measured from the panel whatever the panel's size.
#include <gtk-layer-shell/gtk-layer-shell.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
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
  panels_outside_layers_ = found.plasma_shell;
  return found.layer_shell;
}

void GtkPlatform::layer_init(GtkWindow* window, bool popover) {
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "zu-rozi");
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
  // Where panels are layer surfaces (wlroots), the compositor keeps ours clear of them and
  // the gap counts from the panel. KDE's panels are surfaces of its own shell, which KWin
  // does not keep layer surfaces clear of: there the popover goes where the core put it,
  // beside the panel that the work area (as XWayland's window manager tells it) leaves out.
  int margin = popover ? panel_gap : static_cast<int>(frame.y - area.y);
  if (popover && panels_outside_layers_)
    margin = std::max(panel_gap, static_cast<int>(bottom ? area.y + area.height - (frame.y + frame.height) : frame.y - area.y));
  gtk_layer_set_margin(window, bottom ? GTK_LAYER_SHELL_EDGE_BOTTOM : GTK_LAYER_SHELL_EDGE_TOP, margin);
}

void GtkPlatform::layer_init_catcher(GtkWindow* window) {
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "zu-rozi-click-catcher");
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
  gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  gtk_layer_set_exclusive_zone(window, -1);
  for (auto edge :
       {GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM, GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT})
    gtk_layer_set_anchor(window, edge, TRUE);
}

void GtkPlatform::layer_catcher_monitor(GtkWindow* window) {
  if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default()))
    gtk_layer_set_monitor(window, monitor);
}

void GtkPlatform::add_menu_entries(GtkWidget* box, const std::vector<MenuItem>& items, int depth) {
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::separator:
        gtk_box_pack_start(GTK_BOX(box), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
        break;
      case MenuItem::Kind::submenu: {
        GtkWidget* expander = gtk_expander_new(item.label.c_str());
        GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        add_menu_entries(inner, item.children, depth + 1);
        gtk_container_add(GTK_CONTAINER(expander), inner);
        gtk_box_pack_start(GTK_BOX(box), expander, FALSE, FALSE, 0);
        break;
      }
      case MenuItem::Kind::item: {
        GtkWidget* button = gtk_button_new_with_label(item.label.c_str());
        gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
        if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button))) gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_widget_set_margin_start(button, 12 * depth);
        g_object_set_data_full(G_OBJECT(button), "zu-id", g_strdup(item.id.c_str()), g_free);
        signals_.connect(button, "clicked", G_CALLBACK(+[](GtkButton* chosen, gpointer self) {
                           auto* platform = static_cast<GtkPlatform*>(self);
                           const std::string id = static_cast<const char*>(g_object_get_data(G_OBJECT(chosen), "zu-id"));
                           gtk_widget_hide(platform->menu_surface_);
                           platform->events().on_menu(id);
                         }),
                         this);
        gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
        break;
      }
    }
  }
}

void GtkPlatform::popup_menu_surface(int x, int y) {
  // A GTK menu on Wayland needs the click that opened it, and a host's ContextMenu call
  // is none of ours: the same entries, as buttons in a surface of our own at the point.
  if (!menu_surface_) {
    menu_surface_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(menu_surface_);
    layer_init(GTK_WINDOW(menu_surface_), false);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(box), 4);
    add_menu_entries(box, tray_items_, 0);
    gtk_container_add(GTK_CONTAINER(menu_surface_), box);
    gtk_widget_show_all(box);
    // it closes when the user turns to anything else
    signals_.connect(menu_surface_, "focus-out-event", G_CALLBACK(+[](GtkWidget* menu, GdkEvent*, gpointer) -> gboolean {
                       gtk_widget_hide(menu);
                       return FALSE;
                     }),
                     nullptr);
  }
  // it opens from the point towards the middle of the screen, as menus do
  GtkRequisition size{};
  gtk_widget_get_preferred_size(gtk_bin_get_child(GTK_BIN(menu_surface_)), nullptr, &size);
  GdkRectangle area{0, 0, 0, 0};
  if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), x, y))
    gdk_monitor_get_geometry(monitor, &area);
  const int left = x + size.width > area.x + area.width ? std::max(area.x, x - size.width) : x;
  const int top = y > area.y + area.height / 2 ? std::max(area.y, y - size.height) : y;
  layer_place(GTK_WINDOW(menu_surface_), Rect{double(left), double(top), 1, 1}, false);
  gtk_widget_show(menu_surface_);
}

}  // namespace zu::gtk
