// What the compact popover says: the node's facts (core/node-view), the record and the sample
// data put into words. Pure functions only, so every text and state can be checked without a view.
import { formatAmount, formatClock, formatDuration } from '../core/format';
import { startStepStates, type DiriModel, type Sent, type StartStepState } from '../core/model';
import type { NodeFacts, NodeView } from '../core/node-view';
import { sample } from '../core/sample';
import { phaseStatus, type PhaseStatus, type Tone } from '../core/status';

// ---------------------------------------------------------------- headline figure

/** The earned amount with six fraction digits, split at the point: "3" and ".418200". */
export function splitEarned(earned: number): { whole: string; fraction: string } {
  const text = formatAmount(earned, 6);
  const point = text.indexOf('.');
  return point < 0 ? { whole: text, fraction: '' } : { whole: text.slice(0, point), fraction: text.slice(point) };
}

/** The rate beside "Earned today": four digits while earning, a plain zero otherwise. */
export function rateText(rate: number): string {
  return rate > 0 ? `${formatAmount(rate, 4)} ZU/s` : '0 ZU/s';
}

// ---------------------------------------------------------------- starting steps

/** The labels of the start sequence's steps, as the popover names them. */
export const startSteps = ['Hardware checked', 'Connecting to core nodes', 'Loading your policy'] as const;

export function stepStates(progress: number): { label: string; state: StartStepState }[] {
  const states = startStepStates(progress);
  return startSteps.map((label, i) => ({ label, state: states[i] ?? 'waiting' }));
}

// ---------------------------------------------------------------- callouts

export interface Callout {
  tone: Tone;
  title: string | null;
  text: string;
}

/** The words of each phase's callout, given when it began and the disk in use. */
function calloutWords(model: Pick<DiriModel, 'phase' | 'since'>, disk: number): Omit<Callout, 'tone'> | null {
  const time = formatClock(model.since);
  switch (model.phase) {
    case 'syncing':
      return {
        title: null,
        text: 'Jobs start once your node is in step with the network. It downloads only the ledger, a few hundred MB.',
      };
    case 'stopped':
      return {
        title: 'The node quit unexpectedly',
        text: `At ${time}. Running jobs were handed back; you were paid for every second delivered.`,
      };
    case 'diskfull':
      return {
        title: `${disk} GB of ${disk} GB used`,
        text: 'Running jobs carry on. No new jobs that need disk until there is room.',
      };
    case 'offline':
      return {
        title: 'No internet connection',
        text: `Since ${time}. Jobs are held, not lost; the node reconnects by itself.`,
      };
    default:
      return null;
  }
}

/**
 * The callout of a troubled or catching-up phase, in the phase's tone; null where the work
 * wave or the steps show instead.
 */
export function calloutFor(model: Pick<DiriModel, 'phase' | 'since'>, facts: Pick<NodeFacts, 'use'>): Callout | null {
  const words = calloutWords(model, facts.use.disk);
  return words && { tone: phaseStatus[model.phase].tone, ...words };
}

/** Whether the status view shows the seconds-of-work trace: in a settled phase without trouble. */
export const showsWave = (status: Pick<PhaseStatus, 'settled' | 'troubled'>): boolean =>
  status.settled && !status.troubled;

/** The right caption over the work wave. */
export const waveJobs = (jobsRunning: number): string => `${jobsRunning} jobs`;

// ---------------------------------------------------------------- notice line

export const tickerPeriod = 2600;

export const tickerItems = [
  { status: 'Witness', detail: 'whisper-small · +30 s delivered' },
  { status: 'Released', detail: 'cdn-edge · 0.0240 ZU · final 0.3 s' },
  { status: 'Released', detail: 'whisper-small · 0.0390 ZU · final 0.3 s' },
  { status: 'Declined', detail: 'crawler-eu · asks direct network' },
  { status: 'Accepted', detail: 'uptime-probe · 0.0002 ZU/s' },
] as const;

/** How many ticker periods have passed since the epoch; never negative. */
export const tickerTick = (now: number, epoch: number): number => Math.floor(Math.max(0, now - epoch) / tickerPeriod);

export const tickerIndex = (now: number, epoch: number): number => tickerTick(now, epoch) % tickerItems.length;

export type Notice =
  | { kind: 'update'; tone: Tone; status: string; detail: string }
  | { kind: 'standby'; tone: Tone; status: string; detail: string }
  | { kind: 'paused'; tone: Tone; status: string; detail: string }
  | { kind: 'ticker'; tone: Tone; status: string; detail: string; tick: number; since: number };

/** The one-line notice: the first rule that applies, or none. */
export function noticeFor(model: DiriModel, now: number, epoch: number): Notice | null {
  if (model.update) {
    return { kind: 'update', tone: 'live', status: `Update ${sample.diri.update}`, detail: 'Restarts between jobs' };
  }
  switch (model.phase) {
    case 'standby':
      return { kind: 'standby', tone: 'still', status: 'In step', detail: 'taking no jobs · Settings' };
    case 'paused':
      return {
        kind: 'paused',
        tone: 'idle',
        status: 'Paused',
        detail:
          model.pausedUntil == null ? 'nothing shared' : `nothing shared · resumes ${formatClock(model.pausedUntil)}`,
      };
    case 'running': {
      const tick = tickerTick(now, epoch);
      const item = tickerItems[tick % tickerItems.length]!;
      // how long the item has shown: its line rises in over the first moments
      const since = Math.max(0, now - epoch) - tick * tickerPeriod;
      return { kind: 'ticker', tone: item.status === 'Declined' ? 'idle' : 'live', ...item, tick, since };
    }
    default:
      return null;
  }
}

// ---------------------------------------------------------------- figures pages

export const figurePages = ['Now', 'Sharing', 'Record'] as const;

export interface StatCell {
  caption: string;
  value: string;
  suffix: string | null;
}

/** The first two words of a duration: "3d 4h", "4h 12m" or "12m 05s". */
export const shortDuration = (seconds: number): string => formatDuration(seconds).split(' ').slice(0, 2).join(' ');

/** The three cells of a figures page. */
export function figureCells(page: number, model: Pick<DiriModel, 'policy'>, view: NodeView): StatCell[] {
  const { figures, use } = view;
  switch (page) {
    case 1:
      return [
        { caption: 'CPU', value: String(use.cpu), suffix: `of ${view.machine.cores}` },
        { caption: 'Memory', value: String(use.memory), suffix: 'GB' },
        { caption: 'Disk', value: String(use.disk), suffix: `/${model.policy.disk} GB` },
      ];
    case 2:
      return [
        { caption: 'This week', value: '52.7', suffix: 'ZU' },
        { caption: 'Uptime 30d', value: String(figures.uptimePct), suffix: '%' },
        { caption: 'Jobs today', value: '37', suffix: null },
      ];
    default:
      return [
        { caption: 'Jobs', value: String(view.jobsRunning), suffix: view.status.settled ? 'running' : null },
        { caption: 'Uptime', value: view.status.inStep ? shortDuration(figures.upSecs) : '—', suffix: null },
        { caption: 'Peers', value: String(Math.round(figures.peers)), suffix: null },
      ];
  }
}

// ---------------------------------------------------------------- agents server row

export interface McpRow {
  serving: boolean;
  value: string;
  url: string | null;
}

export function mcpRow(mcp: boolean, facts: Pick<NodeFacts, 'serving' | 'agentsConnected'>): McpRow {
  const { serving } = facts;
  if (serving) return { serving, value: `${facts.agentsConnected} agents connected`, url: `127.0.0.1:${sample.mcp.port}` };
  return { serving, value: mcp ? 'Waits for the node' : 'Off', url: null };
}

// ---------------------------------------------------------------- payout row

/** How long a transfer shows as just sent, and when the row clears it. */
export const justSentMs = 6000;

export type PayoutState = 'sent' | 'confirming' | 'ready';

export function payoutState(sent: Sent | null, now: number, confirming: boolean): PayoutState {
  if (sent && now - sent.at < justSentMs) return 'sent';
  return confirming ? 'confirming' : 'ready';
}

// ---------------------------------------------------------------- pausing

export const hourMs = 3_600_000;

/** "Pause for 1 hour": an hour from now. */
export const inAnHour = (now: number): number => now + hourMs;

/** "Pause until tomorrow": the next calendar day at 08:00:00.000 local time, whatever the hour now. */
export function tomorrowAtEight(now: number): number {
  const at = new Date(now);
  at.setDate(at.getDate() + 1);
  at.setHours(8, 0, 0, 0);
  return at.getTime();
}
