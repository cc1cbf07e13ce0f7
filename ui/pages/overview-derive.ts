// What the Overview page says: the node's facts (core/node-view), the record and the sample
// data put into words. Pure functions only: every text and figure is testable without a view.
import { formatAmount, formatClock, formatCount, formatDuration } from '../core/format';
import {
  networkOf,
  startStepStates,
  type DerivedFigures,
  type DiriModel,
  type Phase,
  type Policy,
  type Prefs,
  type StartStepState,
} from '../core/model';
import type { JobAtWork, NodeFacts, NodeView, SyncFacts } from '../core/node-view';
import { machine, sample, type JobKind, type Movement } from '../core/sample';
import { phaseStatus, reachLabels, type Tone } from '../core/status';

// ---------------------------------------------------------------- look

/** The look of the art and the wave: lit while earning, red when stopped, grey otherwise. */
export function visualState(phase: Phase): Tone {
  const status = phaseStatus[phase];
  if (status.earning) return 'live';
  return status.tone === 'bad' ? 'bad' : 'idle';
}

// ---------------------------------------------------------------- headline

export interface Headline {
  /** the coloured opening of the title, possibly empty */
  accent: string;
  /** how the opening is coloured */
  accentTone: 'orange' | 'neg' | null;
  /** the rest of the title */
  rest: string;
  line: string;
}

const plain = (title: string, line: string): Headline => ({ accent: '', accentTone: null, rest: title, line });

export function phaseHeadline(
  model: Pick<DiriModel, 'phase' | 'network' | 'pausedUntil'>,
  facts: Pick<NodeFacts, 'jobsRunning'>,
): Headline {
  const network = networkOf(model.network).label;
  switch (model.phase) {
    case 'running':
      return {
        accent: 'Earning',
        accentTone: 'orange',
        rest: ` on ${network}.`,
        line:
          `${facts.jobsRunning} jobs running. ` +
          'Paid for every second of work from escrow, each payment final in 0.3 s.',
      };
    case 'starting':
      return plain(
        'Starting.',
        'Checking your hardware and connecting to the core nodes in London, Frankfurt and New York.',
      );
    case 'syncing':
      return plain(
        'Catching up.',
        'Your node is downloading the ledger. Jobs start as soon as it is in step with the network.',
      );
    case 'paused': {
      const resume =
        model.pausedUntil != null ? `Resumes at ${formatClock(model.pausedUntil)}` : 'Resumes when you turn it on';
      return plain('Paused.', `Nothing on this computer is shared. ${resume}, or start it now.`);
    }
    case 'standby':
      return plain(
        'In step. No jobs.',
        'Your node follows the network and checks blocks, but takes no jobs: nothing of this computer is lent out.',
      );
    case 'stopped':
      return {
        accent: 'Stopped.',
        accentTone: 'neg',
        rest: '',
        line: 'Nothing is running and nothing is shared until you restart it.',
      };
    case 'diskfull':
      return plain('Disk full.', 'Running jobs carry on. New jobs that need disk wait until there is room.');
    case 'offline':
      return plain('Offline.', 'No internet connection. The node reconnects by itself; jobs are held, not lost.');
    case 'firstrun':
      return plain('Not set up.', 'Finish the setup to start your node.');
  }
}

// ---------------------------------------------------------------- low block

export interface SyncFigure {
  percent: number;
  /** the bar's filled width, in percent */
  fill: number;
  blocksLeft: string;
  timeLeft: string;
}

export function syncFigure(sync: SyncFacts, blocksBehind: number): SyncFigure {
  return {
    percent: sync.percent,
    fill: sync.fill,
    blocksLeft: `${formatCount(blocksBehind)} blocks to go`,
    timeLeft: `about ${sync.secondsLeft} s left`,
  };
}

export interface HeroFigure {
  caption: string;
  value: string;
  unit: string;
  /** orange */
  hot: boolean;
  dim: boolean;
}

export function heroFigures(view: Pick<NodeView, 'figures' | 'status' | 'jobsRunning'>): HeroFigure[] {
  const { figures } = view;
  const { earning } = view.status;
  return [
    { caption: 'Earned today', value: formatAmount(figures.earned, 6), unit: 'ZU', hot: false, dim: !earning },
    { caption: 'Rate now', value: formatAmount(figures.rate, 4), unit: 'ZU/s', hot: earning, dim: !earning },
    { caption: 'Jobs running', value: String(view.jobsRunning), unit: '', hot: false, dim: false },
  ];
}

export interface StartupStep {
  number: string;
  label: string;
  state: StartStepState;
  caption: string;
}

/** The start sequence's steps as the page names them, with the detail each shows once done. */
const startupPlan = [
  {
    number: '01',
    label: 'Hardware checked',
    detail: () => `ZU Benchmark · ${machine.cores} cores · ${machine.memory} GB`,
  },
  {
    number: '02',
    label: 'Core nodes',
    detail: (progress: number) => `${Math.min(3, Math.floor(progress * 4))} of 3 connected`,
  },
  { number: '03', label: 'Your policy', detail: () => 'diri.policy loaded' },
] as const;

const stepCaptions: Record<Exclude<StartStepState, 'done'>, string> = { active: 'working…', waiting: 'waiting' };

export function startupSteps(progress: number): StartupStep[] {
  const states = startStepStates(progress);
  return startupPlan.map((step, n) => {
    const state = states[n] ?? 'waiting';
    return {
      number: step.number,
      label: step.label,
      state,
      caption: state === 'done' ? step.detail(progress) : stepCaptions[state],
    };
  });
}

// ---------------------------------------------------------------- wave

export const waveHeight = 54;

export function waveCaption(model: Pick<DiriModel, 'phase' | 'since'>): string {
  if (phaseStatus[model.phase].earning) return 'now';
  if (model.phase === 'paused') return `paused ${formatClock(model.since)}`;
  return '';
}

export const waveSegments = (width: number): number => Math.max(60, Math.floor(width / 5));

/** One segment per second of the page clock. */
export const waveOffset = (now: number): number => Math.floor(now / 1000);

// ---------------------------------------------------------------- side column

export function autoSendText(prefs: Pick<Prefs, 'autoSend' | 'autoSendAt'>): string {
  return `${prefs.autoSend ? `Auto-send at ${prefs.autoSendAt} ZU` : 'Auto-send off'} · no fee`;
}

export interface Meter {
  name: string;
  used: number;
  shared: number;
  total: number;
  text: string;
  full: boolean;
}

export function shareMeters(
  facts: Pick<NodeFacts, 'status' | 'use' | 'diskFull' | 'machine'>,
  policy: Pick<Policy, 'cpu' | 'memory' | 'disk' | 'bandwidth'>,
): Meter[] {
  const { use, machine: size } = facts;
  const { sharing } = facts.status;
  return [
    {
      name: 'CPU',
      used: use.cpu,
      shared: sharing ? policy.cpu : 0,
      total: size.cores,
      text: `${use.cpu} of ${policy.cpu} cores`,
      full: false,
    },
    {
      name: 'Memory',
      used: use.memory,
      shared: sharing ? policy.memory : 0,
      total: size.memory,
      text: `${use.memory} of ${policy.memory} GB`,
      full: false,
    },
    {
      name: 'Disk',
      used: use.disk,
      shared: policy.disk,
      total: size.disk,
      text: `${use.disk} of ${policy.disk} GB`,
      full: facts.diskFull,
    },
    {
      name: 'Bandwidth',
      used: use.bandwidth,
      shared: sharing ? policy.bandwidth : 0,
      total: size.bandwidth,
      text: `${use.bandwidth} of ${policy.bandwidth} Mbit/s`,
      full: false,
    },
  ];
}

// ---------------------------------------------------------------- stats strip

export interface StatCell {
  caption: string;
  value: string;
  sub: string;
}

export function statCells(phase: Phase, figures: DerivedFigures): StatCell[] {
  const { inStep } = phaseStatus[phase];
  return [
    { caption: 'Uptime', value: inStep ? formatDuration(figures.upSecs) : '—', sub: 'this run' },
    {
      caption: 'Blocks',
      value: formatCount(figures.blocks),
      sub: phase === 'syncing' ? 'catching up' : inStep ? 'in step' : 'last seen',
    },
    { caption: 'Peers', value: String(Math.round(figures.peers)), sub: '3 core nodes' },
    { caption: 'Jobs today', value: '37', sub: '4 declined' },
    { caption: 'This week', value: '52.70', sub: 'ZU earned' },
  ];
}

// ---------------------------------------------------------------- running jobs

export interface JobRow {
  id: string;
  name: string;
  kind: JobKind;
  reach: string;
  rate: string;
  running: string;
  earned: string;
}

export function jobRows(jobs: readonly JobAtWork[]): JobRow[] {
  return jobs.map(({ job, seconds }) => ({
    id: job.id,
    name: job.name,
    kind: job.kind,
    reach: reachLabels[job.reach],
    rate: formatAmount(job.rate, 4),
    running: formatDuration(seconds),
    earned: formatAmount(Math.max(0, seconds) * job.rate, 4),
  }));
}

export function emptyJobsText(phase: Phase): string {
  switch (phase) {
    case 'paused':
      return 'No jobs while paused.';
    case 'standby':
      return 'Taking no jobs (Settings: stay synced, take no jobs).';
    case 'syncing':
    case 'starting':
      return 'Jobs start once your node is in step.';
    default:
      return 'No jobs running.';
  }
}

// ---------------------------------------------------------------- latest payments

export interface PaymentRow {
  id: string;
  label: string;
  amount: string;
  sent: boolean;
}

export function paymentRows(movements: readonly Movement[] = sample.movements): PaymentRow[] {
  return movements.slice(0, 4).map((m) => ({
    id: m.id,
    label: m.label,
    amount: m.amount > 0 ? `+${formatAmount(m.amount, 4)}` : `\u2212${formatAmount(Math.abs(m.amount), 4)}`,
    sent: m.what === 'sent',
  }));
}
