// What the Jobs page says: the node's facts (core/node-view) and the sample set put into words.
import { formatAmount } from '../core/format';
import type { Phase } from '../core/model';
import type { JobAtWork } from '../core/node-view';
import { sample, type Offer, type RunningJob } from '../core/sample';

export type JobsTab = 'running' | 'offers' | 'history';

/** Seconds of escrow a running job keeps held ahead of the work done. */
export const escrowAheadSecs = 3600;

/** The tab the page opens on: "offers" and "history" name theirs, anything else opens the running jobs. */
export function openingTab(arg: string | null | undefined): JobsTab {
  return arg === 'offers' || arg === 'history' ? arg : 'running';
}

/** The running job the page opens on: the one the argument names, else the first. */
export function openingJob(arg: string | null | undefined, jobs: readonly RunningJob[] = sample.runningJobs): string {
  return jobs.find((job) => job.id === arg)?.id ?? jobs[0]?.id ?? '';
}

export interface EscrowFigures {
  /** seconds of work so far */
  seconds: number;
  /** ZU released to the node so far */
  released: number;
  /** ZU still held in escrow */
  held: number;
  /** how full the escrow bar is, 0–100 */
  fill: number;
}

export function escrowFigures({ job, seconds }: JobAtWork): EscrowFigures {
  const fill = seconds > 0 ? Math.min(100, (seconds / (seconds + escrowAheadSecs)) * 100) : 0;
  return { seconds, released: seconds * job.rate, held: escrowAheadSecs * job.rate, fill };
}

/** The labels of the three tabs, given the jobs running now. */
export function tabLabels(running: number, offers: number = sample.offers.length): Record<JobsTab, string> {
  return {
    running: `Running ${running}`,
    offers: `Offers ${offers}`,
    history: 'History',
  };
}

/** The single row of the running table while nothing runs. */
export function idleLine(phase: Phase): string {
  return `Nothing running while the node is ${phase === 'paused' ? 'paused' : 'not in step'}.`;
}

/** The reason beside a weighed offer. */
export function weighedReason(offer: Offer): string {
  return offer.verdict === 'accepted' ? 'Accepted · fits your policy' : `Declined · ${offer.why}`;
}

/** An amount at the page's four fraction digits. */
export const zu = (amount: number): string => formatAmount(amount, 4);
