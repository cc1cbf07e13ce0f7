// The main loop, threads, the application's start and stop, and the seam's calls handed
// to the owner of each concern.
#include "platform/gtk/gtk_platform.hpp"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk-layer-shell/gtk-layer-shell.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <system_error>

#include "platform/gtk/gtk_layer.hpp"
#include "product.hpp"

namespace zu::gtk {
namespace {

// A task for the main thread; it does nothing once the platform that queued it has ended
// its run (a worker may still post while the app quits).
struct Task {
  std::function<void()> run;
  std::shared_ptr<std::atomic<bool>> running;
};

gboolean run_task(gpointer data) {
  auto* task = static_cast<Task*>(data);
  if (task->running->load()) task->run();
  return G_SOURCE_REMOVE;
}

void drop_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

DisplayKind DisplayKind::of_default_display() {
  DisplayKind kind;
  GdkDisplay* display = gdk_display_get_default();
  kind.wayland = display && GDK_IS_WAYLAND_DISPLAY(display) && gtk_layer_is_supported();
  // under XWayland the compositor decides where windows go, whatever we ask
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  kind.xwayland = display && GDK_IS_X11_DISPLAY(display) && wayland && *wayland;
  kind.places_windows = display && GDK_IS_X11_DISPLAY(display) && !kind.xwayland;
  return kind;
}

void Bench::operator()(std::string_view what, std::string_view detail) const {
  if (!on_) return;
  const double ms = std::chrono::duration<double, std::milli>(MonoClock::now().time_since_epoch()).count();
  std::printf("zu-bench %.3f %.*s %.*s\n", ms, int(what.size()), what.data(), int(detail.size()), detail.data());
  std::fflush(stdout);
}

bool GtkPlatform::open_display(const Options& options, std::string* error) {
  g_set_prgname(std::string(wm_class).c_str());
  g_set_application_name(std::string(product_name).c_str());
  // The popover is placed under the tray icon by absolute position, which X11 allows an
  // application and Wayland does not. A Wayland compositor with layer surfaces lets it
  // sit by the panel natively; on any other (GNOME's) the app runs through XWayland.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  gdk_set_allowed_backends(wayland && *wayland && layer::available() ? "wayland,x11" : "x11,wayland");
  if (!gtk_init_check(nullptr, nullptr)) {
    if (error) *error = "cannot open display";
    return false;
  }
  gdk_set_program_class(std::string(wm_class).c_str());
  set_default_window_icon(options.mark);
  return true;
}

GtkPlatform::GtkPlatform(Options options)
    : options_(std::move(options)),
      display_(DisplayKind::of_default_display()),
      bench_(options_.bench),
      application_(gtk_application_new(std::string(app_id).c_str(), G_APPLICATION_DEFAULT_FLAGS)) {}

GtkPlatform::~GtkPlatform() {
  join_workers();
  tear_down();
}

void GtkPlatform::assert_main_thread() const {
  assert(std::this_thread::get_id() == main_thread_ && "window operations belong to the main thread");
}

int GtkPlatform::run(DesktopEvents& events) {
  {
    // without a session bus the application cannot find its first instance there
    Ref<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
      g_application_set_flags(G_APPLICATION(application_.get()), G_APPLICATION_NON_UNIQUE);
      if (!instance_.claim()) return 0;
    }
  }
  events_.set(&events);
  signals_.connect(application_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     static_cast<GtkPlatform*>(self)->activated();
                   }),
                   this);
  // a polite stop from the session ends the app cleanly, with its storage written out
  std::vector<guint> stops;
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    stops.push_back(g_unix_signal_add(signal, G_SOURCE_FUNC(+[](gpointer self) -> gboolean {
                                        static_cast<GtkPlatform*>(self)->quit_as("signal", 0);
                                        return G_SOURCE_CONTINUE;
                                      }),
                                      this));
  running_->store(true);
  const int status = g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
  for (guint source : stops) g_source_remove(source);
  // In order: nothing new starts and the running animations end, every worker is
  // joined, tasks still queued are dropped, and only then do the windows, their views
  // and the tray go.
  events.on_quit();
  join_workers();
  running_->store(false);
  events_.set(nullptr);
  tear_down();
  return status != 0 ? status : exit_status_;
}

void GtkPlatform::join_workers() {
  std::vector<Worker> workers;
  {
    std::lock_guard lock(workers_mutex_);
    workers.swap(workers_);
  }
  for (auto& worker : workers)
    if (worker.thread.joinable()) worker.thread.join();
}

void GtkPlatform::tear_down() {
  // every owner lets go of its handlers first, so that nothing reports while windows go
  signals_.disconnect_all();
  notifications_.stop();
  instance_.stop();
  popover_clicks_.stop();
  tray_.stop();
  settings_.stop();
  monitors_.stop();
  pages_.stop();
  windows_.destroy_all();
}

void GtkPlatform::activated() {
  if (started_) {
    // launched again while running
    events_().on_reopen();
    return;
  }
  started_ = true;
  // the app lives in the tray: hidden windows do not end it
  g_application_hold(G_APPLICATION(application_.get()));
  std::string error;
  if (!events_().on_start(&error)) {
    std::fprintf(stderr, "failed to build the %s app: %s\n", std::string(product_name).c_str(), error.c_str());
    quit(1);
  }
}

void GtkPlatform::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task{std::move(task), running_}, drop_task);
}

void GtkPlatform::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  const auto ms = static_cast<guint>(std::clamp<std::int64_t>(delay.count(), 0, G_MAXUINT));
  g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run_task, new Task{std::move(task), running_}, drop_task);
}

void GtkPlatform::sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

bool GtkPlatform::spawn(std::function<void()> work) {
  std::lock_guard lock(workers_mutex_);
  // the workers that have ended are joined here, so the list stays as short as the running ones
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.done->load()) return false;
    worker.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    workers_.push_back({std::thread([work = std::move(work), done] {
                          work();
                          done->store(true);
                        }),
                        done});
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void GtkPlatform::quit(int status) { quit_as("asked", status); }

void GtkPlatform::quit_as(std::string_view how, int status) {
  if (bench_.on()) {
    std::size_t running = 0;
    {
      std::lock_guard lock(workers_mutex_);
      for (const auto& worker : workers_) running += worker.done->load() ? 0 : 1;
    }
    bench_("quit", std::string(how) + " " + std::to_string(running) + " running");
  }
  exit_status_ = status;
  g_application_quit(G_APPLICATION(application_.get()));
}

bool GtkPlatform::create_window(const WindowSpec& spec, std::string* error) {
  assert_main_thread();
  if (!windows_.has(WindowLabel::main) && !windows_.has(WindowLabel::popover)) {
    monitors_.watch();
    settings_.watch();
  }
  GtkWidget* page = pages_.create(spec.label, spec.path, spec.visible);
  GtkWindow* window = windows_.create(spec, page);
  if (!window) {
    if (error) *error = "could not create the window `" + std::string(label_name(spec.label)) + "`";
    return false;
  }
  if (spec.label == WindowLabel::popover) popover_clicks_.attach(window);
  if (spec.visible) gtk_window_present(window);
  return true;
}

void GtkPlatform::show(WindowLabel label) {
  assert_main_thread();
  pages_.load(label);
  windows_.show(label);
}

void GtkPlatform::hide(WindowLabel label) {
  assert_main_thread();
  windows_.hide(label);
}

void GtkPlatform::focus(WindowLabel label) {
  assert_main_thread();
  windows_.present(label);
  pages_.focus(label);
}

void GtkPlatform::minimize(WindowLabel label) {
  assert_main_thread();
  windows_.minimize(label);
}

void GtkPlatform::unminimize(WindowLabel label) {
  assert_main_thread();
  windows_.unminimize(label);
}

void GtkPlatform::set_frame(WindowLabel label, const Rect& frame) {
  assert_main_thread();
  windows_.set_frame(label, frame);
}

void GtkPlatform::set_alpha(WindowLabel label, double alpha) {
  assert_main_thread();
  windows_.set_alpha(label, alpha);
}

void GtkPlatform::style_popover() {
  assert_main_thread();
  windows_.style_popover();
}

void GtkPlatform::deliver(std::optional<WindowLabel> to, std::string_view event, const std::string& script) {
  assert_main_thread();
  bench_("emit", event);
  pages_.deliver(to, script);
}

void GtkPlatform::set_startup_script(const std::string& script) {
  assert_main_thread();
  pages_.set_startup_script(script);
}

void GtkPlatform::reload_page(WindowLabel label) {
  assert_main_thread();
  pages_.reload(label);
}

void GtkPlatform::restart_pages() {
  assert_main_thread();
  pages_.restart();
}

void GtkPlatform::show_page_fault(PageFault fault) {
  assert_main_thread();
  pages_.show_fault(fault);
}

bool GtkPlatform::open_url(const std::string& url) {
  g_autoptr(GError) error = nullptr;
  return g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
}

void GtkPlatform::notify(const Notification& notification) {
  assert_main_thread();
  notifications_.notify(notification);
}

bool GtkPlatform::create_tray(const std::vector<MenuItem>& menu, std::string* error) {
  assert_main_thread();
  return tray_.create(menu, error);
}

void GtkPlatform::set_tray_tooltip(const std::string& text) {
  assert_main_thread();
  tray_.set_tooltip(text);
}

}  // namespace zu::gtk
