// Where the node model is kept between loads: the page's local storage, or inside the shell
// the shell's own file. Reading and writing never fail the caller: the defaults serve when
// nothing can be read, and a change that cannot be written lives on in memory.
import type { ShellHost } from './bridge';
import { desktop } from './desktop';
import { completeModel, defaultModel, isPlainObject, storageKey } from './model';
import type { DiriModel } from './types';

/** The parts of local storage the store uses. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The stored record laid over the defaults; the defaults when there is none or it is unreadable. */
export function loadModel(storage: KeyValueStore | null, now: number = Date.now()): DiriModel {
  try {
    const text = storage?.getItem(storageKey);
    if (text) {
      const stored: unknown = JSON.parse(text);
      if (isPlainObject(stored)) return completeModel(stored, now, desktop.get().fromBuildFolder);
    }
  } catch {
    // unreadable storage or text: the defaults serve
  }
  return defaultModel(now, desktop.get().fromBuildFolder);
}

export function saveModel(storage: KeyValueStore | null, model: DiriModel): void {
  try {
    storage?.setItem(storageKey, JSON.stringify(model));
  } catch {
    // storage disabled or full: the change lives on in memory
  }
}

/**
 * Inside the shell the model is kept by the shell, in a file it writes and flushes at
 * every change, so that a change outlives a logout a moment later (local storage is
 * written out on the web engine's own schedule, and dies with its processes). The page
 * starts from the text the shell hands it at load and hands back every change; a record
 * kept in local storage before serves until the first change.
 */
export function shellStorage(
  shell: Pick<ShellHost, 'invoke'>,
  saved: unknown,
  local: KeyValueStore | null,
): KeyValueStore {
  let text = typeof saved === 'string' ? saved : null;
  return {
    getItem: (key) => (key === storageKey && text !== null ? text : (local?.getItem(key) ?? null)),
    setItem: (key, value) => {
      if (key !== storageKey) return local?.setItem(key, value);
      text = value;
      // a refusal leaves the change in this run's memory; the shell says it could not keep it
      shell.invoke('store_state', { text: value }).catch(() => {});
    },
  };
}

/** This page's storage: the shell's inside the shell, else local storage where the browser allows it. */
export function pageStorage(): KeyValueStore | null {
  if (typeof window === 'undefined') return null;
  let local: KeyValueStore | null = null;
  try {
    local = window.localStorage;
  } catch {
    local = null;
  }
  const shell = window.__ZU_SHELL__;
  return shell ? shellStorage(shell, window.__ZU_SHELL_STATE__, local) : local;
}
