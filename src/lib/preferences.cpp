// The preferences the shell carries out: starting at login, closing the main window, and
// the daily earnings summary.
#include <utility>

#include "lib/app.hpp"
#include "lib/config.hpp"
#include "lib/daily_summary.hpp"
#include "lib/say.hpp"
#include "lib/state_file.hpp"

namespace zu {
namespace {

// The switches that differ from those applied before (all of them the first time), each
// "name=on" or "name=off"; "unchanged" when none does.
std::string changes(const std::optional<Preferences>& before, const Preferences& now) {
  std::string out;
  const auto add = [&](std::string_view name, bool Preferences::*field) {
    if (before && (*before).*field == now.*field) return;
    if (!out.empty()) out += ' ';
    out.append(name).append(now.*field ? "=on" : "=off");
  };
  add("start_at_login", &Preferences::start_at_login);
  add("keep_running_when_closed", &Preferences::keep_running_when_closed);
  add("notify_earnings", &Preferences::notify_earnings);
  return out.empty() ? "unchanged" : out;
}

}  // namespace

bool App::apply_preferences(const Preferences& prefs, std::string* error) {
  const bool summary_changed = !prefs_ || prefs_->notify_earnings != prefs.notify_earnings;
  std::string changed = changes(prefs_, prefs);
  prefs_ = prefs;
  if (summary_changed) check_summary();
  // also when unchanged: the entry follows the program when it moves, and a system entry
  // installed since then needs turning off
  std::string why;
  const bool done = apply_autostart(config_.autostart, prefs.start_at_login, &why);
  // once all of it has taken place: the summary decided, the entry written or removed
  platform_.note("preferences", done ? changed : changed + " autostart=failed");
  if (!done) {
    if (!std::exchange(autostart_failed_, true)) say(why);
    if (error) *error = why;
    return false;
  }
  autostart_failed_ = false;
  return true;
}

void App::check_summary() {
  const auto plan = plan_summary(platform_.wall_now(), summary_day_, prefs_ && prefs_->notify_earnings);
  const unsigned timer = ++summary_timer_;
  if (plan.due) emit(platform_, WindowLabel::main, "zu-node:daily-summary", nullptr);
  if (plan.recheck)
    platform_.post_after(*plan.recheck, [self = std::weak_ptr(self_), timer] {
      if (const auto app = self.lock(); app && timer == (*app)->summary_timer_) (*app)->check_summary();
    });
}

void App::send_summary(const std::string& amount) {
  const auto now = platform_.wall_now();
  // only the one a day that the schedule asked for
  if (!prefs_ || !plan_summary(now, summary_day_, prefs_->notify_earnings).due) return;
  platform_.notify({std::string(product_name), "Earned " + amount + " ZU today", "earnings"});
  summary_day_ = local_day(now);
  std::string error;
  if (!config_.summary_path.empty() && !write_state_file(config_.summary_path, summary_day_ + "\n", &error))
    say(error + "; the summary may come again today after a restart");
  check_summary();
}

void App::on_notification(std::string_view action) {
  if (action == "earnings") morph_.expand("earnings");
  if (action == "open") morph_.expand(std::nullopt);
}

}  // namespace zu
