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

namespace zu::gtk {

class SniTray {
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
  ~SniTray();
  SniTray(const SniTray&) = delete;
  SniTray& operator=(const SniTray&) = delete;

  // `icon_theme_path` holds the symbolic icon; `pixmap` is the icon as ARGB pixels.
  bool start(const std::vector<MenuItem>& menu, const std::string& icon_name, const std::string& icon_theme_path,
             GVariant* pixmap, std::string* error);
  void set_tooltip(const std::string& text);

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

  GDBusConnection* bus_;
  Hooks hooks_;
  std::string service_;
  std::string icon_name_;
  std::string icon_theme_path_;
  GVariant* pixmap_ = nullptr;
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
  DbusmenuServer* menu_server_ = nullptr;
  DbusmenuMenuitem* menu_root_ = nullptr;
};

}  // namespace zu::gtk
