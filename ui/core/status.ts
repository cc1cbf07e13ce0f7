// The phase table: what each phase of the node means (earning, in step, on) and how every
// view speaks about it (words, tones, marks); and the labels of job kinds and network reaches.
// Every view reads these columns rather than listing phases of its own.
import type { JobKind, Reach } from './sample';
import { phases, type Phase } from './types';

/** Colour families; "live" (orange) is the default look. */
export type Tone = 'live' | 'idle' | 'still' | 'warn' | 'bad';

export interface PhaseStatus {
  /** the status word beside the status square, also the tray's label */
  tag: string;
  /** the word of the compact popover */
  short: string;
  tone: Tone;
  /** whether the status square pulses */
  pulse: boolean;
  /** a tone that replaces `tone` for the status square only */
  mark?: Tone;
  /** jobs run and escrow pays: the balances count up */
  earning: boolean;
  /** the node follows the network block by block; `since` is the start of this run */
  inStep: boolean;
  /** the on/off switches show on */
  on: boolean;
  /** neither paused nor stopped by its owner: the agent server serves */
  up: boolean;
  /** some of this computer is lent out */
  sharing: boolean;
  /** the start sequence is under way: the switches show busy */
  busy: boolean;
  /** something needs the owner (a banner, a callout, ways out), in the phase's tone */
  troubled: boolean;
  /** not on the way to another phase: the jobs the node runs are known, none or some */
  settled: boolean;
}

type Words = Pick<PhaseStatus, 'tag' | 'short' | 'tone' | 'pulse' | 'mark'>;
type Flag = Exclude<keyof PhaseStatus, keyof Words>;

const words: Readonly<Record<Phase, Words>> = {
  firstrun: { tag: 'Not set up', short: 'Not set up', tone: 'idle', pulse: false },
  starting: { tag: 'Starting', short: 'Starting', tone: 'live', pulse: true },
  syncing: { tag: 'Syncing', short: 'Syncing', tone: 'live', pulse: true },
  running: { tag: 'Earning', short: 'Running', tone: 'live', pulse: false },
  standby: { tag: 'Standby', short: 'Standby', tone: 'idle', pulse: false, mark: 'still' },
  paused: { tag: 'Paused', short: 'Paused', tone: 'idle', pulse: false },
  stopped: { tag: 'Stopped', short: 'Stopped', tone: 'bad', pulse: false },
  diskfull: { tag: 'Disk full', short: 'Disk full', tone: 'warn', pulse: false },
  offline: { tag: 'Offline', short: 'Offline', tone: 'warn', pulse: true },
};

const allBut = (...left: Phase[]): Phase[] => phases.filter((phase) => !left.includes(phase));

/** The phases in which each flag holds. */
const flagPhases: Readonly<Record<Flag, readonly Phase[]>> = {
  earning: ['running', 'diskfull'],
  inStep: ['running', 'diskfull', 'standby'],
  on: allBut('firstrun', 'paused', 'stopped'),
  up: allBut('paused', 'stopped'),
  sharing: allBut('paused', 'stopped', 'standby'),
  busy: ['starting', 'syncing'],
  troubled: ['stopped', 'diskfull', 'offline'],
  settled: ['running', 'standby', 'paused', 'stopped', 'diskfull'],
};

function row(phase: Phase): PhaseStatus {
  const flags = Object.fromEntries(
    Object.entries(flagPhases).map(([flag, holds]) => [flag, holds.includes(phase)]),
  ) as Record<Flag, boolean>;
  return Object.freeze({ ...words[phase], ...flags });
}

export const phaseStatus: Readonly<Record<Phase, Readonly<PhaseStatus>>> = Object.freeze(
  Object.fromEntries(phases.map((phase) => [phase, row(phase)])) as Record<Phase, PhaseStatus>,
);

export const kindLabels: Readonly<Record<JobKind, string>> = {
  contract: 'Contract',
  image: 'Image',
  rental: 'Rental',
};

export const reachLabels: Readonly<Record<Reach, string>> = {
  none: 'No network',
  gateway: 'ZU gateway',
  verified: 'Verified only',
};

/**
 * The `data-tone` value of small tone-carrying elements (status square, tag):
 * absent for the default "live" look, the tone's name otherwise.
 */
export function toneAttr(tone: Tone): Exclude<Tone, 'live'> | undefined {
  return tone === 'live' ? undefined : tone;
}
