// The playground's step model and stage geometry, free of React: where the cursor stands,
// what is done, what has moved, and where every tile, link and packet is drawn.
import type { Agent, Scenario, ScenarioStep } from '../core/sample';
import type { Tone } from '../core/status';

/** How often the running cursor advances, in ms. */
export const stepPeriod = 1500;
/** How long a packet takes from sender to receiver: 0.7 of a step. */
export const packetMs = stepPeriod * 0.7;
/** The cursor the page opens on: three steps done, the fourth in flight. */
export const openingPosition = 3;
/** The stage width used until the stage is measured. */
export const fallbackWidth = 600;
export const stageHeight = 300;
/** How many completed steps the terminal lists. */
export const logRows = 5;

export interface Point {
  x: number;
  y: number;
}

export interface StepView {
  /** completed steps: min(position, L) */
  done: number;
  /** the step whose packet is in flight, when position < L */
  current: ScenarioStep | null;
}

/** The cursor's meaning for a scenario of `steps.length` steps. */
export function stepView(steps: readonly ScenarioStep[], position: number): StepView {
  const count = steps.length;
  const done = Math.max(0, Math.min(position, count));
  const current = position >= 0 && position < count ? (steps[position] ?? null) : null;
  return { done, current };
}

/** The timer's advance: a cycle of L + 2 positions, the last two holding the finished run. */
export function nextPosition(position: number, count: number): number {
  return (position + 1) % (count + 2);
}

/** A manual step: forward by one, never past the finished state and never wrapping. */
export function stepOnce(position: number, count: number): number {
  return Math.min(position + 1, count);
}

export interface Totals {
  /** ZU carried by the completed steps */
  moved: number;
  /** completed steps that carry a non-zero amount */
  payments: number;
}

const totalsCache = new Map<string, Totals>();

/** The head-up display's totals over the first `done` steps, kept per scenario and count. */
export function totalsAt(scenario: Scenario, done: number): Totals {
  const key = `${scenario.id}\u0000${done}`;
  const hit = totalsCache.get(key);
  if (hit) return hit;
  let moved = 0;
  let payments = 0;
  for (const step of scenario.steps.slice(0, Math.max(0, done))) {
    const amount = step.amount ?? 0;
    moved += amount;
    if (amount !== 0) payments += 1;
  }
  const totals = { moved, payments };
  totalsCache.set(key, totals);
  return totals;
}

/** Where an agent stands on a stage `width` wide and 300 high (40 px sides, 30 px top). */
export function agentPoint(agent: Pick<Agent, 'x' | 'y'>, width: number): Point {
  return { x: 40 + agent.x * (width - 80), y: 30 + agent.y * 230 };
}

/** The agents' points by id for a stage `width` wide. */
export function agentPoints(agents: readonly Agent[], width: number): Map<string, Point> {
  return new Map(agents.map((agent) => [agent.id, agentPoint(agent, width)]));
}

export interface Link {
  /** the agent that sent first between the pair */
  a: string;
  b: string;
}

const linksCache = new Map<string, readonly Link[]>();

/** One link per pair of agents that exchange any step, in order of first appearance. */
export function scenarioLinks(scenario: Scenario): readonly Link[] {
  const hit = linksCache.get(scenario.id);
  if (hit) return hit;
  const seen = new Set<string>();
  const links: Link[] = [];
  for (const { from, to } of scenario.steps) {
    if (from === to) continue;
    const key = from < to ? `${from}\u0000${to}` : `${to}\u0000${from}`;
    if (seen.has(key)) continue;
    seen.add(key);
    links.push({ a: from, b: to });
  }
  linksCache.set(scenario.id, links);
  return links;
}

/** Whether the step runs along the link, in either direction. */
export function linkLit(link: Link, step: ScenarioStep | null): boolean {
  if (!step) return false;
  return (step.from === link.a && step.to === link.b) || (step.from === link.b && step.to === link.a);
}

/** Whether the agent sends or receives the step. */
export function agentLit(agentId: string, step: ScenarioStep | null): boolean {
  return step !== null && (step.from === agentId || step.to === agentId);
}

/** The three faces of an agent's isometric tile, as polygon points relative to its point. */
export const tileFaces = {
  top: '0,-14 24,-2 0,10 -24,-2',
  left: '-24,-2 -24,6 0,18 0,10',
  right: '24,-2 24,6 0,18 0,10',
} as const;

/** The agent's label sits this far below its point. */
export const labelDrop = 36;

/**
 * The packet's centre `elapsed` ms after its step became current: a straight run from the
 * sender to the receiver, both raised by 2 px, over `packetMs`, then still at the receiver.
 */
export function packetPoint(from: Point, to: Point, elapsed: number): Point {
  const t = Math.max(0, Math.min(1, elapsed / packetMs));
  return { x: from.x + (to.x - from.x) * t, y: from.y - 2 + (to.y - from.y) * t };
}

/** The status square's tone for a step in the terminal. */
export function stepTone(step: ScenarioStep): Tone {
  if (step.status === '402' || step.status === 'counter') return 'warn';
  if (step.amount) return 'live';
  return 'idle';
}

export interface LogRow {
  /** the step's index in its scenario */
  index: number;
  step: ScenarioStep;
  latest: boolean;
}

/** The last five completed steps, oldest first; the newest is marked. */
export function logRowsAt(steps: readonly ScenarioStep[], done: number): LogRow[] {
  const end = Math.max(0, Math.min(done, steps.length));
  const start = Math.max(0, end - logRows);
  const rows: LogRow[] = [];
  for (let index = start; index < end; index++) {
    const step = steps[index];
    if (step) rows.push({ index, step, latest: index === end - 1 });
  }
  return rows;
}

/** Scenario numbers as shown in the list: 01, 02, … */
export const scenarioNumber = (index: number): string => String(index + 1).padStart(2, '0');
