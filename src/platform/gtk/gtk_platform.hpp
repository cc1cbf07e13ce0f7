#pragma once

// The desktop behind the core: GTK 3 windows holding WebKitGTK views, the app's own
// URI scheme, the tray icon and the monitors. It carries strings and events between
// GTK/WebKit and the core, through the seam alone. Window operations that fail are
// dropped here, in one place.
//
//   gtk_platform.cpp  the main loop, threads, start and stop
//   gtk_windows.cpp   windows: frames, size hints, alpha, monitors, the window icon
//   gtk_pages.cpp     web pages: context, views, load order, delivery, navigation, messages
//   gtk_scheme.cpp    the app's own URI scheme
//   gtk_tray.cpp      the tray icon and its menu (gtk_sni.cpp: the notifier item)
//   icons.cpp         the mark, drawn for the app icon and the tray

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/desktop.hpp"
#include "platform/gtk/gobject.hpp"
#include "platform/gtk/gtk_sni.hpp"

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
  // WebKit feature flags to switch, as "Name=1,Other=0" (for rendering experiments).
  std::string webkit_features;
  // Prints timings of paints, frames and morph events to stdout, for the benchmarks.
  bool bench = false;
  /// also prints each frame drawn of the pages, with its rectangles and their area
  bool bench_draws = false;
};

// The window a GTK window or web view belongs to, as tagged when it was made.
inline WindowLabel label_of(gpointer object) {
  return static_cast<WindowLabel>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), "zu-label")));
}

// Gives every window of the process the app's icon: by theme name where it is installed,
// drawn otherwise (gtk_windows.cpp).
void set_default_window_icon(const Mark& mark);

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
  bool has_window(WindowLabel label) const override;
  void show(WindowLabel label) override;
  void hide(WindowLabel label) override;
  void focus(WindowLabel label) override;
  void minimize(WindowLabel label) override;
  void unminimize(WindowLabel label) override;
  std::optional<bool> visible(WindowLabel label) override;
  std::optional<bool> minimized(WindowLabel label) override;
  std::optional<bool> fullscreen(WindowLabel label) override;
  std::optional<Rect> frame(WindowLabel label) override;
  void set_frame(WindowLabel label, const Rect& frame) override;
  void set_alpha(WindowLabel label, double alpha) override;
  void set_traffic_lights_hidden(WindowLabel, bool) override {}  // the window manager draws them here
  void style_popover() override;
  bool prefers_reduced_motion() override;
  DesktopFacts desktop_facts() override;
  bool places_windows() override { return places_windows_; }

  void deliver(std::optional<WindowLabel> to, std::string_view event, const std::string& script) override;
  void set_startup_script(const std::string& script) override;
  bool open_url(const std::string& url) override;
  void notify(const Notification& notification) override;

  bool create_tray(const std::vector<MenuItem>& menu, std::string* error) override;
  bool has_tray() const override;
  bool tray_hosted() override;
  std::optional<std::pair<double, double>> pointer_position() override;
  void set_tray_tooltip(const std::string& text) override;
  std::optional<TrayRect> tray_rect() override;

  std::optional<Monitor> monitor_at(double x, double y) override;
  std::optional<Monitor> primary_monitor() override;

 private:
  struct Window {
    GtkWindow* window = nullptr;  // owned by the application
    WebKitWebView* view = nullptr;
    GtkStack* stack = nullptr;    // the page, or a plain message when the page cannot run
    std::optional<std::pair<double, double>> min_size;
    bool min_size_relaxed = false;
    std::optional<Rect> hidden_frame;  // set while hidden, applied when shown
    std::optional<Rect> placed;        // the last frame set
    bool fixed_size = false;           // not resizable by the user
    std::string uri;
    std::string resume_uri;  // where the page was when its web process ended
    bool load_started = false;
    bool ready = false;
  };

  // Where events go: set for as long as `run` runs, the only time GTK calls us back.
  DesktopEvents& events() const;
  // Window operations belong to the main thread; debug builds check it.
  void assert_main_thread() const;
  void bench(std::string_view what, std::string_view detail = {}) const;

  // gtk_platform.cpp
  void activated();
  // Without a session bus: one instance per user all the same, by a lock and a socket
  // in the runtime folder; false when another instance has it (and was told to reopen).
  bool claim_instance();
  void join_workers();
  void tear_down();

  // gtk_windows.cpp
  Window* find(WindowLabel label);
  const Window* find(WindowLabel label) const;
  void watch_monitors();
  // Theme and accessibility settings: a change is reported as `on_desktop_changed`.
  void watch_desktop();
  GSettings* a11y_settings();  // looked up once; none where the schema is missing

  // gtk_pages.cpp
  WebKitWebContext* web_context();
  WebKitWebView* create_view(WindowLabel label);
  void load(Window& w);
  void page_ready(WindowLabel label);
  void load_waiting_pages(bool unless_busy);
  void queue_waiting_pages();
  void on_page_message(JSCValue* value, WebKitScriptMessageReply* reply);
  // The web process ended under a page (crashed, or past its memory limit): the pages
  // load again where they were, unless it keeps happening.
  void page_terminated(WindowLabel label, WebKitWebProcessTerminationReason reason);
  void reload(Window& w);
  void show_fault(bool shown);
  GtkWidget* fault_message();
  bool allowed_navigation(std::string_view uri) const;

  // gtk_scheme.cpp
  void serve(WebKitURISchemeRequest* request);

  // gtk_tray.cpp
  GtkWidget* build_menu(const std::vector<MenuItem>& items);
  void tray_event(TrayEvent event);
  bool create_status_icon(std::string* error);
  bool create_notifier_item(GDBusConnection* bus, const std::vector<MenuItem>& menu, std::string* error);
  bool show_status_icon(bool shown, std::string* error);
  void watcher_changed(bool present);
  void popup_menu_at(int x, int y);

  // gtk_notify.cpp: notifications through org.freedesktop.Notifications
  std::string notification_icon();
  void notification_shown(guint32 id, std::string action);
  void notification_signal(const char* signal, GVariant* parameters);
  void stop_notifications();

  // gtk_layer.cpp: the popover as a layer surface, on a Wayland compositor that has them
  static bool layer_shell_available();
  // KDE's: its panels are no layer surfaces, and the compositor keeps ours clear of none
  static inline bool panels_outside_layers_ = false;
  // The work area of a monitor as XWayland's window manager publishes it, where Wayland tells none.
  std::optional<Rect> xwayland_work_area(const Rect& bounds);
  Monitor with_work_area(Monitor m);
  void layer_init(GtkWindow* window, bool popover);
  void layer_place(GtkWindow* window, const Rect& frame, bool popover);
  // The popover takes the pointer while it shows, so that a press anywhere else hides it
  // (on X11; on Wayland the compositor hands its focus away instead).
  void grab_pointer(GtkWidget* popover, int tries_left);
  void show_click_catcher(bool shown);
  void popup_menu_surface(int x, int y);
  void layer_init_catcher(GtkWindow* window);
  void layer_catcher_monitor(GtkWindow* window);
  void add_menu_entries(GtkWidget* box, const std::vector<MenuItem>& items, int depth);

  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  Options options_;
  std::thread::id main_thread_ = std::this_thread::get_id();
  std::mutex workers_mutex_;
  std::vector<Worker> workers_;  // every thread started, joined before the run ends
  // false once the run has ended: tasks still queued for the main thread then do nothing
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  Ref<GtkApplication> application_;
  DesktopEvents* events_ = nullptr;
  bool started_ = false;
  int exit_status_ = 0;
  Signals signals_;  // every handler connected with `this`, disconnected when it goes
  Ref<GSettings> a11y_settings_;  // GNOME's accessibility switches, where installed
  bool a11y_looked_up_ = false;

  Ref<GSocketService> instance_service_;  // without a bus: later launches knock here
  int instance_lock_ = -1;

  Ref<WebKitWebContext> context_;
  WebKitUserScript* startup_script_ = nullptr;  // in every view's content manager
  std::vector<MonoClock::time_point> terminations_;  // of the web process, within the last minute
  bool gave_up_ = false;                             // reloading stopped: the windows show a message
  WebKitWebView* first_view_ = nullptr;
  std::map<WindowLabel, Window> windows_;
  bool idle_load_queued_ = false;

  bool wayland_ = false;         // a Wayland display, whose compositor has layer surfaces
  bool xwayland_ = false;        // X11 through a Wayland compositor: no pointer grab reaches its surfaces
  GdkDisplay* xwayland_display_ = nullptr;  // KDE on Wayland: XWayland, asked for the work area
  bool xwayland_opened_ = false;
  bool places_windows_ = true;   // false where the compositor owns window positions

  std::unique_ptr<SniTray> notifier_item_;
  Ref<GtkStatusIcon> status_icon_;  // the XEmbed icon, shown while no watcher is on the bus
  guint tray_fallback_ = 0;         // the XEmbed icon's return, a second after the watcher left
  bool tray_hosted_ = false;        // a watcher has the item
  std::string tooltip_;
  GtkWidget* tray_menu_ = nullptr;    // destroyed with the platform
  GtkWidget* menu_anchor_ = nullptr;  // where the menu opens for a host that asks at a point
  std::vector<MenuItem> tray_items_;
  GtkWidget* menu_surface_ = nullptr;   // Wayland: the menu for a host that asks at a point
  GtkWidget* click_catcher_ = nullptr;  // Wayland, XWayland: takes the click away from the popover or menu
  bool catcher_pressed_ = false;        // between a press on the catcher and its release
  guint grab_retry_ = 0;
  bool outside_press_ = false;  // X11: a press outside the popover, which hides it at its release

  Ref<GDBusConnection> notify_bus_;       // the session bus, once a notification went out
  guint notify_signals_ = 0;              // the service's signals, while subscribed
  Ref<GCancellable> notify_cancel_;       // replies still to come, dropped at the end of the run
  std::map<guint32, std::string> notified_;  // shown notifications by id: what a click asks for
};

}  // namespace zu::gtk
