#pragma once

// A desktop for the core's tests: windows, monitors and a tray that are plain records,
// a main-thread queue the test drains by hand, and a virtual clock. Worker threads are
// real, but they sleep on the virtual clock, and `advance` moves time only once every
// worker is asleep again, so each run of a test sees the same frames.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/desktop.hpp"

namespace zu::test {

struct FakeWindow {
  bool visible = false;
  bool minimized = false;
  bool fullscreen = false;
  std::optional<Rect> frame;
  double alpha = 1;
  bool lights_hidden = false;
  bool focused = false;
};

struct Emitted {
  std::optional<WindowLabel> to;
  std::string event;
  Json payload;
  MonoClock::time_point at;
};

class FakePlatform : public Platform {
 public:
  // Lets the workers run out without running their tasks: what they would touch may be gone.
  ~FakePlatform() override {
    for (int i = 0; i < 100000 && workers() > 0; ++i) advance(std::chrono::milliseconds(5));
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }

  // ---- what the test sets up and reads
  std::map<WindowLabel, FakeWindow> windows;
  std::vector<std::string> log;  // window operations and emits, in order
  bool page_fault = false;       // the windows show the message instead of the pages
  PageFault page_fault_kind = PageFault::none;
  std::vector<Emitted> emitted;
  std::vector<std::string> unreadable_scripts;  // deliveries a page could not have read
  std::vector<Monitor> monitors;
  std::optional<std::size_t> primary = 0;
  std::optional<TrayRect> reported_tray_rect;
  bool tray = false;
  std::string tooltip;
  bool reduced_motion = false;
  bool windows_placed = true;
  DesktopFacts facts{"test-host", false};
  std::vector<Notification> notifications;
  std::vector<std::string> notes;  // what the core noted, each "<what> <detail>", in order
  std::function<void(const std::string&)> on_note;  // called as each note is taken
  // the wall clock at the virtual clock's start; it moves on with it
  std::chrono::system_clock::time_point wall_start = std::chrono::sys_days{std::chrono::October / 12 / 2026};
  std::optional<int> quit_status;
  std::vector<std::string> opened;
  std::string startup_script;
  std::vector<WindowSpec> created;
  std::string fail_window;  // label of a window that cannot be created
  bool fail_tray = false;
  bool tray_host = true;  // a panel shows the icon
  std::optional<PixelPoint> pointer;  // none: the desktop does not tell
  bool fail_spawn = false;
  bool fail_open = false;
  std::chrono::milliseconds show_takes{0};  // virtual time a window takes to show

  FakeWindow& window(WindowLabel label) { return windows[label]; }

  // Runs every queued main-thread task, including those they queue.
  int drain() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return ran;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
      ++ran;
    }
  }

  std::size_t queued() {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

  // Moves the clock on by `step` at a time, letting the workers and then the main
  // thread run after each step, for `total` in all.
  void run_for(std::chrono::milliseconds total, std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
    drain();
    for (auto passed = std::chrono::milliseconds(0); passed < total; passed += step) {
      advance(step);
      drain();
    }
  }

  // Runs until no worker is left, draining as it goes.
  void finish() {
    for (int i = 0; i < 100000 && workers() > 0; ++i) {
      advance(std::chrono::milliseconds(1));
      drain();
    }
    drain();
  }

  void advance(std::chrono::milliseconds step) {
    std::unique_lock lock(mutex_);
    now_ += step;
    // timers that are due join the main-thread queue, in the order of their times
    while (!timers_.empty() && timers_.begin()->first <= now_) {
      queue_.push_back(std::move(timers_.begin()->second));
      timers_.erase(timers_.begin());
    }
    changed_.notify_all();
    changed_.wait(lock, [this] { return settled(); });
  }

  int workers() {
    std::lock_guard lock(mutex_);
    return running_;
  }

  MonoClock::time_point start() const { return origin_; }

  // ---- Platform
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  MonoClock::time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    timers_.emplace(now_ + delay, std::move(task));
  }
  std::chrono::system_clock::time_point wall_now() const override {
    std::lock_guard lock(mutex_);
    return wall_start + std::chrono::duration_cast<std::chrono::system_clock::duration>(now_ - origin_);
  }
  // Timers still to come.
  std::size_t timers() {
    std::lock_guard lock(mutex_);
    return timers_.size();
  }
  void sleep_for(std::chrono::milliseconds duration) override {
    std::unique_lock lock(mutex_);
    const auto deadline = now_ + duration;
    const auto it = sleepers_.insert(deadline);
    changed_.notify_all();
    changed_.wait(lock, [&] { return now_ >= deadline; });
    sleepers_.erase(it);
  }
  bool spawn(std::function<void()> work) override {
    if (fail_spawn) return false;
    std::unique_lock lock(mutex_);
    ++running_;
    threads_.emplace_back([this, work = std::move(work)] {
      work();
      std::lock_guard done(mutex_);
      --running_;
      changed_.notify_all();
    });
    // the new worker starts before the test goes on
    changed_.wait(lock, [this] { return settled(); });
    return true;
  }
  void quit(int status) override {
    quit_status = status;
    log.push_back("quit");
  }

  bool create_window(const WindowSpec& spec, std::string* error) override {
    if (fail_window == label_name(spec.label)) {
      if (error) *error = "no window for " + std::string(label_name(spec.label));
      return false;
    }
    created.push_back(spec);
    auto& w = windows[spec.label];
    w.visible = spec.visible;
    w.frame = Rect{100, 100, spec.width, spec.height};
    log.push_back("create " + std::string(label_name(spec.label)));
    return true;
  }
  bool has_window(WindowLabel label) const override { return windows.contains(label); }
  void show(WindowLabel label) override {
    op(label, "show", [](FakeWindow& w) { w.visible = true; });
    if (show_takes.count() > 0) advance(show_takes);
  }
  void hide(WindowLabel label) override {
    op(label, "hide", [](FakeWindow& w) {
      w.visible = false;
      w.focused = false;
    });
  }
  void focus(WindowLabel label) override { op(label, "focus", [](FakeWindow& w) { w.focused = true; }); }
  void minimize(WindowLabel label) override { op(label, "minimize", [](FakeWindow& w) { w.minimized = true; }); }
  void unminimize(WindowLabel label) override { op(label, "unminimize", [](FakeWindow& w) { w.minimized = false; }); }
  std::optional<bool> visible(WindowLabel label) override {
    if (!windows.contains(label)) return std::nullopt;
    return windows[label].visible;
  }
  std::optional<bool> minimized(WindowLabel label) override {
    if (!windows.contains(label)) return std::nullopt;
    return windows[label].minimized;
  }
  std::optional<bool> fullscreen(WindowLabel label) override {
    if (!windows.contains(label)) return std::nullopt;
    return windows[label].fullscreen;
  }
  std::optional<Rect> frame(WindowLabel label) override {
    if (!windows.contains(label)) return std::nullopt;
    return windows[label].frame;
  }
  void set_frame(WindowLabel label, const Rect& rect) override {
    if (windows.contains(label)) windows[label].frame = rect;
    frames[label].push_back(rect);
  }
  void set_alpha(WindowLabel label, double alpha) override {
    if (windows.contains(label)) windows[label].alpha = std::clamp(alpha, 0.0, 1.0);
    alphas[label].push_back({now(), alpha});
  }
  void set_traffic_lights_hidden(WindowLabel label, bool hidden) override {
    op(label, hidden ? "lights off" : "lights on", [hidden](FakeWindow& w) { w.lights_hidden = hidden; });
  }
  void style_popover() override { log.push_back("style popover"); }
  bool prefers_reduced_motion() override { return reduced_motion; }
  bool places_windows() override { return windows_placed; }
  DesktopFacts desktop_facts() override { return facts; }

  // Reads the event back out of the delivery script, as the page's bridge would.
  void deliver(std::optional<WindowLabel> to, std::string_view event, const std::string& script) override {
    static constexpr std::string_view head = "window.__ZU_SHELL__&&window.__ZU_SHELL__.deliver(", tail = ");";
    Json call;
    if (script.starts_with(head) && script.ends_with(tail))
      call = Json::parse("[" + script.substr(head.size(), script.size() - head.size() - tail.size()) + "]", nullptr,
                         false);
    const bool read = call.is_array() && call.size() == 2 && call[0] == event;
    if (!read) unreadable_scripts.push_back(script);
    emitted.push_back({to, std::string(event), read ? call[1] : Json(), now()});
    log.push_back("emit " + std::string(event));
  }
  void set_startup_script(const std::string& script) override { startup_script = script; }
  void note(std::string_view what, std::string_view detail) override {
    notes.push_back(std::string(what) + " " + std::string(detail));
    if (on_note) on_note(notes.back());
  }
  void notify(const Notification& notification) override {
    notifications.push_back(notification);
    log.push_back("notify");
  }
  void reload_page(WindowLabel label) override { log.push_back("reload " + std::string(label_name(label))); }
  void restart_pages() override { log.push_back("restart pages"); }
  void show_page_fault(PageFault fault) override {
    page_fault = fault != PageFault::none;
    page_fault_kind = fault;
    log.push_back(page_fault ? "show fault" : "hide fault");
  }
  bool open_url(const std::string& url) override {
    if (fail_open) return false;
    opened.push_back(url);
    return true;
  }

  bool create_tray(const std::vector<MenuItem>& menu, std::string* error) override {
    if (fail_tray) {
      if (error) *error = "no tray";
      return false;
    }
    tray = true;
    tray_menu = menu;
    tooltip = "ZU Rozi";
    log.push_back("create tray");
    return true;
  }
  bool has_tray() const override { return tray; }
  bool tray_hosted() override { return tray && tray_host; }
  void set_tray_tooltip(const std::string& text) override { tooltip = text; }
  std::optional<TrayRect> tray_rect() override { return reported_tray_rect; }
  std::optional<PixelPoint> pointer_position() override { return pointer; }

  std::optional<Monitor> monitor_at(PixelPoint at) override {
    for (const auto& m : monitors)
      if (m.bounds.contains(at.x, at.y)) return m;
    return std::nullopt;
  }
  std::optional<Monitor> primary_monitor() override {
    if (!primary || *primary >= monitors.size()) return std::nullopt;
    return monitors[*primary];
  }

  // Every frame and alpha a window was given, in order.
  std::map<WindowLabel, std::vector<Rect>> frames;
  std::map<WindowLabel, std::vector<std::pair<MonoClock::time_point, double>>> alphas;
  std::vector<MenuItem> tray_menu;

 private:
  template <typename F>
  void op(WindowLabel label, const char* name, F change) {
    log.push_back(std::string(name) + " " + std::string(label_name(label)));
    if (windows.contains(label)) change(windows[label]);
  }

  // Every worker is asleep until a later time, or gone.
  bool settled() const {
    if (static_cast<int>(sleepers_.size()) != running_) return false;
    return std::all_of(sleepers_.begin(), sleepers_.end(), [this](auto deadline) { return deadline > now_; });
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  MonoClock::time_point origin_ = MonoClock::time_point{} + std::chrono::hours(1);
  MonoClock::time_point now_ = origin_;
  std::deque<std::function<void()>> queue_;
  std::multiset<MonoClock::time_point> sleepers_;
  std::multimap<MonoClock::time_point, std::function<void()>> timers_;
  int running_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace zu::test
