import type { ReactNode } from 'react';
import { formatClock } from '../core/format';
import { hostWords } from '../core/host';
import { useDiriModel } from '../core/hooks';
import type { DiriModel } from '../core/model';
import { nodeFacts } from '../core/node-view';
import { navigate } from '../core/routes';
import { phaseStatus } from '../core/status';
import { Remedies } from '../components/Remedies';
import { WarningIcon } from '../components/icons';

const bannerFacts = (model: DiriModel) => {
  const { use, machine } = nodeFacts(model);
  return { phase: model.phase, since: model.since, disk: use.disk, diskFree: machine.diskFree };
};

/** A banner over the page, in the phase's tone, for the troubled phases: stopped, disk full, offline. */
export function StatusBanner() {
  const { phase, since, disk, diskFree } = useDiriModel(bannerFacts);
  const status = phaseStatus[phase];
  if (!status.troubled) return null;
  const time = formatClock(since);

  let text: ReactNode;
  switch (phase) {
    case 'stopped':
      text = (
        <>
          <strong>Your node stopped at {time}.</strong> It quit unexpectedly (exit 137, out of memory). Running jobs
          were handed back and you were paid for every second delivered.
        </>
      );
      break;
    case 'diskfull':
      text = (
        <>
          <strong>{`Disk full: ${disk} GB of ${disk} GB shared is used.`}</strong> Running jobs carry on; no new jobs
          that need disk until there is room. {hostWords().computer}
          {` has ${diskFree} GB free.`}
        </>
      );
      break;
    case 'offline':
      text = (
        <>
          <strong>No internet connection since {time}.</strong> Jobs are held, not lost: the node reconnects by
          itself and they carry on where they stopped.
        </>
      );
      break;
  }

  return (
    <div className="xw-banner" data-tone={status.tone} role={phase === 'offline' ? 'status' : 'alert'}>
      <WarningIcon size={16} />
      <div className="xw-banner-text">{text}</div>
      <Remedies phase={phase} open={navigate} place="banner" />
    </div>
  );
}
