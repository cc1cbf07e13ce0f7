#pragma once

// The tray icon as a StatusNotifierItem on the session bus, for the panels that host
// those (most current ones): the host reports a primary click as Activate(x, y) and
// shows the menu, which is exported with the dbusmenu protocol; hosts without dbusmenu
// call ContextMenu(x, y) instead. The item stays exported for the whole run and is
// registered with every watcher that comes onto the bus.

#include <gio/gio.h>
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/desktop.hpp"
#include "platform/gtk/gobject.hpp"
#include "platform/gtk/gtk_tray.hpp"

namespace zu::gtk {

class SniTray final : public TrayIcon {
 public:
  struct Hooks {
    std::function<void(int x, int y)> activate;
    std::function<void(int x, int y)> context_menu;
    std::function<void(const std::string& id)> menu;
    std::function<void(int delta)> scroll;
    // a watcher came onto the bus (the item is registered with it) or left it
    std::function<void(bool present)> watcher;
  };

  // Whether a StatusNotifierWatcher is on the bus to take an item.
  static bool watcher_present(GDBusConnection* bus);

  SniTray(GDBusConnection* bus, Hooks hooks);
  ~SniTray() override;
  SniTray(const SniTray&) = delete;
  SniTray& operator=(const SniTray&) = delete;

  // `icon_theme_path` holds the symbolic icon; `pixmap` is the icon as ARGB pixels.
  bool start(const std::vector<MenuItem>& menu, const std::string& icon_name, const std::string& icon_theme_path,
             GVariant* pixmap, std::string* error);
  void set_tooltip(const std::string& text) override;
  // Whether a watcher is on the bus to take the item.
  bool hosted() const override { return watched_; }
  // Hosts give a point with each call, never the icon's rectangle.
  std::optional<TrayRect> rect() const override { return std::nullopt; }

 private:
  static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_property(GDBusConnection*, const char*, const char*, const char*, const char* property,
                               GError** error, gpointer self);
  DbusmenuMenuitem* build_menu(DbusmenuMenuitem* parent, const std::vector<MenuItem>& items);
  GVariant* tooltip_value() const;
  void register_with_watcher();
  void watch_unregistrations();
  void register_again();
  void register_unless_listed();
  bool listed();
  bool names_us(std::string_view name) const;
  std::string unique_name() const;

  // The pixmap, held for the host's every read.
  struct Variant {
    GVariant* value = nullptr;
    ~Variant() {
      if (value) g_variant_unref(value);
    }
  };

  Ref<GDBusConnection> bus_;
  Hooks hooks_;
  Signals signals_;  // the menu's entries
  std::string service_;
  std::string icon_name_;
  std::string icon_theme_path_;
  Variant pixmap_;
  std::string tooltip_;
  guint object_id_ = 0;
  guint name_id_ = 0;
  guint watcher_id_ = 0;
  guint unregistered_id_ = 0;   // the watcher's signal that it dropped an item
  guint reregister_timer_ = 0;  // a registration again, shortly
  guint register_timer_ = 0;    // a registration with a watcher that came, unless it found the item
  bool watcher_at_start_ = false;  // a watcher was on the bus when the item was exported
  gint64 reregister_window_start_ = 0;
  int reregistered_ = 0;  // registrations again within the minute that started then
  bool watched_ = false;
  Ref<DbusmenuServer> menu_server_;
  Ref<DbusmenuMenuitem> menu_root_;
};

}  // namespace zu::gtk
