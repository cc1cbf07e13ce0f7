// The start sequence, the one simulation of the interface: from "starting" through
// "syncing" to "running" (or "standby" when the owner only keeps in step), one step every
// start tick, in about five seconds. `startStep` says what a tick does; the sequence runs
// the ticks on a timer of its own.
import { startTick } from './model';
import type { DiriModel } from './types';

export interface StartStep {
  /** what the tick changes; empty when it changes nothing */
  patch: Partial<DiriModel>;
  /** the sequence is over */
  done: boolean;
}

/** What a tick at `now` does to the record, when `due` ticks were due since the last. */
export function startStep(model: DiriModel, now: number, due: number): StartStep {
  if (model.phase === 'starting') {
    const p = Math.min(1, model.progress + 0.06 * due);
    return { patch: p >= 1 ? { phase: 'syncing', since: now, progress: 0.08 } : { progress: p }, done: false };
  }
  if (model.phase === 'syncing') {
    const p = Math.min(1, model.progress + 0.035 * due);
    if (p < 1) return { patch: { progress: p }, done: false };
    const phase = model.prefs.syncOnly ? 'standby' : 'running';
    return { patch: { phase, since: now, progress: 1, earnAt: now }, done: true };
  }
  // some other change ended the sequence
  return { patch: {}, done: true };
}

export interface StartSequence {
  /** Runs the ticks from `now` on, in place of any run before. */
  start(now: number): void;
  stop(): void;
}

export interface Timers {
  now(): number;
  every(ms: number, tick: () => void): () => void;
}

const pageTimers: Timers = {
  now: () => Date.now(),
  every(ms, tick) {
    const timer = setInterval(tick, ms);
    return () => clearInterval(timer);
  },
};

export function createStartSequence(
  record: { get(): DiriModel; commit(patch: Partial<DiriModel>): void },
  timers: Timers = pageTimers,
): StartSequence {
  let stopTimer: (() => void) | null = null;
  let lastTick = 0;

  const stop = () => {
    stopTimer?.();
    stopTimer = null;
  };

  const tick = () => {
    const now = timers.now();
    // A hidden page's timers are held back to about one a second: the sequence moves by the
    // ticks that were due, so that it ends on time, and the tray's label with it.
    const due = Math.max(1, Math.round((now - lastTick) / startTick));
    lastTick = now;
    const { patch, done } = startStep(record.get(), now, due);
    if (Object.keys(patch).length > 0) record.commit(patch);
    if (done) stop();
  };

  return {
    start(now) {
      stop();
      lastTick = now;
      stopTimer = timers.every(startTick, tick);
    },
    stop,
  };
}
