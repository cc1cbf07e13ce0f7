#pragma once

// The seam between the shell's core and the desktop it runs on, in two directions:
// `Platform` is what the core asks of a desktop, `DesktopEvents` is what a desktop
// reports to the core. Both speak only in these plain values; src/platform/gtk is the
// one place that knows GTK and WebKit, and tests/shell drives the core through a fake.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "motion/threads.hpp"

namespace zu {

enum class WindowLabel { main, popover };

// A window's name in events to pages and in the benchmarks' output: the popover is "tray"
// there, as the pages and the bench tools know it.
constexpr std::string_view label_name(WindowLabel label) { return label == WindowLabel::main ? "main" : "tray"; }

// A rectangle in logical points (a window's frame): origin at the top-left corner of the
// primary display, y down. Device pixels are PixelRect below.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// A rectangle in device pixels, as monitors report theirs: the same origin, y down.
struct PixelRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
  bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// A point in device pixels.
struct PixelPoint {
  double x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// Logical points and device pixels meet here and nowhere else: `scale` device pixels a point.
constexpr PixelRect to_pixels(const Rect& r, double scale) {
  return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}
constexpr Rect to_points(const PixelRect& r, double scale) {
  return {r.x / scale, r.y / scale, r.width / scale, r.height / scale};
}

// The tray icon's rectangle as the tray reports it: in device pixels (an XEmbed icon) or in
// logical points (a notifier host's point, a zero-size rectangle).
class TrayRect {
 public:
  TrayRect(const PixelRect& pixels) : at_(pixels) {}
  TrayRect(const Rect& points) : at_(points) {}
  bool physical() const { return std::holds_alternative<PixelRect>(at_); }
  // Where it is in device pixels, given the scale of the monitor it lies on.
  PixelRect in_pixels(double scale) const {
    if (const auto* pixels = std::get_if<PixelRect>(&at_)) return *pixels;
    return to_pixels(std::get<Rect>(at_), scale);
  }
  // Only a host's point: a rectangle of no size.
  bool is_point() const {
    return std::visit([](const auto& r) { return r.width <= 0 && r.height <= 0; }, at_);
  }
  // The top-left corner as given, taken as pixels to find the monitor it lies on.
  PixelPoint corner() const {
    return std::visit([](const auto& r) { return PixelPoint{r.x, r.y}; }, at_);
  }
  bool operator==(const TrayRect&) const = default;

 private:
  std::variant<PixelRect, Rect> at_;
};

// A monitor in device pixels (origin top-left of the primary display).
struct Monitor {
  PixelRect bounds;
  PixelRect work_area;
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
  enum class Kind { click, scroll } kind = Kind::click;
  enum class Button { primary, secondary, middle } button = Button::primary;
  bool released = true;  // clicks: the button went up (false: it went down)
  std::optional<TrayRect> rect;
  int delta = 0;  // scrolls: steps, positive away from the user
};

// A press of a pointer button (or its release) somewhere else than on the popover while it
// shows, at a screen point.
struct OutsidePress {
  PixelPoint at;
  TrayEvent::Button button = TrayEvent::Button::primary;
  bool released = false;  // the button went up (false: it went down)
};

// One step of the product mark's outline (see lib/mark.hpp), for a 2D canvas to follow.
struct MarkStep {
  enum class Kind { move, line, arc, close } kind = Kind::move;
  double x = 0, y = 0;                  // move, line: the point; arc: its centre
  double radius = 0, from = 0, to = 0;  // arc: angles in radians
  bool clockwise = true;                // arc direction on a y-down canvas
};

// The product mark: its outline and its box, in its own units.
struct Mark {
  std::vector<MarkStep> steps;
  double width = 0, height = 0;
};

// What a page may want to know of the desktop it runs on.
struct DesktopFacts {
  std::string host_name;       // this computer's name
  bool high_contrast = false;  // the desktop asks for a high-contrast look
  // the program runs from the folder it was built in, not installed: it enrols itself at
  // login only when the user asks (the app's own fact, which the core adds)
  bool from_build_folder = false;
  bool operator==(const DesktopFacts&) const = default;
};

// A notification on the desktop; a click on it comes back as `action`.
struct Notification {
  std::string title;
  std::string body;
  std::string action;
};

// What the windows show in place of their pages once the pages were given up: nothing (the
// pages), or a message that the interface kept crashing, or that it did not load.
enum class PageFault { none, crashing, not_loading };

// The answer to a request for one of the app's own addresses.
struct Response {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// JSON values keep their members in the order they were written.
using Json = nlohmann::ordered_json;

// The desktop's threads and clock (post, now, sleep_for, spawn: see motion/threads.hpp),
// and everything else the core asks of it.
class Platform : public Threads {
 public:
  // Threads, besides those the animations use. Runs `task` on the main thread once
  // `delay` has passed on `now`'s clock.
  virtual void post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // The time of day, for what happens at an hour of it.
  virtual std::chrono::system_clock::time_point wall_now() const = 0;
  virtual void quit(int status) = 0;

  // Windows, main thread only. A failing window operation simply does not take place;
  // queries answer nothing when they cannot tell.
  virtual bool create_window(const WindowSpec& spec, std::string* error) = 0;
  virtual bool has_window(WindowLabel label) const = 0;
  virtual void show(WindowLabel label) = 0;
  virtual void hide(WindowLabel label) = 0;
  virtual void focus(WindowLabel label) = 0;
  virtual void minimize(WindowLabel label) = 0;
  virtual void unminimize(WindowLabel label) = 0;
  virtual std::optional<bool> visible(WindowLabel label) = 0;
  virtual std::optional<bool> minimized(WindowLabel label) = 0;
  virtual std::optional<bool> fullscreen(WindowLabel label) = 0;
  virtual std::optional<Rect> frame(WindowLabel label) = 0;
  virtual void set_frame(WindowLabel label, const Rect& frame) = 0;
  virtual void set_alpha(WindowLabel label, double alpha) = 0;
  // Every operation of the core's vocabulary stays, also those a desktop cannot carry
  // out: on Linux the window manager draws the title bar, and this does nothing there.
  virtual void set_traffic_lights_hidden(WindowLabel label, bool hidden) = 0;
  // The popover as a borderless card: transparent window and page background.
  virtual void style_popover() = 0;
  // Whether the desktop asks for reduced motion.
  virtual bool prefers_reduced_motion() = 0;
  // The computer's name and the desktop's accessibility choices, as they are now.
  virtual DesktopFacts desktop_facts() = 0;
  // Whether windows go where the core puts them. Where they do not (Wayland, or a
  // window manager that owns positions), a morph only fades: frame moves would fight
  // the compositor and can leave a window unpainted.
  virtual bool places_windows() = 0;

  // Pages. Runs `script` in every window's page, or in those of one label; `event` names
  // what it delivers (for timing lines and the tests).
  virtual void deliver(std::optional<WindowLabel> to, std::string_view event, const std::string& script) = 0;
  // A script every page runs at document start from its next load on, after the
  // bridge's own (the last state the core kept, for a page that loads again).
  virtual void set_startup_script(const std::string& script) = 0;
  // Loads a window's page again where it last was (after its web process ended).
  virtual void reload_page(WindowLabel label) = 0;
  // Ends the pages' web process however it is (stuck, or never started) and loads every
  // page that had started loading again, where it was, in a new one.
  virtual void restart_pages() = 0;
  // The windows show a message with a button to load the pages again instead of the pages,
  // or (PageFault::none) the pages again.
  virtual void show_page_fault(PageFault fault) = 0;
  // A line for the timing runs and the desktop tests of what the core did that shows
  // nowhere else (preferences the page handed over, applied): `what` and a detail. A
  // desktop may say it somewhere a user does not look, or not at all.
  virtual void note(std::string_view what, std::string_view detail) = 0;
  // Opens an address in the user's browser; false when the desktop could not.
  virtual bool open_url(const std::string& url) = 0;
  // Shows a notification through the desktop's notification service, when there is one.
  virtual void notify(const Notification& notification) = 0;

  // Tray icon and its menu.
  virtual bool create_tray(const std::vector<MenuItem>& menu, std::string* error) = 0;
  virtual bool has_tray() const = 0;
  // Whether a tray shows the icon now: a notifier host took the item, or a system tray
  // embedded it. Without one the icon exists but nobody sees it.
  virtual bool tray_hosted() = 0;
  virtual void set_tray_tooltip(const std::string& text) = 0;
  virtual std::optional<TrayRect> tray_rect() = 0;

  // Where the pointer is; nothing where the desktop does not tell (Wayland tells no application).
  virtual std::optional<PixelPoint> pointer_position() = 0;

  // Monitors.
  virtual std::optional<Monitor> monitor_at(PixelPoint at) = 0;
  virtual std::optional<Monitor> primary_monitor() = 0;
};

// What the desktop reports, each on the main thread, to the core it runs.
class DesktopEvents {
 public:
  virtual ~DesktopEvents() = default;

  // The app was started: build the windows and the tray; false with `error` set when one
  // cannot be built. Later launches of the app reach the running one as `on_reopen`.
  virtual bool on_start(std::string* error) = 0;
  virtual void on_reopen() = 0;
  // The app is ending: nothing may start or go on that touches the core or the desktop.
  // The desktop then waits for the threads it started before it takes anything down.
  virtual void on_quit() = 0;

  // Pages. A message is the JSON text a page's relay posted; the answer is the reply text.
  virtual std::string on_page_message(std::string_view text) = 0;
  // A request for an address under the app's own scheme: the whole address and its path.
  virtual Response on_scheme_request(std::string_view uri, std::string_view path) = 0;
  // A window's page started to load, the first time or again.
  virtual void on_page_loading(WindowLabel window) = 0;
  // A window's page has loaded and painted (or failed to load).
  virtual void on_page_ready(WindowLabel window) = 0;
  // A page is about to go to `uri` (a link, a script, a load of ours): whether it may.
  virtual bool on_navigation(std::string_view uri) = 0;
  // The web process under a window's page ended: it crashed, or went over its memory
  // limit. The pages share one process, so its end reaches each window.
  virtual void on_web_process_ended(WindowLabel window, bool over_memory_limit) = 0;
  // The user asked for the pages again after they were given up (`show_page_fault`).
  virtual void on_reload_asked() = 0;

  // Windows.
  virtual void on_close_requested(WindowLabel window) = 0;
  virtual void on_focus_lost(WindowLabel window) = 0;
  // A press outside the popover while it shows, where the desktop moves no focus for it
  // (a panel, the bare desktop), and its release. Answers whether it was a press on the
  // tray icon, which the icon's own click rules took (for the benchmarks' timing lines).
  virtual bool on_outside_press(const OutsidePress& press) = 0;
  // A window was mapped on the screen, or taken off it (hidden, or minimised away).
  virtual void on_visibility_changed(WindowLabel window, bool visible) = 0;

  // The tray icon and its menu.
  virtual void on_tray_event(const TrayEvent& event) = 0;
  virtual void on_menu(std::string_view id) = 0;

  // A monitor was added, removed or changed its size or work area.
  virtual void on_monitors_changed() = 0;
  // A setting behind `desktop_facts` may have changed (theme, accessibility).
  virtual void on_desktop_changed() = 0;

  // A notification was clicked: the action it was shown with.
  virtual void on_notification(std::string_view action) = 0;
};

}  // namespace zu
