// How every view speaks about the node: the words, tones and marks of each phase,
// and the labels of job kinds and network reaches.
import type { Phase } from './model';
import type { JobKind, Reach } from './sample';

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
}

export const phaseStatus: Readonly<Record<Phase, Readonly<PhaseStatus>>> = {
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
