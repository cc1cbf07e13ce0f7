#pragma once

// The shell's core: what happens on start-up, on window, tray and menu events, and
// for each command a page sends. It drives the desktop only through `Platform`.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/flags.hpp"
#include "lib/shell.hpp"
#include "motion/animator.hpp"
#include "motion/morph.hpp"
#include "platform/platform.hpp"

namespace zu {

// The answer to a page's call: a JSON value, or an error message that rejects it.
struct Reply {
  bool ok = true;
  Json value;
  std::string error;

  static Reply success(Json value = nullptr) { return {true, std::move(value), {}}; }
  static Reply failure(std::string message) { return {false, nullptr, std::move(message)}; }
};

struct AppConfig {
  std::string origin;          // the only origin whose pages may call the shell
  std::string wallet_app_url;  // what pages may open in the browser, and below it
};

class App {
 public:
  App(Platform& platform, AppConfig config);

  Shell& shell() { return shell_; }
  Animator& animator() { return animator_; }
  Morph& morph() { return morph_; }

  // Creates the windows and the tray icon; false with `error` set when one cannot be built.
  bool setup(const LaunchFlags& flags, std::string* error);

  // Window events.
  void on_close_requested(WindowLabel window);
  void on_focus_lost(WindowLabel window);
  // The running application was launched again.
  void on_reopen();
  // A window's page has loaded and painted (or failed to load).
  void on_page_ready(WindowLabel window);

  // Commands, by name with a JSON object of arguments.
  Reply command(std::string_view name, const Json& args);
  // A message from a page's bridge (JSON text), checked and carried out.
  Reply page_message(std::string_view text);

  // Tray icon and menu.
  static std::vector<MenuItem> tray_menu();
  void on_menu(std::string_view id);
  void on_tray_event(const TrayEvent& event);
  void show_popover();

 private:
  Platform& platform_;
  AppConfig config_;
  Shell shell_;
  Animator animator_;
  Morph morph_;
  bool open_when_ready_ = false;  // --compact: the popover opens once its page has painted
};

// A script that hands an event to a page's bridge: the name and payload as JSON literals.
std::string delivery_script(std::string_view event, const Json& payload);

}  // namespace zu
