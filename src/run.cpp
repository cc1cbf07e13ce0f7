#include "run.hpp"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app.hpp"
#include "lib/assets.hpp"
#include "lib/config.hpp"
#include "lib/flags.hpp"
#include "platform/gtk/app_icon.hpp"
#include "platform/gtk/gtk_platform.hpp"

namespace zu {
namespace {

bool env_on(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::string_view(value) != "0";
}

[[noreturn]] void fail(const std::string& error) {
  std::fprintf(stderr, "failed to build the %s app: %s\n", std::string(product_name).c_str(), error.c_str());
  std::exit(1);
}

struct Launch {
  gtk::GtkPlatform* platform;
  App* app;
  LaunchFlags flags;
  bool started = false;
};

}  // namespace

int run(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const LaunchFlags flags = parse_launch_flags(args);
  if (flags.help) {
    std::fputs(std::string(usage()).c_str(), stdout);
    return 0;
  }
  if (flags.version) {
    std::printf("%s %s\n", std::string(product_name).c_str(), std::string(product_version).c_str());
    return 0;
  }

  int gtk_argc = 1;
  g_set_prgname(std::string(wm_class).c_str());
  g_set_application_name(std::string(product_name).c_str());
  // The popover is placed under the tray icon by absolute position, which only X11 allows
  // an application: on a Wayland session the app runs through XWayland where it can.
  gdk_set_allowed_backends("x11,wayland");
  if (!gtk_init_check(&gtk_argc, &argv)) fail("cannot open display");
  gdk_set_program_class(std::string(wm_class).c_str());
  gtk::set_default_window_icon();

  const bool dev = env_on("ZU_DEV_SERVER");
  gtk::Options options;
  options.base_url = std::string(dev ? dev_origin : app_origin);
  options.assets = embedded_assets();
  options.data_dir = std::string(g_get_user_data_dir()) + "/zu-rozi";
  options.cache_dir = std::string(g_get_user_cache_dir()) + "/zu-rozi";
  options.hardware_acceleration = env_on("ZU_GPU");
  options.bench = env_on("ZU_BENCH");

  GtkApplication* application = gtk_application_new(std::string(app_id).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  gtk::GtkPlatform platform(application, options);
  App app(platform, AppConfig{options.base_url, std::string(wallet_app_url)});
  platform.attach(app);

  Launch launch{&platform, &app, flags};
  g_signal_connect(application, "activate", G_CALLBACK(+[](GApplication* self, gpointer data) {
                     auto* launch = static_cast<Launch*>(data);
                     if (launch->started) {
                       // launched again while running
                       launch->app->on_reopen();
                       return;
                     }
                     launch->started = true;
                     // the app lives in the tray: hidden windows do not end it
                     g_application_hold(self);
                     std::string error;
                     if (!launch->app->setup(launch->flags, &error)) fail(error);
                   }),
                   &launch);

  // a polite stop from the session ends the app cleanly, with its storage written out
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(signal, G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                        static_cast<gtk::GtkPlatform*>(data)->quit(0);
                        return G_SOURCE_CONTINUE;
                      }),
                      &platform);

  const int status = g_application_run(G_APPLICATION(application), gtk_argc, argv);
  g_object_unref(application);
  return status != 0 ? status : platform.exit_status();
}

}  // namespace zu
