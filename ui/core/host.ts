// The computer the page runs on, as the interface speaks of it: a Mac, or any other
// (Linux in the desktop shell, a browser on Linux or Windows). Its keys and its words.

/** Whether a browser's user-agent text names a Mac. The one place that tells. */
export const isMacHost = (userAgent: string): boolean => userAgent.includes('Mac');

/** This page's computer. */
export const hostIsMac: boolean = typeof navigator !== 'undefined' && isMacHost(navigator.userAgent);

/** A key's label with the computer's shortcut modifier: "⌘," on a Mac, "Ctrl+," elsewhere. */
export const keyLabel = (key: string, mac: boolean = hostIsMac): string => (mac ? `⌘${key}` : `Ctrl+${key}`);

/** The parts of a key press a shortcut looks at. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

/**
 * Whether a key press is the shortcut for `key` (a letter or a sign): the computer's
 * modifier (⌘ on a Mac, Ctrl elsewhere) and the key, with no other modifier.
 */
export function isShortcut(press: KeyPress, key: string, mac: boolean = hostIsMac): boolean {
  const modifier = mac ? press.metaKey && !press.ctrlKey : press.ctrlKey && !press.metaKey;
  return modifier && !press.altKey && !press.shiftKey && press.key.toLowerCase() === key.toLowerCase();
}

/** The words that name the computer and where the app lives on it. */
export interface HostWords {
  /** the computer as the subject of a sentence: "Your Mac has 412 GB free" */
  computer: string;
  /** the computer as a caption's name: "This Mac: 12 cores" */
  machine: string;
  /** where the app's icon lives: "in the menu bar" */
  iconPlace: string;
  /** the folder the node's logs are kept in */
  logsFolder: string;
}

const macWords: HostWords = Object.freeze({
  computer: 'Your Mac',
  machine: 'This Mac',
  iconPlace: 'in the menu bar',
  logsFolder: '~/Library/Logs/ZU Rozi',
});

// Logs belong in the XDG state folder.
const otherWords: HostWords = Object.freeze({
  computer: 'This computer',
  machine: 'This computer',
  iconPlace: 'in the tray',
  logsFolder: '~/.local/state/zu-rozi/logs',
});

export const hostWords = (mac: boolean = hostIsMac): HostWords => (mac ? macWords : otherWords);

/** Which of `keys` a key press is the shortcut for, if any. */
export function shortcutOf<K extends string>(press: KeyPress, keys: readonly K[], mac: boolean = hostIsMac): K | null {
  return keys.find((key) => isShortcut(press, key, mac)) ?? null;
}
