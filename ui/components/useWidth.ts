import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

/**
 * The content width of the element the returned ref is attached to, in whole pixels
 * (rounded down); 0 until it is first measured. A resize observer keeps it current and
 * is disconnected when the view goes away.
 */
export function useWidth<T extends Element = HTMLDivElement>(): [RefObject<T | null>, number] {
  const ref = useRef<T | null>(null);
  const [width, setWidth] = useState(0);
  const watch = useRef<{ element: T; observer: ResizeObserver } | null>(null);

  // The element may appear, or change, after the first render: follow it.
  useLayoutEffect(() => {
    const element = ref.current;
    if (watch.current?.element === element) return;
    watch.current?.observer.disconnect();
    watch.current = null;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      if (entry) setWidth(Math.floor(entry.contentRect.width));
    });
    observer.observe(element);
    watch.current = { element, observer };
  });

  useEffect(
    () => () => {
      watch.current?.observer.disconnect();
      watch.current = null;
    },
    [],
  );

  return [ref, width];
}
