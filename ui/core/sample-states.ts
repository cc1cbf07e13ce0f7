// The node shown in a chosen state: a sample state picked in the tray menu, or the state a
// page is opened in by its URL. Both set a phase with the same sample values; only how long
// ago the phase began differs for a page opened on the way to a run.
import { desktop } from './desktop';
import {
  defaultAvailBase,
  defaultEarnBase,
  defaultModel,
  isPhase,
  nextLocalTime,
  phaseProgress,
  samplePhaseAge,
  sampleRunAge,
} from './model';
import { phaseStatus } from './status';
import type { DiriModel, Phase } from './types';

/** 4 s: how long a phase on the way to a run has lasted on a page opened in it. */
export const openingPhaseAge = 4_000;

/**
 * How long ago a sample phase began: a run's age in a phase in step, 23 minutes in any
 * other; but a page opened not set up, starting or catching up finds it just begun.
 */
export function sampleAge(phase: Phase, opening: boolean): number {
  const status = phaseStatus[phase];
  if (status.inStep) return sampleRunAge;
  return opening && (phase === 'firstrun' || status.busy) ? openingPhaseAge : samplePhaseAge;
}

/** The values a phase is shown with when it is chosen, from the tray menu or (`opening`) the URL. */
export function sampleValues(current: DiriModel, phase: Phase, now: number, opening = false): Partial<DiriModel> {
  return {
    phase,
    since: now - sampleAge(phase, opening),
    progress: phaseProgress(phase),
    walletConnected: phase !== 'firstrun',
    pausedUntil: phase === 'paused' ? nextLocalTime(18, now) : null,
    prefs: { ...current.prefs, syncOnly: phase === 'standby' },
  };
}

/** The one patch the page's URL parameters ask for; empty when they ask for nothing. */
export function urlPatch(search: string, current: DiriModel, now: number): Partial<DiriModel> {
  const params = new URLSearchParams(search);
  const patch: Partial<DiriModel> = params.has('reset') ? defaultModel(now, desktop.get().fromBuildFolder) : {};
  const state = params.get('state');
  if (isPhase(state)) {
    const keepsBalances = state !== 'firstrun' && current.earnBase !== 0;
    // the earnings accrued since the stored settlement are not carried over
    Object.assign(patch, sampleValues(current, state, now, true), { earnAt: now, sent: null });
    if (state === 'firstrun') Object.assign(patch, { earnBase: 0, availBase: 0 });
    else if (!keepsBalances) Object.assign(patch, { earnBase: defaultEarnBase, availBase: defaultAvailBase });
  }
  const flag = (name: string) => params.get(name) !== '0';
  if (params.has('mcp')) patch.mcp = flag('mcp');
  if (params.has('update')) patch.update = flag('update');
  const network = params.get('network');
  if (network === 'sim' || network === 'testnet') patch.network = network;
  return patch;
}
