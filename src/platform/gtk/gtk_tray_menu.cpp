// The tray's menu: a GTK menu on X11; on Wayland, where a GTK menu needs a click of ours to
// open from, the same entries in a layer surface of our own.
#include <algorithm>

#include "platform/gtk/gtk_layer.hpp"
#include "platform/gtk/gtk_tray.hpp"

namespace zu::gtk {
namespace {

// The id a menu entry stands for, kept on its widget.
void set_id(GtkWidget* entry, const std::string& id) {
  g_object_set_data_full(G_OBJECT(entry), "zu-id", g_strdup(id.c_str()), g_free);
}
const char* id_of(gpointer entry) { return static_cast<const char*>(g_object_get_data(G_OBJECT(entry), "zu-id")); }

class PopupMenu final : public TrayMenu {
 public:
  PopupMenu(const std::vector<MenuItem>& items, TrayHooks hooks) : hooks_(std::move(hooks)) {
    menu_ = build(items);
    g_object_ref_sink(menu_);
  }
  ~PopupMenu() override {
    signals_.disconnect_all();
    if (anchor_) destroy(anchor_);
    destroy(menu_);
  }

  void popup_for(const GdkEvent* click) override { gtk_menu_popup_at_pointer(GTK_MENU(menu_), click); }

  // A host without a menu of its own asks for ours at a point, with no click of ours to
  // open it from: the menu opens from a one-pixel window the app puts there.
  void popup_at(int x, int y) override {
    if (!anchor_) {
      anchor_ = gtk_window_new(GTK_WINDOW_POPUP);
      g_object_ref_sink(anchor_);
      gtk_window_set_default_size(GTK_WINDOW(anchor_), 1, 1);
      signals_.connect(menu_, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer self) {
                         gtk_widget_hide(static_cast<PopupMenu*>(self)->anchor_);
                       }),
                       this);
    }
    gtk_window_move(GTK_WINDOW(anchor_), x, y);
    gtk_widget_show(anchor_);
    gtk_menu_popup_at_widget(GTK_MENU(menu_), anchor_, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  }

 private:
  static void destroy(GtkWidget* widget) {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }

  GtkWidget* build(const std::vector<MenuItem>& items) {
    GtkWidget* menu = gtk_menu_new();
    for (const MenuItem& item : items) {
      GtkWidget* entry = nullptr;
      switch (item.kind) {
        case MenuItem::Kind::separator:
          entry = gtk_separator_menu_item_new();
          break;
        case MenuItem::Kind::submenu:
          entry = gtk_menu_item_new_with_label(item.label.c_str());
          gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), build(item.children));
          break;
        case MenuItem::Kind::item:
          entry = gtk_menu_item_new_with_label(item.label.c_str());
          set_id(entry, item.id);
          signals_.connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
                             if (const char* id = id_of(chosen)) static_cast<PopupMenu*>(self)->hooks_.menu(id);
                           }),
                           this);
          break;
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    }
    gtk_widget_show_all(menu);
    return menu;
  }

  TrayHooks hooks_;
  Signals signals_;
  GtkWidget* menu_ = nullptr;
  GtkWidget* anchor_ = nullptr;  // where the menu opens for a host that asks at a point
};

class LayerMenu final : public TrayMenu {
 public:
  LayerMenu(const std::vector<MenuItem>& items, TrayHooks hooks) : items_(items), hooks_(std::move(hooks)) {}
  ~LayerMenu() override {
    signals_.disconnect_all();
    if (surface_) {
      gtk_widget_destroy(surface_);
      g_object_unref(surface_);
    }
  }

  // no click of ours opens it on Wayland: the host asks at a point
  void popup_for(const GdkEvent*) override {}

  void popup_at(int x, int y) override {
    if (!surface_) build();
    // it opens from the point towards the middle of the screen, as menus do
    GtkRequisition size{};
    gtk_widget_get_preferred_size(gtk_bin_get_child(GTK_BIN(surface_)), nullptr, &size);
    GdkRectangle area{0, 0, 0, 0};
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), x, y))
      gdk_monitor_get_geometry(monitor, &area);
    const int left = x + size.width > area.x + area.width ? std::max(area.x, x - size.width) : x;
    const int top = y > area.y + area.height / 2 ? std::max(area.y, y - size.height) : y;
    layer::place(GTK_WINDOW(surface_), Rect{double(left), double(top), 1, 1}, false);
    gtk_widget_show(surface_);
  }

 private:
  void build() {
    surface_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(surface_);
    layer::init(GTK_WINDOW(surface_), false);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(box), 4);
    add_entries(box, items_, 0);
    gtk_container_add(GTK_CONTAINER(surface_), box);
    gtk_widget_show_all(box);
    // it closes when the user turns to anything else
    signals_.connect(surface_, "focus-out-event", G_CALLBACK(+[](GtkWidget* menu, GdkEvent*, gpointer) -> gboolean {
                       gtk_widget_hide(menu);
                       return FALSE;
                     }),
                     nullptr);
  }

  void add_entries(GtkWidget* box, const std::vector<MenuItem>& items, int depth) {
    for (const MenuItem& item : items) {
      switch (item.kind) {
        case MenuItem::Kind::separator:
          gtk_box_pack_start(GTK_BOX(box), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
          break;
        case MenuItem::Kind::submenu: {
          GtkWidget* expander = gtk_expander_new(item.label.c_str());
          GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
          add_entries(inner, item.children, depth + 1);
          gtk_container_add(GTK_CONTAINER(expander), inner);
          gtk_box_pack_start(GTK_BOX(box), expander, FALSE, FALSE, 0);
          break;
        }
        case MenuItem::Kind::item: {
          GtkWidget* button = gtk_button_new_with_label(item.label.c_str());
          gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
          if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button))) gtk_label_set_xalign(GTK_LABEL(label), 0);
          gtk_widget_set_margin_start(button, 12 * depth);
          set_id(button, item.id);
          signals_.connect(button, "clicked", G_CALLBACK(+[](GtkButton* chosen, gpointer self) {
                             auto* menu = static_cast<LayerMenu*>(self);
                             const std::string id = id_of(chosen);
                             gtk_widget_hide(menu->surface_);
                             menu->hooks_.menu(id);
                           }),
                           this);
          gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
          break;
        }
      }
    }
  }

  std::vector<MenuItem> items_;
  TrayHooks hooks_;
  Signals signals_;
  GtkWidget* surface_ = nullptr;
};

}  // namespace

std::unique_ptr<TrayMenu> make_tray_menu(const DisplayKind& display, const std::vector<MenuItem>& items,
                                         TrayHooks hooks) {
  // the GTK menu serves X11's status icon and hosts that ask at a point; Wayland has its own
  if (display.wayland) return std::make_unique<LayerMenu>(items, std::move(hooks));
  return std::make_unique<PopupMenu>(items, std::move(hooks));
}

}  // namespace zu::gtk
