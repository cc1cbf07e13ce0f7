#include "lib/app.hpp"

#include "lib/config.hpp"
#include "lib/placement.hpp"
#include "lib/say.hpp"
#include "lib/state_file.hpp"
#include "product.hpp"

namespace zu {
App::App(Platform& platform, AppConfig config)
    : platform_(platform), config_(std::move(config)), animator_(platform), morph_(platform, shell_, animator_) {}

bool App::setup(const LaunchFlags& flags, std::string* error) {
  shell_.force_reduce_motion.set(flags.reduce_motion);
  shell_.slow_motion.set(flags.slow_motion);
  // pages start from the state kept last, also when they load again after a crash
  desktop_ = desktop_facts();
  if (!config_.state_path.empty()) kept_state_ = read_kept_state(config_.state_path);
  refresh_startup_script();
  if (!config_.state_path.empty()) {
    // nothing the user changes can be kept: said once, now, and not again at each change
    std::string error;
    if (!state_folder_writable(config_.state_path, &error)) {
      say(error + "; changes will not be kept");
      state_write_failed_ = true;
    }
  }

  // the day the last earnings summary went out, so that none goes out twice in a day
  if (!config_.summary_path.empty()) {
    const std::string day = read_state_file(config_.summary_path).value_or("");
    summary_day_ = day.substr(0, day.find_first_of("\r\n"));
  }

  WindowSpec main_spec;
  main_spec.label = WindowLabel::main;
  main_spec.path = "/";
  main_spec.title = std::string(product_name);
  main_spec.width = 1280;
  main_spec.height = 800;
  main_spec.min_size = {{1024, 700}};
  main_spec.centered = true;
  main_spec.visible = flags.main_visible;
  if (!platform_.create_window(main_spec, error)) return false;

  WindowSpec tray_spec;
  tray_spec.label = WindowLabel::popover;
  tray_spec.path = "/compact";
  tray_spec.title = std::string(product_name);
  tray_spec.width = popover_width;
  tray_spec.height = default_popover_height;
  tray_spec.resizable = false;
  tray_spec.visible = false;
  tray_spec.decorated = false;
  tray_spec.always_on_top = true;
  tray_spec.all_workspaces = true;
  tray_spec.skip_taskbar = true;
  if (!platform_.create_window(tray_spec, error)) return false;
  platform_.style_popover();

  if (!platform_.create_tray(tray_menu(primary_click_opens_menu(config_.current_desktop)), error)) return false;
  if (auto rect = platform_.tray_rect()) shell_.tray_rect.set(rect);
  // started with no window: once a tray host has had its time to come, someone must see it
  started_unseen_ = !flags.main_visible && !flags.compact;
  if (started_unseen_)
    platform_.post_after(tray_host_grace, [self = std::weak_ptr(self_)] {
      if (const auto app = self.lock()) (*app)->check_tray_host();
    });

  // Opening at once would resize the popover while its page still loads, which stalls
  // every frame of the animation: it opens as soon as its page has painted instead.
  open_when_ready_ = flags.compact;
  return true;
}

void App::on_page_ready(WindowLabel window) {
  pages_.ready(window);
  if (window != WindowLabel::popover || !open_when_ready_) return;
  open_when_ready_ = false;
  show_popover();
}

bool App::on_navigation(std::string_view uri) {
  // our pages stay on our own origin
  const std::string& origin = config_.origin;
  return uri == origin || (uri.starts_with(origin) && uri.substr(origin.size()).starts_with('/'));
}

void App::on_close_requested(WindowLabel window) {
  // the main window is never destroyed: closing it sends it back to the tray, or, when the
  // owner does not keep the app running, quits
  if (window != WindowLabel::main) return;
  if (prefs_ && !prefs_->keep_running_when_closed)
    platform_.quit(0);
  else if (!platform_.tray_hosted())
    platform_.minimize(WindowLabel::main);  // no tray would bring it back: it waits minimised
  else
    morph_.collapse();
}

void App::on_focus_lost(WindowLabel window) {
  if (window == WindowLabel::popover) popover_left();
}

void App::popover_left() {
  if (shell_.busy.get()) return;
  // hiding it ourselves takes its focus too: that is not a loss of focus to the user
  if (!platform_.visible(WindowLabel::popover).value_or(false)) return;
  platform_.hide(WindowLabel::popover);
  shell_.last_blur_hide.set(platform_.now());
}

void App::on_visibility_changed(WindowLabel window, bool visible) {
  // the window's page learns it is seen or not, whatever the web engine tells it
  emit(platform_, window, "zu-node:visibility", visible);
}

void App::on_reopen() { morph_.expand(std::nullopt); }

Response App::on_scheme_request(std::string_view uri, std::string_view path) {
  // only the app's own host is answered
  if (uri != config_.origin && !uri.starts_with(config_.origin + "/")) return serve({}, path);
  return serve(config_.assets, path);
}

DesktopFacts App::desktop_facts() {
  DesktopFacts facts = platform_.desktop_facts();
  facts.from_build_folder = config_.autostart.from_build_folder;
  return facts;
}

void App::refresh_startup_script() { platform_.set_startup_script(startup_script(kept_state_, desktop_)); }

void App::on_desktop_changed() {
  DesktopFacts now = desktop_facts();
  if (now == desktop_) return;
  desktop_ = std::move(now);
  refresh_startup_script();
  emit(platform_, std::nullopt, "zu-node:desktop", desktop_json(desktop_));
}

void App::on_monitors_changed() {
  // an open popover follows its icon to where the monitors now put it
  if (shell_.busy.get() || !platform_.visible(WindowLabel::popover).value_or(false)) return;
  place_popover(platform_, shell_);
}

}  // namespace zu
