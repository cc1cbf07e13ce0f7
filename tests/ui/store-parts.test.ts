// The parts the store is made of, each alone: the container, the keeping, the windows'
// sync, the start sequence and the sample states. The store as a whole is in store.test.ts.
import { describe, expect, test, vi } from 'vitest';
import { createContainer } from '../../ui/core/container';
import { defaultModel, nextLocalTime, storageKey, type DiriModel, type Phase } from '../../ui/core/model';
import { loadModel, saveModel, type KeyValueStore } from '../../ui/core/persistence';
import { sampleAge, sampleValues } from '../../ui/core/sample-states';
import { createStartSequence, startStep, type Timers } from '../../ui/core/start-sequence';
import { broadcast, followOtherWindows, type EventChannel } from '../../ui/core/sync';

const t0 = new Date(2026, 11, 16, 9, 0, 0).getTime();
const model = (patch: Partial<DiriModel> = {}): DiriModel => ({ ...defaultModel(t0), ...patch });

describe('the container', () => {
  test('a commit is kept, then told; one that changes nothing is neither', () => {
    const order: string[] = [];
    const kept: DiriModel[] = [];
    const record = createContainer(model(), (next) => {
      order.push('kept');
      kept.push(next);
    });
    const stop = record.subscribe(() => order.push('told'));
    const before = record.get();
    expect(record.commit({ mcp: false, policy: { ...before.policy } })).toBe(false);
    expect(record.get()).toBe(before);
    expect(record.commit({ mcp: true })).toBe(true);
    expect(order).toEqual(['kept', 'told']);
    expect(kept).toEqual([record.get()]);
    expect(before.mcp).toBe(false);
    stop();
    record.commit({ mcp: false });
    expect(order).toEqual(['kept', 'told', 'kept']);
  });

  test('what it hands out cannot be changed, inner records included', () => {
    const record = createContainer(model());
    const handed = record.get();
    expect(Object.isFrozen(handed) && Object.isFrozen(handed.policy) && Object.isFrozen(handed.policy.reach)).toBe(true);
  });

  test('a record received from elsewhere is told but not kept again', () => {
    const keep = vi.fn();
    const told = vi.fn();
    const record = createContainer(model(), keep);
    record.subscribe(told);
    expect(record.receive(model({ phase: 'offline' }))).toBe(true);
    expect(record.receive(model({ phase: 'offline' }))).toBe(false);
    expect(record.get().phase).toBe('offline');
    expect([keep.mock.calls.length, told.mock.calls.length]).toEqual([0, 1]);
  });
});

describe('keeping the record', () => {
  const memory = (text?: string): KeyValueStore & { data: Map<string, string> } => {
    const data = new Map<string, string>(text === undefined ? [] : [[storageKey, text]]);
    return { data, getItem: (key) => data.get(key) ?? null, setItem: (key, value) => void data.set(key, value) };
  };

  test.each([
    ['nothing stored', undefined, defaultModel(t0)],
    ['a partial record', '{"phase":"stopped","mcp":true}', { ...defaultModel(t0), phase: 'stopped', mcp: true }],
    ['text that is not JSON', '{"phase":', defaultModel(t0)],
    ['a list', '["stopped"]', defaultModel(t0)],
  ])('loads the defaults laid under %s', (_, text, expected) => {
    expect(loadModel(memory(text), t0)).toEqual(expected);
  });

  test('saves the record as JSON text under its key, and never throws', () => {
    const storage = memory();
    saveModel(storage, model({ phase: 'paused' }));
    expect(JSON.parse(storage.data.get(storageKey)!)).toEqual(model({ phase: 'paused' }));
    const full: KeyValueStore = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('quota');
      },
    };
    expect(() => saveModel(full, model())).not.toThrow();
    expect(loadModel(full, t0)).toEqual(defaultModel(t0));
    expect(loadModel(null, t0)).toEqual(defaultModel(t0));
  });
});

describe("the windows' sync", () => {
  function channel(inShell = true) {
    const handlers = new Map<string, (payload: unknown) => void>();
    const emitted: [string, unknown][] = [];
    const value: EventChannel = {
      inShell,
      emitEvent: (event, payload) => void emitted.push([event, payload]),
      listenEvent: (event, handler) => void handlers.set(event, handler),
    };
    return { value, emitted, deliver: (event: string, payload: unknown) => handlers.get(event)?.(payload), handlers };
  }

  test('a commit is sent to the other windows inside the shell only', () => {
    const shell = channel();
    broadcast(shell.value, 'me', model());
    expect(shell.emitted).toEqual([['zu-node:state', { from: 'me', model: model() }]]);
    const browser = channel(false);
    broadcast(browser.value, 'me', model());
    expect(browser.emitted).toEqual([]);
  });

  test('follows the other windows and the tray menu, not itself', () => {
    const shell = channel();
    const received: unknown[] = [];
    const chosen: unknown[] = [];
    let storage: ((event: { key: string | null; newValue: string | null }) => void) | undefined;
    followOtherWindows(
      { channel: shell.value, instanceId: 'me', onStorage: (listener) => (storage = listener) },
      { receive: (record) => received.push(record), sampleState: (choice) => chosen.push(choice) },
    );
    shell.deliver('zu-node:state', { from: 'me', model: { phase: 'paused' } });
    shell.deliver('zu-node:state', { from: 'them', model: { phase: 'offline' } });
    shell.deliver('zu-node:state', { from: 'them', model: 'offline' });
    storage!({ key: storageKey, newValue: '{"phase":"stopped"}' });
    storage!({ key: storageKey, newValue: '{not json' });
    storage!({ key: 'elsewhere', newValue: '{"phase":"standby"}' });
    expect(received).toEqual([{ phase: 'offline' }, { phase: 'stopped' }]);
    for (const payload of ['update', 'syncing', 'exploded', { phase: 'running' }]) {
      shell.deliver('zu-node:sample-state', payload);
    }
    expect(chosen).toEqual(['update', 'syncing']);
  });

  test('outside the shell only the storage event is heard', () => {
    const browser = channel(false);
    followOtherWindows({ channel: browser.value, instanceId: 'me' }, { receive() {}, sampleState() {} });
    expect(browser.handlers.size).toBe(0);
  });
});

describe('the start sequence', () => {
  const step = (patch: Partial<DiriModel>, due = 1) => startStep(model(patch), t0, due);

  test.each<[string, Partial<DiriModel>, number, Partial<DiriModel>, boolean]>([
    ['starting moves on', { phase: 'starting', progress: 0 }, 1, { progress: 0.06 }, false],
    ['late ticks move as far as were due', { phase: 'starting', progress: 0 }, 3, { progress: 0.18 }, false],
    ['starting ends in syncing', { phase: 'starting', progress: 0.96 }, 1, { phase: 'syncing', since: t0, progress: 0.08 }, false],
    ['syncing moves on', { phase: 'syncing', progress: 0.5 }, 2, { progress: 0.57 }, false],
    ['syncing ends earning', { phase: 'syncing', progress: 0.97 }, 1, { phase: 'running', since: t0, progress: 1, earnAt: t0 }, true],
    ['another phase ends it', { phase: 'paused' }, 1, {}, true],
  ])('%s', (_, patch, due, change, done) => {
    const result = step(patch, due);
    expect(result.done).toBe(done);
    expect(Object.keys(result.patch).sort()).toEqual(Object.keys(change).sort());
    for (const [key, value] of Object.entries(change)) {
      const got = result.patch[key as keyof DiriModel];
      if (typeof value === 'number') expect(got).toBeCloseTo(value, 9);
      else expect(got).toBe(value);
    }
  });

  test('syncing ends in standby when the owner only keeps in step', () => {
    const prefs = { ...defaultModel(t0).prefs, syncOnly: true };
    expect(step({ phase: 'syncing', progress: 0.99, prefs }).patch.phase).toBe('standby');
  });

  test('runs on its timer until it is done, and a new start replaces the old run', () => {
    let now = t0;
    const ticks = new Set<() => void>();
    const timers: Timers = {
      now: () => now,
      every: (_, tick) => {
        ticks.add(tick);
        return () => void ticks.delete(tick);
      },
    };
    const record = createContainer(model({ phase: 'starting', progress: 0 }));
    const sequence = createStartSequence({ get: record.get, commit: (patch) => void record.commit(patch) }, timers);
    const tick = () => {
      now += 120;
      [...ticks].forEach((each) => each());
    };
    sequence.start(now);
    sequence.start(now);
    expect(ticks.size).toBe(1);
    for (let n = 0; n < 17; n++) tick();
    expect(record.get()).toMatchObject({ phase: 'syncing', progress: 0.08 });
    for (let n = 0; n < 27; n++) tick();
    expect(record.get()).toMatchObject({ phase: 'running', progress: 1, earnAt: now });
    expect(ticks.size).toBe(0);
  });
});

describe('sample states', () => {
  // One row a phase: how long ago it began, chosen in the tray menu and opened by the URL.
  test.each<[Phase, number, number]>([
    ['firstrun', 1_380_000, 4_000],
    ['starting', 1_380_000, 4_000],
    ['syncing', 1_380_000, 4_000],
    ['running', 274_320_000, 274_320_000],
    ['standby', 274_320_000, 274_320_000],
    ['paused', 1_380_000, 1_380_000],
    ['stopped', 1_380_000, 1_380_000],
    ['diskfull', 274_320_000, 274_320_000],
    ['offline', 1_380_000, 1_380_000],
  ])('%s began %i ms ago from the menu, %i ms on opening', (phase, menu, opening) => {
    expect(sampleAge(phase, false)).toBe(menu);
    expect(sampleAge(phase, true)).toBe(opening);
    expect(sampleValues(model(), phase, t0).since).toBe(t0 - menu);
    expect(sampleValues(model(), phase, t0, true).since).toBe(t0 - opening);
  });

  test('every other value is the same from the menu and on opening', () => {
    const current = model({ prefs: { ...defaultModel(t0).prefs, syncOnly: true, logLevel: 'debug' } });
    const { since: _menu, ...menu } = sampleValues(current, 'paused', t0);
    const { since: _opening, ...opening } = sampleValues(current, 'paused', t0, true);
    expect(menu).toEqual(opening);
    expect(menu).toEqual({
      phase: 'paused',
      progress: 1,
      walletConnected: true,
      pausedUntil: nextLocalTime(18, t0),
      prefs: { ...current.prefs, syncOnly: false },
    });
  });
});
