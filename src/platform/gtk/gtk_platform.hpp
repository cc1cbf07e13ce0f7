#pragma once

// The desktop behind the core: GTK 3 windows holding WebKitGTK views, the app's own URI
// scheme, the tray icon and the monitors. It carries requests from the core to the owner
// of each concern, and their events back, through the seam alone. Each owner keeps its
// own state and GObjects; none reaches into another's.
//
//   gtk_platform.cpp        the main loop, threads, start and stop, composing the owners
//   gtk_instance.cpp        one instance per user without a session bus
//   gtk_windows.cpp         windows (frames, size hints, alpha) and monitors
//   gtk_pages.cpp           web pages: context, views, load order, delivery, messages;
//                           gtk_scheme.cpp: the app's own URI scheme
//   gtk_popover_clicks.cpp  a press outside the popover: the pointer grab, the click catcher
//   gtk_tray.cpp            the tray: the notifier item (gtk_sni.cpp) or the XEmbed icon
//                           (gtk_xembed.cpp), and its menu (gtk_tray_menu.cpp)
//   gtk_layer.cpp           layer surfaces on Wayland
//   gtk_notify.cpp          notifications
//   gtk_desktop.cpp         the desktop's settings: motion, contrast, the computer's name
//   icons.cpp               the mark, drawn for the app icon and the tray

#include <gtk/gtk.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/desktop.hpp"
#include "platform/gtk/gobject.hpp"
#include "platform/gtk/gtk_common.hpp"
#include "platform/gtk/gtk_desktop.hpp"
#include "platform/gtk/gtk_instance.hpp"
#include "platform/gtk/gtk_notify.hpp"
#include "platform/gtk/gtk_pages.hpp"
#include "platform/gtk/gtk_popover_clicks.hpp"
#include "platform/gtk/gtk_tray.hpp"
#include "platform/gtk/gtk_windows.hpp"

namespace zu::gtk {

class GtkPlatform final : public Platform {
 public:
  // Names the program, opens the display and gives windows the app's icon; false with
  // `error` set when there is no display.
  static bool open_display(const Options& options, std::string* error);

  explicit GtkPlatform(Options options);
  ~GtkPlatform() override;
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;

  // Runs the application, reporting to `events`, until it quits; answers the exit status.
  int run(DesktopEvents& events);

  void post(std::function<void()> task) override;
  MonoClock::time_point now() const override { return MonoClock::now(); }
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  std::chrono::system_clock::time_point wall_now() const override { return std::chrono::system_clock::now(); }
  void sleep_for(std::chrono::milliseconds duration) override;
  bool spawn(std::function<void()> work) override;
  void quit(int status) override;

  bool create_window(const WindowSpec& spec, std::string* error) override;
  bool has_window(WindowLabel label) const override { return windows_.has(label); }
  void show(WindowLabel label) override;
  void hide(WindowLabel label) override;
  void focus(WindowLabel label) override;
  void minimize(WindowLabel label) override;
  void unminimize(WindowLabel label) override;
  std::optional<bool> visible(WindowLabel label) override { return windows_.visible(label); }
  std::optional<bool> minimized(WindowLabel label) override { return windows_.minimized(label); }
  std::optional<bool> fullscreen(WindowLabel label) override { return windows_.fullscreen(label); }
  std::optional<Rect> frame(WindowLabel label) override { return windows_.frame(label); }
  void set_frame(WindowLabel label, const Rect& frame) override;
  void set_alpha(WindowLabel label, double alpha) override;
  void set_traffic_lights_hidden(WindowLabel, bool) override {}  // the window manager draws them here
  void style_popover() override;
  bool prefers_reduced_motion() override { return settings_.prefers_reduced_motion(); }
  DesktopFacts desktop_facts() override { return settings_.facts(); }
  bool places_windows() override { return display_.places_windows; }

  void deliver(std::optional<WindowLabel> to, std::string_view event, const std::string& script) override;
  void set_startup_script(const std::string& script) override;
  void reload_page(WindowLabel label) override;
  void restart_pages() override;
  void show_page_fault(PageFault fault) override;
  // Under ZU_BENCH, printed as a timing line like the desktop's own.
  void note(std::string_view what, std::string_view detail) override { bench_(what, detail); }
  bool open_url(const std::string& url) override;
  void notify(const Notification& notification) override;

  bool create_tray(const std::vector<MenuItem>& menu, std::string* error) override;
  bool has_tray() const override { return tray_.exists(); }
  bool tray_hosted() override { return tray_.hosted(); }
  std::optional<PixelPoint> pointer_position() override { return monitors_.pointer(); }
  void set_tray_tooltip(const std::string& text) override;
  std::optional<TrayRect> tray_rect() override { return tray_.rect(); }

  std::optional<Monitor> monitor_at(PixelPoint at) override { return monitors_.at(at); }
  std::optional<Monitor> primary_monitor() override { return monitors_.primary(); }

 private:
  // Window operations belong to the main thread; debug builds check it.
  void assert_main_thread() const;
  void activated();
  // Ends the run with `status`; the timing line says `how` it was asked for and whether a
  // worker (a morph) still ran then.
  void quit_as(std::string_view how, int status);
  void join_workers();
  void tear_down();

  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  Options options_;
  DisplayKind display_;
  Bench bench_;
  Events events_;
  std::thread::id main_thread_ = std::this_thread::get_id();
  std::mutex workers_mutex_;
  std::vector<Worker> workers_;  // every thread started, joined before the run ends
  // false once the run has ended: tasks still queued for the main thread then do nothing
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  Ref<GtkApplication> application_;
  Signals signals_;  // the application's own
  bool started_ = false;
  int exit_status_ = 0;

  Instance instance_{[this] { activated(); }};
  Monitors monitors_{display_, events_};
  DesktopSettings settings_{events_};
  Pages pages_{options_, events_, bench_};
  Windows windows_{application_.get(), display_, events_, bench_};
  PopoverClicks popover_clicks_{display_, events_, bench_};
  Tray tray_{options_, display_, events_, bench_};
  Notifications notifications_{options_, events_};
};

}  // namespace zu::gtk
