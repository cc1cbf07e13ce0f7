// What the compact popover shows, worked out from the node model, the sample data and
// the clock. Pure functions only, so every text and state can be checked without a view.
import { formatAmount, formatClock, formatDuration } from '../core/format';
import {
  defaultPolicy,
  startStepStates,
  type DerivedFigures,
  type DiriModel,
  type Phase,
  type Sent,
  type StartStepState,
} from '../core/model';
import { sample } from '../core/sample';
import { phaseStatus, type Tone } from '../core/status';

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

/** Seconds of catching up still to go, never fewer than four. */
export function syncSecondsLeft(progress: number): number {
  return Math.max(4, Math.round((1 - progress) * 60));
}

export const syncPercent = (progress: number): number => Math.round(progress * 100);

// ---------------------------------------------------------------- starting steps

/** The labels of the start sequence's steps, as the popover names them. */
export const startSteps = ['Hardware checked', 'Connecting to core nodes', 'Loading your policy'] as const;

export function stepStates(progress: number): { label: string; state: StartStepState }[] {
  const states = startStepStates(progress);
  return startSteps.map((label, i) => ({ label, state: states[i] ?? 'waiting' }));
}

// ---------------------------------------------------------------- callouts

export interface Callout {
  tone: Extract<Tone, 'live' | 'warn' | 'bad'>;
  title: string | null;
  text: string;
}

/** The callout of a troubled or catching-up phase; null where the work wave or the steps show instead. */
export function calloutFor(model: DiriModel): Callout | null {
  const time = formatClock(model.since);
  switch (model.phase) {
    case 'syncing':
      return {
        tone: 'live',
        title: null,
        text: 'Jobs start once your node is in step with the network. It downloads only the ledger, a few hundred MB.',
      };
    case 'stopped':
      return {
        tone: 'bad',
        title: 'The node quit unexpectedly',
        text: `At ${time}. Running jobs were handed back; you were paid for every second delivered.`,
      };
    case 'diskfull':
      return {
        tone: 'warn',
        title: '250 GB of 250 GB used',
        text: 'Running jobs carry on. No new jobs that need disk until there is room.',
      };
    case 'offline':
      return {
        tone: 'warn',
        title: 'No internet connection',
        text: `Since ${time}. Jobs are held, not lost; the node reconnects by itself.`,
      };
    default:
      return null;
  }
}

/** Phases that show the seconds-of-work trace. */
export const showsWave = (phase: Phase): boolean => phase === 'running' || phase === 'standby' || phase === 'paused';

/** The right caption over the work wave. */
export const waveJobs = (phase: Phase): string => `${phase === 'running' ? sample.runningJobs.length : 0} jobs`;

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
  | { kind: 'ticker'; tone: Tone; status: string; detail: string; tick: number };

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
      return { kind: 'ticker', tone: item.status === 'Declined' ? 'idle' : 'live', ...item, tick };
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

const jobsSuffixed: readonly Phase[] = ['running', 'diskfull', 'standby', 'paused', 'stopped'];

/** The first two words of a duration: "3d 4h", "4h 12m" or "12m 05s". */
export const shortDuration = (seconds: number): string => formatDuration(seconds).split(' ').slice(0, 2).join(' ');

/** The three cells of a figures page. */
export function figureCells(page: number, model: DiriModel, figures: DerivedFigures): StatCell[] {
  const { phase } = model;
  const { earning, inStep } = phaseStatus[phase];
  const share = sample.share;
  switch (page) {
    case 1: {
      const disk = typeof model.policy.disk === 'number' ? model.policy.disk : defaultPolicy().disk;
      return [
        { caption: 'CPU', value: String(earning ? share.cpu.share : 0), suffix: `of ${share.cpu.total}` },
        { caption: 'Memory', value: String(earning ? share.memory.share : 0), suffix: 'GB' },
        { caption: 'Disk', value: String(phase === 'diskfull' ? 250 : share.disk.used), suffix: `/${disk} GB` },
      ];
    }
    case 2:
      return [
        { caption: 'This week', value: '52.7', suffix: 'ZU' },
        { caption: 'Uptime 30d', value: String(figures.uptimePct), suffix: '%' },
        { caption: 'Jobs today', value: '37', suffix: null },
      ];
    default:
      return [
        {
          caption: 'Jobs',
          value: String(earning ? sample.runningJobs.length : 0),
          suffix: jobsSuffixed.includes(phase) ? 'running' : null,
        },
        { caption: 'Uptime', value: inStep ? shortDuration(figures.upSecs) : '—', suffix: null },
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

export const connectedAgents = sample.mcpClients.filter((client) => client.connected).length;

export function mcpRow(model: DiriModel): McpRow {
  const serving = model.mcp && phaseStatus[model.phase].up;
  if (serving) return { serving, value: `${connectedAgents} agents connected`, url: `127.0.0.1:${sample.mcp.port}` };
  return { serving, value: model.mcp ? 'Waits for the node' : 'Off', url: null };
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
