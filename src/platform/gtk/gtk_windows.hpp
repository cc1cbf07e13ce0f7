#pragma once

// The app's windows and the monitors they go on: frames, size hints, alpha, the
// popover's card style; the monitors' work areas, and where the pointer is.

#include <gtk/gtk.h>

#include <map>
#include <optional>
#include <utility>

#include "lib/desktop.hpp"
#include "platform/gtk/gobject.hpp"
#include "platform/gtk/gtk_common.hpp"

namespace zu::gtk {

// Gives every window of the process the app's icon: by theme name where it is installed,
// drawn otherwise.
void set_default_window_icon(const Mark& mark);

class Monitors {
 public:
  Monitors(const DisplayKind& display, const Events& events) : display_(display), events_(events) {}
  ~Monitors();
  Monitors(const Monitors&) = delete;
  Monitors& operator=(const Monitors&) = delete;

  // Added, removed, resized or rearranged monitors are reported as `on_monitors_changed`.
  void watch();
  void stop() { signals_.disconnect_all(); }
  std::optional<Monitor> at(PixelPoint at);
  std::optional<Monitor> primary();
  std::optional<PixelPoint> pointer() const;

 private:
  // The work area of a monitor as XWayland's window manager publishes it, where Wayland tells none.
  std::optional<PixelRect> xwayland_work_area(const PixelRect& bounds);
  Monitor with_work_area(Monitor m);

  const DisplayKind& display_;
  const Events& events_;
  Signals signals_;
  GdkDisplay* xwayland_display_ = nullptr;  // KDE on Wayland: XWayland, asked for the work area
  bool xwayland_opened_ = false;
};

class Windows {
 public:
  Windows(GtkApplication* application, const DisplayKind& display, const Events& events, const Bench& bench)
      : application_(application), display_(display), events_(events), bench_(bench) {}
  ~Windows() { destroy_all(); }
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // Makes the window `spec` asks for around `content`; null when GTK could not.
  GtkWindow* create(const WindowSpec& spec, GtkWidget* content);
  bool has(WindowLabel label) const { return windows_.contains(label); }
  GtkWindow* window(WindowLabel label) const;

  void show(WindowLabel label);
  void hide(WindowLabel label);
  void present(WindowLabel label);
  void minimize(WindowLabel label);
  void unminimize(WindowLabel label);
  std::optional<bool> visible(WindowLabel label) const;
  std::optional<bool> minimized(WindowLabel label) const;
  std::optional<bool> fullscreen(WindowLabel label) const;
  std::optional<Rect> frame(WindowLabel label) const;
  void set_frame(WindowLabel label, const Rect& frame);
  void set_alpha(WindowLabel label, double alpha);
  void style_popover();
  void destroy_all();

 private:
  struct Window {
    GtkWindow* window = nullptr;  // owned by the application
    std::optional<std::pair<double, double>> min_size;
    bool min_size_relaxed = false;
    std::optional<Rect> hidden_frame;  // set while hidden, applied when shown
    std::optional<Rect> placed;        // the last frame set
    bool fixed_size = false;           // not resizable by the user
  };
  Window* find(WindowLabel label);
  const Window* find(WindowLabel label) const;

  GtkApplication* application_;
  const DisplayKind& display_;
  const Events& events_;
  const Bench& bench_;
  Signals signals_;
  std::map<WindowLabel, Window> windows_;
};

}  // namespace zu::gtk
