// The one place that knows where the interface runs: inside the desktop shell, inside a
// frame of the browser demo, or as a plain page. Every operation does what its setting
// allows and nothing else; no failure ever reaches the caller.
//
// The object the shell injects is described in docs/shell-bridge.md.

/** The object the native shell injects into each of its pages as `window.__ZU_SHELL__`. */
export interface ShellHost {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  emit(event: string, payload: unknown): Promise<void>;
  openUrl(url: string): Promise<void>;
}

declare global {
  interface Window {
    __ZU_SHELL__?: ShellHost;
    /** the node model as the shell keeps it, handed to the page at load (text or null) */
    __ZU_SHELL_STATE__?: unknown;
  }
}

export type FrameMessage =
  | { type: 'zu-node:expand'; page?: string }
  | { type: 'zu-node:collapse' }
  | { type: 'zu-node:fit'; height: number };

export type Setting = 'shell' | 'frame' | 'browser';

/** What the bridge needs of its page; a window serves, and tests hand in their own. */
export interface BridgeHost {
  shell?: ShellHost;
  framed: boolean;
  origin: string;
  postToParent(message: FrameMessage, targetOrigin: string): void;
  go(url: string): void;
  openWindow(url: string): void;
}

export interface Bridge {
  readonly setting: Setting;
  readonly inShell: boolean;
  readonly inFrame: boolean;
  expandToPage(page?: string | null): void;
  collapseToTray(): void;
  quitApp(): void;
  hidePopover(): void;
  setPreferences(prefs: Record<string, boolean>): void;
  sendDailySummary(amount: string): void;
  openUrl(url: string): void;
  fitPopover(height: number): void;
  setTrayLabel(label: string): void;
  emitEvent(event: string, payload: unknown): void;
  /** Hears every later delivery of a shell event; answers the function that ends it. */
  listenEvent(event: string, handler: (payload: unknown) => void): () => void;
}

/** Runs a call into the shell, dropping both a throw and a rejection. */
function swallow(call: () => Promise<unknown> | unknown): void {
  try {
    const result = call();
    if (result instanceof Promise) result.catch(() => {});
  } catch {
    // the shell said no; the interface carries on
  }
}

export function createBridge(host: BridgeHost): Bridge {
  const shell = host.shell;
  const setting: Setting = shell ? 'shell' : host.framed ? 'frame' : 'browser';
  let lastHeight = 0;

  const invoke = (command: string, args: Record<string, unknown> = {}) =>
    swallow(() => shell!.invoke(command, args));
  const post = (message: FrameMessage) => swallow(() => host.postToParent(message, host.origin));

  return {
    setting,
    inShell: setting === 'shell',
    inFrame: setting === 'frame',

    expandToPage(page) {
      const name = page ?? null;
      if (setting === 'shell') invoke('expand', { page: name });
      else if (setting === 'frame') post(name === null ? { type: 'zu-node:expand' } : { type: 'zu-node:expand', page: name });
      else host.go(name === null ? '/' : `/#/${name}`);
    },

    collapseToTray() {
      if (setting === 'shell') invoke('collapse');
      else if (setting === 'frame') post({ type: 'zu-node:collapse' });
      else host.go('/compact');
    },

    quitApp() {
      if (setting === 'shell') invoke('quit');
    },

    hidePopover() {
      if (setting === 'shell') invoke('hide_popover');
    },

    setPreferences(prefs) {
      if (setting === 'shell') invoke('set_preferences', { ...prefs });
    },

    sendDailySummary(amount) {
      if (setting === 'shell') invoke('daily_summary', { amount });
    },

    openUrl(url) {
      if (setting === 'shell') swallow(() => shell!.openUrl(url));
      else swallow(() => host.openWindow(url));
    },

    fitPopover(height) {
      if (!(height > 0) || height === lastHeight) return;
      lastHeight = height;
      if (setting === 'shell') invoke('fit_popover', { height });
      else if (setting === 'frame') post({ type: 'zu-node:fit', height });
    },

    setTrayLabel(label) {
      if (setting === 'shell') invoke('set_tray_state', { label });
    },

    emitEvent(event, payload) {
      if (setting === 'shell') swallow(() => shell!.emit(event, payload));
    },

    // The shell names a registration only when it answers: one ended before that hears
    // nothing meanwhile, and is ended with the shell as soon as its id comes.
    listenEvent(event, handler) {
      if (setting !== 'shell') return () => {};
      let ended = false;
      let id: number | undefined;
      const end = (given: number) => swallow(() => shell!.unlisten(event, given));
      swallow(() =>
        shell!
          .listen(event, (payload) => {
            if (!ended) handler(payload);
          })
          .then((given) => {
            id = given;
            if (ended) end(given);
          }),
      );
      return () => {
        if (ended) return;
        ended = true;
        if (id !== undefined) end(id);
      };
    },
  };
}

export function windowHost(win: Window): BridgeHost {
  let framed = false;
  try {
    framed = win.parent !== win;
  } catch {
    framed = true;
  }
  return {
    shell: win.__ZU_SHELL__,
    framed,
    origin: win.location.origin,
    postToParent: (message, targetOrigin) => win.parent.postMessage(message, targetOrigin),
    go: (url) => win.location.assign(url),
    openWindow: (url) => void win.open(url, '_blank', 'noopener'),
  };
}

const detached: BridgeHost = {
  framed: false,
  origin: '',
  postToParent: () => {},
  go: () => {},
  openWindow: () => {},
};

/** The page's bridge, fixed at load. */
export const bridge: Bridge = createBridge(typeof window === 'undefined' ? detached : windowHost(window));

export const { inShell, inFrame } = bridge;
export const expandToPage = (page?: string | null) => bridge.expandToPage(page);
export const collapseToTray = () => bridge.collapseToTray();
export const quitApp = () => bridge.quitApp();
export const hidePopover = () => bridge.hidePopover();
export const setPreferences = (prefs: Record<string, boolean>) => bridge.setPreferences(prefs);
export const sendDailySummary = (amount: string) => bridge.sendDailySummary(amount);
export const openUrl = (url: string) => bridge.openUrl(url);
export const fitPopover = (height: number) => bridge.fitPopover(height);
export const setTrayLabel = (label: string) => bridge.setTrayLabel(label);
export const emitEvent = (event: string, payload: unknown) => bridge.emitEvent(event, payload);
export const listenEvent = (event: string, handler: (payload: unknown) => void) =>
  bridge.listenEvent(event, handler);
