// What the browser demo reads from its address, what its controls do in each mode, and
// which window messages from its frames it takes. Pure functions only.
import type { DemoMode, DemoOs, Transition, TransitionKind } from './geometry';

export interface DemoParams {
  os: DemoOs;
  /** what is shown at first when nothing is frozen */
  open: DemoMode;
  /** `rm=1`: reduced motion whatever the system prefers */
  forceReducedMotion: boolean;
  /** a single frame of a transition, held */
  freeze: Transition | null;
}

const kinds: readonly TransitionKind[] = ['open', 'expand', 'collapse'];

/** "{kind}:{t}" with t from 0 to 1; anything else freezes nothing. */
export function readFreeze(value: string | null): Transition | null {
  if (value === null) return null;
  const colon = value.indexOf(':');
  if (colon < 0) return null;
  const kind = value.slice(0, colon) as TransitionKind;
  const text = value.slice(colon + 1).trim();
  const t = Number(text);
  if (!kinds.includes(kind) || text === '' || !Number.isFinite(t) || t < 0 || t > 1) return null;
  return { kind, t };
}

export function readParams(search: string): DemoParams {
  const params = new URLSearchParams(search);
  const open = params.get('open');
  return {
    os: params.get('os') === 'windows' ? 'windows' : 'mac',
    open: open === 'window' ? 'window' : open === 'none' ? 'closed' : 'popover',
    forceReducedMotion: params.get('rm') === '1',
    freeze: readFreeze(params.get('freeze')),
  };
}

export interface DemoStart {
  mode: DemoMode;
  transition: Transition | null;
  windowMounted: boolean;
}

export function initialState(params: DemoParams): DemoStart {
  const { freeze } = params;
  if (freeze) {
    const mode: DemoMode = freeze.kind === 'collapse' ? 'closed' : freeze.kind === 'expand' ? 'window' : 'popover';
    return { mode, transition: freeze, windowMounted: true };
  }
  return { mode: params.open, transition: null, windowMounted: params.open === 'window' };
}

/** The tray button and the panel's "tray popover", "expand" and "collapse". */
export type DemoControl = 'tray' | 'popover' | 'expand' | 'collapse';

export type ControlEffect =
  | { kind: 'none' }
  | { kind: 'set'; mode: DemoMode; mount: boolean }
  | { kind: 'run'; transition: TransitionKind; to: DemoMode; mount: boolean };

const none: ControlEffect = { kind: 'none' };
const set = (mode: DemoMode, mount = false): ControlEffect => ({ kind: 'set', mode, mount });
const run = (transition: TransitionKind, to: DemoMode, mount = false): ControlEffect => ({
  kind: 'run',
  transition,
  to,
  mount,
});

/** What a control does in a mode; `moving` is true while a transition runs or a frozen one is held. */
export function controlEffect(control: DemoControl, mode: DemoMode, moving: boolean): ControlEffect {
  switch (control) {
    case 'tray':
      if (moving) return none;
      return mode === 'popover' ? set('closed') : mode === 'closed' ? run('open', 'popover') : none;
    case 'popover':
      return mode === 'window' ? set('popover') : mode === 'closed' ? run('open', 'popover') : none;
    case 'expand':
      return mode === 'popover' ? run('expand', 'window', true) : set('window', true);
    case 'collapse':
      return mode === 'window' ? run('collapse', 'closed') : set('closed');
  }
}

export type DemoMessage =
  | { type: 'fit'; height: number }
  | { type: 'expand'; page: string | null }
  | { type: 'collapse' };

/**
 * The message a window `message` event carries for the demo, or null when it is to be
 * ignored: from another origin, of another type, a fit without a usable height, or an
 * expand or collapse while a frame is frozen.
 */
export function readMessage(
  event: { origin: string; data: unknown },
  ownOrigin: string,
  frozen: boolean,
): DemoMessage | null {
  // an opaque origin ("null") is nobody's own
  if (event.origin !== ownOrigin || ownOrigin === 'null') return null;
  const data = event.data;
  if (typeof data !== 'object' || data === null) return null;
  const { type } = data as { type?: unknown };
  if (type === 'zu-node:fit') {
    const { height } = data as { height?: unknown };
    return typeof height === 'number' && Number.isFinite(height) && height > 0 ? { type: 'fit', height } : null;
  }
  if (frozen) return null;
  if (type === 'zu-node:expand') {
    const { page } = data as { page?: unknown };
    return { type: 'expand', page: typeof page === 'string' && page !== '' ? page : null };
  }
  if (type === 'zu-node:collapse') return { type: 'collapse' };
  return null;
}

/** The address of the window document for a page. */
export function windowSrc(page: string | null): string {
  return page === null ? '/' : `/#/${page}`;
}
