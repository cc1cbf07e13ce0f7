// The commands pages send, one handler each with one reader of their arguments, and what
// each page call does once it is read.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "lib/app.hpp"
#include "lib/config.hpp"
#include "lib/placement.hpp"
#include "lib/say.hpp"
#include "lib/state_file.hpp"
#include "lib/url_scope.hpp"

namespace zu {
namespace {

std::string invalid(std::string_view argument, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(argument) + "` for command `" + std::string(command) + "`: " +
         std::string(reason);
}

std::string type_reason(const Json& value, std::string_view expected) {
  return "invalid type: " + std::string(value.type_name()) + ", expected " + std::string(expected);
}

// The node model is a few kilobytes; anything near this is not one.
constexpr std::size_t max_state_size = 1 << 20;

// An amount as the interface shows it: digits with grouping commas and a decimal point.
bool is_shown_amount(const std::string& text) {
  return !text.empty() && text.size() <= 32 && text.find_first_not_of("0123456789,.") == std::string::npos &&
         text.find_first_of("0123456789") != std::string::npos;
}

// The page's height clamped to what the popover can be, rounded half away from zero.
double popover_height_for(double height) { return std::round(std::clamp(height, 320.0, 640.0)); }

}  // namespace

struct App::Commands {
  // A command's refusal of its arguments, from the reader to App::command.
  struct Refusal {
    std::string text;
  };

  // A command's arguments (a JSON object), read by name as the type the command needs: an
  // argument that is missing or of another type ends the command with its refusal.
  class Args {
   public:
    Args(const Json& args, std::string_view command) : args_(args), command_(command) {}

    const std::string& string(std::string_view name) const {
      return required(name, &Json::is_string, "a string").get_ref<const std::string&>();
    }
    double number(std::string_view name) const { return required(name, &Json::is_number, "a number").get<double>(); }
    bool boolean(std::string_view name) const { return required(name, &Json::is_boolean, "a boolean").get<bool>(); }
    // A string that may be left out or null: then none.
    std::optional<std::string> optional_string(std::string_view name) const {
      const auto it = args_.find(name);
      if (it == args_.end() || it->is_null()) return std::nullopt;
      if (!it->is_string()) throw Refusal{invalid(name, command_, type_reason(*it, "a string or null"))};
      return it->get<std::string>();
    }

    // The refusal of an argument that was read but that the command cannot take.
    Reply refuse(std::string_view name, std::string_view reason) const {
      return Reply::failure(invalid(name, command_, reason));
    }

   private:
    const Json& required(std::string_view name, bool (Json::*is)() const noexcept, std::string_view expected) const {
      const auto it = args_.find(name);
      if (it == args_.end()) throw Refusal{invalid(name, command_, "missing field `" + std::string(name) + "`")};
      if (!((*it).*is)()) throw Refusal{invalid(name, command_, type_reason(*it, expected))};
      return *it;
    }

    const Json& args_;
    std::string_view command_;
  };

  static Reply expand(App& app, const Args& args) {
    app.platform_.post([&app, page = args.optional_string("page")] { app.morph_.expand(page); });
    return Reply::success();
  }

  static Reply collapse(App& app, const Args&) {
    app.platform_.post([&app] { app.morph_.collapse(); });
    return Reply::success();
  }

  static Reply quit(App& app, const Args&) {
    app.platform_.quit(0);
    return Reply::success();
  }

  static Reply fit_popover(App& app, const Args& args) {
    const double height = args.number("height");
    if (!std::isfinite(height)) return Reply::success();
    const double h = popover_height_for(height);
    app.platform_.post([&app, h] {
      Shell& shell = app.shell_;
      if (std::abs(shell.popover_height.get() - h) < 0.5) return;
      shell.popover_height.set(h);
      if (!shell.busy.get() && app.platform_.has_window(WindowLabel::popover)) resize_popover(app.platform_, shell, h);
    });
    return Reply::success();
  }

  static Reply set_tray_state(App& app, const Args& args) {
    const std::string& label = args.string("label");
    if (app.platform_.has_tray()) app.platform_.set_tray_tooltip(std::string(product_name) + ": " + label);
    return Reply::success();
  }

  static Reply store_state(App& app, const Args& args) {
    const std::string& text = args.string("text");
    if (text.size() > max_state_size) return args.refuse("text", "longer than 1 MiB");
    if (app.config_.state_path.empty()) return Reply::success();
    std::string error;
    if (!write_state_file(app.config_.state_path, text, &error)) {
      // the page keeps the change for this run; that it will not outlive it is said once
      if (!std::exchange(app.state_write_failed_, true)) say(error + "; changes will not be kept");
      return Reply::failure("could not keep the state: " + error);
    }
    app.state_write_failed_ = false;
    app.kept_state_ = text;
    app.refresh_startup_script();
    return Reply::success();
  }

  static Reply hide_popover(App& app, const Args&) {
    app.platform_.post([&app] {
      if (!app.shell_.busy.get() && app.platform_.visible(WindowLabel::popover).value_or(false))
        app.platform_.hide(WindowLabel::popover);
    });
    return Reply::success();
  }

  static Reply set_preferences(App& app, const Args& args) {
    // read in this order: the first one amiss is the one refused
    const Preferences prefs{.start_at_login = args.boolean("start_at_login"),
                            .keep_running_when_closed = args.boolean("keep_running_when_closed"),
                            .notify_earnings = args.boolean("notify_earnings")};
    std::string error;
    if (!app.apply_preferences(prefs, &error)) return Reply::failure("could not change the autostart entry: " + error);
    return Reply::success();
  }

  static Reply daily_summary(App& app, const Args& args) {
    const std::string& amount = args.string("amount");
    if (!is_shown_amount(amount)) return args.refuse("amount", "not an amount");
    app.send_summary(amount);
    return Reply::success();
  }

  using Handler = Reply (*)(App& app, const Args& args);
  static constexpr std::pair<std::string_view, Handler> table[] = {
      {"expand", expand},
      {"collapse", collapse},
      {"quit", quit},
      {"fit_popover", fit_popover},
      {"set_tray_state", set_tray_state},
      {"store_state", store_state},
      {"hide_popover", hide_popover},
      {"set_preferences", set_preferences},
      {"daily_summary", daily_summary},
  };
};

Reply App::command(std::string_view name, const Json& args) {
  const Json no_args = Json::object();
  const Json& a = args.is_null() ? no_args : args;
  if (!a.is_object()) return Reply::failure(invalid("args", name, type_reason(a, "an object")));
  const auto found = std::ranges::find(Commands::table, name, &std::pair<std::string_view, Commands::Handler>::first);
  if (found == std::end(Commands::table)) return Reply::failure("unknown command `" + std::string(name) + "`");
  try {
    return found->second(*this, Commands::Args(a, name));
  } catch (const Commands::Refusal& refusal) {
    return Reply::failure(refusal.text);
  }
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
