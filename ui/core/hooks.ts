// The thin React layer over the core: the node model, a clock, the popover's height and the clipboard.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type RefObject } from 'react';
import { fitPopover as pageFit } from './bridge';
import type { DiriModel } from './model';
import { diriStore, type DiriStore } from './store';

/** The current node model; the view re-renders after every commit. */
export function useDiriModel(store: DiriStore = diriStore): DiriModel {
  return useSyncExternalStore(store.subscribe, store.getModel, store.getModel);
}

/** The current instant, refreshed every `period` ms. */
export function useNow(period = 250): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), period);
    return () => clearInterval(timer);
  }, [period]);
  return now;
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
