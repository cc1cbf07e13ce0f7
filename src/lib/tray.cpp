// The tray icon: its menu, what a click does, and bringing up the popover.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <utility>

#include "lib/app.hpp"
#include "lib/placement.hpp"
#include "product.hpp"

namespace zu {
namespace {

constexpr std::chrono::milliseconds reopen_guard{250};

MenuItem item(std::string id, std::string label) { return {MenuItem::Kind::item, std::move(id), std::move(label), {}}; }
MenuItem separator() { return {MenuItem::Kind::separator, {}, {}, {}}; }

}  // namespace

bool primary_click_opens_menu(std::string_view current_desktop) {
  // a colon-separated list, most specific first ("ubuntu:GNOME"); names are case-blind
  while (!current_desktop.empty()) {
    const auto end = current_desktop.find(':');
    const std::string_view name = current_desktop.substr(0, end);
    const bool gnome = name.size() == 5 && std::equal(name.begin(), name.end(), "GNOME", [](char a, char b) {
                         return std::toupper(static_cast<unsigned char>(a)) == b;
                       });
    if (gnome) return true;
    if (end == std::string_view::npos) break;
    current_desktop.remove_prefix(end + 1);
  }
  return false;
}

std::vector<MenuItem> App::tray_menu(bool compact_first) {
  MenuItem states{MenuItem::Kind::submenu, {}, "Sample state (design preview)", {}};
  const std::pair<const char*, const char*> sample_states[] = {
      {"firstrun", "First run"},       {"starting", "Starting"},
      {"syncing", "Syncing"},          {"running", "Running and earning"},
      {"standby", "Synced, no jobs"},  {"paused", "Paused"},
      {"stopped", "Error: node stopped"}, {"diskfull", "Error: disk full"},
      {"offline", "Error: offline"},   {"update", "Toggle: update available"},
  };
  for (const auto& [id, label] : sample_states) states.children.push_back(item(std::string("state:") + id, label));
  MenuItem open = item("open", "Open " + std::string(product_name));
  MenuItem compact = item("compact", "Show compact view");
  if (compact_first) std::swap(open, compact);
  return {std::move(open), std::move(compact), separator(), std::move(states), separator(), item("quit", "Quit " + std::string(product_name))};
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
  if (event.kind != TrayEvent::Kind::click || event.button != TrayEvent::Button::primary) return;
  if (!platform_.has_window(WindowLabel::popover) || shell_.busy.get()) return;
  if (!event.released) {
    // Trays that report the press (XEmbed): a press on the icon while the popover shows
    // closes it, and the release of the same click, however late, must not open it again.
    const bool hid = platform_.visible(WindowLabel::popover).value_or(false);
    shell_.press_hid_popover.set(hid);
    if (hid) platform_.hide(WindowLabel::popover);
    return;
  }
  if (shell_.press_hid_popover.get()) {
    shell_.press_hid_popover.set(false);
    return;
  }
  if (platform_.visible(WindowLabel::popover).value_or(false)) {
    platform_.hide(WindowLabel::popover);
    return;
  }
  // the click that took the focus away from the popover must not bring it back
  const auto blurred = shell_.last_blur_hide.get();
  if (!blurred || platform_.now() - *blurred >= reopen_guard) show_popover();
}

bool App::on_outside_press(const OutsidePress& press) {
  if (press.released) {
    if (std::exchange(outside_pressed_, false)) popover_left();
    return false;
  }
  if (!platform_.visible(WindowLabel::popover).value_or(false)) return false;
  // a press on the tray icon is the icon's own: it closes the popover
  auto icon = platform_.tray_rect();
  if (!icon) icon = shell_.tray_rect.get();
  // only an icon whose rectangle is in pixels can be told from a press beside it
  const bool on_icon = icon && icon->physical() && icon->in_pixels(1).contains(press.at.x, press.at.y);
  if (on_icon && press.button == TrayEvent::Button::primary) {
    TrayEvent event;
    event.released = false;
    event.rect = icon;
    on_tray_event(event);
    return true;
  }
  // It hides once the button is up, the click whole: the window under the pointer (a
  // panel's icon) sees neither half, as with a menu, and cannot take the release for a
  // click that opens it again.
  outside_pressed_ = true;
  return false;
}

void App::check_tray_host() {
  if (!started_unseen_ || platform_.tray_hosted()) return;
  started_unseen_ = false;
  // The icon has nowhere to show: the main window waits minimised where the desktop lists
  // running apps, and one notification says so.
  platform_.show(WindowLabel::main);
  platform_.minimize(WindowLabel::main);
  platform_.notify({std::string(product_name) + " is running",
                    "No tray here: find it among your open windows.", "open"});
}

void App::show_popover() {
  if (!platform_.has_window(WindowLabel::popover) || shell_.busy.get()) return;
  place_popover(platform_, shell_);
  const auto placed = platform_.frame(WindowLabel::popover);
  if (!placed) {
    platform_.show(WindowLabel::popover);
    platform_.focus(WindowLabel::popover);
    return;
  }
  morph_.open_popover(*placed);
}

}  // namespace zu
