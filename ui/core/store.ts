// The node model store: the one owner of the record in this page, and its actions. It is
// composed of the container (container.ts), which replaces the record and tells the views;
// its keeping (persistence.ts) and the windows' sync (sync.ts); the start sequence
// (start-sequence.ts); and, at load, the URL's start-up (sample-states.ts).
import { pageNow } from './beat';
import { bridge as pageBridge } from './bridge';
import { createContainer } from './container';
import { completeModel, phaseProgress, settleEarnings } from './model';
import { loadModel, pageStorage, saveModel, type KeyValueStore } from './persistence';
import type { NetworkId } from './sample';
import { sampleValues, urlPatch } from './sample-states';
import { createStartSequence } from './start-sequence';
import { phaseStatus } from './status';
import { broadcast, followOtherWindows, type EventChannel, type StorageChange } from './sync';
import type { DiriModel, Phase, Policy, Prefs } from './types';

export interface StoreEnv {
  storage: KeyValueStore | null;
  bridge: EventChannel;
  /** the page's query string, read once */
  search: string;
  /** registers for the browser's storage event */
  onStorage?: (listener: (event: StorageChange) => void) => void;
  instanceId?: string;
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

const newInstanceId = () => Math.random().toString(36).slice(2);

export function createDiriStore(env: StoreEnv): DiriStore {
  const instanceId = env.instanceId ?? newInstanceId();
  // one instant for the whole load: the defaults and the URL's wishes are laid at the same time
  const opened = pageNow();
  // every commit is kept, then sent to the other windows, then told to the views
  const keep = (model: DiriModel): void => {
    saveModel(env.storage, model);
    broadcast(env.bridge, instanceId, model);
  };
  const record = createContainer(loadModel(env.storage, opened), keep);
  const commitModel = (patch: Partial<DiriModel>): void => void record.commit(patch);
  const sequence = createStartSequence({ get: record.get, commit: commitModel });
  const stopTimers = sequence.stop;
  const current = record.get;
  // Every change is stamped and settled at the page's instant, the one its figures were last
  // drawn at or later: the wall clock set back would settle them below what the page showed.
  const settled = (now: number) => settleEarnings(current(), now);

  function startDiri(): void {
    sequence.stop();
    const now = pageNow();
    commitModel({ ...settled(now), phase: 'starting', since: now, progress: 0, pausedUntil: null });
    sequence.start();
  }

  function pauseDiri(until: number | null = null): void {
    sequence.stop();
    const now = pageNow();
    commitModel({ ...settled(now), phase: 'paused', since: now, pausedUntil: until });
  }

  function setPhase(phase: Phase): void {
    sequence.stop();
    const now = pageNow();
    // a run lasts while the node stays in step
    const keepsRun = phaseStatus[current().phase].inStep && phaseStatus[phase].inStep;
    commitModel({
      ...settled(now),
      phase,
      since: keepsRun ? current().since : now,
      progress: phaseProgress(phase),
    });
  }

  function applySampleState(phase: Phase): void {
    sequence.stop();
    const now = pageNow();
    commitModel({ ...settled(now), ...sampleValues(current(), phase, now) });
  }

  function sendToWallet(amount?: number): number {
    const now = pageNow();
    const balances = settled(now);
    const asked = amount ?? balances.availBase;
    // Never more than is there, and never a negative or unreadable amount.
    const sent = Math.min(Math.max(0, Number.isFinite(asked) ? asked : 0), balances.availBase);
    commitModel({ ...balances, availBase: balances.availBase - sent, sent: { amount: sent, at: now } });
    return sent;
  }

  function updatePrefs(patch: Partial<Prefs>): void {
    const now = pageNow();
    const model = current();
    const change: Partial<DiriModel> = { prefs: { ...model.prefs, ...patch } };
    if (patch.syncOnly === true && model.phase === 'running') {
      Object.assign(change, settled(now), { phase: 'standby' });
    } else if (patch.syncOnly === false && model.phase === 'standby') {
      Object.assign(change, settled(now), { phase: 'running', earnAt: now });
    }
    commitModel(change);
  }

  const store: DiriStore = {
    instanceId,
    getModel: current,
    subscribe: record.subscribe,
    currentPhase: () => current().phase,
    commitModel,
    startDiri,
    pauseDiri,
    toggleDiri() {
      const { phase } = current();
      if (phase === 'paused' || phase === 'stopped') startDiri();
      else if (phase !== 'firstrun') pauseDiri(null);
    },
    setPhase,
    applySampleState,
    setMcp: (on) => commitModel({ mcp: on }),
    setUpdateReady: (ready) => commitModel({ update: ready }),
    setNetwork: (network) => commitModel({ network }),
    sendToWallet,
    clearSent: () => commitModel({ sent: null }),
    updatePolicy: (patch) => commitModel({ policy: { ...current().policy, ...patch } }),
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

  // At load: the stored record, then the URL's wishes, then the other windows. A page opened
  // in a state keeps that state, also where it is what the defaults already were (a page
  // opened running on no record): the next visit finds the same run.
  const patch = urlPatch(env.search, current(), opened);
  if (Object.keys(patch).length > 0 && !record.commit(patch)) keep(current());

  followOtherWindows(
    { channel: env.bridge, instanceId, onStorage: env.onStorage },
    {
      // a record from elsewhere is neither kept nor sent on
      receive: (model) => void record.receive(completeModel(model, pageNow())),
      sampleState(choice) {
        if (choice === 'update') commitModel({ update: !current().update });
        else applySampleState(choice);
      },
    },
  );

  return store;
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

/** GB of disk the disk-full remedy lends. */
export const moreDisk = 300;

/** The disk-full remedy offered wherever the node says its disk is full: lend more disk and restart. */
export function shareMoreDisk(): void {
  updatePolicy({ disk: moreDisk });
  startDiri();
}
