// The owner's ways out of a troubled phase (stopped, disk full, offline), offered by the
// banner over the main window and by the popover's callout: the same actions, each place
// in its own order and words.
import type { Phase } from '../core/model';
import type { PageId } from '../core/routes';
import { phaseStatus } from '../core/status';
import { moreDisk, shareMoreDisk, startDiri } from '../core/store';
import { RestartIcon, TerminalIcon } from './icons';

/** Whether a phase has ways out to offer: every troubled one has. */
export const hasRemedies = (phase: Phase): boolean => phaseStatus[phase].troubled;

interface RemediesProps {
  phase: Phase;
  /** shows a page of the main window from where the buttons are */
  open: (page: PageId) => void;
  /** the banner leads with the way to look closer, the popover with the cure */
  place: 'banner' | 'callout';
}

export function Remedies({ phase, open, place }: RemediesProps) {
  const banner = place === 'banner';
  switch (phase) {
    case 'stopped': {
      const logs = (
        <button key="logs" type="button" className="btn btn-sm btn-ghost" onClick={() => open('logs')}>
          <TerminalIcon size={14} /> Logs
        </button>
      );
      const restart = (
        <button key="restart" type="button" className="btn btn-sm btn-primary" onClick={startDiri}>
          <RestartIcon size={14} /> {banner ? 'Restart node' : 'Restart'}
        </button>
      );
      return <>{banner ? [logs, restart] : [restart, logs]}</>;
    }
    case 'diskfull': {
      const settings = (
        <button key="settings" type="button" className="btn btn-sm btn-ghost" onClick={() => open('settings')}>
          Storage settings
        </button>
      );
      const share = (
        <button key="share" type="button" className="btn btn-sm btn-primary" onClick={shareMoreDisk}>
          {`Share ${moreDisk} GB`}
        </button>
      );
      return <>{banner ? [settings, share] : [share, settings]}</>;
    }
    case 'offline':
      return (
        <button type="button" className="btn btn-sm btn-quiet" onClick={startDiri}>
          <RestartIcon size={14} /> Try now
        </button>
      );
    default:
      return null;
  }
}
