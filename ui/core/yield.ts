// React's scheduler hands its work back to the event loop with a MessageChannel. WebKit
// carries every MessagePort message through its network process, so each render of a
// ticking page cost a round trip between processes (about 1.4 % of a core on the Overview).
// A message a window posts to itself stays in the page. The scheduler takes `setImmediate`
// when the page has one, so this module gives it one, before React loads.

type Task = () => void;

/**
 * A `setImmediate` for `win`: runs each task in a task of its own, in order, after what is
 * queued now. Its messages stop at its own listener; every other message passes.
 */
export function selfMessageYield(win: Window): (task: Task) => void {
  const key = `zu-yield:${Math.random().toString(36).slice(2)}`;
  const queue: Task[] = [];
  win.addEventListener('message', (event) => {
    if (event.data !== key) return;
    event.stopImmediatePropagation();
    queue.shift()?.();
  });
  return (task) => {
    queue.push(task);
    win.postMessage(key, '*');
  };
}

const scope = globalThis as { setImmediate?: unknown };
if (typeof window !== 'undefined' && typeof scope.setImmediate !== 'function') {
  scope.setImmediate = selfMessageYield(window);
}
