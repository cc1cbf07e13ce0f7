#pragma once

// The shell's core: what happens on start-up, on window, tray and menu events, and
// for each command a page sends. It drives the desktop only through `Platform`, and
// hears from it only through `DesktopEvents`.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/assets.hpp"
#include "lib/bridge.hpp"
#include "lib/desktop.hpp"
#include "lib/flags.hpp"
#include "lib/shell.hpp"
#include "motion/animator.hpp"
#include "motion/morph.hpp"

namespace zu {

struct AppConfig {
  std::string origin;          // the only origin whose pages may call the shell
  std::string wallet_app_url;  // what pages may open in the browser, and below it
  LaunchFlags flags;           // what the command line asked of this launch
  std::span<const EmbeddedAsset> assets;  // what the app's own scheme serves
  std::string state_path;  // where the node model is kept; none: only in the pages
};

class App final : public DesktopEvents {
 public:
  App(Platform& platform, AppConfig config);

  Shell& shell() { return shell_; }
  Animator& animator() { return animator_; }
  Morph& morph() { return morph_; }

  // Creates the windows and the tray icon; false with `error` set when one cannot be built.
  bool setup(const LaunchFlags& flags, std::string* error);

  // Commands, by name with a JSON object of arguments.
  Reply command(std::string_view name, const Json& args);
  // A message from a page's bridge (JSON text), checked and carried out.
  Reply page_message(std::string_view text);

  static std::vector<MenuItem> tray_menu();
  void show_popover();

  // DesktopEvents
  bool on_start(std::string* error) override { return setup(config_.flags, error); }
  void on_reopen() override;
  void on_quit() override { animator_.stop(); }
  std::string on_page_message(std::string_view text) override { return reply_text(page_message(text)); }
  Response on_scheme_request(std::string_view uri, std::string_view path) override;
  void on_page_ready(WindowLabel window) override;
  void on_close_requested(WindowLabel window) override;
  void on_focus_lost(WindowLabel window) override;
  void on_visibility_changed(WindowLabel window, bool visible) override;
  void on_tray_event(const TrayEvent& event) override;
  void on_menu(std::string_view id) override;
  void on_monitors_changed() override;
  void on_desktop_changed() override;

 private:
  Platform& platform_;
  AppConfig config_;
  Shell shell_;
  Animator animator_;
  Morph morph_;
  bool open_when_ready_ = false;  // --compact: the popover opens once its page has painted
  bool state_write_failed_ = false;  // said once on stderr until a write succeeds again
  std::optional<std::string> kept_state_;  // what a loading page starts from
  DesktopFacts desktop_;                   // as pages last heard them

  // What every page runs first from its next load on.
  void refresh_startup_script();
};

}  // namespace zu
