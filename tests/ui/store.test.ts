import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { defaultModel, deriveFigures, nextLocalTime, storageKey, type DiriModel } from '../../ui/core/model';
import { shellStorage, type KeyValueStore } from '../../ui/core/persistence';
import { createDiriStore, type StoreEnv } from '../../ui/core/store';

const start = new Date(2026, 11, 16, 9, 0, 0).getTime();

class MemoryStorage implements KeyValueStore {
  data = new Map<string, string>();
  writes = 0;
  constructor(initial?: string) {
    if (initial !== undefined) this.data.set(storageKey, initial);
  }
  getItem(key: string) {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.writes++;
    this.data.set(key, value);
  }
  stored(): DiriModel {
    return JSON.parse(this.data.get(storageKey)!);
  }
}

/** A stand-in for the shell's event channel: what was emitted, and a way to deliver. */
function fakeShell(inShell = true) {
  const handlers = new Map<string, ((payload: unknown) => void)[]>();
  const emitted: { event: string; payload: any }[] = [];
  return {
    emitted,
    deliver(event: string, payload: unknown) {
      for (const handler of handlers.get(event) ?? []) handler(payload);
    },
    bridge: {
      inShell,
      emitEvent: (event: string, payload: unknown) => void emitted.push({ event, payload }),
      listenEvent: (event: string, handler: (payload: unknown) => void) =>
        void handlers.set(event, [...(handlers.get(event) ?? []), handler]),
    },
  };
}

function setup(options: Partial<StoreEnv> & { stored?: string } = {}) {
  const storage = options.storage === undefined ? new MemoryStorage(options.stored) : options.storage;
  const shell = fakeShell();
  let storageListener: ((event: { key: string | null; newValue: string | null }) => void) | undefined;
  const store = createDiriStore({
    storage,
    bridge: shell.bridge,
    search: '',
    instanceId: 'me',
    onStorage: (listener) => (storageListener = listener),
    ...options,
  });
  const renders = vi.fn();
  store.subscribe(renders);
  return { store, storage: storage as MemoryStorage, shell, renders, storageEvent: (e: any) => storageListener!(e) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(start);
});
afterEach(() => vi.useRealTimers());

describe('committing', () => {
  test('replaces the record, saves it, broadcasts it and tells the views', () => {
    const { store, storage, shell, renders } = setup();
    const before = store.getModel();
    store.setMcp(true);
    const after = store.getModel();
    expect(after).not.toBe(before);
    expect(before.mcp).toBe(false);
    expect(after.mcp).toBe(true);
    expect(storage.stored().mcp).toBe(true);
    expect(shell.emitted).toEqual([{ event: 'zu-node:state', payload: { from: 'me', model: after } }]);
    expect(renders).toHaveBeenCalledTimes(1);
  });

  test('records handed out cannot be changed', () => {
    const { store } = setup();
    store.updatePolicy({ cpu: 4 });
    const model = store.getModel();
    expect(Object.isFrozen(model) && Object.isFrozen(model.policy) && Object.isFrozen(model.policy.reach)).toBe(true);
    store.updatePolicy({ reach: { none: false, gateway: true, verified: true } });
    expect(store.getModel().policy).toMatchObject({ cpu: 4, reach: { none: false } });
    expect(model.policy.reach.none).toBe(true);
  });

  test.each<[string, (store: ReturnType<typeof setup>['store']) => void]>([
    ['an empty patch', (store) => store.commitModel({})],
    ['the agent flag as it is', (store) => store.setMcp(false)],
    ['the network as it is', (store) => store.setNetwork('testnet')],
    ['no transfer to clear', (store) => store.clearSent()],
    ['the policy field for field', (store) => store.updatePolicy({ cpu: 8, reach: { ...store.getModel().policy.reach } })],
    ['the preferences field for field', (store) => store.updatePrefs({ ...store.getModel().prefs })],
  ])('a commit of %s changes nothing: no save, broadcast or notice', (_, act) => {
    const { store, storage, shell, renders } = setup();
    const before = store.getModel();
    act(store);
    expect(store.getModel()).toBe(before);
    expect(storage.writes).toBe(0);
    expect(shell.emitted).toEqual([]);
    expect(renders).not.toHaveBeenCalled();
    // the next real change goes through as ever
    store.updatePolicy({ cpu: 4 });
    expect(store.getModel().policy.cpu).toBe(4);
    expect([storage.writes, shell.emitted.length, renders.mock.calls.length]).toEqual([1, 1, 1]);
  });

  test('nothing is broadcast outside the shell', () => {
    const shell = fakeShell(false);
    const store = createDiriStore({ storage: null, bridge: shell.bridge, search: '' });
    store.setMcp(true);
    expect(shell.emitted).toEqual([]);
    expect(store.getModel().mcp).toBe(true);
  });
});

describe('start sequence', () => {
  test('runs 17 ticks of starting and 27 of syncing, then earns', () => {
    const { store } = setup({ stored: JSON.stringify({ phase: 'paused' }) });
    store.startDiri();
    expect(store.getModel()).toMatchObject({ phase: 'starting', progress: 0, since: start, pausedUntil: null });
    vi.advanceTimersByTime(16 * 120);
    expect(store.currentPhase()).toBe('starting');
    vi.advanceTimersByTime(120);
    expect(store.getModel()).toMatchObject({ phase: 'syncing', progress: 0.08, since: start + 2040 });
    vi.advanceTimersByTime(26 * 120);
    expect(store.currentPhase()).toBe('syncing');
    vi.advanceTimersByTime(120);
    expect(store.getModel()).toMatchObject({ phase: 'running', progress: 1, since: start + 5280, earnAt: start + 5280 });
    // nothing accrued during the sequence, and the timer is gone
    expect(store.getModel().earnBase).toBe(3.4182);
    expect(vi.getTimerCount()).toBe(0);
  });

  test('ends on time in a hidden page, whose timers come about once a second', () => {
    const { store } = setup({ stored: JSON.stringify({ phase: 'paused' }) });
    store.startDiri();
    const phases: string[] = [];
    // the time that passes while the page's timers are held back, on the wall clock and the monotonic one alike
    let held = 0;
    const monotonic = performance.now.bind(performance);
    vi.spyOn(performance, 'now').mockImplementation(() => monotonic() + held);
    // each second: the clocks move on, then one late tick runs
    for (let second = 1; second <= 7; second++) {
      held += start + second * 1000 - 120 - Date.now();
      vi.setSystemTime(start + second * 1000 - 120);
      vi.advanceTimersByTime(120);
      phases.push(store.currentPhase());
    }
    // 2.04 s of starting and 3.24 s of syncing, each ending at the first tick after it
    expect(phases).toEqual(['starting', 'starting', 'syncing', 'syncing', 'syncing', 'syncing', 'running']);
  });

  test('ends in standby when only keeping in sync', () => {
    const { store } = setup();
    store.pauseDiri();
    store.updatePrefs({ syncOnly: true });
    expect(store.getModel()).toMatchObject({ phase: 'paused', prefs: { syncOnly: true } });
    store.startDiri();
    vi.advanceTimersByTime(44 * 120);
    expect(store.currentPhase()).toBe('standby');
  });

  test('keeps what was earned before it started', () => {
    const { store } = setup();
    vi.advanceTimersByTime(100_000);
    store.startDiri();
    expect(store.getModel().earnBase).toBeCloseTo(3.4182 + 0.21, 9);
  });

  test.each(['starting', 'syncing'] as const)('toggling in %s pauses and the sequence stops where it was', (phase) => {
    const { store } = setup();
    store.startDiri();
    vi.advanceTimersByTime(phase === 'starting' ? 600 : 3000);
    expect(store.currentPhase()).toBe(phase);
    const progress = store.getModel().progress;
    store.toggleDiri();
    vi.advanceTimersByTime(1000);
    expect(store.getModel()).toMatchObject({ phase: 'paused', progress, pausedUntil: null });
    expect(vi.getTimerCount()).toBe(0);
  });

  test('a pause from the other window ends it at the next tick', () => {
    const { store, shell } = setup();
    store.startDiri();
    vi.advanceTimersByTime(240);
    shell.deliver('zu-node:state', { from: 'them', model: { ...store.getModel(), phase: 'paused' } });
    const writes = shell.emitted.length;
    vi.advanceTimersByTime(120);
    expect(store.currentPhase()).toBe('paused');
    expect(shell.emitted.length).toBe(writes);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('switching', () => {
  test('toggle does nothing before setup and restarts a stopped node', () => {
    const { store, renders } = setup({ stored: JSON.stringify({ phase: 'firstrun' }) });
    store.toggleDiri();
    expect(store.currentPhase()).toBe('firstrun');
    expect(renders).not.toHaveBeenCalled();
    store.setPhase('stopped');
    store.toggleDiri();
    expect(store.currentPhase()).toBe('starting');
  });

  test('setting a phase keeps the run only between run phases', () => {
    const { store } = setup();
    const runStart = store.getModel().since;
    store.setPhase('diskfull');
    expect(store.getModel().since).toBe(runStart);
    store.setPhase('syncing');
    expect(store.getModel()).toMatchObject({ since: start, progress: 0.62 });
  });

  test('standby switch settles earnings and keeps the run going', () => {
    const { store } = setup();
    const runStart = store.getModel().since;
    vi.advanceTimersByTime(10_000);
    store.updatePrefs({ syncOnly: true });
    expect(store.getModel()).toMatchObject({ phase: 'standby', since: runStart, earnAt: start + 10_000 });
    expect(store.getModel().earnBase).toBeCloseTo(3.4392, 9);
    vi.advanceTimersByTime(10_000);
    expect(deriveFigures(store.getModel(), Date.now()).earned).toBeCloseTo(3.4392, 9);
    store.updatePrefs({ syncOnly: false });
    expect(store.getModel()).toMatchObject({ phase: 'running', since: runStart, earnAt: start + 20_000 });
    expect(store.getModel().earnBase).toBeCloseTo(3.4392, 9);
  });

  test('sample state sets the sample values and keeps balances and sent', () => {
    const { store } = setup();
    store.sendToWallet(1);
    store.applySampleState('paused');
    expect(store.getModel()).toMatchObject({
      phase: 'paused',
      since: start - 1_380_000,
      progress: 1,
      walletConnected: true,
      pausedUntil: nextLocalTime(18, start),
      sent: { amount: 1, at: start },
    });
    expect(store.getModel().availBase).toBeCloseTo(11.4031, 9);
    store.applySampleState('standby');
    expect(store.getModel()).toMatchObject({ since: start - 274_320_000, pausedUntil: null, prefs: { syncOnly: true } });
    store.applySampleState('firstrun');
    expect(store.getModel()).toMatchObject({ walletConnected: false, progress: 1, prefs: { syncOnly: false } });
  });
});

describe('sending to the wallet', () => {
  test.each([
    ['everything when no amount is given', undefined, 12.4031],
    ['the amount asked', 2.5, 2.5],
    ['what is there when more is asked', 100, 12.4031],
    ['nothing for a negative amount', -3, 0],
    ['nothing for an unreadable amount', Number.NaN, 0],
  ])('sends %s', (_, amount, sent) => {
    const { store } = setup();
    expect(store.sendToWallet(amount)).toBeCloseTo(sent, 9);
    expect(store.getModel().availBase).toBeCloseTo(12.4031 - sent, 9);
    expect(store.getModel().sent).toEqual({ amount: store.getModel().sent!.amount, at: start });
    expect(store.getModel().sent!.amount).toBeCloseTo(sent, 9);
  });

  test('includes what accrued since the last settlement', () => {
    const { store } = setup();
    vi.advanceTimersByTime(60_000);
    expect(store.sendToWallet()).toBeCloseTo(12.4031 + 0.126, 9);
    store.clearSent();
    expect(store.getModel().sent).toBeNull();
  });
});

describe('URL parameters', () => {
  const load = (search: string, stored?: Partial<DiriModel>) =>
    setup({ search, stored: stored ? JSON.stringify(stored) : undefined });

  test('state paused resumes at 18:00 today when ahead, else tomorrow', () => {
    expect(load('?state=paused').store.getModel().pausedUntil).toBe(new Date(2026, 11, 16, 18).getTime());
    vi.setSystemTime(new Date(2026, 11, 16, 20, 0).getTime());
    expect(load('?state=paused').store.getModel()).toMatchObject({
      pausedUntil: new Date(2026, 11, 17, 18).getTime(),
      since: Date.now() - 1_380_000,
    });
  });

  test.each([
    ['?mcp=0', false],
    ['?mcp=1', true],
    ['?mcp', true],
    ['?mcp=off', true],
  ])('%s sets the agent server to %s', (search, on) => {
    expect(load(search, { mcp: !on }).store.getModel().mcp).toBe(on);
  });

  test('reset with state running gives the defaults with the stored prefs, sync-only cleared', () => {
    const stored = { phase: 'paused', earnBase: 9, mcp: true, prefs: { ...defaultModel().prefs, logLevel: 'debug', syncOnly: true } } as const;
    const { store } = load('?reset&state=running', stored);
    const expected = { ...defaultModel(start), prefs: { ...stored.prefs, syncOnly: false } };
    expect(store.getModel()).toEqual(expected);
  });

  test('firstrun zeroes the balances; another phase restores zeroed ones', () => {
    const first = load('?state=firstrun').store.getModel();
    expect(first).toMatchObject({ earnBase: 0, availBase: 0, walletConnected: false, since: start - 4000, sent: null });
    const zeroed = load('?state=syncing', { earnBase: 0, availBase: 0 }).store.getModel();
    expect(zeroed).toMatchObject({ earnBase: 3.4182, availBase: 12.4031, progress: 0.62, since: start - 4000 });
    const kept = load('?state=stopped', { earnBase: 5, availBase: 7, earnAt: 1 }).store.getModel();
    expect(kept).toMatchObject({ earnBase: 5, availBase: 7, earnAt: start });
  });

  test('unknown values are ignored while the others apply', () => {
    const { store, storage } = load('?state=exploded&network=mainnet&update=1');
    expect(store.getModel()).toMatchObject({ phase: 'running', network: 'testnet', update: true });
    expect(storage.writes).toBe(1);
  });

  test.each<[string, () => (() => void) | void]>([
    ['a clock that stands still', () => {}],
    [
      'a clock that ticks at every read',
      () => {
        let now = start;
        const spy = vi.spyOn(Date, 'now').mockImplementation(() => now++);
        return () => spy.mockRestore();
      },
    ],
  ])('a page opened running on no record keeps the run, on %s', (_, clock) => {
    const restore = clock();
    try {
      const { store, storage, shell } = load('?state=running');
      expect(storage.writes).toBe(1);
      expect(storage.stored()).toEqual(store.getModel());
      expect(shell.emitted).toEqual([{ event: 'zu-node:state', payload: { from: 'me', model: store.getModel() } }]);
      // the next visit, a moment later, finds the same run
      vi.setSystemTime(start + 60_000);
      const again = setup({ stored: storage.data.get(storageKey) }).store.getModel();
      expect(again.since).toBe(store.getModel().since);
    } finally {
      restore?.();
    }
  });

  test('a page without parameters saves nothing', () => {
    const { storage, shell } = load('?lit=1', { phase: 'stopped' });
    expect(storage.writes).toBe(0);
    expect(shell.emitted).toEqual([]);
  });

  test('network and update apply; the patch is committed once', () => {
    const { store, shell } = load('?network=sim&update=0', { update: true });
    expect(store.getModel()).toMatchObject({ network: 'sim', update: false });
    expect(shell.emitted).toHaveLength(1);
  });
});

describe('receiving', () => {
  test('the own broadcast is dropped, another window is taken whole without save or echo', () => {
    const { store, storage, shell, renders } = setup();
    store.setMcp(true);
    const mine = store.getModel();
    shell.deliver('zu-node:state', shell.emitted[0]!.payload);
    expect(store.getModel()).toBe(mine);
    expect(renders).toHaveBeenCalledTimes(1);

    const writes = storage.writes;
    shell.deliver('zu-node:state', { from: 'other', model: { phase: 'offline' } });
    expect(store.getModel()).toEqual({ ...defaultModel(start), phase: 'offline' });
    expect(renders).toHaveBeenCalledTimes(2);
    expect(storage.writes).toBe(writes);
    expect(shell.emitted).toHaveLength(1);
  });

  test.each([
    ['no payload', undefined],
    ['a text', 'running'],
    ['no sender', { model: { phase: 'offline' } }],
    ['a model that is not an object', { from: 'other', model: 'offline' }],
    ['a model that is a list', { from: 'other', model: ['offline'] }],
  ])('a state message with %s is ignored', (_, payload) => {
    const { store, shell, renders } = setup();
    const before = store.getModel();
    shell.deliver('zu-node:state', payload);
    expect(store.getModel()).toBe(before);
    expect(renders).not.toHaveBeenCalled();
  });

  test('a record from elsewhere equal to the current one replaces nothing', () => {
    const { store, shell, storageEvent, renders } = setup();
    const before = store.getModel();
    shell.deliver('zu-node:state', { from: 'other', model: JSON.parse(JSON.stringify(before)) });
    storageEvent({ key: storageKey, newValue: JSON.stringify(before) });
    expect(store.getModel()).toBe(before);
    expect(renders).not.toHaveBeenCalled();
  });

  test('the storage event of another document replaces the record', () => {
    const { store, storage, storageEvent, renders } = setup();
    storageEvent({ key: storageKey, newValue: JSON.stringify({ phase: 'diskfull' }) });
    expect(store.currentPhase()).toBe('diskfull');
    expect(storage.writes).toBe(0);
    for (const bad of [
      { key: storageKey, newValue: '{not json' },
      { key: storageKey, newValue: '42' },
      { key: storageKey, newValue: null },
      { key: 'other', newValue: JSON.stringify({ phase: 'offline' }) },
    ]) {
      storageEvent(bad);
    }
    expect(store.currentPhase()).toBe('diskfull');
    expect(renders).toHaveBeenCalledTimes(1);
  });

  test('sample states from the tray menu', () => {
    const { store, shell } = setup();
    shell.deliver('zu-node:sample-state', 'update');
    expect(store.getModel().update).toBe(true);
    shell.deliver('zu-node:sample-state', 'update');
    expect(store.getModel().update).toBe(false);
    shell.deliver('zu-node:sample-state', 'syncing');
    expect(store.getModel()).toMatchObject({ phase: 'syncing', progress: 0.62 });
    const before = store.getModel();
    shell.deliver('zu-node:sample-state', 'exploded');
    shell.deliver('zu-node:sample-state', { phase: 'running' });
    expect(store.getModel()).toBe(before);
  });
});

describe('storage that fails', () => {
  test.each([
    ['not JSON', '{"phase":'],
    ['not an object', '[1,2,3]'],
    ['a bare number', '7'],
    ['empty', ''],
  ])('a stored record that is %s loads the defaults', (_, text) => {
    const { store, storage } = setup({ stored: text });
    expect(store.getModel()).toEqual(defaultModel(start));
    expect(storage.writes).toBe(0);
  });

  test('a storage that throws on read and write still runs the node in memory', () => {
    const broken: KeyValueStore = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('quota');
      },
    };
    const { store, shell } = setup({ storage: broken });
    expect(store.getModel()).toEqual(defaultModel(start));
    store.setPhase('offline');
    expect(store.currentPhase()).toBe('offline');
    expect(shell.emitted).toHaveLength(1);
  });

  test('a stored record without the agent flag loads with it off, a partial policy is completed', () => {
    const { store } = setup({ stored: JSON.stringify({ phase: 'stopped', policy: { cpu: 2 } }) });
    expect(store.getModel()).toMatchObject({ phase: 'stopped', mcp: false, policy: { cpu: 2, images: true } });
    expect(store.getModel().policy.reach).toEqual({ none: true, gateway: true, verified: true });
  });

  test('a received record with ill-shaped policy and prefs fields is completed, not taken as is', () => {
    const { store, shell } = setup();
    const model = { phase: 'paused', policy: { cpu: 'lots', reach: 'all' }, prefs: { autoSendAt: '25' } };
    shell.deliver('zu-node:state', { from: 'other', model });
    expect(store.getModel()).toMatchObject({
      phase: 'paused',
      policy: { cpu: 8, reach: { none: true } },
      prefs: { autoSendAt: 25 },
    });
  });
});

describe('the shell keeps the model', () => {
  const memory = (entries: Record<string, string> = {}): KeyValueStore & { data: Record<string, string> } => ({
    data: entries,
    getItem(key) {
      return this.data[key] ?? null;
    },
    setItem(key, value) {
      this.data[key] = value;
    },
  });

  test.each([
    ['the shell has a record', '{"phase":"paused"}', '{"phase":"stopped"}', '{"phase":"paused"}'],
    ['only local storage has one (kept before)', null, '{"phase":"stopped"}', '{"phase":"stopped"}'],
    ['the shell hands in something else', 42, null, null],
    ['neither has one', null, null, null],
  ])('starts from what it has when %s', (_, saved, local, expected) => {
    const storage = shellStorage({ invoke: vi.fn() }, saved, memory(local === null ? {} : { [storageKey]: local }));
    expect(storage.getItem(storageKey)).toBe(expected);
  });

  test('every change goes to the shell, not to local storage, and is read back at once', async () => {
    const invoke = vi.fn().mockRejectedValue(new Error('could not keep the state'));
    const local = memory();
    const storage = shellStorage({ invoke }, null, local);
    const { store } = setup({ storage });
    store.setPhase('paused');
    expect(invoke).toHaveBeenCalledTimes(1);
    const [command, args] = invoke.mock.calls[0] ?? [];
    expect(command).toBe('store_state');
    expect(JSON.parse((args as { text: string }).text)).toMatchObject({ phase: 'paused' });
    expect(local.data).toEqual({});
    expect(JSON.parse(storage.getItem(storageKey)!)).toMatchObject({ phase: 'paused' });
    // a refusal is swallowed: the change lives on in this run
    await Promise.resolve();
    expect(store.currentPhase()).toBe('paused');
  });
});
