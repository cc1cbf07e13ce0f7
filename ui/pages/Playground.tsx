import { useEffect, useState, type ReactNode } from 'react';
import { flag } from '../components/attrs';
import { PauseIcon, PlayIcon, RestartIcon } from '../components/icons';
import { CaptionRow, Lattice, PageHeader, StatusSquare, TermDots } from '../components/primitives';
import { useWidth } from '../components/useWidth';
import { formatAmount } from '../core/format';
import { systemReducedMotion, usePageShown } from '../core/hooks';
import { sample, type Scenario, type ScenarioStep } from '../core/sample';
import {
  agentLit,
  agentPoints,
  fallbackWidth,
  labelDrop,
  linkLit,
  logRowsAt,
  nextPosition,
  openingPosition,
  packetMs,
  packetPoint,
  scenarioLinks,
  scenarioNumber,
  stageHeight,
  stepOnce,
  stepPeriod,
  stepTone,
  stepView,
  tileFaces,
  totalsAt,
  type Point,
} from './playground-derive';

const footCaption =
  'Sample scenarios · in the app each run uses ZU Sim and faucet ZU; your node relays and checks every block';

/** The packet of one step: it flies from sender to receiver once, from the moment it appears. */
function Packet({ from, to, paid }: { from: Point; to: Point; paid: boolean }) {
  const [elapsed, setElapsed] = useState(0);

  useEffect(() => {
    if (systemReducedMotion()) {
      setElapsed(packetMs);
      return;
    }
    const start = performance.now();
    let frame = 0;
    const tick = () => {
      const spent = performance.now() - start;
      setElapsed(spent);
      if (spent < packetMs) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, []);

  const at = packetPoint(from, to, elapsed);
  return <rect className="pg-packet" data-paid={flag(paid)} x={at.x - 4} y={at.y - 4} width={8} height={8} />;
}

function Stage({
  scenario,
  current,
  epoch,
  position,
  children,
}: {
  scenario: Scenario;
  current: ScenarioStep | null;
  epoch: number;
  position: number;
  children?: ReactNode;
}) {
  const [ref, measured] = useWidth<HTMLDivElement>();
  const width = measured || fallbackWidth;
  const points = agentPoints(scenario.agents, width);
  const links = scenarioLinks(scenario);
  const from = current && points.get(current.from);
  const to = current && points.get(current.to);

  return (
    <div className="pg-stage" ref={ref}>
      <Lattice className="pg-lattice" cols={14} rows={8} cell={60} />
      <svg
        className="pg-draw"
        width={width}
        height={stageHeight}
        viewBox={`0 0 ${width} ${stageHeight}`}
        aria-hidden="true"
      >
        {links.map((link) => {
          const a = points.get(link.a);
          const b = points.get(link.b);
          if (!a || !b) return null;
          return (
            <line
              key={`${link.a}>${link.b}`}
              className="pg-link"
              data-link={`${link.a} ${link.b}`}
              data-lit={flag(linkLit(link, current))}
              x1={a.x}
              y1={a.y}
              x2={b.x}
              y2={b.y}
            />
          );
        })}
        {scenario.agents.map((agent) => {
          const at = points.get(agent.id);
          if (!at) return null;
          return (
            <g
              key={agent.id}
              className="pg-tile"
              data-agent={agent.id}
              data-lit={flag(agentLit(agent.id, current))}
              transform={`translate(${at.x} ${at.y})`}
            >
              <polygon className="pg-face-top" points={tileFaces.top} />
              <polygon className="pg-face-left" points={tileFaces.left} />
              <polygon className="pg-face-right" points={tileFaces.right} />
              <text className="pg-label" x={0} y={labelDrop} textAnchor="middle" dominantBaseline="middle">
                {agent.label}
              </text>
            </g>
          );
        })}
        {current && from && to && (
          <Packet key={`${scenario.id}:${epoch}:${position}`} from={from} to={to} paid={!!current.amount} />
        )}
      </svg>
      {children}
    </div>
  );
}

export function PlaygroundPage() {
  const scenarios = sample.scenarios;
  const [scenarioId, setScenarioId] = useState(() => scenarios[0]?.id ?? '');
  const [position, setPosition] = useState(openingPosition);
  const [running, setRunning] = useState(true);
  // Each choice or reset starts a new run, so a packet at the same cursor flies again.
  const [epoch, setEpoch] = useState(0);

  const scenario = scenarios.find((s) => s.id === scenarioId) ?? scenarios[0];
  const count = scenario?.steps.length ?? 0;

  // the run waits while nobody sees it, and goes on from where it was
  const shown = usePageShown();
  useEffect(() => {
    if (!running || !shown) return;
    const timer = setInterval(() => setPosition((p) => nextPosition(p, count)), stepPeriod);
    return () => clearInterval(timer);
  }, [running, shown, count]);

  if (!scenario) return <div className="page pg" />;

  const { done, current } = stepView(scenario.steps, position);
  const { moved, payments } = totalsAt(scenario, done);
  const rows = logRowsAt(scenario.steps, done);

  const choose = (id: string) => {
    setScenarioId(id);
    setPosition(0);
    setRunning(true);
    setEpoch((e) => e + 1);
  };
  const reset = () => {
    setPosition(0);
    setEpoch((e) => e + 1);
  };

  return (
    <div className="page pg">
      <PageHeader
        tag="Playground"
        title="Agents paying agents."
        actions={<span className="chip">ZU Sim · free test ZU</span>}
      >
        Pick a scenario and watch it run through your node: every request, price, payment and receipt. Nothing here
        costs real value.
      </PageHeader>

      <div className="pg-body">
        <ol className="pg-list" aria-label="Scenarios">
          {scenarios.map((s, i) => {
            const shown = s.id === scenario.id;
            return (
              <li key={s.id}>
                <button
                  type="button"
                  className="pg-item"
                  aria-current={shown ? 'true' : undefined}
                  onClick={() => choose(s.id)}
                >
                  <span className="pg-num mono">{scenarioNumber(i)}</span>
                  <span className="pg-item-text">
                    <span className="pg-title">{s.title}</span>
                    {shown && <span className="pg-blurb">{s.blurb}</span>}
                  </span>
                </button>
              </li>
            );
          })}
        </ol>

        <div className="pg-col">
          <Stage scenario={scenario} current={current} epoch={epoch} position={position}>
            <div className="pg-hud">
              <span className="caption">Payments {payments}</span>
              <span className="caption">Moved {formatAmount(moved, 3)} ZU</span>
              <span className="caption">Fees 0</span>
            </div>
          </Stage>

          <div className="pg-controls">
            <button type="button" className="btn btn-primary btn-sm" onClick={() => setRunning((r) => !r)}>
              {running ? <PauseIcon size={13} /> : <PlayIcon size={13} />}
              {running ? 'Pause' : 'Run'}
            </button>
            <button
              type="button"
              className="btn btn-quiet btn-sm"
              onClick={() => setPosition((p) => stepOnce(p, count))}
            >
              Step
            </button>
            <button type="button" className="btn btn-ghost btn-sm" onClick={reset}>
              <RestartIcon size={13} />
              Reset
            </button>
            <span className="caption pg-controls-note">Sample run · animated locally in this prototype</span>
          </div>

          <section className="term pg-log" aria-label="Steps">
            <div className="term-bar">
              <TermDots />
              <span className="pg-log-title mono">{scenario.title.toUpperCase()} · ZU SIM</span>
              <span className="pg-log-state mono orange">{running ? 'Live' : 'Paused'}</span>
            </div>
            <div className="term-body pg-log-body">
              {rows.length === 0 ? (
                <div className="pg-wait muted">Waiting for the first call…</div>
              ) : (
                rows.map(({ index, step, latest }) => (
                  <div key={`${scenario.id}:${epoch}:${index}`} className="pg-row" data-latest={flag(latest)}>
                    <StatusSquare tone={stepTone(step)} />
                    <span className="pg-status">{step.status.toUpperCase()}</span>
                    <span className="pg-route">
                      {step.from} → {step.to}
                    </span>
                    <span className="pg-detail muted">{step.detail}</span>
                  </div>
                ))
              )}
            </div>
            <div className="pg-log-foot">
              <CaptionRow>{footCaption}</CaptionRow>
            </div>
          </section>
        </div>
      </div>
    </div>
  );
}
