// Keeping the windows in step. A change is committed, kept and sent once, by the window
// where it happened; every other window takes the whole record and neither keeps nor sends
// it again, and a window drops its own broadcast by its id. Two documents in one browser
// (the frames of the demo) hear each other through the storage event instead.
import { isPhase, isPlainObject, sampleStateEvent, stateEvent, storageKey } from './model';
import type { DiriModel, Phase } from './types';

/** What the store uses of the shell's event channel; its registrations last as long as the page. */
export interface EventChannel {
  readonly inShell: boolean;
  emitEvent(event: string, payload: unknown): void;
  listenEvent(event: string, handler: (payload: unknown) => void): void;
}

export interface StateMessage {
  from: string;
  model: DiriModel;
}

export interface StorageChange {
  key: string | null;
  newValue: string | null;
}

/** Sends a committed record to the other windows, inside the shell. */
export function broadcast(channel: EventChannel, from: string, model: DiriModel): void {
  if (channel.inShell) channel.emitEvent(stateEvent, { from, model } satisfies StateMessage);
}

export interface Followers {
  /** a record from another window, as it came: to be completed and taken */
  receive(record: Record<string, unknown>): void;
  /** the tray menu's choice: a phase to show, or "update" */
  sampleState(choice: Phase | 'update'): void;
}

/**
 * Follows the other windows: their records on the shell's channel (not this window's own)
 * and in the storage event, and the sample states chosen in the tray menu.
 */
export function followOtherWindows(
  env: {
    channel: EventChannel;
    instanceId: string;
    onStorage?: (listener: (event: StorageChange) => void) => void;
  },
  to: Followers,
): void {
  const { channel, instanceId } = env;
  if (channel.inShell) {
    channel.listenEvent(stateEvent, (payload) => {
      if (!isPlainObject(payload) || typeof payload.from !== 'string' || payload.from === instanceId) return;
      if (isPlainObject(payload.model)) to.receive(payload.model);
    });
    channel.listenEvent(sampleStateEvent, (payload) => {
      if (payload === 'update' || isPhase(payload)) to.sampleState(payload);
    });
  }

  env.onStorage?.((event) => {
    if (event.key !== storageKey || !event.newValue) return;
    try {
      const value: unknown = JSON.parse(event.newValue);
      if (isPlainObject(value)) to.receive(value);
    } catch {
      // a value that does not parse leaves the record as it is
    }
  });
}
