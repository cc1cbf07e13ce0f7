// The five commands pages send, and the checked way in for every page message.
#include <cmath>

#include "lib/app.hpp"
#include "lib/config.hpp"
#include "lib/placement.hpp"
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
      const bool changed = shell_.popover_height.update([h](double& stored) {
        if (std::abs(stored - h) < 0.5) return false;
        stored = h;
        return true;
      });
      if (changed && !shell_.busy.load() && platform_.has_window(WindowLabel::tray))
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

  return Reply::failure("unknown command `" + std::string(name) + "`");
}

Reply App::page_message(std::string_view text) {
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object()) return Reply::failure("malformed message");
  // The relay adds the sending document's origin; only our own pages may call in.
  const auto origin = message.find("origin");
  if (origin == message.end() || !origin->is_string() || *origin != config_.origin)
    return Reply::failure("origin not allowed");
  const auto op = message.find("op");
  if (op == message.end() || !op->is_string()) return Reply::failure("malformed message");

  const auto text_field = [&](const char* key) -> std::optional<std::string> {
    const auto it = message.find(key);
    if (it == message.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };

  if (*op == "invoke") {
    const auto command_name = text_field("command");
    if (!command_name) return Reply::failure("malformed message");
    const auto args = message.find("args");
    return command(*command_name, args == message.end() ? json::object() : *args);
  }
  if (*op == "emit") {
    const auto event = text_field("event");
    if (!event) return Reply::failure("malformed message");
    const auto payload = message.find("payload");
    platform_.emit(std::nullopt, *event, payload == message.end() ? json(nullptr) : *payload);
    return Reply::success();
  }
  if (*op == "open_url") {
    const auto url = text_field("url");
    if (!url) return Reply::failure("malformed message");
    if (!url_in_scope(*url, config_.wallet_app_url)) return Reply::failure("url not allowed: " + *url);
    if (!platform_.open_url(*url)) return Reply::failure("could not open " + *url);
    return Reply::success();
  }
  return Reply::failure("malformed message");
}

}  // namespace zu
