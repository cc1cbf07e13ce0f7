#include "lib/bridge.hpp"

namespace zu {
namespace {

constexpr std::string_view world = "zu-bridge";
constexpr std::string_view handler = "zu";

constexpr std::string_view page_script = R"JS((() => {
  if (window.top !== window || window.__ZU_SHELL__) return;
  const pending = new Map();
  const listeners = new Map();
  let nextCall = 1;
  let nextListener = 1;
  document.addEventListener('zu-shell:reply', (event) => {
    let reply;
    try { reply = JSON.parse(event.detail); } catch { return; }
    const waiting = pending.get(reply && reply.id);
    if (!waiting) return;
    pending.delete(reply.id);
    if (reply.ok) waiting.resolve(reply.value);
    else waiting.reject(new Error(reply.error));
  });
  const call = (message) => new Promise((resolve, reject) => {
    const id = nextCall++;
    pending.set(id, { resolve, reject });
    document.dispatchEvent(new CustomEvent('zu-shell:call', { detail: JSON.stringify({ ...message, id }) }));
  });
  const shell = {
    invoke: (command, args) => call({ op: 'invoke', command, args: args === undefined ? {} : args }),
    listen: async (event, handler) => {
      const id = nextListener++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return id;
    },
    unlisten: async (event, id) => { listeners.get(event)?.delete(id); },
    emit: (event, payload) => call({ op: 'emit', event, payload: payload === undefined ? null : payload }).then(() => {}),
    openUrl: (url) => call({ op: 'open_url', url: String(url) }).then(() => {}),
    deliver: (event, payload) => {
      for (const handler of [...(listeners.get(event)?.values() ?? [])]) {
        try { handler(payload); } catch (error) { setTimeout(() => { throw error; }); }
      }
    },
  };
  Object.defineProperty(window, '__ZU_SHELL__', { value: Object.freeze(shell) });
})();)JS";

// posts to window.webkit.messageHandlers[handler]
constexpr std::string_view relay_script = R"JS((() => {
  if (window.top !== window) return;
  const handler = window.webkit.messageHandlers.zu;
  const answer = (reply) =>
    document.dispatchEvent(new CustomEvent('zu-shell:reply', { detail: JSON.stringify(reply) }));
  document.addEventListener('zu-shell:call', (event) => {
    let message;
    try { message = JSON.parse(event.detail); } catch { return; }
    if (typeof message !== 'object' || message === null) return;
    const id = message.id;
    message.origin = location.origin;
    handler.postMessage(JSON.stringify(message)).then(
      (text) => answer({ ...JSON.parse(text), id }),
      (error) => answer({ id, ok: false, error: String((error && error.message) || error) }));
  });
})();)JS";

std::optional<std::string> text_field(const Json& message, const char* key) {
  const auto it = message.find(key);
  if (it == message.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// dump() escapes everything outside ASCII, and replaces what is not UTF-8, so nothing in
// a value can end a script's literal or break the reply
std::string json_text(const Json& value, bool ascii) {
  return value.dump(-1, ' ', ascii, Json::error_handler_t::replace);
}

}  // namespace

PageScripts page_scripts() { return {page_script, relay_script, world, handler}; }

std::variant<PageCall, Reply> read_page_message(std::string_view text, std::string_view origin) {
  const Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return Reply::failure("malformed message");
  // The relay adds the sending document's origin; only our own pages may call in.
  const auto from = message.find("origin");
  if (from == message.end() || !from->is_string() || from->get<std::string>() != origin)
    return Reply::failure("origin not allowed");
  const auto op = text_field(message, "op");
  if (!op) return Reply::failure("malformed message");

  if (*op == "invoke") {
    const auto command = text_field(message, "command");
    if (!command) return Reply::failure("malformed message");
    const auto args = message.find("args");
    return PageCall{PageCall::Op::invoke, *command, args == message.end() ? Json::object() : *args};
  }
  if (*op == "emit") {
    const auto event = text_field(message, "event");
    if (!event) return Reply::failure("malformed message");
    const auto payload = message.find("payload");
    return PageCall{PageCall::Op::emit, *event, payload == message.end() ? Json(nullptr) : *payload};
  }
  if (*op == "open_url") {
    const auto url = text_field(message, "url");
    if (!url) return Reply::failure("malformed message");
    return PageCall{PageCall::Op::open_url, *url, nullptr};
  }
  return Reply::failure("malformed message");
}

std::string reply_text(const Reply& reply) {
  const Json body = reply.ok ? Json{{"ok", true}, {"value", reply.value}} : Json{{"ok", false}, {"error", reply.error}};
  return json_text(body, false);
}

std::string delivery_script(std::string_view event, const Json& payload) {
  return "window.__ZU_SHELL__&&window.__ZU_SHELL__.deliver(" + json_text(std::string(event), true) + "," +
         json_text(payload, true) + ");";
}

Json desktop_json(const DesktopFacts& facts) {
  return Json{{"hostName", facts.host_name}, {"highContrast", facts.high_contrast}, {"fromBuildFolder", facts.from_build_folder}};
}

std::string startup_script(const std::optional<std::string>& state, const DesktopFacts& facts) {
  return "window.__ZU_SHELL_STATE__=" + (state ? json_text(*state, true) : std::string("null")) +
         ";window.__ZU_SHELL_DESKTOP__=" + json_text(desktop_json(facts), true) + ";";
}

void emit(Platform& platform, std::optional<WindowLabel> to, std::string_view event, const Json& payload) {
  platform.deliver(to, event, delivery_script(event, payload));
}

}  // namespace zu
