import { describe, expect, test } from 'vitest';
import {
  canSend,
  completeModel,
  defaultModel,
  deriveFigures,
  isDiriOn,
  networkOf,
  nextLocalTime,
  phases,
  referenceInstant,
  samePlain,
  type DiriModel,
  type Phase,
} from '../../ui/core/model';
import type { NetworkId } from '../../ui/core/sample';

const at = (phase: Phase, patch: Partial<DiriModel> = {}): DiriModel => ({
  ...defaultModel(referenceInstant),
  phase,
  ...patch,
});

describe('derived figures', () => {
  const hour = 3_600_000;

  test.each([
    ['at the reference instant', at('running'), 0, 1_281_640],
    ['one block interval later', at('running'), 310, 1_281_641],
    ['just short of the next block', at('running'), 309, 1_281_640],
    ['before the reference instant', at('running'), -310, 1_281_639],
    ['slightly before it', at('running'), -1, 1_281_639],
    ['syncing at 0.62', at('syncing', { progress: 0.62 }), 0, 1_281_640 - 18_240],
    ['paused an hour ago, an hour on', at('paused', { since: referenceInstant }), hour, 1_281_640],
  ])('block height %s', (_, model, offset, blocks) => {
    expect(deriveFigures(model, referenceInstant + offset).blocks).toBe(blocks);
  });

  test('earnings grow at the running rate and stand still otherwise', () => {
    const running = deriveFigures(at('running'), referenceInstant + 3_600_000);
    expect(running.earned).toBeCloseTo(10.9782, 9);
    expect(running.available).toBeCloseTo(12.4031 + 7.56, 9);
    expect(running.rate).toBeCloseTo(0.0021, 12);
    expect(deriveFigures(at('diskfull'), referenceInstant + 1000).rate).toBeCloseTo(0.0021, 12);
    for (const phase of ['standby', 'paused', 'syncing', 'starting', 'stopped', 'offline', 'firstrun'] as const) {
      const f = deriveFigures(at(phase), referenceInstant + 3_600_000);
      expect([f.earned, f.available, f.rate]).toEqual([3.4182, 12.4031, 0]);
    }
    // a clock behind earnAt accrues nothing rather than subtracting
    expect(deriveFigures(at('running'), referenceInstant - 5000).earned).toBe(3.4182);
  });

  test.each([
    ['testnet', 'syncing', 0.62, 18_240, 8],
    ['sim', 'syncing', 0.62, 18_240, 4],
    ['testnet', 'running', 1, 0, 14],
    ['sim', 'standby', 1, 0, 6],
    ['testnet', 'starting', 0.55, 0, 2],
    ['testnet', 'paused', 1, 0, 0],
  ] as const)('%s %s at %s: %s behind, %s peers', (network, phase, progress, behind, peers) => {
    const f = deriveFigures(at(phase, { network, progress }), referenceInstant);
    expect(f.blocksBehind).toBe(behind);
    expect(f.peers).toBe(peers);
  });

  test('uptime counts the run in step only', () => {
    const since = referenceInstant - 90_500;
    expect(deriveFigures(at('standby', { since }), referenceInstant).upSecs).toBe(90.5);
    expect(deriveFigures(at('offline', { since }), referenceInstant).upSecs).toBe(0);
    expect(deriveFigures(at('offline'), referenceInstant).uptimePct).toBe(99.4);
  });

  test('the policy changes no figure', () => {
    const model = at('running');
    const lean = { ...model, policy: { ...model.policy, images: false, cpu: 2 } };
    expect(deriveFigures(lean, referenceInstant + 60_000)).toEqual(deriveFigures(model, referenceInstant + 60_000));
  });
});

test.each([
  [0, false],
  [0.0099, false],
  [0.009999999, false],
  [0.01, true],
  [12.4, true],
  [12.4031, true],
])('a balance of %f ZU can be sent: %s', (available, ok) => {
  expect(canSend(available)).toBe(ok);
});

test('an unknown network reads as the testnet', () => {
  expect(networkOf('sim').label).toBe('ZU Sim');
  expect(networkOf('mainnet' as NetworkId)).toBe(networkOf('testnet'));
});

describe('plain data compared', () => {
  test.each<[string, unknown, unknown, boolean]>([
    ['equal numbers', 1, 1, true],
    ['NaN and NaN', Number.NaN, Number.NaN, true],
    ['0 and -0', 0, -0, false],
    ['null and an empty record', null, {}, false],
    ['records field for field', { a: 1, b: { c: [1, 2] } }, { b: { c: [1, 2] }, a: 1 }, true],
    ['a nested difference', { a: 1, b: { c: [1, 2] } }, { a: 1, b: { c: [1, 3] } }, false],
    ['a missing field', { a: 1, b: undefined }, { a: 1, c: undefined }, false],
    ['a list and a record', [1], { 0: 1 }, false],
    ['two dates of one instant', new Date(5), new Date(5), false],
  ])('%s: %s', (_, a, b, same) => {
    expect(samePlain(a, b)).toBe(same);
    expect(samePlain(b, a)).toBe(same);
  });
});

test('the switch is on for the working phases', () => {
  expect(phases.filter(isDiriOn)).toEqual(['starting', 'syncing', 'running', 'standby', 'diskfull', 'offline']);
});

test('the next 18:00 is today when still ahead, else tomorrow', () => {
  const morning = new Date(2026, 11, 16, 9, 30).getTime();
  const evening = new Date(2026, 11, 16, 19, 0).getTime();
  expect(nextLocalTime(18, morning)).toBe(new Date(2026, 11, 16, 18, 0, 0, 0).getTime());
  expect(nextLocalTime(18, evening)).toBe(new Date(2026, 11, 17, 18, 0, 0, 0).getTime());
  expect(nextLocalTime(18, new Date(2026, 11, 16, 18, 0).getTime())).toBe(new Date(2026, 11, 16, 18, 0).getTime());
});

describe('completing a stored record', () => {
  const now = referenceInstant;

  test('lays stored fields over the defaults, completing policy and prefs field by field', () => {
    const model = completeModel({ phase: 'paused', policy: { cpu: 4 }, prefs: { syncOnly: true } }, now);
    expect(model.phase).toBe('paused');
    expect(model.policy).toEqual({ ...defaultModel(now).policy, cpu: 4 });
    expect(model.prefs).toEqual({ ...defaultModel(now).prefs, syncOnly: true });
    expect(model.mcp).toBe(false);
    expect(model.earnBase).toBe(3.4182);
  });

  test('policy and prefs fields of the wrong shape keep their defaults, good ones stay', () => {
    const model = completeModel(
      {
        policy: { cpu: 'lots', memory: 4, reach: 'all', hours: 'weekends', minPay: null, gpu: 7 },
        prefs: { keepLogsDays: 'NaN', autoSendAt: '25', channel: 'nightly', logLevel: 'debug', syncOnly: 1 },
      },
      now,
    );
    const defaults = defaultModel(now);
    expect(model.policy).toEqual({ ...defaults.policy, memory: 4 });
    expect(model.prefs).toEqual({ ...defaults.prefs, logLevel: 'debug' });
    const reach = completeModel({ policy: { reach: { gateway: false, verified: 'no' } } }, now).policy.reach;
    expect(reach).toEqual({ none: true, gateway: false, verified: true });
  });

  test.each([
    ['policy', 'lots'],
    ['prefs', [1, 2]],
    ['phase', 'exploded'],
    ['network', 'mainnet'],
    ['sent', { amount: 'ten' }],
    ['earnBase', 'NaN'],
    ['since', null],
    ['pausedUntil', 'soon'],
    ['mcp', 'yes'],
  ])('a %s of the wrong shape keeps its default', (key, value) => {
    const model = completeModel({ [key]: value }, now);
    expect(model[key as keyof DiriModel]).toEqual(defaultModel(now)[key as keyof DiriModel]);
  });
});
