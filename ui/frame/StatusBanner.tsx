import { formatClock } from '../core/format';
import { useDiriModel } from '../core/hooks';
import { shareMoreDisk, startDiri } from '../core/store';
import { RestartIcon, TerminalIcon, WarningIcon } from '../components/icons';
import { navigate } from './routes';

/** A banner over the page for the phases that need the owner: stopped, disk full, offline. */
export function StatusBanner() {
  const model = useDiriModel();
  const time = formatClock(model.since);

  switch (model.phase) {
    case 'stopped':
      return (
        <div className="xw-banner" data-tone="bad" role="alert">
          <WarningIcon size={16} />
          <div className="xw-banner-text">
            <strong>Your node stopped at {time}.</strong> It quit unexpectedly (exit 137, out of memory). Running jobs
            were handed back and you were paid for every second delivered.
          </div>
          <button type="button" className="btn btn-sm btn-ghost" onClick={() => navigate('logs')}>
            <TerminalIcon size={14} /> Logs
          </button>
          <button type="button" className="btn btn-sm btn-primary" onClick={startDiri}>
            <RestartIcon size={14} /> Restart node
          </button>
        </div>
      );
    case 'diskfull':
      return (
        <div className="xw-banner" data-tone="warn" role="alert">
          <WarningIcon size={16} />
          <div className="xw-banner-text">
            <strong>Disk full: 250 GB of 250 GB shared is used.</strong> Running jobs carry on; no new jobs that need
            disk until there is room. Your Mac has 412 GB free.
          </div>
          <button type="button" className="btn btn-sm btn-ghost" onClick={() => navigate('settings')}>
            Storage settings
          </button>
          <button
            type="button"
            className="btn btn-sm btn-primary"
            onClick={shareMoreDisk}
          >
            Share 300 GB
          </button>
        </div>
      );
    case 'offline':
      return (
        <div className="xw-banner" data-tone="warn" role="status">
          <WarningIcon size={16} />
          <div className="xw-banner-text">
            <strong>No internet connection since {time}.</strong> Jobs are held, not lost: the node reconnects by
            itself and they carry on where they stopped.
          </div>
          <button type="button" className="btn btn-sm btn-quiet" onClick={startDiri}>
            <RestartIcon size={14} /> Try now
          </button>
        </div>
      );
    default:
      return null;
  }
}
