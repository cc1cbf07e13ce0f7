// The node model: the record of the simulated node, its defaults, and everything
// that is derived from it and the clock. Pure functions only; the store lives in store.ts,
// the record's types in types.ts.
import { machine, sample, type NetworkId } from './sample';
import { hoursChoices } from './policy';
import { phaseStatus } from './status';
import { phases, type DerivedFigures, type DiriModel, type Phase, type Policy, type Prefs } from './types';

export { phases } from './types';
export type { DerivedFigures, DiriModel, Phase, Policy, Prefs, Sent } from './types';

/** ZU/s while earning: the sum of the running sample jobs' rates. */
export const runningRate = sample.runningJobs.reduce((sum, job) => sum + job.rate, 0);
/** 2026-10-12 07:00:00 UTC, when the network stood at referenceHeight. */
export const referenceInstant = Date.UTC(2026, 9, 12, 7, 0, 0);
export const referenceHeight = 1_281_640;
export const blockInterval = 310;
export const syncSpan = 48_000;
export const uptimePct = 99.4;
export const storageKey = 'zu-node-prototype:v1';
export const stateEvent = 'zu-node:state';
export const sampleStateEvent = 'zu-node:sample-state';
export const startTick = 120;

/** 3 days 4 h 12 min: how long a sample run has been going. */
export const sampleRunAge = 274_320_000;
/** 23 min: how long other sample phases have lasted. */
export const samplePhaseAge = 1_380_000;
export const defaultEarnBase = 3.4182;
export const defaultAvailBase = 12.4031;

export const isPhase = (value: unknown): value is Phase =>
  typeof value === 'string' && (phases as readonly string[]).includes(value);

export function defaultPolicy(): Policy {
  return {
    contracts: true,
    images: true,
    rental: false,
    reach: { none: true, gateway: true, verified: true },
    cpu: 8,
    memory: 16,
    disk: 250,
    bandwidth: 100,
    gpu: 'none',
    hours: 'always',
    minPay: 0.0005,
  };
}

/**
 * The preferences of a fresh record. A shell run from its build folder is not enrolled at
 * login until the user turns the switch on: the checkout may move or be deleted.
 */
export function defaultPrefs(fromBuildFolder: boolean = false): Prefs {
  return {
    startAtLogin: !fromBuildFolder,
    keepRunningWhenClosed: true,
    autoUpdate: true,
    channel: 'stable',
    logLevel: 'info',
    keepLogsDays: 14,
    autoSend: false,
    autoSendAt: 25,
    notifyEarnings: false,
    syncOnly: false,
  };
}

export function defaultModel(now: number = Date.now(), fromBuildFolder: boolean = false): DiriModel {
  return {
    phase: 'running',
    since: now - sampleRunAge,
    progress: 1,
    update: false,
    network: 'testnet',
    walletConnected: true,
    earnBase: defaultEarnBase,
    earnAt: now,
    availBase: defaultAvailBase,
    sent: null,
    policy: defaultPolicy(),
    prefs: defaultPrefs(fromBuildFolder),
    pausedUntil: null,
    mcp: false,
  };
}

/** The progress a phase is shown at when it is set directly. */
export const phaseProgress = (phase: Phase): number =>
  phase === 'syncing' ? 0.62 : phase === 'starting' ? 0.55 : 1;

export const isDiriOn = (phase: Phase): boolean => phaseStatus[phase].on;

/** A network's facts; an unknown network reads as the testnet. */
export const networkOf = (network: NetworkId) => sample.networks[network] ?? sample.networks.testnet;

/** The smallest balance the views offer to send. */
export const sendMinimum = 0.01;

export const canSend = (available: number): boolean => available >= sendMinimum;

/** The `progress` from which each of the start sequence's three steps is done. */
export const startThresholds = [0.25, 0.75, 1] as const;

export type StartStepState = 'done' | 'active' | 'waiting';

/**
 * The state of each start step at `progress`: done from its threshold on; active when not
 * done and either the first step or the one after a done step; waiting otherwise.
 */
export function startStepStates(progress: number): StartStepState[] {
  return startThresholds.map((at, i) => {
    if (progress >= at) return 'done';
    const previous = startThresholds[i - 1];
    return previous === undefined || progress >= previous ? 'active' : 'waiting';
  });
}

export const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * Whether two values are the same plain data: identical, or records and lists whose entries
 * are the same plain data. Anything else (a date, a map) is the same only as itself.
 */
export function samePlain(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  const list = Array.isArray(a);
  if (list !== Array.isArray(b) || (!list && !(isRecord(a) && isRecord(b)))) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  return (
    keys.length === Object.keys(right).length &&
    keys.every((key) => Object.hasOwn(right, key) && samePlain(left[key], right[key]))
  );
}

/** An object made by a literal: not a list, not an instance of some class. */
function isRecord(value: unknown): value is Record<string, unknown> {
  if (!isPlainObject(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

// ---------------------------------------------------------------- what a record may hold

/**
 * The most ZU an amount of the record may be (`earnBase`, `availBase`, a transfer), and
 * where the derived balances stop. A node earning without a pause at `runningRate`
 * (0.0021 ZU/s) earns about 66,000 ZU a year, and what it holds ready goes to the wallet
 * long before (auto-send, or a send by hand); 99,999 ZU is a year and a half of earning
 * with nothing sent, and the most that the popover's headline shows whole with its six
 * fraction digits at 360 px ("99,999.000000"; "999,999.999999" runs out of it).
 */
export const maxAmount = 99_999;
/**
 * The earliest instant a record may hold: 2020-01-01, years before any node of the network
 * ran. An older one is a clock or a record gone wrong, and an uptime counted from it would
 * not read in its place.
 */
export const earliestInstant = Date.UTC(2020, 0, 1);
/**
 * How far past the page's clock a kept instant (when a phase began, when accrual last
 * settled, when a transfer went out) may lie: a small step back of the clock since it was
 * written (a time sync). One further ahead was written by a clock gone wrong.
 */
export const futureTolerance = 5 * 60_000;
/** The latest a resume time may lie ahead: the app sets at most tomorrow's 18:00. */
export const resumeHorizon = 400 * 86_400_000;

const within = (value: unknown, low: number, high: number): value is number =>
  isNumber(value) && value >= low && value <= high;
const whole = (value: unknown, low: number, high: number): value is number =>
  within(value, low, high) && Number.isInteger(value);

/** A kept instant: since the earliest one, and not ahead of `now` beyond the tolerance. */
export const isKeptInstant = (value: unknown, now: number): value is number =>
  within(value, earliestInstant, now + futureTolerance);

/** An amount of the record: from zero to `maxAmount`. */
export const isAmount = (value: unknown): value is number => within(value, 0, maxAmount);

/**
 * The ranges of the numbers of `policy` and `prefs`: at least what the Settings page's
 * controls can set, and no more than the machine has or a text of the views can show.
 */
const numberRanges: Record<string, (value: unknown) => boolean> = {
  cpu: (v) => whole(v, 1, machine.cores),
  memory: (v) => whole(v, 1, Math.max(32, machine.memory)),
  disk: (v) => whole(v, 1, Math.max(800, machine.disk)),
  bandwidth: (v) => whole(v, 1, Math.max(500, machine.bandwidth)),
  // ZU/s: far above what any offer pays (the running jobs pay 0.0021 together)
  minPay: (v) => within(v, 0, 1000),
  keepLogsDays: (v) => whole(v, 1, 365),
  autoSendAt: (v) => whole(v, 1, 100_000),
};

/** The values an enumerated field of `policy` or `prefs` may take. */
const choices: Record<string, readonly string[]> = {
  hours: hoursChoices.map((choice) => choice.value),
  channel: ['stable', 'beta'],
  logLevel: ['info', 'debug'],
};

/** Is this stored value usable for a plain field whose default is `fallback`? Only the shape is checked. */
function fitsPlain(key: string, value: unknown, fallback: unknown): boolean {
  if (Object.hasOwn(choices, key)) return typeof value === 'string' && choices[key]!.includes(value);
  if (typeof fallback === 'number') return Object.hasOwn(numberRanges, key) ? numberRanges[key]!(value) : isNumber(value);
  return typeof value === typeof fallback;
}

/** Is this stored value usable for the field at `now`: of its type and within its range? */
function fits(key: keyof DiriModel, value: unknown, fallback: unknown, now: number): boolean {
  switch (key) {
    case 'phase':
      return isPhase(value);
    case 'network':
      return typeof value === 'string' && Object.hasOwn(sample.networks, value);
    case 'since':
    case 'earnAt':
      return isKeptInstant(value, now);
    case 'progress':
      return within(value, 0, 1);
    case 'earnBase':
    case 'availBase':
      return isAmount(value);
    case 'sent':
      return (
        value === null ||
        (isPlainObject(value) && isAmount(value.amount) && value.amount > 0 && isKeptInstant(value.at, now))
      );
    case 'pausedUntil':
      return value === null || within(value, earliestInstant, now + resumeHorizon);
    default:
      return fitsPlain(key, value, fallback);
  }
}

/** A stored record of known fields (`policy`, `prefs`, `reach`) completed field by field from its defaults. */
function completeFields<T extends object>(stored: unknown, defaults: T): T {
  if (!isPlainObject(stored)) return defaults;
  const out: Record<string, unknown> = {};
  for (const [key, fallback] of Object.entries(defaults)) {
    const value = Object.hasOwn(stored, key) ? stored[key] : undefined;
    if (isPlainObject(fallback)) out[key] = completeFields(value, fallback);
    else out[key] = fitsPlain(key, value, fallback) ? value : fallback;
  }
  return out as T;
}

/**
 * The defaults with a stored or received record laid over them. A field whose value is not
 * of its type or out of its range keeps its default and the others stay, so bad data never
 * reaches a view; `policy` and `prefs` are completed field by field, since every view reads
 * each of their fields. Fields the record does not know are left out.
 */
export function completeModel(
  stored: Record<string, unknown>,
  now: number = Date.now(),
  fromBuildFolder: boolean = false,
): DiriModel {
  const model = defaultModel(now, fromBuildFolder);
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(model) as (keyof DiriModel)[]) {
    const value = Object.hasOwn(stored, key) ? stored[key] : undefined;
    if (key === 'policy' || key === 'prefs') out[key] = completeFields(value, model[key]);
    else out[key] = value !== undefined && fits(key, value, model[key], now) ? value : model[key];
  }
  return out as unknown as DiriModel;
}

/** Today at `hour`:00 local time, or tomorrow when that has passed. */
export function nextLocalTime(hour: number, now: number = Date.now()): number {
  const at = new Date(now);
  at.setHours(hour, 0, 0, 0);
  if (at.getTime() < now) at.setDate(at.getDate() + 1);
  return at.getTime();
}

const balance = (amount: number): number => (amount > 0 ? Math.min(maxAmount, amount) : 0);

export function deriveFigures(model: DiriModel, t: number): DerivedFigures {
  const { earning, inStep: stepping } = phaseStatus[model.phase];
  const accrued = earning ? Math.max(0, (t - model.earnAt) / 1000) : 0;
  const height = referenceHeight + Math.floor((t - referenceInstant) / blockInterval);
  const syncing = model.phase === 'syncing';
  const progress = Math.min(1, Math.max(0, model.progress));
  const behind = syncing ? Math.floor((1 - progress) * syncSpan) : 0;
  const networkPeers = networkOf(model.network).peers;

  let blocks: number;
  if (stepping) blocks = height;
  else if (syncing) blocks = Math.floor(height - (1 - progress) * syncSpan);
  else blocks = height - Math.floor((t - model.since) / blockInterval);

  let peers = 0;
  if (stepping) peers = networkPeers;
  else if (syncing) peers = Math.max(3, Math.round(networkPeers * 0.6));
  else if (model.phase === 'starting') peers = Math.round(3 * progress);

  // held to their ranges whatever the record and the clock say: a balance within
  // [0, maxAmount], no height below the network's first block, no span below zero
  return {
    earned: balance(model.earnBase + accrued * runningRate),
    available: balance(model.availBase + accrued * runningRate),
    rate: earning ? runningRate : 0,
    blocks: Math.max(0, blocks),
    blocksBehind: behind,
    peers,
    upSecs: stepping ? Math.max(0, (t - model.since) / 1000) : 0,
    uptimePct,
  };
}

/** The balances as of `now`, to lay over any change that stops or restarts accrual. */
export function settleEarnings(
  model: DiriModel,
  now: number,
): Pick<DiriModel, 'earnBase' | 'availBase' | 'earnAt'> {
  const figures = deriveFigures(model, now);
  return { earnBase: figures.earned, availBase: figures.available, earnAt: now };
}
