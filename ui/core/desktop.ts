// What the desktop around the page tells it about itself. Inside the shell the facts are
// on the page before its script runs (`window.__ZU_SHELL_DESKTOP__`) and come again on
// `zu-node:desktop` whenever the desktop changes its mind; in a browser nothing is known.
import { listenEvent } from './bridge';

export interface DesktopFacts {
  /** the computer's name as the desktop shows it; null when not known */
  hostName: string | null;
  /** the desktop asks for a high-contrast look */
  highContrast: boolean;
  /** the shell runs from the folder it was built in: not installed, so not started at login unless asked */
  fromBuildFolder: boolean;
}

export const desktopEvent = 'zu-node:desktop';

declare global {
  interface Window {
    __ZU_SHELL_DESKTOP__?: unknown;
  }
}

const unknown: DesktopFacts = { hostName: null, highContrast: false, fromBuildFolder: false };

/** The facts in a payload; anything missing or ill-typed counts as not known. */
export function readDesktop(value: unknown): DesktopFacts {
  if (typeof value !== 'object' || value === null) return unknown;
  const { hostName, highContrast, fromBuildFolder } = value as Record<string, unknown>;
  return {
    hostName: typeof hostName === 'string' && hostName.trim() !== '' ? hostName : null,
    highContrast: highContrast === true,
    fromBuildFolder: fromBuildFolder === true,
  };
}

export interface DesktopSource {
  get(): DesktopFacts;
  subscribe(listener: () => void): () => void;
}

/** A source that starts from `initial` and follows every later delivery of the event. */
export function createDesktop(
  initial: unknown,
  listen: (event: string, handler: (payload: unknown) => void) => void,
): DesktopSource {
  let facts = readDesktop(initial);
  const listeners = new Set<() => void>();
  listen(desktopEvent, (payload) => {
    const next = readDesktop(payload);
    if ((Object.keys(next) as (keyof DesktopFacts)[]).every((key) => next[key] === facts[key])) return;
    facts = next;
    for (const listener of [...listeners]) listener();
  });
  return {
    get: () => facts,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

/** This page's desktop. */
export const desktop: DesktopSource = createDesktop(
  typeof window === 'undefined' ? undefined : window.__ZU_SHELL_DESKTOP__,
  listenEvent,
);
