// The commands pages send, and what each page call does once it is read.
#include <cmath>
#include <optional>
#include <utility>

#include "lib/app.hpp"
#include "lib/config.hpp"
#include "lib/placement.hpp"
#include "lib/say.hpp"
#include "lib/state_file.hpp"
#include "lib/url_scope.hpp"

namespace zu {
namespace {

using json = Json;

std::string invalid(std::string_view argument, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(argument) + "` for command `" + std::string(command) + "`: " +
         std::string(reason);
}

std::string type_reason(const json& value, std::string_view expected) {
  return "invalid type: " + std::string(value.type_name()) + ", expected " + std::string(expected);
}

// The node model is a few kilobytes; anything near this is not one.
constexpr std::size_t max_state_size = 1 << 20;

// Reads a required boolean argument into `out`; the refusal's text when it cannot.
std::optional<std::string> read_flag(const json& args, std::string_view name, std::string_view command, bool& out) {
  const auto it = args.find(name);
  if (it == args.end()) return invalid(name, command, "missing field `" + std::string(name) + "`");
  if (!it->is_boolean()) return invalid(name, command, type_reason(*it, "a boolean"));
  out = it->get<bool>();
  return std::nullopt;
}

// An amount as the interface shows it: digits with grouping commas and a decimal point.
bool is_shown_amount(const std::string& text) {
  return !text.empty() && text.size() <= 32 && text.find_first_not_of("0123456789,.") == std::string::npos &&
         text.find_first_of("0123456789") != std::string::npos;
}

// The page's height clamped to what the popover can be, rounded half away from zero.
double popover_height_for(double height) { return std::round(std::clamp(height, 320.0, 640.0)); }

}  // namespace

Reply App::command(std::string_view name, const json& args) {
  const json no_args = json::object();
  const json& a = args.is_null() ? no_args : args;
  if (!a.is_object()) return Reply::failure(invalid("args", name, type_reason(a, "an object")));

  if (name == "expand") {
    std::optional<std::string> page;
    if (const auto it = a.find("page"); it != a.end() && !it->is_null()) {
      if (!it->is_string()) return Reply::failure(invalid("page", name, type_reason(*it, "a string or null")));
      page = it->get<std::string>();
    }
    platform_.post([this, page] { morph_.expand(page); });
    return Reply::success();
  }

  if (name == "collapse") {
    platform_.post([this] { morph_.collapse(); });
    return Reply::success();
  }

  if (name == "quit") {
    platform_.quit(0);
    return Reply::success();
  }

  if (name == "fit_popover") {
    const auto it = a.find("height");
    if (it == a.end()) return Reply::failure(invalid("height", name, "missing field `height`"));
    if (!it->is_number()) return Reply::failure(invalid("height", name, type_reason(*it, "a number")));
    const double height = it->get<double>();
    if (!std::isfinite(height)) return Reply::success();
    const double h = popover_height_for(height);
    platform_.post([this, h] {
      if (std::abs(shell_.popover_height.get() - h) < 0.5) return;
      shell_.popover_height.set(h);
      if (!shell_.busy.get() && platform_.has_window(WindowLabel::popover))
        resize_popover(platform_, shell_, h);
    });
    return Reply::success();
  }

  if (name == "set_tray_state") {
    const auto it = a.find("label");
    if (it == a.end()) return Reply::failure(invalid("label", name, "missing field `label`"));
    if (!it->is_string()) return Reply::failure(invalid("label", name, type_reason(*it, "a string")));
    if (platform_.has_tray()) platform_.set_tray_tooltip(std::string(product_name) + ": " + it->get<std::string>());
    return Reply::success();
  }

  if (name == "store_state") {
    const auto it = a.find("text");
    if (it == a.end()) return Reply::failure(invalid("text", name, "missing field `text`"));
    if (!it->is_string()) return Reply::failure(invalid("text", name, type_reason(*it, "a string")));
    const std::string& text = it->get_ref<const std::string&>();
    if (text.size() > max_state_size) return Reply::failure(invalid("text", name, "longer than 1 MiB"));
    if (config_.state_path.empty()) return Reply::success();
    std::string error;
    if (!write_state_file(config_.state_path, text, &error)) {
      // the page keeps the change for this run; that it will not outlive it is said once
      if (!std::exchange(state_write_failed_, true))
        say(error + "; changes will not be kept");
      return Reply::failure("could not keep the state: " + error);
    }
    state_write_failed_ = false;
    kept_state_ = text;
    refresh_startup_script();
    return Reply::success();
  }

  if (name == "hide_popover") {
    platform_.post([this] {
      if (!shell_.busy.get() && platform_.visible(WindowLabel::popover).value_or(false)) platform_.hide(WindowLabel::popover);
    });
    return Reply::success();
  }

  if (name == "set_preferences") {
    Preferences prefs;
    for (auto [field, out] : {std::pair{"start_at_login", &prefs.start_at_login},
                              std::pair{"keep_running_when_closed", &prefs.keep_running_when_closed},
                              std::pair{"notify_earnings", &prefs.notify_earnings}})
      if (auto refused = read_flag(a, field, name, *out)) return Reply::failure(*refused);
    std::string error;
    if (!apply_preferences(prefs, &error)) return Reply::failure("could not change the autostart entry: " + error);
    return Reply::success();
  }

  if (name == "daily_summary") {
    const auto it = a.find("amount");
    if (it == a.end()) return Reply::failure(invalid("amount", name, "missing field `amount`"));
    if (!it->is_string()) return Reply::failure(invalid("amount", name, type_reason(*it, "a string")));
    if (!is_shown_amount(it->get_ref<const std::string&>()))
      return Reply::failure(invalid("amount", name, "not an amount"));
    send_summary(it->get<std::string>());
    return Reply::success();
  }

  return Reply::failure("unknown command `" + std::string(name) + "`");
}

Reply App::page_message(std::string_view text) {
  auto read = read_page_message(text, config_.origin);
  if (auto* refused = std::get_if<Reply>(&read)) return std::move(*refused);
  PageCall& call = std::get<PageCall>(read);
  switch (call.op) {
    case PageCall::Op::invoke:
      return command(call.name, call.args);
    case PageCall::Op::emit:
      emit(platform_, std::nullopt, call.name, call.args);
      return Reply::success();
    case PageCall::Op::open_url:
      if (!url_in_scope(call.name, config_.wallet_app_url)) return Reply::failure("url not allowed: " + call.name);
      if (!platform_.open_url(call.name)) return Reply::failure("could not open " + call.name);
      return Reply::success();
  }
  return Reply::failure("malformed message");
}

}  // namespace zu
