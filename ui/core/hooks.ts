// The thin React layer over the core: the node model, a clock, the shell's events, the popover's
// height and the clipboard.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type RefObject } from 'react';
import { fitPopover as pageFit, listenEvent } from './bridge';
import { samePlain, type DiriModel, type Phase } from './model';
import { nodeView, type NodeView } from './node-view';
import { diriStore, type DiriStore } from './store';
import { clockOf, follow } from './beat';
import { pulseOpacity } from './motion';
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
 * The current instant, refreshed every `period` ms on the page's beat (core/beat). Views
 * asking for the same period see the same instant, and every clock of the page moves in the
 * same task; the beat stops when the last view goes.
 */
export function useNow(period = 250): number {
  const clock = clockOf(period);
  return useSyncExternalStore(clock.subscribe, clock.read, clock.read);
}

const noSubscription = () => () => {};
const zero = () => 0;

/**
 * The instant of the page's beat, for a part that moves by itself (a pulse, a blink, a
 * rise), or undefined where it keeps still: not `on`, or the system asks for less motion.
 * It moves on the beat, in the frames the page draws anyway, and adds none of its own.
 */
export function useBeat(on = true): number | undefined {
  // every hook on every render, whether it moves or not
  const still = usePrefersReducedMotion();
  const moving = on && !still;
  const beat = clockOf(follow);
  const now = useSyncExternalStore(moving ? beat.subscribe : noSubscription, moving ? beat.read : zero, zero);
  return moving ? now : undefined;
}

/** The opacity of a pulse (1 → 0.35 → 1 every `cycle` ms, `delay` ms late) at the page's beat; undefined while still. */
export function usePulse(cycle: number, on = true, delay = 0): number | undefined {
  const now = useBeat(on);
  return now === undefined ? undefined : pulseOpacity(now, cycle, delay);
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

// One query list for the page, asked again at every render of whatever moves: WebKit keeps
// each list matchMedia makes registered with the document, and one made per render (five
// times a second, in every part that moves) was memory that never came back.
let reducedList: MediaQueryList | null | undefined;
let reducedMatch: typeof window.matchMedia | undefined;

function reducedMotionList(): MediaQueryList | null {
  if (typeof window.matchMedia !== 'function') return null;
  // a test may put another matchMedia in place: a list follows the function it came from
  if (reducedList === undefined || reducedMatch !== window.matchMedia) {
    reducedMatch = window.matchMedia;
    reducedList = window.matchMedia(reducedQuery);
  }
  return reducedList;
}

/** Whether the system asks for less motion, right now. */
export function systemReducedMotion(): boolean {
  return reducedMotionList()?.matches ?? false;
}

function subscribeReducedMotion(onChange: () => void): () => void {
  const query = reducedMotionList();
  if (!query) return () => {};
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}

/** The system's wish for less motion, followed as it changes. */
export function usePrefersReducedMotion(): boolean {
  return useSyncExternalStore(subscribeReducedMotion, systemReducedMotion, () => false);
}
