// The main loop, threads, and the application's start and stop.
#include "platform/gtk/gtk_platform.hpp"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <fcntl.h>
#include <gio/gunixsocketaddress.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <unistd.h>
#include <gtk-layer-shell/gtk-layer-shell.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <system_error>

#include "platform/gtk/icons.hpp"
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

bool GtkPlatform::open_display(const Options& options, std::string* error) {
  g_set_prgname(std::string(wm_class).c_str());
  g_set_application_name(std::string(product_name).c_str());
  // The popover is placed under the tray icon by absolute position, which X11 allows an
  // application and Wayland does not. A Wayland compositor with layer surfaces lets it
  // sit by the panel natively; on any other (GNOME's) the app runs through XWayland.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  gdk_set_allowed_backends(wayland && *wayland && layer_shell_available() ? "wayland,x11" : "x11,wayland");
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
      application_(gtk_application_new(std::string(app_id).c_str(), G_APPLICATION_DEFAULT_FLAGS)) {
  GdkDisplay* display = gdk_display_get_default();
  wayland_ = display && GDK_IS_WAYLAND_DISPLAY(display) && gtk_layer_is_supported();
  // under XWayland the compositor decides where windows go, whatever we ask
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  xwayland_ = display && GDK_IS_X11_DISPLAY(display) && wayland && *wayland;
  places_windows_ = display && GDK_IS_X11_DISPLAY(display) && !xwayland_;
}

GtkPlatform::~GtkPlatform() {
  join_workers();
  tear_down();
  if (xwayland_display_) gdk_display_close(xwayland_display_);
  if (instance_lock_ >= 0) close(instance_lock_);
}

DesktopEvents& GtkPlatform::events() const {
  assert(events_ && "GTK reports events only while the application runs");
  return *events_;
}

void GtkPlatform::assert_main_thread() const {
  assert(std::this_thread::get_id() == main_thread_ && "window operations belong to the main thread");
}

void GtkPlatform::bench(std::string_view what, std::string_view detail) const {
  if (!options_.bench) return;
  const double ms = std::chrono::duration<double, std::milli>(MonoClock::now().time_since_epoch()).count();
  std::printf("zu-bench %.3f %.*s %.*s\n", ms, int(what.size()), what.data(), int(detail.size()), detail.data());
  std::fflush(stdout);
}

bool GtkPlatform::claim_instance() {
  const std::string folder = std::string(g_get_user_runtime_dir()) + "/zu-rozi";
  g_mkdir_with_parents(folder.c_str(), 0700);
  const std::string lock_path = folder + "/instance.lock", socket_path = folder + "/instance.socket";
  instance_lock_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (instance_lock_ >= 0 && flock(instance_lock_, LOCK_EX | LOCK_NB) == 0) {
    // the first: later launches knock on the socket to bring up the main window
    g_unlink(socket_path.c_str());
    instance_service_ = Ref<GSocketService>(g_socket_service_new());
    Ref<GSocketAddress> address(g_unix_socket_address_new(socket_path.c_str()));
    g_socket_listener_add_address(G_SOCKET_LISTENER(instance_service_.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                  G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
    signals_.connect(instance_service_.get(), "incoming",
                     G_CALLBACK(+[](GSocketService*, GSocketConnection*, GObject*, gpointer self) -> gboolean {
                       static_cast<GtkPlatform*>(self)->activated();
                       return FALSE;
                     }),
                     this);
    g_socket_service_start(instance_service_.get());
    return true;
  }
  // another instance runs, or is starting: tell it, for up to two seconds
  Ref<GSocketClient> client(g_socket_client_new());
  Ref<GSocketAddress> address(g_unix_socket_address_new(socket_path.c_str()));
  for (int attempt = 0; attempt < 40; ++attempt) {
    Ref<GSocketConnection> knock(
        g_socket_client_connect(client.get(), G_SOCKET_CONNECTABLE(address.get()), nullptr, nullptr));
    if (knock) return false;
    g_usleep(50'000);
  }
  std::fprintf(stderr, "zu-rozi: another instance holds %s but does not answer\n", lock_path.c_str());
  return false;
}

int GtkPlatform::run(DesktopEvents& events) {
  {
    // without a session bus the application cannot find its first instance there
    Ref<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
      g_application_set_flags(G_APPLICATION(application_.get()), G_APPLICATION_NON_UNIQUE);
      if (!claim_instance()) return 0;
    }
  }
  events_ = &events;
  signals_.connect(application_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     static_cast<GtkPlatform*>(self)->activated();
                   }),
                   this);
  // a polite stop from the session ends the app cleanly, with its storage written out
  std::vector<guint> stops;
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    stops.push_back(g_unix_signal_add(signal, G_SOURCE_FUNC(+[](gpointer self) -> gboolean {
                                        static_cast<GtkPlatform*>(self)->quit(0);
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
  events_ = nullptr;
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
  signals_.disconnect_all();
  stop_notifications();
  if (instance_service_) g_socket_service_stop(instance_service_.get());
  for (guint* source : {&tray_fallback_, &grab_retry_})
    if (*source) g_source_remove(std::exchange(*source, 0));
  notifier_item_.reset();
  status_icon_ = Ref<GtkStatusIcon>();
  for (GtkWidget** own : {&menu_anchor_, &menu_surface_, &click_catcher_})
    if (*own) gtk_widget_destroy(std::exchange(*own, nullptr));
  if (tray_menu_) gtk_widget_destroy(std::exchange(tray_menu_, nullptr));
  for (auto& [label, w] : windows_) gtk_widget_destroy(GTK_WIDGET(w.window));
  windows_.clear();
  first_view_ = nullptr;
  if (startup_script_) webkit_user_script_unref(std::exchange(startup_script_, nullptr));
}

void GtkPlatform::activated() {
  if (started_) {
    // launched again while running
    events().on_reopen();
    return;
  }
  started_ = true;
  // the app lives in the tray: hidden windows do not end it
  g_application_hold(G_APPLICATION(application_.get()));
  std::string error;
  if (!events().on_start(&error)) {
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

void GtkPlatform::quit(int status) {
  exit_status_ = status;
  g_application_quit(G_APPLICATION(application_.get()));
}

}  // namespace zu::gtk
