#pragma once

// The page bridge, whole: the scripts every page gets, the messages pages send, the
// replies they get and the scripts that deliver events to them. A desktop only carries
// these strings between its web views and the core.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "lib/desktop.hpp"

namespace zu {

// The scripts injected into each of our pages at document start, top frame only.
//
// The page's world gets `window.__ZU_SHELL__` (see docs/shell-bridge.md). It cannot
// reach the shell itself: it hands each call, as JSON text on a DOM event, to a relay
// that runs in an isolated world where the message handler lives. The relay adds the
// document's real origin, which the core checks before it does anything.
struct PageScripts {
  std::string_view page;         // runs in the page's own world
  std::string_view relay;        // runs in `world`, posts to the handler `handler`
  std::string_view world;
  std::string_view handler;
};
PageScripts page_scripts();

// The answer to a page's call: a JSON value, or an error message that rejects it.
struct Reply {
  bool ok = true;
  Json value;
  std::string error;

  static Reply success(Json value = nullptr) { return {true, std::move(value), {}}; }
  static Reply failure(std::string message) { return {false, nullptr, std::move(message)}; }
};

// A page's call, once its frame is read and its origin checked.
struct PageCall {
  enum class Op { invoke, emit, open_url } op = Op::invoke;
  std::string name;  // invoke: the command; emit: the event; open_url: the address
  Json args;         // invoke: the arguments (an empty object when left out); emit: the payload
};

// Reads a message's text. Refuses it (as a failed reply) when it is not a well-formed
// call, or when it comes from any origin but `origin`.
std::variant<PageCall, Reply> read_page_message(std::string_view text, std::string_view origin);

// The reply as the relay hands it back to the page: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
std::string reply_text(const Reply& reply);

// A script that hands an event to a page's bridge: the name and payload as JSON literals.
std::string delivery_script(std::string_view event, const Json& payload);

// The desktop's facts as pages get them: {"hostName":…,"highContrast":…}.
Json desktop_json(const DesktopFacts& facts);

// The script every loading page runs first: the state the shell keeps for it as
// `window.__ZU_SHELL_STATE__` (the stored text, or null), and the desktop's facts as
// `window.__ZU_SHELL_DESKTOP__`.
std::string startup_script(const std::optional<std::string>& state, const DesktopFacts& facts);

// Sends an event to every window's page, or to those of one label. The one way the core
// speaks to pages.
void emit(Platform& platform, std::optional<WindowLabel> to, std::string_view event, const Json& payload);

}  // namespace zu
