// The thin React layer over the core: the node model, a clock, the shell's events, the popover's
// height and the clipboard.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type RefObject } from 'react';
import { fitPopover as pageFit, listenEvent } from './bridge';
import { samePlain, type DiriModel, type Phase } from './model';
import { nodeView, type NodeView } from './node-view';
import { diriStore, type DiriStore } from './store';
import { onShownChange, pageShown, whileShown } from './visibility';

const whole = (model: DiriModel): DiriModel => model;

/**
 * The node model, or the part of it `select` picks. The view re-renders only when that part
 * changes: a pick that equals the last one as plain data is handed back as the last one, so
 * `select` may build a fresh record of a few fields on every call.
 */
export function useDiriModel(): DiriModel;
export function useDiriModel<T>(select: (model: DiriModel) => T, store?: DiriStore): T;
export function useDiriModel<T>(
  select: (model: DiriModel) => T = whole as (model: DiriModel) => T,
  store: DiriStore = diriStore,
): T {
  const last = useRef<{ model: DiriModel; select: (model: DiriModel) => T; value: T } | null>(null);
  const snapshot = (): T => {
    const model = store.getModel();
    const kept = last.current;
    if (kept && kept.model === model && kept.select === select) return kept.value;
    const picked = select(model);
    const value = kept && samePlain(kept.value, picked) ? kept.value : picked;
    last.current = { model, select, value };
    return value;
  };
  return useSyncExternalStore(shownSubscription(store), snapshot, snapshot);
}

const shownSubscriptions = new WeakMap<DiriStore, DiriStore['subscribe']>();

/** The store's subscription for views: quiet while the page is hidden (see whileShown). */
function shownSubscription(store: DiriStore): DiriStore['subscribe'] {
  let subscribe = shownSubscriptions.get(store);
  if (!subscribe) {
    subscribe = whileShown(store.subscribe);
    shownSubscriptions.set(store, subscribe);
  }
  return subscribe;
}

const phaseOf = (model: DiriModel): Phase => model.phase;

/** The node's phase: the view re-renders only when it changes. */
export const usePhase = (store: DiriStore = diriStore): Phase => useDiriModel(phaseOf, store);

/**
 * One clock a period, shared by every view that asks for that period, so they tick together.
 * It runs while a view listens and the page is shown; when the page shows again it reads the
 * present at once, so the first frame back is as exact as any other.
 */
interface Clock {
  now: number;
  timer: ReturnType<typeof setInterval> | undefined;
  readonly listeners: Set<() => void>;
  read(): number;
  subscribe(listener: () => void): () => void;
  /** stops the timer, or reads the present, tells every view and starts it again */
  follow(shown: boolean): void;
}

const clocks = new Map<number, Clock>();

onShownChange((shown) => {
  for (const clock of clocks.values()) clock.follow(shown);
});

function clockOf(period: number): Clock {
  const known = clocks.get(period);
  if (known) return known;
  const tell = () => {
    for (const listener of [...clock.listeners]) listener();
  };
  const stop = () => {
    clearInterval(clock.timer);
    clock.timer = undefined;
  };
  const start = () => {
    clock.now = Date.now();
    if (!pageShown()) return;
    clock.timer = setInterval(() => {
      // a view that rendered but never mounted leaves the clock with nobody to tell
      if (clock.listeners.size === 0) return stop();
      clock.now = Date.now();
      tell();
    }, period);
  };
  const clock: Clock = {
    now: 0,
    timer: undefined,
    listeners: new Set(),
    read() {
      // hidden, the clock keeps the instant it was started or last shown at
      if (clock.timer === undefined && (clock.now === 0 || pageShown())) start();
      return clock.now;
    },
    subscribe(listener) {
      clock.listeners.add(listener);
      if (clock.timer === undefined) start();
      if (clock.now !== Date.now()) {
        // a view that joins starts from the present, and so do the others
        clock.now = Date.now();
        tell();
      }
      return () => {
        clock.listeners.delete(listener);
        if (clock.listeners.size === 0) stop();
      };
    },
    follow(shown) {
      stop();
      if (!shown || clock.listeners.size === 0) return;
      start();
      tell();
    },
  };
  clocks.set(period, clock);
  return clock;
}

/**
 * The current instant, refreshed every `period` ms. Views asking for the same period share
 * one timer and see the same instant; the timer stops when the last of them goes.
 */
export function useNow(period = 250): number {
  const clock = clockOf(period);
  return useSyncExternalStore(clock.subscribe, clock.read, clock.read);
}

const subscribeShown = (listener: () => void) => onShownChange(listener);

/** Whether the page is on the screen, followed as it hides and shows: for a view's own timers. */
export function usePageShown(): boolean {
  return useSyncExternalStore(subscribeShown, pageShown, () => true);
}

export interface Live {
  model: DiriModel;
  now: number;
  view: NodeView;
}

/** The record, the instant on the clock of `period` ms and the node's view at it: for the parts that show time. */
export function useLive(period: number): Live {
  const model = useDiriModel();
  const now = useNow(period);
  return { model, now, view: nodeView(model, now) };
}

/**
 * Hears a shell event for as long as the view is there: the view's latest `handler` gets
 * every delivery, and the registration ends with the view.
 */
export function useShellEvent(
  event: string,
  handler: (payload: unknown) => void,
  listen: (event: string, handler: (payload: unknown) => void) => () => void = listenEvent,
): void {
  const latest = useRef(handler);
  useLayoutEffect(() => {
    latest.current = handler;
  });
  useEffect(() => listen(event, (payload) => latest.current(payload)), [event, listen]);
}

/**
 * An element's height as laid out, leaving out any transform around it: while the shell
 * morphs a window, the page is scaled, and the popover must still report its real size.
 */
export function layoutHeight(element: HTMLElement): number {
  const rect = element.getBoundingClientRect();
  const scale = element.offsetWidth > 0 ? rect.width / element.offsetWidth : 1;
  const height = scale > 0 ? rect.height / scale : rect.height;
  // undoing the scale leaves float noise: 555.00001 is still 555
  return Math.round(height * 100) / 100;
}

/**
 * Reports the height of the element the returned ref is attached to, rounded up to a
 * whole pixel, when it is first laid out and whenever its size changes.
 */
export function usePopoverFit<T extends HTMLElement = HTMLDivElement>(
  fit: (height: number) => void = pageFit,
): RefObject<T | null> {
  const ref = useRef<T | null>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const report = () => fit(Math.ceil(layoutHeight(element)));
    report();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(report);
    observer.observe(element);
    return () => observer.disconnect();
  }, [fit]);
  return ref;
}

export interface Copy {
  /** the text copied last, until the reset period has passed */
  copied: string | null;
  copy(text: string): void;
}

/** Copies to the clipboard; `copied` names the text for `resetMs`, even where no clipboard is. */
export function useCopy(resetMs = 1400): Copy {
  const [copied, setCopied] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = useCallback(
    (text: string) => {
      try {
        navigator.clipboard?.writeText(text)?.catch(() => {});
      } catch {
        // no clipboard here, or it refused
      }
      setCopied(text);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(null), resetMs);
    },
    [resetMs],
  );
  return { copied, copy };
}

const reducedQuery = '(prefers-reduced-motion: reduce)';

/** Whether the system asks for less motion, right now. */
export function systemReducedMotion(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(reducedQuery).matches;
}

function subscribeReducedMotion(onChange: () => void): () => void {
  if (typeof window.matchMedia !== 'function') return () => {};
  const query = window.matchMedia(reducedQuery);
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}

/** The system's wish for less motion, followed as it changes. */
export function usePrefersReducedMotion(): boolean {
  return useSyncExternalStore(subscribeReducedMotion, systemReducedMotion, () => false);
}
