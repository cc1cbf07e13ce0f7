// The tray icon: its menu, what a click does, and bringing up the popover.
#include <chrono>

#include "lib/app.hpp"
#include "lib/placement.hpp"

namespace zu {
namespace {

constexpr std::chrono::milliseconds reopen_guard{250};

MenuItem item(std::string id, std::string label) { return {MenuItem::Kind::item, std::move(id), std::move(label), {}}; }
MenuItem separator() { return {MenuItem::Kind::separator, {}, {}, {}}; }

}  // namespace

std::vector<MenuItem> App::tray_menu() {
  MenuItem states{MenuItem::Kind::submenu, {}, "Sample state (design preview)", {}};
  const std::pair<const char*, const char*> sample_states[] = {
      {"firstrun", "First run"},       {"starting", "Starting"},
      {"syncing", "Syncing"},          {"running", "Running and earning"},
      {"standby", "Synced, no jobs"},  {"paused", "Paused"},
      {"stopped", "Error: node stopped"}, {"diskfull", "Error: disk full"},
      {"offline", "Error: offline"},   {"update", "Toggle: update available"},
  };
  for (const auto& [id, label] : sample_states) states.children.push_back(item(std::string("state:") + id, label));
  return {item("open", "Open ZU Rozi"), item("compact", "Show compact view"), separator(), std::move(states),
          separator(), item("quit", "Quit ZU Rozi")};
}

void App::on_menu(std::string_view id) {
  if (id == "open") {
    morph_.expand(std::nullopt);
  } else if (id == "compact") {
    show_popover();
  } else if (id == "quit") {
    platform_.quit(0);
  } else if (id.starts_with("state:")) {
    emit(platform_, std::nullopt, "zu-node:sample-state", std::string(id.substr(6)));
  }
}

void App::on_tray_event(const TrayEvent& event) {
  // the icon moves when the panel rearranges: remember where it was last seen
  if (event.rect) shell_.tray_rect.set(event.rect);
  if (event.kind != TrayEvent::Kind::click || event.button != TrayEvent::Button::primary || !event.released) return;
  if (!platform_.has_window(WindowLabel::tray) || shell_.busy.load()) return;
  if (platform_.visible(WindowLabel::tray).value_or(false)) {
    platform_.hide(WindowLabel::tray);
    return;
  }
  // the click that took the focus away from the popover must not bring it back
  const auto blurred = shell_.last_blur_hide.get();
  if (!blurred || platform_.now() - *blurred >= reopen_guard) show_popover();
}

void App::show_popover() {
  if (!platform_.has_window(WindowLabel::tray) || shell_.busy.load()) return;
  place_popover(platform_, shell_);
  const auto placed = platform_.frame(WindowLabel::tray);
  if (!placed) {
    platform_.show(WindowLabel::tray);
    platform_.focus(WindowLabel::tray);
    return;
  }
  morph_.open_popover(*placed);
}

}  // namespace zu
