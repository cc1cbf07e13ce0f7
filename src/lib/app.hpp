#pragma once

// The shell's core: what happens on start-up, on window, tray and menu events, and
// for each command a page sends. It drives the desktop only through `Platform`, and
// hears from it only through `DesktopEvents`.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/assets.hpp"
#include "lib/autostart.hpp"
#include "lib/bridge.hpp"
#include "lib/desktop.hpp"
#include "lib/flags.hpp"
#include "lib/shell.hpp"
#include "lib/morph.hpp"
#include "lib/page_recovery.hpp"
#include "motion/animator.hpp"

namespace zu {

struct AppConfig {
  std::string origin;          // the only origin whose pages may call the shell
  std::string wallet_app_url;  // what pages may open in the browser, and below it
  LaunchFlags flags;           // what the command line asked of this launch
  std::span<const EmbeddedAsset> assets;  // what the app's own scheme serves
  std::string state_path;  // where the node model is kept; none: only in the pages
  AutostartPlaces autostart;  // the entries that start the app at login
  std::string summary_path;   // where the day of the last earnings summary is kept
  std::string current_desktop;  // the desktops the session names (XDG_CURRENT_DESKTOP)
};

// How long after the start a tray host may still come (a panel that starts after the app
// at login) before the app takes it that there is none.
inline constexpr std::chrono::seconds tray_host_grace{5};

// GNOME's notifier host opens an item's menu on a left click and reports only a double
// click to the item: there the popover is the menu's first entry.
bool primary_click_opens_menu(std::string_view current_desktop);

// The preferences the shell carries out, as the main window's page hands them over.
struct Preferences {
  bool start_at_login = true;
  bool keep_running_when_closed = true;
  bool notify_earnings = false;
  bool operator==(const Preferences&) const = default;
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

  // The tray's menu; `compact_first` puts the popover's entry first (see primary_click_opens_menu).
  static std::vector<MenuItem> tray_menu(bool compact_first = false);
  void show_popover();

  // DesktopEvents
  bool on_start(std::string* error) override { return setup(config_.flags, error); }
  void on_reopen() override;
  void on_quit() override { animator_.stop(); }
  std::string on_page_message(std::string_view text) override { return reply_text(page_message(text)); }
  Response on_scheme_request(std::string_view uri, std::string_view path) override;
  void on_page_loading(WindowLabel window) override { pages_.loading(window); }
  void on_page_ready(WindowLabel window) override;
  bool on_navigation(std::string_view uri) override;
  void on_web_process_ended(WindowLabel window, bool over_memory_limit) override {
    pages_.ended(window, over_memory_limit);
  }
  void on_reload_asked() override { pages_.reload_asked(); }
  void on_close_requested(WindowLabel window) override;
  void on_focus_lost(WindowLabel window) override;
  bool on_outside_press(const OutsidePress& press) override;
  void on_visibility_changed(WindowLabel window, bool visible) override;
  void on_tray_event(const TrayEvent& event) override;
  void on_menu(std::string_view id) override;
  void on_monitors_changed() override;
  void on_desktop_changed() override;
  void on_notification(std::string_view action) override;

 private:
  // The commands, by name, each a handler over one reader of its arguments (commands.cpp).
  struct Commands;

  Platform& platform_;
  AppConfig config_;
  Shell shell_;
  Animator animator_;
  Morph morph_;
  bool open_when_ready_ = false;  // --compact: the popover opens once its page has painted
  bool state_write_failed_ = false;  // said once on stderr until a write succeeds again
  std::optional<std::string> kept_state_;  // what a loading page starts from
  DesktopFacts desktop_;                   // as pages last heard them

  std::optional<Preferences> prefs_;  // none until a page has handed them over
  bool autostart_failed_ = false;     // said once on stderr until a change succeeds
  std::string summary_day_;           // the day the last earnings summary went out
  unsigned summary_timer_ = 0;        // the one recheck that is live
  bool started_unseen_ = false;       // started without a window: the tray must show it runs
  bool outside_pressed_ = false;      // a press outside the popover, which hides it at its release
  PageRecovery pages_{platform_};
  // timers hold this weakly: one that comes due after the app has gone does nothing
  std::shared_ptr<App*> self_ = std::make_shared<App*>(this);

  // The popover goes because the user turned to something else: a click right after on
  // the icon must not bring it back.
  void popover_left();
  // Started without a window: when no tray shows the icon, says the app runs and where it is.
  void check_tray_host();
  // What every page runs first from its next load on.
  void refresh_startup_script();
  DesktopFacts desktop_facts();  // the desktop's, and the program's own
  // Preferences (preferences.cpp): carried out as a page hands them over; false with
  // `error` set when the autostart entry could not be made right.
  bool apply_preferences(const Preferences& prefs, std::string* error);
  // Asks the main window for the day's figure when the summary is due, and looks again later.
  void check_summary();
  // The main window's answer: the summary goes out, once a day.
  void send_summary(const std::string& amount);
};

}  // namespace zu
