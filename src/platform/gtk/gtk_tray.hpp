#pragma once

// The tray: the app's icon in a panel and the menu it opens. The icon is a
// StatusNotifierItem where a watcher is on the session bus (gtk_sni.cpp), an XEmbed status
// icon for the panels that embed one otherwise (gtk_xembed.cpp); never both at once. The
// menu is a GTK menu on X11 and a layer surface of our own on Wayland (gtk_tray_menu.cpp).

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/desktop.hpp"
#include "platform/gtk/gobject.hpp"
#include "platform/gtk/gtk_common.hpp"

namespace zu::gtk {

// One way the app's icon shows in a panel.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual void set_tooltip(const std::string& text) = 0;
  // Whether a host shows it now.
  virtual bool hosted() const = 0;
  // Where it is on the screen, where the host tells.
  virtual std::optional<TrayRect> rect() const = 0;
};

// The tray's menu, opened at a point a host names (a notifier host that asks for it) or
// by the click that asks for it.
class TrayMenu {
 public:
  virtual ~TrayMenu() = default;
  virtual void popup_at(int x, int y) = 0;
  virtual void popup_for(const GdkEvent* click) = 0;
};

// What the icons and menus report, in the tray's words.
struct TrayHooks {
  std::function<void(const TrayEvent& event)> event;
  std::function<void(const std::string& id)> menu;
};

// The XEmbed icon: a GtkStatusIcon, which reports presses and releases with its rectangle.
class XEmbedIcon final : public TrayIcon {
 public:
  XEmbedIcon(GtkStatusIcon* icon, TrayHooks hooks, TrayMenu& menu);
  void set_tooltip(const std::string& text) override;
  bool hosted() const override;
  std::optional<TrayRect> rect() const override;
  void set_shown(bool shown);

 private:
  Ref<GtkStatusIcon> icon_;
  TrayHooks hooks_;
  TrayMenu& menu_;
  Signals signals_;
};

std::unique_ptr<TrayMenu> make_tray_menu(const DisplayKind& display, const std::vector<MenuItem>& items,
                                         TrayHooks hooks);

class SniTray;

class Tray {
 public:
  Tray(const Options& options, const DisplayKind& display, const Events& events, const Bench& bench);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  bool create(const std::vector<MenuItem>& menu, std::string* error);
  bool exists() const { return notifier_item_ || xembed_icon_; }
  bool hosted() const;
  void set_tooltip(const std::string& text);
  std::optional<TrayRect> rect() const;
  void stop();

 private:
  bool create_notifier_item(GDBusConnection* bus, const std::vector<MenuItem>& menu, std::string* error);
  bool show_xembed_icon(bool shown, std::string* error);
  void watcher_changed(bool present);
  void report(const TrayEvent& event);
  TrayHooks hooks();

  const Options& options_;
  const DisplayKind& display_;
  const Events& events_;
  const Bench& bench_;
  std::unique_ptr<TrayMenu> menu_;
  std::unique_ptr<SniTray> notifier_item_;
  std::unique_ptr<XEmbedIcon> xembed_icon_;  // shown while no watcher is on the bus
  guint xembed_fallback_ = 0;  // the XEmbed icon's return, a second after the watcher left
  bool watcher_had_it_ = false;  // a watcher had the item, until the fallback
  std::string tooltip_;
};

}  // namespace zu::gtk
