#pragma once

// What every part of the GTK desktop shares: the options it runs with, what kind of
// display it is on, the timing lines for the benchmarks, and where events go.

#include <gtk/gtk.h>

#include <cassert>
#include <string>
#include <string_view>
#include <vector>

#include "lib/desktop.hpp"
#include "lib/web_features.hpp"

namespace zu::gtk {

struct Options {
  std::string base_url;  // where pages load from: the app's origin, or the dev server
  std::string scheme;    // the app's own URI scheme, answered by the core
  // the page bridge's scripts and the names its relay posts to
  std::string page_script, relay_script, bridge_world, bridge_handler;
  Mark mark;                   // the product mark, for the window and tray icons
  std::string data_dir;        // local storage and the rest of the web views' data
  std::string cache_dir;
  bool hardware_acceleration = false;
  // The web process's memory limit in MiB for WebKit's memory-pressure handler; 0 leaves
  // WebKit's own (the machine's memory, at most 3 GiB).
  unsigned web_memory_limit_mib = 0;
  // WebKit feature flags to switch on every view, each a name and on or off; names this
  // WebKit lacks are passed over.
  std::vector<FeatureSwitch> webkit_features;
  // Prints timings of paints, frames and morph events to stdout, for the benchmarks.
  bool bench = false;
  /// also prints each frame drawn of the pages, with its rectangles and their area
  bool bench_draws = false;
};

// The window a GTK window or web view belongs to, as tagged when it was made.
inline WindowLabel label_of(gpointer object) {
  return static_cast<WindowLabel>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), "zu-label")));
}
inline void set_label(gpointer object, WindowLabel label) {
  g_object_set_data(G_OBJECT(object), "zu-label", GINT_TO_POINTER(static_cast<int>(label)));
}

// What the display is, found once when it opens.
struct DisplayKind {
  bool wayland = false;   // a Wayland display, whose compositor has layer surfaces
  bool xwayland = false;  // X11 through a Wayland compositor: no pointer grab reaches its surfaces
  bool places_windows = true;  // false where the compositor owns window positions

  static DisplayKind of_default_display();
};

// Timing lines for the benchmarks on stdout ("zu-bench <ms> <what> <detail>"), when asked for.
class Bench {
 public:
  explicit Bench(bool on) : on_(on) {}
  bool on() const { return on_; }
  void operator()(std::string_view what, std::string_view detail = {}) const;

 private:
  bool on_;
};

// Where the desktop's events go: set for as long as the application runs, the only time
// GTK calls back.
class Events {
 public:
  DesktopEvents& operator()() const {
    assert(to_ && "GTK reports events only while the application runs");
    return *to_;
  }
  bool live() const { return to_ != nullptr; }
  void set(DesktopEvents* to) { to_ = to; }

 private:
  DesktopEvents* to_ = nullptr;
};

}  // namespace zu::gtk
