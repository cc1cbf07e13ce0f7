// The Overview page: the node's status with its live figures and work wave, the payout
// and sharing cards, the stats strip, the running jobs and the latest payments. Each part
// reads what it shows: the parts that show time tick with the page clock, the others
// change only with what they read of the node model.
import { openUrl } from '../core/bridge';
import { formatAmount } from '../core/format';
import { useDiriModel, useLive, useNow, usePhase, usePulse } from '../core/hooks';
import { walletAppUrl } from '../core/links';
import type { DiriModel } from '../core/model';
import { nodeFacts } from '../core/node-view';
import { navigate, openSendDialog } from '../core/routes';
import { sample } from '../core/sample';
import { startDiri, updatePrefs } from '../core/store';
import { phaseStatus, toneAttr } from '../core/status';
import { clickableRow, flag, pulseStyle } from '../components/attrs';
import { CheckIcon, ExternalIcon, PlayIcon } from '../components/icons';
import {
  Beams,
  CaptionRow,
  EmptyRow,
  IsoMachine,
  KindChip,
  Live,
  numeric,
  PhaseTag,
  ResourceCells,
  StatusSquare,
  TableHead,
  WorkWave,
} from '../components/primitives';
import { useWidth } from '../components/useWidth';
import {
  autoSendText,
  emptyJobsText,
  heroFigures,
  jobRows,
  paymentRows,
  phaseHeadline,
  shareMeters,
  startupSteps,
  statCells,
  syncFigure,
  visualState,
  waveCaption,
  waveHeight,
  waveOffset,
  waveSegments,
} from './overview-derive';

/** The page clock: five ticks a second. */
const pageTick = 200;

/** The working step's pulse: one cycle in this many ms. */
const stepPulseMs = 1400;

const phaseAndSince = ({ phase, since }: DiriModel) => ({ phase, since });

/** The hero's art: beams, swaying with the page clock while the node earns, over the machine. */
function HeroArt() {
  const phase = usePhase();
  const now = useNow(pageTick);
  const lit = phaseStatus[phase].earning;
  return (
    <div className="ov-art" aria-hidden="true">
      <Beams className="ov-beams" count={13} seed={5} lit={lit} now={lit ? now : undefined} />
      <div className="ov-iso">
        <IsoMachine size={230} stacks={2} state={visualState(phase)} />
      </div>
    </div>
  );
}

/** A start-up step's number, pulsing while it is the step at work. */
function StepBadge({ number, active }: { number: string; active: boolean }) {
  const opacity = usePulse(stepPulseMs, active);
  return (
    <span className="badge" data-tone={active ? undefined : 'idle'} data-pulse={flag(active)} style={pulseStyle(opacity)}>
      {number}
    </span>
  );
}

export function StartupSteps({ progress }: { progress: number }) {
  return (
    <ol className="ov-steps">
      {startupSteps(progress).map((step) => (
        <li
          key={step.number}
          className="ov-step"
          data-done={flag(step.state === 'done')}
          data-active={flag(step.state === 'active')}
        >
          {step.state === 'done' ? (
            <span className="badge" data-tone="done">
              <CheckIcon size={14} />
            </span>
          ) : (
            <StepBadge number={step.number} active={step.state === 'active'} />
          )}
          <span className="ov-step-text">
            <span className="ov-step-label">{step.label}</span>
            <span className="caption">{step.caption}</span>
          </span>
        </li>
      ))}
    </ol>
  );
}

function LowBlock() {
  const { model, view } = useLive(pageTick);
  if (model.phase === 'starting') {
    return (
      <div className="ov-low">
        <StartupSteps progress={model.progress} />
      </div>
    );
  }
  if (model.phase === 'syncing') {
    const sync = syncFigure(view.sync, view.figures.blocksBehind);
    return (
      <div className="ov-low ov-sync">
        <div className="ov-sync-fig">
          <div className="stat-value">
            {sync.percent}
            <span className="small">%</span>
          </div>
          <div className="caption">Ledger downloaded</div>
        </div>
        <div className="ov-sync-track">
          <div className="bar" role="progressbar" aria-label="Ledger downloaded" aria-valuenow={sync.percent}>
            <span style={{ width: `${sync.fill}%` }} />
          </div>
          <CaptionRow right={sync.timeLeft}>{sync.blocksLeft}</CaptionRow>
        </div>
      </div>
    );
  }
  return (
    <div className="ov-low ov-figs">
      {heroFigures(view).map((fig) => (
        <div key={fig.caption} className="ov-fig dash-top">
          <div className="caption">{fig.caption}</div>
          <div className="stat-value num" data-hot={flag(fig.hot)} data-dim={flag(fig.dim)}>
            <Live>
              {fig.value}
              {fig.unit && <span className="small">{fig.unit}</span>}
            </Live>
          </div>
        </div>
      ))}
    </div>
  );
}

function Wave() {
  const { phase, since } = useDiriModel(phaseAndSince);
  const now = useNow(pageTick);
  const [ref, width] = useWidth<HTMLDivElement>();
  return (
    <div className="ov-wave" ref={ref}>
      <CaptionRow right={waveCaption({ phase, since })}>Seconds of work · last 10 min</CaptionRow>
      {width > 0 && (
        <WorkWave
          width={width}
          height={waveHeight}
          segments={waveSegments(width)}
          offset={waveOffset(now)}
          state={visualState(phase)}
        />
      )}
    </div>
  );
}

const headlineFields = (model: DiriModel) => ({
  phase: model.phase,
  network: model.network,
  pausedUntil: model.pausedUntil,
  jobsRunning: nodeFacts(model).jobsRunning,
});

/** The hero's tag, headline and call to action. */
function HeroText() {
  const fields = useDiriModel(headlineFields);
  const headline = phaseHeadline(fields, fields);
  return (
    <div className="ov-text">
      <PhaseTag phase={fields.phase} />
      <h1 className="ov-title">
        {headline.accent && <span className={headline.accentTone ?? undefined}>{headline.accent}</span>}
        {headline.rest}
      </h1>
      <p className="ov-line">{headline.line}</p>
      {fields.phase === 'paused' && (
        <button type="button" className="btn btn-primary ov-cta" onClick={() => startDiri()}>
          <PlayIcon size={14} />
          Resume now
        </button>
      )}
      {fields.phase === 'standby' && (
        <button type="button" className="btn btn-quiet ov-cta" onClick={() => updatePrefs({ syncOnly: false })}>
          <PlayIcon size={14} />
          Take jobs again
        </button>
      )}
    </div>
  );
}

function Hero() {
  const phase = usePhase();
  const status = phaseStatus[phase];
  return (
    <section className="ov-hero" data-tone={toneAttr(status.tone)} data-lit={flag(status.earning)}>
      <HeroArt />
      <HeroText />
      <div className="ov-bottom">
        <LowBlock />
        <Wave />
      </div>
    </section>
  );
}

function PayCard() {
  const { model, view } = useLive(pageTick);
  const available = view.figures.available;
  return (
    <section className="card ov-pay">
      <CaptionRow
        right={
          <>
            <StatusSquare /> connected
          </>
        }
      >
        Ready to send
      </CaptionRow>
      <div className="stat-value num ov-pay-value">
        <Live>
          {formatAmount(available, 4)}
          <span className="small">ZU</span>
        </Live>
      </div>
      <p className="ov-pay-to">
        To your VA Zevoru <span className="mono">{sample.wallet.address}</span>
        <span className="muted"> · {sample.wallet.device}</span>
      </p>
      <div className="ov-pay-actions">
        <button type="button" className="btn btn-primary" disabled={!view.canSend} onClick={openSendDialog}>
          Send to VA Zevoru
        </button>
        <button type="button" className="btn btn-ghost" onClick={() => openUrl(walletAppUrl)}>
          Open wallet
          <ExternalIcon size={14} />
        </button>
      </div>
      <div className="caption ov-pay-auto">{autoSendText(model.prefs)}</div>
    </section>
  );
}

const factsAndPolicy = (model: DiriModel) => ({ facts: nodeFacts(model), policy: model.policy });

/** The sharing meters: they follow the phase and the policy, never the clock. */
function ShareCard() {
  const { facts, policy } = useDiriModel(factsAndPolicy);
  const { sharing } = facts.status;
  return (
    <section className="card ov-share">
      <CaptionRow
        right={
          <button type="button" className="link" onClick={() => navigate('settings')}>
            Edit limits
          </button>
        }
      >
        {sharing ? 'Sharing' : 'Sharing · nothing right now'}
      </CaptionRow>
      <div className="ov-meters">
        {shareMeters(facts, policy).map((meter) => (
          <div key={meter.name} className="ov-meter" data-full={flag(meter.full)}>
            <div className="ov-meter-head">
              <span>{meter.name}</span>
              <span className="mono muted">{meter.text}</span>
            </div>
            <ResourceCells used={meter.used} share={meter.shared} total={meter.total} cells={24} />
          </div>
        ))}
      </div>
      <div className="ov-legend caption">
        <span>
          <i className="ov-swatch" data-kind="on" />
          in use
        </span>
        <span>
          <i className="ov-swatch" data-kind="share" />
          shared
        </span>
        <span>
          <i className="ov-swatch" data-kind="off" />
          kept for you
        </span>
      </div>
    </section>
  );
}

function JobsCard() {
  const { model, view } = useLive(pageTick);
  const { earning } = view.status;
  return (
    <section className="card card-flush ov-jobs">
      <CaptionRow
        right={
          <button type="button" className="link" onClick={() => navigate('jobs')}>
            All jobs
          </button>
        }
      >
        Running now
      </CaptionRow>
      <table className="table table-even">
        <TableHead columns={['Job', 'Type', 'Reach', numeric('Rate'), numeric('Running'), numeric('Earned')]} />
        <tbody>
          {earning ? (
            jobRows(view.jobs).map((row) => (
              <tr key={row.id} {...clickableRow(() => navigate('jobs', row.id))}>
                <td className="mono">{row.name}</td>
                <td>
                  <KindChip kind={row.kind} />
                </td>
                <td>{row.reach}</td>
                <td className="num">{row.rate}</td>
                <td className="num">
                  <span className="ov-tick">
                    <Live>{row.running}</Live>
                  </span>
                </td>
                <td className="num">
                  <span className="ov-tick">
                    <Live>{row.earned}</Live>
                  </span>
                </td>
              </tr>
            ))
          ) : (
            <EmptyRow span={6} className="ov-empty">
              {emptyJobsText(model.phase)}
            </EmptyRow>
          )}
        </tbody>
      </table>
    </section>
  );
}

/** The latest payments come from the sample data alone. */
function ActivityCard() {
  return (
    <section className="card ov-activity">
      <CaptionRow
        right={
          <button type="button" className="link" onClick={() => navigate('earnings')}>
            Earnings
          </button>
        }
      >
        Latest payments
      </CaptionRow>
      <ul className="ov-payments">
        {paymentRows().map((row) => (
          <li key={row.id} className="dash-top">
            <StatusSquare tone={row.sent ? 'idle' : 'live'} />
            <span className="ov-payment-label">{row.label}</span>
            <span className={row.sent ? 'num mono muted' : 'num mono'}>{row.amount}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}

function StatsStrip() {
  const { model, view } = useLive(pageTick);
  return (
    <div className="stat-strip ov-stats">
      {statCells(model.phase, view.figures).map((cell) => (
        <div key={cell.caption} className="stat-cell">
          <div className="caption">{cell.caption}</div>
          <div className="stat-value num">
            <Live>{cell.value}</Live>
          </div>
          <div className="caption">{cell.sub}</div>
        </div>
      ))}
    </div>
  );
}

export function OverviewPage() {
  return (
    <div className="page ov">
      <Hero />
      <div className="ov-side">
        <PayCard />
        <ShareCard />
      </div>
      <StatsStrip />
      <JobsCard />
      <ActivityCard />
    </div>
  );
}
