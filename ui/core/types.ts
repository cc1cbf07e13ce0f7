// The phase names and the record of the simulated node with its derived figures, as types:
// a leaf of the core (it reads no more than the sample's names of networks and reaches), so
// the model, the phase table and the policy name these without importing one another.
import type { NetworkId, Reach } from './sample';

export const phases = [
  'firstrun',
  'starting',
  'syncing',
  'running',
  'standby',
  'paused',
  'stopped',
  'diskfull',
  'offline',
] as const;
export type Phase = (typeof phases)[number];

export interface Policy {
  contracts: boolean;
  images: boolean;
  rental: boolean;
  reach: Record<Reach, boolean>;
  /** cores lent */
  cpu: number;
  /** GB */
  memory: number;
  /** GB */
  disk: number;
  /** Mbit/s */
  bandwidth: number;
  gpu: string;
  hours: 'always' | 'night' | 'idle';
  /** ZU/s */
  minPay: number;
}

export interface Prefs {
  startAtLogin: boolean;
  keepRunningWhenClosed: boolean;
  autoUpdate: boolean;
  channel: 'stable' | 'beta';
  logLevel: 'info' | 'debug';
  keepLogsDays: number;
  autoSend: boolean;
  autoSendAt: number;
  notifyEarnings: boolean;
  syncOnly: boolean;
}

export interface Sent {
  amount: number;
  at: number;
}

export interface DiriModel {
  phase: Phase;
  since: number;
  progress: number;
  update: boolean;
  network: NetworkId;
  walletConnected: boolean;
  earnBase: number;
  earnAt: number;
  availBase: number;
  sent: Sent | null;
  policy: Policy;
  prefs: Prefs;
  pausedUntil: number | null;
  mcp: boolean;
}

export interface DerivedFigures {
  earned: number;
  available: number;
  rate: number;
  blocks: number;
  blocksBehind: number;
  peers: number;
  upSecs: number;
  uptimePct: number;
}
