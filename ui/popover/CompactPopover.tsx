// The compact view of the tray popover: the node at a glance, or the first-run card
// before setup. Its height is reported to the shell, which sizes the popover to fit.
import { usePopoverFit, useDiriModel, useNow } from '../core/hooks';
import { deriveFigures, type DiriModel } from '../core/model';
import { sample } from '../core/sample';
import { Activity, Glow, Headline, StateLine } from './Activity';
import { noticeFor } from './derive';
import { FirstRunCard } from './FirstRun';
import { CompactHeader } from './Header';
import { Figures, McpRow, PayoutRow } from './Lower';
import { NoticeLine } from './Notice';
import { tickerEpoch } from './state';

function StatusView({ model }: { model: DiriModel }) {
  const now = useNow(200);
  const figures = deriveFigures(model, now);
  const net = (sample.networks[model.network] ?? sample.networks.testnet).short;
  return (
    <div className="cx" data-phase={model.phase}>
      <CompactHeader net={net} phase={model.phase} />
      <div className="cx-body">
        <Glow model={model} now={now} />
        <StateLine model={model} />
        <Headline model={model} figures={figures} />
        <Activity model={model} now={now} />
        <NoticeLine notice={noticeFor(model, now, tickerEpoch)} />
        <div className="cx-low">
          <Figures model={model} figures={figures} />
          <McpRow model={model} />
          <PayoutRow model={model} available={figures.available} now={now} />
        </div>
      </div>
    </div>
  );
}

export function CompactPopover() {
  const model = useDiriModel();
  const fit = usePopoverFit();
  return (
    <div className="cx-fit" ref={fit}>
      {model.phase === 'firstrun' ? <FirstRunCard /> : <StatusView model={model} />}
    </div>
  );
}
