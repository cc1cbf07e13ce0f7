// The node as the views see it: every fact that follows from the record and the clock and
// that more than one view shows. Views read their facts here and only put them into words.
// Pure functions only; `nodeFacts` is what the record alone says, `nodeView` adds the clock.
import { canSend, deriveFigures, type DerivedFigures, type DiriModel } from './model';
import { machine, sample, type Machine, type ResourceKey, type RunningJob } from './sample';
import { phaseStatus, type PhaseStatus } from './status';

/** How far the catching up is; read while the phase is "syncing". */
export interface SyncFacts {
  /** whole percent done */
  percent: number;
  /** the progress bar's width, in percent */
  fill: number;
  /** seconds still to go, never fewer than four */
  secondsLeft: number;
}

export interface NodeFacts {
  /** the phase's row of the phase table */
  status: Readonly<PhaseStatus>;
  /** sample jobs at work: all of them while the node earns, none otherwise */
  jobsRunning: number;
  sync: SyncFacts;
  /** the agent server is switched on and the node is up */
  serving: boolean;
  /** agents connected to the server: the sample's connected clients while it serves */
  agentsConnected: number;
  /** the disk lent to the node is full */
  diskFull: boolean;
  /**
   * What of the computer the node uses now, in cores, GB, GB and Mbit/s: the sample's use
   * while the node earns; of the disk, the sample's use always, and the whole share when full.
   */
  use: Record<ResourceKey, number>;
  machine: Readonly<Machine>;
}

/** A running job and its seconds of work at the view's instant. */
export interface JobAtWork {
  job: RunningJob;
  seconds: number;
}

export interface NodeView extends NodeFacts {
  figures: DerivedFigures;
  /** there is enough ready to send to the wallet */
  canSend: boolean;
  /** the jobs at work, in the sample's order; none while the node does not earn */
  jobs: JobAtWork[];
}

/** A job's seconds of work at `now`, counted on from its sample time at the model's `earnAt`. */
export const jobSeconds = (job: RunningJob, now: number, earnAt: number): number =>
  job.elapsed + (now - earnAt) / 1000;

export function syncFacts(progress: number): SyncFacts {
  const p = Math.min(1, Math.max(0, progress));
  return { percent: Math.round(p * 100), fill: p * 100, secondsLeft: Math.max(4, Math.round((1 - p) * 60)) };
}

const connectedClients = sample.mcpClients.filter((client) => client.connected).length;

export function nodeFacts(model: DiriModel): NodeFacts {
  const status = phaseStatus[model.phase];
  const { earning } = status;
  const share = sample.share;
  const serving = model.mcp && status.up;
  const diskFull = model.phase === 'diskfull';
  return {
    status,
    jobsRunning: earning ? sample.runningJobs.length : 0,
    sync: syncFacts(model.progress),
    serving,
    agentsConnected: serving ? connectedClients : 0,
    diskFull,
    use: {
      cpu: earning ? share.cpu.used : 0,
      memory: earning ? share.memory.used : 0,
      disk: diskFull ? share.disk.share : share.disk.used,
      bandwidth: earning ? share.bandwidth.used : 0,
    },
    machine,
  };
}

export function nodeView(model: DiriModel, now: number): NodeView {
  const facts = nodeFacts(model);
  const figures = deriveFigures(model, now);
  return {
    ...facts,
    figures,
    canSend: canSend(figures.available),
    jobs: facts.status.earning
      ? sample.runningJobs.map((job) => ({ job, seconds: jobSeconds(job, now, model.earnAt) }))
      : [],
  };
}
