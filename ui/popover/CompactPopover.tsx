// The compact view of the tray popover: the node at a glance, or the first-run card
// before setup. Its height is reported to the shell, which sizes the popover to fit.
import { usePopoverFit, useDiriModel } from '../core/hooks';
import { networkOf, type DiriModel } from '../core/model';
import { Activity, Glow, Headline, StateLine } from './Activity';
import { FirstRunCard } from './FirstRun';
import { CompactHeader } from './Header';
import { Figures, McpRow, PayoutRow } from './Lower';
import { NoticeLine } from './Notice';

const phaseAndNet = (model: DiriModel) => ({ phase: model.phase, net: networkOf(model.network).short });
const isFirstRun = (model: DiriModel) => model.phase === 'firstrun';

/** The status view's frame; each part inside reads what it shows, the clock included. */
function StatusView() {
  const { phase, net } = useDiriModel(phaseAndNet);
  return (
    <div className="cx" data-phase={phase}>
      <CompactHeader net={net} phase={phase} />
      <div className="cx-body">
        <Glow />
        <StateLine />
        <Headline />
        <Activity />
        <NoticeLine />
        <div className="cx-low">
          <Figures />
          <McpRow />
          <PayoutRow />
        </div>
      </div>
    </div>
  );
}

export function CompactPopover() {
  const firstRun = useDiriModel(isFirstRun);
  const fit = usePopoverFit();
  return (
    <div className="cx-fit" ref={fit}>
      {firstRun ? <FirstRunCard /> : <StatusView />}
    </div>
  );
}
