// What the popover keeps for the whole document: the figures page shown and the instant
// the activity ticker counts from. Neither is stored nor shared with the other window.
import { useEffect, useSyncExternalStore } from 'react';
import type { Sent } from '../core/model';
import { figurePages, justSentMs } from './derive';

/** The status view's clock: it shows time five times a second. */
export const statusTick = 200;

/** The ticker counts from the moment the interface loaded, so it opens on its first item. */
export const tickerEpoch: number = Date.now();

let figuresPage = 0;
const pageListeners = new Set<() => void>();

export const getFiguresPage = (): number => figuresPage;

/** Shows another figures page; every view that shows the index follows. */
export function setFiguresPage(index: number): void {
  const next = Math.min(figurePages.length - 1, Math.max(0, Math.floor(index)));
  if (!Number.isFinite(next) || next === figuresPage) return;
  figuresPage = next;
  for (const listener of [...pageListeners]) listener();
}

export function subscribeFiguresPage(listener: () => void): () => void {
  pageListeners.add(listener);
  return () => void pageListeners.delete(listener);
}

/** The figures page index, the same for every view of the document and across remounts. */
export function useFiguresPage(): number {
  return useSyncExternalStore(subscribeFiguresPage, getFiguresPage, getFiguresPage);
}

/**
 * Clears a transfer `justSentMs` after the row first sees it. A newer transfer restarts
 * the wait; the wait is dropped when the transfer is cleared elsewhere or the row goes.
 */
export function useSentExpiry(sent: Sent | null, clear: () => void, ms: number = justSentMs): void {
  useEffect(() => {
    if (!sent) return;
    const timer = setTimeout(clear, ms);
    return () => clearTimeout(timer);
  }, [sent, clear, ms]);
}
