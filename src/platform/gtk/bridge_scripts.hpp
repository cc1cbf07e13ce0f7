#pragma once

// The scripts injected into each of our pages at document start, top frame only.
//
// The page's world gets `window.__ZU_SHELL__` (see docs/shell-bridge.md). It cannot
// reach the shell itself: it hands each call, as JSON text on a DOM event, to a relay
// that runs in an isolated world where the message handler lives. The relay adds the
// document's real origin, which the shell checks before it does anything.

namespace zu::gtk {

inline constexpr const char* bridge_world = "zu-bridge";
inline constexpr const char* bridge_handler = "zu";

inline constexpr const char* page_script = R"JS((() => {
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

inline constexpr const char* relay_script = R"JS((() => {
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

}  // namespace zu::gtk
