import type { ReactNode } from 'react';
import { formatClock } from '../core/format';
import { hostWords } from '../core/host';
import { useDiriModel } from '../core/hooks';
import type { DiriModel } from '../core/model';
import { navigate } from '../core/routes';
import { Remedies } from '../components/Remedies';
import { WarningIcon } from '../components/icons';

const phaseAndSince = ({ phase, since }: DiriModel) => ({ phase, since });

/** A banner over the page for the phases that need the owner: stopped, disk full, offline. */
export function StatusBanner() {
  const { phase, since } = useDiriModel(phaseAndSince);
  const time = formatClock(since);

  let tone: 'bad' | 'warn';
  let text: ReactNode;
  switch (phase) {
    case 'stopped':
      tone = 'bad';
      text = (
        <>
          <strong>Your node stopped at {time}.</strong> It quit unexpectedly (exit 137, out of memory). Running jobs
          were handed back and you were paid for every second delivered.
        </>
      );
      break;
    case 'diskfull':
      tone = 'warn';
      text = (
        <>
          <strong>Disk full: 250 GB of 250 GB shared is used.</strong> Running jobs carry on; no new jobs that need
          disk until there is room. {hostWords().computer} has 412 GB free.
        </>
      );
      break;
    case 'offline':
      tone = 'warn';
      text = (
        <>
          <strong>No internet connection since {time}.</strong> Jobs are held, not lost: the node reconnects by
          itself and they carry on where they stopped.
        </>
      );
      break;
    default:
      return null;
  }

  return (
    <div className="xw-banner" data-tone={tone} role={phase === 'offline' ? 'status' : 'alert'}>
      <WarningIcon size={16} />
      <div className="xw-banner-text">{text}</div>
      <Remedies phase={phase} open={navigate} place="banner" />
    </div>
  );
}
