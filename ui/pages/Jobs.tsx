// The Jobs page: the jobs running now with a live escrow panel, the offers the policy weighed, and past jobs.
import { useState } from 'react';
import { useDiriModel, useLive } from '../core/hooks';
import { formatDuration } from '../core/format';
import type { DiriModel } from '../core/model';
import { nodeFacts, type JobAtWork, type NodeView } from '../core/node-view';
import { navigate } from '../core/routes';
import { sample } from '../core/sample';
import { reachLabels } from '../core/status';
import { clickableRow, flag } from '../components/attrs';
import {
  CaptionRow,
  EmptyRow,
  KindChip,
  numeric,
  PageHeader,
  ResourceCells,
  StatusSquare,
  TableHead,
} from '../components/primitives';
import { ChevronIcon } from '../components/ChevronIcon';
import { Segmented } from '../components/Segmented';
import {
  escrowFigures,
  idleLine,
  openingJob,
  openingTab,
  tabLabels,
  weighedReason,
  zu,
  type JobsTab,
} from './jobs-derive';

const tabs: readonly JobsTab[] = ['running', 'offers', 'history'];

/** The page clock: four ticks a second. */
const pageTick = 250;

const jobsRunningOf = (model: DiriModel) => nodeFacts(model).jobsRunning;

/** The page and its tabs; only the running jobs' rows and the detail panel follow the clock. */
export function JobsPage({ arg }: { arg: string | null }) {
  const jobsRunning = useDiriModel(jobsRunningOf);
  // the argument is read once, when the page mounts; later changes of it leave these alone
  const [tab, setTab] = useState<JobsTab>(() => openingTab(arg));
  const [selected, setSelected] = useState(() => openingJob(arg));
  const labels = tabLabels(jobsRunning);

  return (
    <div className="page jobs" data-tab={tab}>
      <PageHeader
        tag="Jobs"
        title="Work your node takes on."
        actions={
          <Segmented
            tabs
            label="Jobs"
            value={tab}
            options={tabs.map((id) => ({ value: id, label: labels[id] }))}
            onChange={setTab}
          />
        }
      >
        It takes only the offers your policy allows. Each job pays into escrow before it starts, and escrow releases to
        you for every second of work.
      </PageHeader>
      {tab === 'running' && (
        <RunningTab selected={selected} onSelect={setSelected} onAllOffers={() => setTab('offers')} />
      )}
      {tab === 'offers' && <OffersTab />}
      {tab === 'history' && <HistoryTab />}
    </div>
  );
}

function RunningTab({
  selected,
  onSelect,
  onAllOffers,
}: {
  selected: string;
  onSelect: (id: string) => void;
  onAllOffers: () => void;
}) {
  return (
    <div className="split" role="tabpanel">
      <div className="split-main">
        <RunningTable selected={selected} onSelect={onSelect} />
        <CaptionRow>Sample jobs · rates are what each customer's offer said, shown before it was accepted</CaptionRow>
        <Weighed onAllOffers={onAllOffers} />
      </div>
      <SelectedJob selected={selected} />
    </div>
  );
}

/** The running jobs, their times and earnings on the clock. */
function RunningTable({ selected, onSelect }: { selected: string; onSelect: (id: string) => void }) {
  const { model, view } = useLive(pageTick);
  return (
    <table className="table jobs-table">
      <TableHead
        columns={['Job', 'Type', 'Customer', 'Reach', numeric('ZU/s'), numeric('Running'), numeric('Earned')]}
      />
      <tbody>
        {view.jobs.length > 0 ? (
          view.jobs.map(({ job: row, seconds: secs }) => (
            <tr key={row.id} {...clickableRow(() => onSelect(row.id))} data-selected={flag(row.id === selected)}>
              <td>
                <span className="row-name">
                  <StatusSquare pulse />
                  <span className="mono">{row.name}</span>
                </span>
              </td>
              <td>
                <KindChip kind={row.kind} />
              </td>
              <td className="mono muted">{row.customer}</td>
              <td className="muted">{reachLabels[row.reach]}</td>
              <td className="num">{zu(row.rate)}</td>
              <td className="num">{formatDuration(secs)}</td>
              <td className="num">{zu(secs * row.rate)}</td>
            </tr>
          ))
        ) : (
          <EmptyRow span={7}>{idleLine(model.phase)}</EmptyRow>
        )}
      </tbody>
    </table>
  );
}

/** The offers weighed in the last hour: sample records, nothing on the clock. */
function Weighed({ onAllOffers }: { onAllOffers: () => void }) {
  return (
    <section className="card jobs-weighed">
      <CaptionRow
        right={
          <button type="button" className="link" onClick={onAllOffers}>
            All offers
          </button>
        }
      >
        Weighed in the last hour
      </CaptionRow>
      <ul className="jobs-weighed-list">
        {sample.offers.map((offer) => (
          <li key={offer.id} className="jobs-weighed-line dash-top" data-v={offer.verdict}>
            <StatusSquare tone={offer.verdict === 'accepted' ? 'live' : 'idle'} />
            <span className="mono">{offer.name}</span>
            <span className="muted jobs-weighed-why">{weighedReason(offer)}</span>
            <span className="num">{zu(offer.rate)}</span>
            <span className="mono muted jobs-weighed-age">{offer.age}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The selected job's panel while the node earns, its escrow on the clock. */
function SelectedJob({ selected }: { selected: string }) {
  const { model, view } = useLive(pageTick);
  const work = view.jobs.find(({ job }) => job.id === selected) ?? view.jobs[0];
  return work ? <JobDetail work={work} model={model} view={view} /> : null;
}

function JobDetail({ work, model, view }: { work: JobAtWork; model: DiriModel; view: NodeView }) {
  const { job } = work;
  const escrow = escrowFigures(work);
  return (
    <aside className="card split-side job-detail" aria-label={`Job ${job.name}`}>
      <CaptionRow right={<span className="mono">{job.id}</span>}>Job</CaptionRow>
      <h2 className="mono job-name">{job.name}</h2>
      <p className="muted job-where">{job.where}</p>
      <dl className="kv job-kv dash-top">
        <dt>Type</dt>
        <dd>
          <KindChip kind={job.kind} />
        </dd>
        <dt>Customer</dt>
        <dd className="mono">{job.customer}</dd>
        <dt>Reach</dt>
        <dd>{reachLabels[job.reach]}</dd>
        <dt>Sealed</dt>
        <dd>Own virtual machine · no access to your files</dd>
      </dl>
      <div className="job-res dash-top">
        <div className="job-res-head">
          <span className="caption">CPU</span>
          <span className="mono">{job.cpu} cores</span>
        </div>
        <ResourceCells used={job.cpu} share={model.policy.cpu} total={view.machine.cores} cells={12} />
        <div className="job-res-head">
          <span className="caption">Memory</span>
          <span className="mono">{job.memGb} GB</span>
        </div>
        <ResourceCells used={job.memGb} share={model.policy.memory} total={view.machine.memory} cells={18} />
      </div>
      <div className="escrow dash-top">
        <CaptionRow right={`${zu(job.rate)} ZU/s`}>Escrow</CaptionRow>
        <div
          className="escrow-bar"
          role="meter"
          aria-label="Escrow released"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(escrow.fill)}
        >
          <span style={{ width: `${escrow.fill}%` }} />
        </div>
        <div className="escrow-legend">
          <span>
            <b className="orange num">{zu(escrow.released)}</b> released to you
          </span>
          <span className="muted">
            <span className="num">{zu(escrow.held)}</span> still held
          </span>
        </div>
      </div>
      <div className="job-actions">
        <button type="button" className="btn btn-sm btn-quiet">
          Stop this job
        </button>
        <button type="button" className="btn btn-sm btn-ghost">
          Block customer
        </button>
      </div>
    </aside>
  );
}

function OffersTab() {
  return (
    <div className="jobs-tab" role="tabpanel">
      <table className="table jobs-offers">
        <TableHead
          columns={['Offer', 'Type', 'Asks for', 'Reach', numeric('ZU/s'), 'Your policy said', numeric('When')]}
        />
        <tbody>
          {sample.offers.map((offer) => (
            <tr key={offer.id}>
              <td className="mono">{offer.name}</td>
              <td>
                <KindChip kind={offer.kind} />
              </td>
              <td className="muted">{offer.asks}</td>
              <td className="muted">{reachLabels[offer.reach]}</td>
              <td className="num">{zu(offer.rate)}</td>
              <td className="verdict" data-v={offer.verdict}>
                <div className="verdict-body">
                  <span className="chip" data-tone={offer.verdict === 'accepted' ? undefined : 'idle'}>
                    {offer.verdict === 'accepted' ? 'Accepted' : 'Declined'}
                  </span>
                  <span className="muted verdict-why">{offer.why}</span>
                </div>
              </td>
              <td className="num muted">{offer.age}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="panel offers-foot">
        <p className="muted">Declined offers never reach your machine. Want more of them?</p>
        <button type="button" className="cta" onClick={() => navigate('settings')}>
          Edit your policy
          <span className="cta-box">
            <ChevronIcon size={14} />
          </span>
        </button>
      </div>
    </div>
  );
}

function HistoryTab() {
  return (
    <div className="jobs-tab" role="tabpanel">
      <table className="table jobs-history">
        <TableHead columns={['Job', 'Type', numeric('Ran for'), numeric('Earned'), numeric('Ended')]} />
        <tbody>
          {sample.pastJobs.map((job) => (
            <tr key={job.id}>
              <td className="mono">{job.name}</td>
              <td>
                <KindChip kind={job.kind} />
              </td>
              <td className="num">{job.ran}</td>
              <td className="num">{zu(job.earned)} ZU</td>
              <td className="num muted">{job.ended}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
