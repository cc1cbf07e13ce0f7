// The store's changes when the wall clock has jumped while the figures show: a change is
// stamped and settled at the page's instant, so no figure the page drew goes back, and the
// start sequence counts its ticks on a clock that does not jump: it neither ends at once
// after the clock set forward, nor stalls after it set back, nor runs again once done.
import { act, cleanup, renderHook } from '@testing-library/react';
import { useSyncExternalStore } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { pageNow } from '../../ui/core/beat';
import { useNow } from '../../ui/core/hooks';
import { deriveFigures, storageKey, type DiriModel } from '../../ui/core/model';
import type { KeyValueStore } from '../../ui/core/persistence';
import { createDiriStore, type DiriStore } from '../../ui/core/store';

const hour = 3_600_000;
const start = new Date(2026, 9, 14, 10, 30).getTime();

class MemoryStorage implements KeyValueStore {
  data = new Map<string, string>();
  getItem(key: string) {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.data.set(key, value);
  }
}

const quietBridge = { inShell: false, emitEvent() {}, listenEvent() {} };

/** A store on a record running for two hours and settled an hour ago. */
function runningStore(patch: Partial<DiriModel> = {}): DiriStore {
  const storage = new MemoryStorage();
  const record = { phase: 'running', since: start - 2 * hour, earnAt: start - hour, earnBase: 5, availBase: 3, ...patch };
  storage.setItem(storageKey, JSON.stringify(record));
  return createDiriStore({ storage, bridge: quietBridge, search: '', instanceId: 'me' });
}

interface Seen {
  at: number;
  model: DiriModel;
}

/** A view of the store's figures on the page's 200 ms clock, as the Overview draws them. */
function showFigures(store: DiriStore): Seen[] {
  const seen: Seen[] = [];
  renderHook(() => {
    const at = useNow(200);
    const model = useSyncExternalStore(store.subscribe, store.getModel);
    seen.push({ at, model });
  });
  return seen;
}

const run = (ms: number) => {
  for (let t = 0; t < ms; t += 100) act(() => vi.advanceTimersByTime(100));
};

/** Moves the wall clock by `by` ms at once, as a clock set or a wake from a sleep does: no timer runs. */
const jumpWall = (by: number) => vi.setSystemTime(Date.now() + by);

beforeEach(() => vi.useFakeTimers({ now: start }));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('a change after the wall clock jumped, while the figures show', () => {
  // each change, and whether it begins a new run (so stamps `since` with its instant)
  const changes: [string, (store: DiriStore) => void, boolean][] = [
    ['a pause', (store) => store.pauseDiri(), true],
    ['a pause until later', (store) => store.pauseDiri(Date.now() + 2 * hour), true],
    ['a start', (store) => store.startDiri(), true],
    ['a phase set', (store) => store.setPhase('offline'), true],
    ['a phase kept in step', (store) => store.setPhase('diskfull'), false],
    ['a sample state', (store) => store.applySampleState('paused'), false],
    ['a send', (store) => void store.sendToWallet(1), false],
    ['keeping in step only', (store) => store.updatePrefs({ syncOnly: true }), false],
  ];
  const jumps: [string, number][] = [
    ['set back by an hour', -hour],
    ['set back by a day', -24 * hour],
    ['set forward by eight hours', 8 * hour],
  ];
  const cases = jumps.flatMap(([jump, by]) => changes.map(([change, act, newRun]) => [jump, change, by, act, newRun] as const));

  test.each(cases)('%s, then %s: no figure goes back and no stamp is behind the page', (_jump, _change, by, change, newRun) => {
    const store = runningStore();
    const seen = showFigures(store);
    run(1000);
    jumpWall(by);
    run(1000);
    const shownAt = seen.at(-1)!.at;
    const shown = deriveFigures(seen.at(-1)!.model, shownAt);

    change(store);
    run(1000);

    const after = store.getModel();
    const stamps = [after.earnAt, after.sent?.at ?? shownAt, newRun ? after.since : shownAt];
    for (const stamp of stamps) expect(stamp).toBeGreaterThanOrEqual(shownAt);
    // what was earned and what is held, counting what went to the wallet, is at least what the page showed
    expect(after.earnBase).toBeGreaterThanOrEqual(shown.earned);
    expect(after.availBase + (after.sent?.amount ?? 0)).toBeGreaterThanOrEqual(shown.available - 1e-9);
    const figures = seen.map(({ model, at }) => deriveFigures(model, at));
    for (let i = 1; i < figures.length; i++) expect(figures[i]!.earned).toBeGreaterThanOrEqual(figures[i - 1]!.earned);
    store.stopTimers();
  });

  test('standing by and back to earning after a step back: accrual goes on from the page instant', () => {
    const store = runningStore();
    const seen = showFigures(store);
    run(1000);
    jumpWall(-hour);
    run(1000);
    store.updatePrefs({ syncOnly: true });
    run(400);
    store.updatePrefs({ syncOnly: false });
    run(2000);
    const figures = seen.map(({ model, at }) => deriveFigures(model, at));
    for (let i = 1; i < figures.length; i++) expect(figures[i]!.earned).toBeGreaterThanOrEqual(figures[i - 1]!.earned);
    // earning again: it grows with the page's clock, at half pace while the clock meets the wall
    expect(figures.at(-1)!.earned).toBeGreaterThan(figures.at(-11)!.earned);
    expect(store.getModel().earnAt).toBeGreaterThan(Date.now());
  });
});

describe('the start sequence across a jump', () => {
  /** The phases and progress of each commit while `ms` pass. */
  function watch(store: DiriStore, ms: number): Pick<DiriModel, 'phase' | 'progress'>[] {
    const commits: Pick<DiriModel, 'phase' | 'progress'>[] = [];
    const stop = store.subscribe(() => commits.push({ phase: store.getModel().phase, progress: store.getModel().progress }));
    run(ms);
    stop();
    return commits;
  }

  test.each<[string, number]>([
    ['set forward by eight hours (woken from a sleep)', 8 * hour],
    ['set forward by a minute', 60_000],
    ['set back by an hour (a time sync)', -hour],
    ['set back by a day', -24 * hour],
  ])('%s mid-start: it goes on step by step and ends about on time', (_name, by) => {
    const store = runningStore({ phase: 'paused' });
    showFigures(store);
    store.startDiri();
    run(1200);
    const before = store.getModel();
    expect(before.phase).toBe('starting');
    jumpWall(by);
    const commits = watch(store, 500);
    // no burst: the steps after the jump are the ticks the monotonic clock counts, each one step
    expect(commits.length).toBeGreaterThanOrEqual(3);
    expect(commits.length).toBeLessThanOrEqual(5);
    expect(commits[0]).toEqual({ phase: 'starting', progress: expect.closeTo(before.progress + 0.06, 9) });
    expect(commits.every((c) => c.phase === 'starting')).toBe(true);
    // and no stall: the rest of its five seconds or so
    watch(store, 4500);
    expect(store.getModel().phase).toBe('running');
    expect(store.getModel().earnAt).toBeGreaterThanOrEqual(pageNow() - 1000);
    expect(vi.getTimerCount()).toBe(1);
  });

  test.each<[string, number]>([
    ['forward by eight hours', 8 * hour],
    ['back by an hour', -hour],
  ])('done, then the clock set %s: no step runs again', (_name, by) => {
    const store = runningStore({ phase: 'paused' });
    showFigures(store);
    store.startDiri();
    run(6000);
    const done = store.getModel();
    expect(done.phase).toBe('running');
    jumpWall(by);
    expect(watch(store, 3000)).toEqual([]);
    expect(store.getModel()).toBe(done);
  });
});
