import { describe, expect, test } from 'vitest';
import { sample, type Scenario } from '../../ui/core/sample';
import {
  agentPoint,
  agentPoints,
  linkLit,
  logRowsAt,
  nextPosition,
  packetMs,
  packetPoint,
  scenarioLinks,
  scenarioNumber,
  stepOnce,
  stepTone,
  stepView,
  totalsAt,
} from '../../ui/pages/playground-derive';

const scenario = (id: string): Scenario => {
  const found = sample.scenarios.find((s) => s.id === id);
  if (!found) throw new Error(`no scenario ${id}`);
  return found;
};
const payPerCall = scenario('pay-per-call');
const negotiation = scenario('negotiation');

describe('the step model', () => {
  test.each([
    // position, done, current step's status (null: no packet)
    [0, 0, 'GET'],
    [3, 3, '200'],
    [6, 6, '200'],
    [7, 7, null],
    [8, 7, null],
  ])('pay-per-call at position %i: %i done, current %s', (position, done, status) => {
    const view = stepView(payPerCall.steps, position);
    expect(view.done).toBe(done);
    expect(view.current?.status ?? null).toBe(status);
  });

  test('the opening cursor flies the fourth step from weather-api back to scout-1', () => {
    expect(stepView(payPerCall.steps, 3).current).toMatchObject({ from: 'weather-api', to: 'scout-1', status: '200' });
  });

  test.each([
    // steps, from, timer advance, manual step
    [7, 0, 1, 1],
    [7, 6, 7, 7],
    [7, 7, 8, 7],
    [7, 8, 0, 7],
    [3, 4, 0, 3],
  ])('with %i steps, from %i the timer goes to %i and Step to %i', (count, from, tick, step) => {
    expect(nextPosition(from, count)).toBe(tick);
    expect(stepOnce(from, count)).toBe(step);
  });

  test('one timer cycle visits L + 2 positions and comes back', () => {
    const seen: number[] = [];
    let p = 0;
    for (let i = 0; i < 9; i++) {
      seen.push(p);
      p = nextPosition(p, 7);
    }
    expect(seen).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8]);
    expect(p).toBe(0);
  });
});

describe('totals', () => {
  test.each([
    ['pay-per-call', 2, 0, 0],
    ['pay-per-call', 3, 1, 0.01],
    ['pay-per-call', 7, 2, 0.012],
    ['negotiation', 4, 0, 0],
    ['negotiation', 5, 1, 1.4],
    ['data-market', 5, 4, 0.032],
    ['supply-chain', 3, 2, 3.8],
    ['swarm-treasury', 4, 4, 1.55],
  ])('%s with %i done: %i payments, %f ZU moved', (id, done, payments, moved) => {
    const totals = totalsAt(scenario(id), done);
    expect(totals.payments).toBe(payments);
    expect(totals.moved).toBeCloseTo(moved, 9);
  });

  test('totals are kept per scenario and completed-step count', () => {
    expect(totalsAt(payPerCall, 5)).toBe(totalsAt(payPerCall, 5));
    expect(totalsAt(payPerCall, 5)).not.toBe(totalsAt(negotiation, 5));
  });
});

describe('the terminal rows', () => {
  test('none before the first step completes', () => {
    expect(logRowsAt(payPerCall.steps, 0)).toEqual([]);
  });

  test('at most the last five, oldest first, the newest marked', () => {
    const rows = logRowsAt(payPerCall.steps, 7);
    expect(rows.map((row) => row.index)).toEqual([2, 3, 4, 5, 6]);
    expect(rows.map((row) => row.latest)).toEqual([false, false, false, false, true]);
    expect(rows.at(-1)?.step).toMatchObject({ from: 'maps-api', status: '200' });
  });

  test('fewer rows while fewer steps are done', () => {
    expect(logRowsAt(negotiation.steps, 2).map((row) => [row.step.status, row.latest])).toEqual([
      ['offer', false],
      ['counter', true],
    ]);
  });

  test.each([
    ['402', undefined, 'warn'],
    ['counter', undefined, 'warn'],
    ['send', 0.01, 'live'],
    ['GET', undefined, 'idle'],
    ['200', undefined, 'idle'],
    ['accept', undefined, 'idle'],
  ] as const)('status %s with amount %s has the %s square', (status, amount, tone) => {
    const step = { from: 'a', to: 'b', status, detail: '' };
    expect(stepTone(amount === undefined ? step : { ...step, amount })).toBe(tone);
  });

  test.each([
    [0, '01'],
    [4, '05'],
  ])('scenario %i is numbered %s', (index, label) => {
    expect(scenarioNumber(index)).toBe(label);
  });
});

describe('stage geometry', () => {
  test.each([
    // x, y, width, point
    [0.2, 0.55, 600, { x: 144, y: 156.5 }],
    [0, 0, 600, { x: 40, y: 30 }],
    [1, 1, 600, { x: 560, y: 260 }],
    [0.5, 0.5, 1000, { x: 500, y: 145 }],
  ])('an agent at (%f, %f) on a %i px stage stands at %o', (x, y, width, point) => {
    const at = agentPoint({ x, y }, width);
    expect(at.x).toBeCloseTo(point.x, 9);
    expect(at.y).toBeCloseTo(point.y, 9);
  });

  test('points follow the stage width', () => {
    const narrow = agentPoints(payPerCall.agents, 600).get('weather-api');
    const wide = agentPoints(payPerCall.agents, 900).get('weather-api');
    expect(narrow?.x).toBeCloseTo(40 + 0.78 * 520, 9);
    expect(wide?.x).toBeCloseTo(40 + 0.78 * 820, 9);
    expect(wide?.y).toBe(narrow?.y);
  });

  test.each([
    ['pay-per-call', ['scout-1 weather-api', 'maps-api scout-1']],
    [
      'data-market',
      ['aggregator sensor:ldn', 'aggregator sensor:ffm', 'aggregator sensor:nyc', 'publisher aggregator'],
    ],
    ['negotiation', ['buyer supplier']],
    ['supply-chain', ['retailer warehouse', 'warehouse carrier', 'carrier retailer']],
    ['swarm-treasury', ['treasury robot-7', 'treasury scout-2', 'treasury builder', 'robot-7 builder']],
  ])('%s draws one link per pair, in order of first appearance', (id, links) => {
    expect(scenarioLinks(scenario(id)).map((link) => `${link.a} ${link.b}`)).toEqual(links);
  });

  test('links are kept per scenario', () => {
    expect(scenarioLinks(payPerCall)).toBe(scenarioLinks(payPerCall));
  });

  test('a link lights up for steps in either direction, and for no other', () => {
    const [weather, maps] = scenarioLinks(payPerCall);
    if (!weather || !maps) throw new Error('links missing');
    const lit = payPerCall.steps.map((step) => [linkLit(weather, step), linkLit(maps, step)]);
    expect(lit).toEqual([
      [true, false],
      [true, false],
      [true, false],
      [true, false],
      [false, true],
      [false, true],
      [false, true],
    ]);
    expect(linkLit(weather, null)).toBe(false);
  });

  test.each([
    // elapsed ms, expected centre
    [-10, { x: 100, y: 48 }],
    [0, { x: 100, y: 48 }],
    [packetMs / 2, { x: 250, y: 98 }],
    [packetMs, { x: 400, y: 148 }],
    [1500, { x: 400, y: 148 }],
  ])('%f ms after it appears the packet is at %o', (elapsed, point) => {
    const at = packetPoint({ x: 100, y: 50 }, { x: 400, y: 150 }, elapsed);
    expect(at.x).toBeCloseTo(point.x, 9);
    expect(at.y).toBeCloseTo(point.y, 9);
  });

  test('the packet takes 0.7 of a step', () => {
    expect(packetMs).toBe(1050);
  });
});
