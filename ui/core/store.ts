// The node model store: the one owner of the record in this page. It commits every
// change, keeps it (in local storage, or in the shell's file inside the shell),
// broadcasts it to the other window, and runs the
// start sequence. Records are replaced, never changed, so views compare by identity;
// a change that leaves the record as it was replaces nothing.
import { bridge as pageBridge, type ShellHost } from './bridge';
import { desktop } from './desktop';
import {
  completeModel,
  defaultEarnBase,
  defaultAvailBase,
  defaultModel,
  isPhase,
  isPlainObject,
  nextLocalTime,
  phaseProgress,
  samePlain,
  sampleStateEvent,
  samplePhaseAge,
  sampleRunAge,
  settleEarnings,
  startTick,
  stateEvent,
  storageKey,
  type DiriModel,
  type Phase,
  type Policy,
  type Prefs,
} from './model';
import type { NetworkId } from './sample';
import { phaseStatus } from './status';

/** The parts of local storage the store uses. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** What the store uses of the shell's event channel; its registrations last as long as the page. */
export interface EventChannel {
  readonly inShell: boolean;
  emitEvent(event: string, payload: unknown): void;
  listenEvent(event: string, handler: (payload: unknown) => void): void;
}

export interface StoreEnv {
  storage: KeyValueStore | null;
  bridge: EventChannel;
  /** the page's query string, read once */
  search: string;
  /** registers for the browser's storage event */
  onStorage?: (listener: (event: { key: string | null; newValue: string | null }) => void) => void;
  instanceId?: string;
}

export interface StateMessage {
  from: string;
  model: DiriModel;
}

export interface DiriStore {
  readonly instanceId: string;
  getModel(): DiriModel;
  subscribe(listener: () => void): () => void;
  currentPhase(): Phase;
  commitModel(patch: Partial<DiriModel>): void;
  startDiri(): void;
  pauseDiri(until?: number | null): void;
  toggleDiri(): void;
  setPhase(phase: Phase): void;
  applySampleState(phase: Phase): void;
  setMcp(on: boolean): void;
  setUpdateReady(ready: boolean): void;
  setNetwork(network: NetworkId): void;
  sendToWallet(amount?: number): number;
  clearSent(): void;
  updatePolicy(patch: Partial<Policy>): void;
  updatePrefs(patch: Partial<Prefs>): void;
  connectWallet(): void;
  applyUpdate(): void;
  /** Stops the start sequence's timer; for tests and page teardown. */
  stopTimers(): void;
}

/** Freezes a record and the records inside it, so a view can never change what it was handed. */
function freeze(model: DiriModel): DiriModel {
  for (const value of Object.values(model)) {
    if (isPlainObject(value) && !Object.isFrozen(value)) {
      for (const inner of Object.values(value)) if (isPlainObject(inner)) Object.freeze(inner);
      Object.freeze(value);
    }
  }
  return Object.freeze(model);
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

/** The values a phase is shown with when it is chosen as a sample state. */
function samplePhase(model: DiriModel, phase: Phase, now: number): Partial<DiriModel> {
  return {
    phase,
    since: now - (phaseStatus[phase].inStep ? sampleRunAge : samplePhaseAge),
    progress: phaseProgress(phase),
    walletConnected: phase !== 'firstrun',
    pausedUntil: phase === 'paused' ? nextLocalTime(18, now) : null,
    prefs: { ...model.prefs, syncOnly: phase === 'standby' },
  };
}

/** The one patch the page's URL parameters ask for; empty when they ask for nothing. */
export function urlPatch(search: string, current: DiriModel, now: number): Partial<DiriModel> {
  const params = new URLSearchParams(search);
  const patch: Partial<DiriModel> = params.has('reset') ? defaultModel(now, desktop.get().fromBuildFolder) : {};
  const state = params.get('state');
  if (isPhase(state)) {
    const keepsBalances = state !== 'firstrun' && current.earnBase !== 0;
    Object.assign(patch, {
      phase: state,
      since:
        now -
        (phaseStatus[state].inStep
          ? sampleRunAge
          : state === 'stopped' || state === 'offline' || state === 'paused'
            ? samplePhaseAge
            : 4_000),
      progress: phaseProgress(state),
      walletConnected: state !== 'firstrun',
      pausedUntil: state === 'paused' ? nextLocalTime(18, now) : null,
      prefs: { ...current.prefs, syncOnly: state === 'standby' },
      earnAt: now,
      sent: null,
    } satisfies Partial<DiriModel>);
    if (state === 'firstrun') Object.assign(patch, { earnBase: 0, availBase: 0 });
    else if (!keepsBalances) Object.assign(patch, { earnBase: defaultEarnBase, availBase: defaultAvailBase });
  }
  const flag = (name: string) => params.get(name) !== '0';
  if (params.has('mcp')) patch.mcp = flag('mcp');
  if (params.has('update')) patch.update = flag('update');
  const network = params.get('network');
  if (network === 'sim' || network === 'testnet') patch.network = network;
  return patch;
}

const newInstanceId = () => Math.random().toString(36).slice(2);

export function createDiriStore(env: StoreEnv): DiriStore {
  const instanceId = env.instanceId ?? newInstanceId();
  const listeners = new Set<() => void>();
  let timers: ReturnType<typeof setInterval>[] = [];
  let lastTick = 0;
  let record = freeze(loadModel(env.storage));

  const notify = () => {
    for (const listener of [...listeners]) listener();
  };

  function commitModel(patch: Partial<DiriModel>): void {
    const next = { ...record, ...patch };
    if (samePlain(next, record)) return;
    record = freeze(next);
    saveModel(env.storage, record);
    if (env.bridge.inShell) env.bridge.emitEvent(stateEvent, { from: instanceId, model: record } satisfies StateMessage);
    notify();
  }

  /** Takes a whole record from elsewhere: neither saved nor sent on. */
  function receive(model: Record<string, unknown>): void {
    const next = completeModel(model);
    if (samePlain(next, record)) return;
    record = freeze(next);
    notify();
  }

  function stopTimers(): void {
    for (const timer of timers) clearInterval(timer);
    timers = [];
  }

  const settled = (now: number) => settleEarnings(record, now);

  function tick(): void {
    const now = Date.now();
    // A hidden page's timers are held back to about one a second: the sequence moves by the
    // ticks that were due, so that it ends on time, and the tray's label with it.
    const due = Math.max(1, Math.round((now - lastTick) / startTick));
    lastTick = now;
    if (record.phase === 'starting') {
      const p = Math.min(1, record.progress + 0.06 * due);
      commitModel(p >= 1 ? { phase: 'syncing', since: now, progress: 0.08 } : { progress: p });
    } else if (record.phase === 'syncing') {
      const p = Math.min(1, record.progress + 0.035 * due);
      if (p >= 1) {
        commitModel({
          phase: record.prefs.syncOnly ? 'standby' : 'running',
          since: now,
          progress: 1,
          earnAt: now,
        });
        stopTimers();
      } else {
        commitModel({ progress: p });
      }
    } else {
      // some other change ended the sequence
      stopTimers();
    }
  }

  function startDiri(): void {
    stopTimers();
    const now = Date.now();
    commitModel({ ...settled(now), phase: 'starting', since: now, progress: 0, pausedUntil: null });
    lastTick = now;
    timers.push(setInterval(tick, startTick));
  }

  function pauseDiri(until: number | null = null): void {
    stopTimers();
    const now = Date.now();
    commitModel({ ...settled(now), phase: 'paused', since: now, pausedUntil: until });
  }

  function setPhase(phase: Phase): void {
    stopTimers();
    const now = Date.now();
    // a run lasts while the node stays in step
    const keepsRun = phaseStatus[record.phase].inStep && phaseStatus[phase].inStep;
    commitModel({
      ...settled(now),
      phase,
      since: keepsRun ? record.since : now,
      progress: phaseProgress(phase),
    });
  }

  function applySampleState(phase: Phase): void {
    stopTimers();
    const now = Date.now();
    commitModel({ ...settled(now), ...samplePhase(record, phase, now) });
  }

  function sendToWallet(amount?: number): number {
    const now = Date.now();
    const balances = settled(now);
    const asked = amount ?? balances.availBase;
    // Never more than is there, and never a negative or unreadable amount.
    const sent = Math.min(Math.max(0, Number.isFinite(asked) ? asked : 0), balances.availBase);
    commitModel({ ...balances, availBase: balances.availBase - sent, sent: { amount: sent, at: now } });
    return sent;
  }

  function updatePrefs(patch: Partial<Prefs>): void {
    const now = Date.now();
    const change: Partial<DiriModel> = { prefs: { ...record.prefs, ...patch } };
    if (patch.syncOnly === true && record.phase === 'running') {
      Object.assign(change, settled(now), { phase: 'standby' });
    } else if (patch.syncOnly === false && record.phase === 'standby') {
      Object.assign(change, settled(now), { phase: 'running', earnAt: now });
    }
    commitModel(change);
  }

  const store: DiriStore = {
    instanceId,
    getModel: () => record,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    currentPhase: () => record.phase,
    commitModel,
    startDiri,
    pauseDiri,
    toggleDiri() {
      if (record.phase === 'paused' || record.phase === 'stopped') startDiri();
      else if (record.phase !== 'firstrun') pauseDiri(null);
    },
    setPhase,
    applySampleState,
    setMcp: (on) => commitModel({ mcp: on }),
    setUpdateReady: (ready) => commitModel({ update: ready }),
    setNetwork: (network) => commitModel({ network }),
    sendToWallet,
    clearSent: () => commitModel({ sent: null }),
    updatePolicy: (patch) => commitModel({ policy: { ...record.policy, ...patch } }),
    updatePrefs,
    connectWallet() {
      commitModel({ walletConnected: true });
      startDiri();
    },
    applyUpdate() {
      commitModel({ update: false });
      startDiri();
    },
    stopTimers,
  };

  // At load: the stored record, then the URL's wishes, then the other windows.
  const patch = urlPatch(env.search, record, Date.now());
  if (Object.keys(patch).length > 0) commitModel(patch);

  if (env.bridge.inShell) {
    env.bridge.listenEvent(stateEvent, (payload) => {
      if (!isPlainObject(payload) || typeof payload.from !== 'string' || payload.from === instanceId) return;
      if (isPlainObject(payload.model)) receive(payload.model);
    });
    env.bridge.listenEvent(sampleStateEvent, (payload) => {
      if (payload === 'update') commitModel({ update: !record.update });
      else if (isPhase(payload)) applySampleState(payload);
    });
  }

  env.onStorage?.((event) => {
    if (event.key !== storageKey || !event.newValue) return;
    try {
      const value: unknown = JSON.parse(event.newValue);
      if (isPlainObject(value)) receive(value);
    } catch {
      // a value that does not parse leaves the record as it is
    }
  });

  return store;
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

function pageStorage(): KeyValueStore | null {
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

/** The page's store, created when the script loads, before anything renders. */
export const diriStore: DiriStore = createDiriStore({
  storage: pageStorage(),
  bridge: pageBridge,
  search: typeof window === 'undefined' ? '' : window.location.search,
  onStorage: (listener) => {
    if (typeof window !== 'undefined') window.addEventListener('storage', listener);
  },
});

export const {
  getModel,
  subscribe,
  currentPhase,
  commitModel,
  startDiri,
  pauseDiri,
  toggleDiri,
  setPhase,
  applySampleState,
  setMcp,
  setUpdateReady,
  setNetwork,
  sendToWallet,
  clearSent,
  updatePolicy,
  updatePrefs,
  connectWallet,
  applyUpdate,
} = diriStore;

/** The disk-full remedy offered wherever the node says its disk is full: lend 300 GB and restart. */
export function shareMoreDisk(): void {
  updatePolicy({ disk: 300 });
  startDiri();
}
