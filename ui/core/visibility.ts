// Whether anyone can see this page. WebKitGTK reports a window that is not mapped on the
// screen (never shown, hidden to the tray, minimised) as a hidden document, and a browser
// does the same for a tab in the background; the change comes as `visibilitychange`,
// before the first frame after the window shows again. What only the eye needs (the views'
// clocks, their redraws) waits while the page is hidden; what the node does (the store's
// own timers, the tray's label) goes on.

const listeners = new Set<(shown: boolean) => void>();
let listening = false;

/** Whether the page is on the screen now; a page without a document counts as shown. */
export function pageShown(): boolean {
  return typeof document === 'undefined' || document.visibilityState !== 'hidden';
}

function changed(): void {
  const shown = pageShown();
  for (const listener of [...listeners]) listener(shown);
}

/** Calls `listener` with the new state whenever the page hides or shows; answers the unsubscription. */
export function onShownChange(listener: (shown: boolean) => void): () => void {
  if (!listening && typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', changed);
    listening = true;
  }
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

/**
 * A subscription that holds back every notice while the page is hidden and passes one on
 * when it shows, if any came meanwhile: a view subscribed through it does not redraw
 * unseen, and draws the present in its first frame back.
 */
export function whileShown(subscribe: (listener: () => void) => () => void): (listener: () => void) => () => void {
  return (listener) => {
    let missed = false;
    const stop = subscribe(() => {
      if (pageShown()) listener();
      else missed = true;
    });
    const stopShown = onShownChange((shown) => {
      if (shown && missed) {
        missed = false;
        listener();
      }
    });
    return () => {
      stop();
      stopShown();
    };
  };
}
