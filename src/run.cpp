// Start-up: the command line and the environment read once, then the desktop built and
// the core run over it. Dependencies point one way: this file → the GTK backend → the core.
#include "run.hpp"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app.hpp"
#include "lib/assets.hpp"
#include "lib/bridge.hpp"
#include "lib/config.hpp"
#include "lib/flags.hpp"
#include "lib/gpu.hpp"
#include "lib/mark.hpp"
#include "lib/web_features.hpp"
#include "platform/gtk/gtk_platform.hpp"

namespace zu {
namespace {

bool env_on(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::string_view(value) != "0";
}

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The kernel drivers behind the machine's DRM render nodes (what WebKit draws with on a GPU).
std::vector<std::string> render_node_drivers() {
  std::vector<std::string> drivers;
  std::error_code error;
  for (const auto& node : std::filesystem::directory_iterator("/sys/class/drm", error)) {
    if (!node.path().filename().string().starts_with("renderD")) continue;
    const auto driver = std::filesystem::read_symlink(node.path() / "device" / "driver", error);
    if (!error) drivers.push_back(driver.filename().string());
  }
  return drivers;
}

// The program that runs, as the autostart entry starts it again.
std::string running_executable(std::string_view fallback) {
  std::error_code error;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error || path.empty()) return std::string(fallback);
  // replaced on the disk while it runs (a new build): the new file at the same place
  constexpr std::string_view deleted = " (deleted)";
  if (path.ends_with(deleted)) path.resize(path.size() - deleted.size());
  return path;
}

// Whether `executable` runs from the folder the build put it in: a checkout may move or go,
// so a program there is no program to start at every login unless the user asks for it.
bool in_build_folder(const std::string& executable) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(std::filesystem::path(executable).parent_path(), ZU_BUILD_DIR, error);
  return !error && same;
}

// The user's autostart entry, and the system-wide ones it stands in for.
AutostartPlaces autostart_places(std::string_view argv0) {
  const std::string name = "/autostart/" + std::string(app_id) + ".desktop";
  AutostartPlaces places;
  places.user_entry = std::string(g_get_user_config_dir()) + name;
  for (const char* const* dir = g_get_system_config_dirs(); dir && *dir; ++dir)
    places.system_entries.push_back(std::string(*dir) + name);
  places.executable = running_executable(argv0);
  places.from_build_folder = in_build_folder(places.executable);
  return places;
}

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

  // the environment's knobs, read here once
  const bool dev = env_on("ZU_DEV_SERVER");
  const PageScripts scripts = page_scripts();
  gtk::Options options;
  options.base_url = std::string(dev ? dev_origin : app_origin);
  options.scheme = std::string(app_scheme);
  options.page_script = std::string(scripts.page);
  options.relay_script = std::string(scripts.relay);
  options.bridge_world = std::string(scripts.world);
  options.bridge_handler = std::string(scripts.handler);
  options.mark = product_mark();
  // the program's own folders, each named after it
  const std::string folder = "/" + std::string(program);
  options.data_dir = g_get_user_data_dir() + folder;
  options.cache_dir = g_get_user_cache_dir() + folder;
  options.hardware_acceleration = use_gpu(env_text("ZU_GPU"), render_node_drivers());
  options.webkit_features = web_features(env_text("ZU_WEBKIT_FEATURES"));
  options.web_memory_limit_mib = static_cast<unsigned>(std::max(0, std::atoi(env_text("ZU_WEB_MEMORY_MIB").c_str())));
  options.bench = env_on("ZU_BENCH");
  options.bench_draws = env_text("ZU_BENCH") == "draws";

  std::string error;
  if (!gtk::GtkPlatform::open_display(options, &error)) {
    std::fprintf(stderr, "failed to build the %s app: %s\n", std::string(product_name).c_str(), error.c_str());
    return 1;
  }
  gtk::GtkPlatform platform(options);
  AppConfig config;
  config.origin = options.base_url;
  config.wallet_app_url = std::string(wallet_app_url);
  config.flags = flags;
  config.assets = embedded_assets();
  config.state_path = options.data_dir + "/state.json";
  config.autostart = autostart_places(argc > 0 ? std::string_view(argv[0]) : program);
  config.summary_path = g_get_user_state_dir() + folder + "/daily-summary";
  config.current_desktop = env_text("XDG_CURRENT_DESKTOP");
  App app(platform, std::move(config));
  return platform.run(app);
}

}  // namespace zu
