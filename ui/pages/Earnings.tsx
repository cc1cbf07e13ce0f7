import { ExternalIcon } from '../components/icons';
import { flag } from '../components/attrs';
import { CaptionRow, PageHeader, StatusSquare } from '../components/primitives';
import { openUrl } from '../core/bridge';
import { formatAmount } from '../core/format';
import { useDiriModel, useLive } from '../core/hooks';
import type { DiriModel } from '../core/model';
import { walletAppUrl } from '../core/links';
import { sample } from '../core/sample';
import { updatePrefs } from '../core/store';
import { openSendDialog } from '../core/routes';
import { chartBars, deviceName, headerSendLabel, movementRow } from './earnings';

const howSteps = [
  ['01', "A customer's offer names its rate per second"],
  ['02', 'The budget goes into escrow before the job starts'],
  ['03', 'Escrow releases to your node for each second delivered'],
  ['04', 'You send it on to your VA Zevoru'],
] as const;

/** The page clock: five ticks a second. */
const pageTick = 200;

const autoSendOf = (model: DiriModel) => model.prefs.autoSend;

/** The header's button: what is ready to send, on the clock. */
function SendButton() {
  const { view } = useLive(pageTick);
  return (
    <button type="button" className="btn btn-primary btn-lg" disabled={!view.canSend} onClick={openSendDialog}>
      {headerSendLabel(view.figures.available)}
    </button>
  );
}

function Stats() {
  const { view } = useLive(pageTick);
  const { earned, available } = view.figures;
  const stats = [
    { caption: 'Ready to send', value: formatAmount(available, 4), hot: true },
    { caption: 'Today', value: formatAmount(earned, 4), hot: false },
    { caption: 'Last 7 days', value: '52.70', hot: false },
    { caption: 'All time', value: '1,318.42', hot: false },
  ];
  return (
    <div className="stat-strip earn-stats">
      {stats.map((stat) => (
        <div key={stat.caption} className="stat-cell" data-hot={flag(stat.hot)}>
          <div className="caption">{stat.caption}</div>
          <div className="stat-value num">
            {stat.value}
            <span className="small">ZU</span>
          </div>
        </div>
      ))}
    </div>
  );
}

/** The last fourteen days, today's bar live. */
function Chart() {
  const { view } = useLive(pageTick);
  const bars = chartBars(sample.daily, view.figures.earned);
  return (
    <section className="card earn-chart" aria-label="Last 14 days">
      <CaptionRow right="ZU per day">Last 14 days</CaptionRow>
      <div className="bars">
        {bars.map((bar, i) => (
          <div key={i} className="bar-col" data-zero={flag(bar.zero)} data-today={flag(bar.today)}>
            <span className="bar-val mono num">{bar.label}</span>
            <span className="bar-track">
              <span className="bar-fill" style={{ height: `${bar.height}%` }} />
            </span>
            <span className="bar-day mono">{bar.day}</span>
          </div>
        ))}
      </div>
      <p className="earn-note caption">The two empty days: the node was paused for the weekend.</p>
    </section>
  );
}

/** What has moved: every row a block on the network. Nothing here follows the clock. */
function History() {
  return (
    <section className="earn-moves" aria-label="History">
      <CaptionRow right="Every row is a block on the network">History</CaptionRow>
      <table className="table">
        <tbody>
          {sample.movements.map((move) => {
            const row = movementRow(move);
            return (
              <tr key={row.id}>
                <td className="acct-kind">
                  <span className="chip" data-tone={row.chip === 'Sent' ? 'idle' : undefined}>
                    {row.chip}
                  </span>
                </td>
                <td className="acct-label">{row.label}</td>
                <td className="mono muted">{row.block}</td>
                <td className="muted">{row.when}</td>
                <td className={row.negative ? 'num mono muted' : 'num mono'}>{row.amount}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </section>
  );
}

function PayoutCard() {
  const autoSend = useDiriModel(autoSendOf);
  return (
    <section className="card wallet">
      <CaptionRow
        right={
          <>
            <StatusSquare /> DA Dozuvuz
          </>
        }
      >
        Payouts go to
      </CaptionRow>
      <div className="wallet-row">
        <div className="wallet-name">
          <span>Your VA Zevoru</span>
          <span className="mono muted">{sample.wallet.address}</span>
        </div>
        <button type="button" className="btn btn-ghost btn-sm" onClick={() => openUrl(walletAppUrl)}>
          Open
          <ExternalIcon size={13} />
        </button>
      </div>
      <p className="wallet-device caption">{deviceName(sample.wallet.device)} · approved 3 Oct</p>
      <div className="toggle-row wallet-auto">
        <span>
          Auto-send at 25 ZU<span className="muted"> · when ready to send reaches it</span>
        </span>
        <button
          type="button"
          className="switch"
          role="switch"
          aria-label="Auto-send"
          aria-checked={autoSend}
          onClick={() => updatePrefs({ autoSend: !autoSend })}
        />
      </div>
    </section>
  );
}

function HowCard() {
  return (
    <section className="card earn-how">
      <CaptionRow>How you are paid</CaptionRow>
      <ol>
        {howSteps.map(([badge, text]) => (
          <li key={badge}>
            <span className="badge" data-tone="idle">
              {badge}
            </span>
            <span>{text}</span>
          </li>
        ))}
      </ol>
    </section>
  );
}

/** Each part reads what it shows: only the header's button, the stats and the chart follow the clock. */
export function EarningsPage() {
  return (
    <div className="page earn">
      <PageHeader tag="Earnings" title="Paid by the second." actions={<SendButton />}>
        Escrow pays your node's account as the work is done. Move it to your VA Zevoru whenever you like: no fee, final
        in about a second.
      </PageHeader>

      <div className="earn-grid">
        <Stats />
        <div className="earn-body">
          <div className="earn-main">
            <Chart />
            <History />
          </div>
          <aside className="earn-side">
            <PayoutCard />
            <HowCard />
          </aside>
        </div>
      </div>
    </div>
  );
}
