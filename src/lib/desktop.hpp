#pragma once

// The seam between the shell's core and the desktop it runs on. The core speaks only
// in these plain values; src/platform/gtk is the one place that knows GTK and WebKit,
// and tests/shell drives the core through a fake.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zu {

enum class WindowLabel { main, tray };

constexpr std::string_view label_name(WindowLabel label) { return label == WindowLabel::main ? "main" : "tray"; }

// A rectangle in logical points: origin at the top-left corner of the primary display, y down.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The tray icon's rectangle as the tray reports it: in physical pixels or in logical points.
struct TrayRect {
  Rect rect;
  bool physical = false;
  bool operator==(const TrayRect&) const = default;
};

// A monitor in physical pixels (origin top-left of the primary display).
struct Monitor {
  Rect bounds;
  Rect work_area;
  double scale = 1;
};

struct WindowSpec {
  WindowLabel label = WindowLabel::main;
  std::string path;  // page path served to the window's web view
  std::string title;
  double width = 0, height = 0;
  std::optional<std::pair<double, double>> min_size;
  bool centered = false;
  bool resizable = true;
  bool visible = true;
  bool decorated = true;
  bool always_on_top = false;
  bool all_workspaces = false;
  bool skip_taskbar = false;
};

struct MenuItem {
  enum class Kind { item, separator, submenu } kind = Kind::item;
  std::string id;
  std::string label;
  std::vector<MenuItem> children;  // submenus only
};

// What happened to the tray icon; every event carries the icon's rectangle when known.
struct TrayEvent {
  enum class Kind { click, double_click, enter, move, leave } kind = Kind::click;
  enum class Button { primary, secondary, middle } button = Button::primary;
  bool released = true;  // clicks: the button went up (false: it went down)
  std::optional<TrayRect> rect;
};

using MonoClock = std::chrono::steady_clock;

// JSON values keep their members in the order they were written.
using Json = nlohmann::ordered_json;

class Platform {
 public:
  virtual ~Platform() = default;

  // Threads. `post` may be called from any thread; tasks run on the main thread in order.
  virtual void post(std::function<void()> task) = 0;
  virtual MonoClock::time_point now() const = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
  // Starts `work` on a new thread; false when no thread could be started.
  virtual bool spawn(std::function<void()> work) = 0;
  virtual void quit(int status) = 0;

  // Windows, main thread only. A failing window operation simply does not take place;
  // queries answer nothing when they cannot tell.
  virtual bool create_window(const WindowSpec& spec, std::string* error) = 0;
  virtual bool has_window(WindowLabel label) const = 0;
  virtual void show(WindowLabel label) = 0;
  virtual void hide(WindowLabel label) = 0;
  virtual void focus(WindowLabel label) = 0;
  virtual void unminimize(WindowLabel label) = 0;
  virtual std::optional<bool> visible(WindowLabel label) = 0;
  virtual std::optional<bool> minimized(WindowLabel label) = 0;
  virtual std::optional<bool> fullscreen(WindowLabel label) = 0;
  virtual std::optional<Rect> frame(WindowLabel label) = 0;
  virtual void set_frame(WindowLabel label, const Rect& frame) = 0;
  virtual void set_alpha(WindowLabel label, double alpha) = 0;
  virtual void set_traffic_lights_hidden(WindowLabel label, bool hidden) = 0;
  // The popover as a borderless card: transparent window and page background.
  virtual void style_popover() = 0;
  // Whether the desktop asks for reduced motion.
  virtual bool prefers_reduced_motion() = 0;

  // Pages. An event goes to every window's page, or to those of one label.
  virtual void emit(std::optional<WindowLabel> to, std::string_view event, const Json& payload) = 0;
  // Opens an address in the user's browser; false when the desktop could not.
  virtual bool open_url(const std::string& url) = 0;

  // Tray icon and its menu.
  virtual bool create_tray(const std::vector<MenuItem>& menu, std::string* error) = 0;
  virtual bool has_tray() const = 0;
  virtual void set_tray_tooltip(const std::string& text) = 0;
  virtual std::optional<TrayRect> tray_rect() = 0;

  // Monitors, in physical pixels.
  virtual std::optional<Monitor> monitor_at(double x, double y) = 0;
  virtual std::optional<Monitor> primary_monitor() = 0;
};

}  // namespace zu
