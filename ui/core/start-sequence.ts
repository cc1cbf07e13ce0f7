// The start sequence, the one simulation of the interface: from "starting" through
// "syncing" to "running" (or "standby" when the owner only keeps in step), one step every
// start tick, in about five seconds. `startStep` says what a tick does; the sequence runs
// the ticks on a timer of its own.
import { monoNow, pageNow } from './beat';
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
  /** Runs the ticks from `at` on (on the clock they are counted on; by default the present), in place of any run before. */
  start(at?: number): void;
  stop(): void;
}

export interface Timers {
  /** the instant a step is stamped with */
  now(): number;
  /** the clock the ticks due are counted on: one that neither jumps nor goes back (by default `now`) */
  elapsed?(): number;
  every(ms: number, tick: () => void): () => void;
}

// A step is stamped with the page's instant, which never goes back while the figures show;
// the ticks due are counted on the monotonic clock, so that the wall clock set forward by
// hours does not end the sequence in one tick, nor set back hold it.
const pageTimers: Timers = {
  now: pageNow,
  elapsed: monoNow,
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
  const elapsed = timers.elapsed ?? timers.now;

  const stop = () => {
    stopTimer?.();
    stopTimer = null;
  };

  const tick = () => {
    const now = timers.now();
    const at = elapsed();
    // A hidden page's timers are held back to about one a second: the sequence moves by the
    // ticks that were due, so that it ends on time, and the tray's label with it.
    const due = Math.max(1, Math.round((at - lastTick) / startTick));
    lastTick = at;
    const { patch, done } = startStep(record.get(), now, due);
    if (Object.keys(patch).length > 0) record.commit(patch);
    if (done) stop();
  };

  return {
    start(at = elapsed()) {
      stop();
      lastTick = at;
      stopTimer = timers.every(startTick, tick);
    },
    stop,
  };
}
