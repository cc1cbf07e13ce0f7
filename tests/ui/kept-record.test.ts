// Random and hostile stored records, fed to the loader and to what the Overview and the
// popover derive from them: nothing throws, every field the loader keeps is of its type and
// within its range (the rest are the defaults), every figure is finite and within its
// range, and no text is longer than its place holds.
import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { formatAmount, formatClock, formatCount, formatDuration } from '../../ui/core/format';
import {
  completeModel,
  defaultModel,
  deriveFigures,
  earliestInstant,
  futureTolerance,
  maxAmount,
  phases,
  resumeHorizon,
  runningRate,
  storageKey,
  syncSpan,
  type DiriModel,
} from '../../ui/core/model';
import { nodeView } from '../../ui/core/node-view';
import { loadModel } from '../../ui/core/persistence';
import { machine, sample } from '../../ui/core/sample';
import { autoSendText, heroFigures, jobRows, shareMeters, statCells, syncFigure } from '../../ui/pages/overview-derive';
import { figureCells, rateText, splitEarned } from '../../ui/popover/derive';

const now = new Date(2026, 9, 14, 10, 30).getTime();
const day = 86_400_000;

// ---------------------------------------------------------------- records

/** Numbers as stored data can hold them, the hostile ones often. */
const anyNumber = fc.oneof(
  fc.double(),
  fc.constantFrom(0, -0, 1e308, -1e308, 1e300, -5_000_000, Number.MAX_SAFE_INTEGER, 8.64e15 + 1, 0.1 + 0.2),
  fc.integer(),
  fc.double({ min: -maxAmount * 2, max: maxAmount * 2 }),
);
/** Instants: plausible ones around `now`, far ones, and ones in the year 5138. */
const anyInstant = fc.oneof(
  fc.integer({ min: now - 400 * day, max: now + 2 * futureTolerance }),
  fc.constantFrom(0, -1, earliestInstant - 1, earliestInstant, now + futureTolerance, now + futureTolerance + 1),
  fc.constantFrom(Date.UTC(5138, 0, 1), 8.64e15, 8.64e15 + 1, -8.64e15),
  anyNumber,
);
const junk = fc.oneof(
  fc.string(),
  fc.constantFrom(null, true, false, 'yesterday', 'none', 'NaN', '', '__proto__'),
  fc.array(fc.integer(), { maxLength: 3 }),
  fc.dictionary(fc.string({ maxLength: 5 }), fc.integer(), { maxKeys: 3 }),
  anyNumber,
);
const either = <T>(good: fc.Arbitrary<T>) => fc.oneof({ weight: 3, arbitrary: good }, { weight: 1, arbitrary: junk });

const policyRecord = fc.record(
  {
    contracts: either(fc.boolean()),
    images: either(fc.boolean()),
    rental: either(fc.boolean()),
    reach: either(fc.record({ none: either(fc.boolean()), gateway: either(fc.boolean()), verified: either(fc.boolean()) }, { requiredKeys: [] })),
    cpu: either(fc.oneof(fc.integer({ min: -2, max: 40 }), anyNumber)),
    memory: either(fc.oneof(fc.integer({ min: -2, max: 80 }), anyNumber)),
    disk: either(fc.oneof(fc.integer({ min: -2, max: 2000 }), anyNumber)),
    bandwidth: either(fc.oneof(fc.integer({ min: -2, max: 2000 }), anyNumber)),
    gpu: either(fc.string({ maxLength: 10 })),
    hours: either(fc.constantFrom('always', 'night', 'idle', 'weekends')),
    minPay: either(anyNumber),
  },
  { requiredKeys: [] },
);
const prefsRecord = fc.record(
  {
    startAtLogin: either(fc.boolean()),
    keepRunningWhenClosed: either(fc.boolean()),
    autoUpdate: either(fc.boolean()),
    channel: either(fc.constantFrom('stable', 'beta', 'nightly')),
    logLevel: either(fc.constantFrom('info', 'debug', 'trace')),
    keepLogsDays: either(fc.oneof(fc.integer({ min: -2, max: 400 }), anyNumber)),
    autoSend: either(fc.boolean()),
    autoSendAt: either(fc.oneof(fc.integer({ min: -2, max: 200_000 }), anyNumber)),
    notifyEarnings: either(fc.boolean()),
    syncOnly: either(fc.boolean()),
  },
  { requiredKeys: [] },
);

/** A stored record: each field of its type and range, out of it, of another type or missing. */
const storedRecord = fc.record(
  {
    phase: either(fc.constantFrom(...phases, 'exploded', 42)),
    since: either(anyInstant),
    progress: either(fc.oneof(fc.double({ min: 0, max: 1 }), anyNumber)),
    update: either(fc.boolean()),
    network: either(fc.constantFrom('sim', 'testnet', 'mainnet', 'constructor', '__proto__')),
    walletConnected: either(fc.boolean()),
    earnBase: either(anyNumber),
    earnAt: either(anyInstant),
    availBase: either(anyNumber),
    sent: either(fc.oneof(fc.constant(null), fc.record({ amount: either(anyNumber), at: either(anyInstant) }, { requiredKeys: [] }))),
    policy: either(policyRecord),
    prefs: either(prefsRecord),
    pausedUntil: either(fc.oneof(fc.constant(null), anyInstant)),
    mcp: either(fc.boolean()),
    notes: fc.string(),
  },
  { requiredKeys: [] },
);

/** What a stored text can be: a record's JSON, a cut-off one, another JSON value, or none. */
const storedText = fc.oneof(
  { weight: 4, arbitrary: storedRecord.map((r) => JSON.stringify(r)) },
  { weight: 1, arbitrary: storedRecord.map((r) => JSON.stringify(r)).chain((t) => fc.nat(t.length).map((n) => t.slice(0, n))) },
  { weight: 1, arbitrary: fc.json() },
  { weight: 1, arbitrary: fc.string() },
  { weight: 1, arbitrary: fc.constantFrom('[]', 'null', '42', '"running"', '{', '', '['.repeat(100_000), '{"a":'.repeat(10_000)) },
);

// ---------------------------------------------------------------- what a loaded record holds

const inRange = (v: unknown, low: number, high: number) => typeof v === 'number' && Number.isFinite(v) && v >= low && v <= high;
const wholeIn = (v: unknown, low: number, high: number) => inRange(v, low, high) && Number.isInteger(v);

/** Every field of a loaded record is of its type and within its range at `at`. */
function assertKeepable(model: DiriModel, at: number) {
  expect(Object.keys(model).sort()).toEqual(Object.keys(defaultModel(at)).sort());
  expect(phases).toContain(model.phase);
  expect(Object.keys(sample.networks)).toContain(model.network);
  for (const instant of [model.since, model.earnAt]) {
    // a default instant is the defaults' own (the sample run began 3 days ago)
    expect(inRange(instant, Math.min(earliestInstant, at - 274_320_000), at + futureTolerance)).toBe(true);
  }
  expect(inRange(model.progress, 0, 1)).toBe(true);
  expect(inRange(model.earnBase, 0, maxAmount)).toBe(true);
  expect(inRange(model.availBase, 0, maxAmount)).toBe(true);
  for (const flag of [model.update, model.walletConnected, model.mcp]) expect(typeof flag).toBe('boolean');
  if (model.sent !== null) {
    expect(inRange(model.sent.amount, Number.MIN_VALUE, maxAmount)).toBe(true);
    expect(inRange(model.sent.at, earliestInstant, at + futureTolerance)).toBe(true);
  }
  if (model.pausedUntil !== null) expect(inRange(model.pausedUntil, earliestInstant, at + resumeHorizon)).toBe(true);
  const { policy, prefs } = model;
  for (const flag of [policy.contracts, policy.images, policy.rental, ...Object.values(policy.reach)])
    expect(typeof flag).toBe('boolean');
  expect(Object.keys(policy.reach).sort()).toEqual(['gateway', 'none', 'verified']);
  expect(wholeIn(policy.cpu, 1, machine.cores)).toBe(true);
  expect(wholeIn(policy.memory, 1, Math.max(32, machine.memory))).toBe(true);
  expect(wholeIn(policy.disk, 1, Math.max(800, machine.disk))).toBe(true);
  expect(wholeIn(policy.bandwidth, 1, Math.max(500, machine.bandwidth))).toBe(true);
  expect(inRange(policy.minPay, 0, 1000)).toBe(true);
  expect(typeof policy.gpu).toBe('string');
  expect(['always', 'night', 'idle']).toContain(policy.hours);
  expect(['stable', 'beta']).toContain(prefs.channel);
  expect(['info', 'debug']).toContain(prefs.logLevel);
  expect(wholeIn(prefs.keepLogsDays, 1, 365)).toBe(true);
  expect(wholeIn(prefs.autoSendAt, 1, 100_000)).toBe(true);
  for (const key of ['startAtLogin', 'keepRunningWhenClosed', 'autoUpdate', 'autoSend', 'notifyEarnings', 'syncOnly'] as const)
    expect(typeof prefs[key]).toBe('boolean');
}

const memory = (text: string | null) => ({ getItem: (key: string) => (key === storageKey ? text : null), setItem() {} });

describe('loading a stored record', () => {
  test('every field kept is of its type and range, and the loader never throws', () => {
    fc.assert(
      fc.property(storedText, (text) => {
        assertKeepable(loadModel(memory(text), now), now);
      }),
      { numRuns: 400 },
    );
  });

  test('a field that fails takes its default and the others are kept as stored', () => {
    fc.assert(
      fc.property(storedRecord, (stored) => {
        const loaded = completeModel(stored, now);
        const defaults = defaultModel(now);
        // a field laid over a record of good values stays exactly when it is good alone
        for (const key of Object.keys(defaults) as (keyof DiriModel)[]) {
          if (key === 'policy' || key === 'prefs' || !Object.hasOwn(stored, key)) continue;
          const alone = completeModel({ [key]: stored[key as keyof typeof stored] }, now)[key];
          expect(loaded[key]).toEqual(alone);
          expect([stored[key as keyof typeof stored], defaults[key]]).toContainEqual(loaded[key]);
        }
        expect(loaded).not.toHaveProperty('notes');
      }),
      { numRuns: 300 },
    );
  });

  test.each<[string, Record<string, unknown>, Partial<DiriModel>]>([
    ['an amount of 1e308', { earnBase: 1e308, availBase: 42 }, { earnBase: 3.4182, availBase: 42 }],
    ['a negative amount', { earnBase: -5_000_000, availBase: -1 }, { earnBase: 3.4182, availBase: 12.4031 }],
    ['amounts of 1e300', { availBase: 1e300, sent: { amount: 1e300, at: now } }, { availBase: 12.4031, sent: null }],
    ['the largest amounts', { earnBase: maxAmount, availBase: maxAmount }, { earnBase: maxAmount, availBase: maxAmount }],
    ['instants in the year 5138', { since: Date.UTC(5138, 0, 1), earnAt: Date.UTC(5138, 0, 1), phase: 'paused' }, { since: now - 274_320_000, earnAt: now, phase: 'paused' }],
    ['instants a moment ahead', { since: now + 1000, earnAt: now + futureTolerance }, { since: now + 1000, earnAt: now + futureTolerance }],
    ['instants before 2020', { since: earliestInstant - 1, sent: { amount: 1, at: 0 } }, { since: now - 274_320_000, sent: null }],
    ['a resume time ahead', { pausedUntil: now + 3 * 3_600_000 }, { pausedUntil: now + 3 * 3_600_000 }],
    ['a resume time that is no date', { pausedUntil: 8.64e15 + 1 }, { pausedUntil: null }],
    ['a progress past the end', { progress: 1.5, phase: 'syncing' }, { progress: 1, phase: 'syncing' }],
    ['wrong types', { phase: 42, since: 'yesterday', prefs: 'none' }, { phase: 'running', prefs: defaultModel(now).prefs }],
    ['a transfer of nothing', { sent: { amount: 0, at: now } }, { sent: null }],
  ])('%s', (_name, stored, expected) => {
    expect(completeModel(stored, now)).toMatchObject(expected);
  });

  test('policy and prefs numbers out of their ranges take their defaults, good ones stay', () => {
    const model = completeModel(
      { policy: { cpu: 1e300, memory: 4, disk: 2.5, bandwidth: -10, minPay: 1e9 }, prefs: { keepLogsDays: 30, autoSendAt: 1e308 } },
      now,
    );
    expect(model.policy).toEqual({ ...defaultModel(now).policy, memory: 4 });
    expect(model.prefs).toEqual({ ...defaultModel(now).prefs, keepLogsDays: 30 });
  });

  test('a record that fails as a whole falls back whole', () => {
    for (const text of ['[]', 'null', '42', '"running"', '{', '', '['.repeat(100_000), 'x'.repeat(1000)])
      expect(loadModel(memory(text), now)).toEqual(defaultModel(now));
  });
});

// ---------------------------------------------------------------- what the views show

/**
 * The most characters each text may have: what its place holds at the Overview's 1280 × 800
 * and the popover's 360 px, measured in Chromium with the interface's fonts (the popover's
 * headline holds "99,999.999999" and not "999,999.999999").
 */
const places = {
  popoverEarned: 13,
  popoverReady: 'ZU ready'.length + 12,
  popoverSent: 'Sent  ZU'.length + 9,
  popoverSend: 'Send  ZU?'.length + 9,
  rate: 'ZU/s'.length + 7,
  heroEarned: 13,
  overviewAvailable: 11,
  duration: 13,
  popoverDuration: 9,
  blocks: 11,
  peers: 2,
  meter: 28,
  autoSend: 'Auto-send at 100000 ZU · no fee'.length,
  clock: 5,
};

/** Page clocks: around now, far back to the earliest, and years ahead. */
const pageClock = fc.oneof(
  fc.integer({ min: now - day, max: now + 30 * day }),
  fc.integer({ min: earliestInstant, max: now + 5 * 365 * day }),
);

function checkViews(model: DiriModel, t: number) {
  const view = nodeView(model, t);
  const f = view.figures;
  for (const value of Object.values(f)) expect(Number.isFinite(value)).toBe(true);
  expect(inRange(f.earned, 0, maxAmount)).toBe(true);
  expect(inRange(f.available, 0, maxAmount)).toBe(true);
  expect([0, runningRate]).toContain(f.rate);
  expect(f.blocks).toBeGreaterThanOrEqual(0);
  expect(inRange(f.blocksBehind, 0, syncSpan)).toBe(true);
  expect(inRange(f.peers, 0, 14)).toBe(true);
  expect(f.upSecs).toBeGreaterThanOrEqual(0);

  const fits = (text: string, place: number) => expect(text.length, text).toBeLessThanOrEqual(place);
  // the popover
  const earned = splitEarned(f.earned);
  fits(earned.whole + earned.fraction, places.popoverEarned);
  fits(rateText(f.rate), places.rate);
  fits(`${formatAmount(f.available, 4)} ZU ready`, places.popoverReady);
  fits(`Send ${formatAmount(f.available, 2)} ZU?`, places.popoverSend);
  if (model.sent) fits(`Sent ${formatAmount(model.sent.amount, 2)} ZU`, places.popoverSent);
  for (const page of [0, 1, 2]) for (const cell of figureCells(page, model, view)) fits(cell.value, places.popoverDuration);
  // the Overview
  const [hero, rate] = heroFigures(view);
  fits(hero!.value, places.heroEarned);
  fits(`${rate!.value} ${rate!.unit}`, places.rate);
  fits(formatAmount(f.available, 4), places.overviewAvailable);
  const [uptime, blocks, peers] = statCells(model.phase, f);
  fits(uptime!.value, places.duration);
  fits(blocks!.value, places.blocks);
  fits(peers!.value, places.peers);
  for (const row of jobRows(view.jobs)) fits(row.running, places.duration);
  fits(syncFigure(view.sync, f.blocksBehind).blocksLeft, '48,000 blocks to go'.length);
  for (const meter of shareMeters(view, model.policy)) fits(meter.text, places.meter);
  fits(autoSendText(model.prefs), places.autoSend);
  for (const at of [model.since, model.pausedUntil ?? t]) fits(formatClock(at), places.clock);
}

describe('the figures and texts of any loaded record', () => {
  test('are finite, within their ranges and within their places, at any page clock', () => {
    fc.assert(
      fc.property(storedRecord, pageClock, (stored, t) => {
        checkViews(completeModel(stored, Math.min(t, now)), t);
      }),
      { numRuns: 500 },
    );
  });

  test('at the bounds: the largest balances, the oldest run, a clock years ahead', () => {
    const oldest = completeModel(
      { phase: 'running', earnBase: maxAmount, availBase: maxAmount, since: earliestInstant, earnAt: earliestInstant, sent: { amount: maxAmount, at: now } },
      now,
    );
    for (const t of [now, now + 5 * 365 * day]) checkViews(oldest, t);
    expect(deriveFigures(oldest, now).earned).toBe(maxAmount);
    // a clock set before the network began: no height below its first block
    expect(deriveFigures(completeModel({ phase: 'running' }, now), earliestInstant).blocks).toBe(0);
    expect(formatCount(deriveFigures(oldest, now).blocks).length).toBeLessThanOrEqual(places.blocks);
    expect(formatDuration(deriveFigures(oldest, now + 5 * 365 * day).upSecs).length).toBeLessThanOrEqual(places.duration);
  });
});
