// The keys inside a set of choices: tab lists, segmented controls, the figures pager. The
// chosen one is the set's only Tab stop; the arrows, Home and End choose another and move
// the focus to it.
import type { KeyboardEvent } from 'react';

const steps: Readonly<Record<string, number>> = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };

/** Where a key moves among `count` choices from `from` (round at both ends); null for other keys. */
export function arrowTarget(key: string, from: number, count: number): number | null {
  if (count <= 0) return null;
  if (key === 'Home') return 0;
  if (key === 'End') return count - 1;
  const step = steps[key];
  return step === undefined ? null : (((from + step) % count) + count) % count;
}

/** The key handler of the set's element: chooses the choice an arrow lands on. */
export function chooseByArrows(event: KeyboardEvent<HTMLElement>): void {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const choices = [...event.currentTarget.querySelectorAll<HTMLElement>('button:not(:disabled)')];
  const from = choices.indexOf(event.target as HTMLElement);
  if (from < 0) return;
  const to = arrowTarget(event.key, from, choices.length);
  if (to === null) return;
  event.preventDefault();
  choices[to]!.focus();
  if (to !== from) choices[to]!.click();
}

/** A choice's place in the Tab order: only the chosen one is a stop. */
export const choiceTab = (chosen: boolean): 0 | -1 => (chosen ? 0 : -1);

/** The key handler of a menu: the arrows, Home and End move the focus among its items. */
export function moveByArrows(event: KeyboardEvent<HTMLElement>, selector = '[role="menuitem"]'): void {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const items = [...event.currentTarget.querySelectorAll<HTMLElement>(selector)];
  const at = items.indexOf(event.target as HTMLElement);
  // from outside the items, down lands on the first and up on the last
  const from = at >= 0 ? at : event.key === 'ArrowUp' || event.key === 'ArrowLeft' ? 0 : items.length - 1;
  const to = arrowTarget(event.key, from, items.length);
  if (to === null) return;
  event.preventDefault();
  items[to]!.focus();
}
