// The upper half of the status view: the glow, the status line, the headline figure and
// what the node is doing right now (start-up steps, a callout or the work wave). Each part
// reads the node model and, when it shows time, the status view's clock.
import type { ReactNode } from 'react';
import { expandToPage } from '../core/bridge';
import { useBeat, useDiriModel, useLive, useNow, usePhase } from '../core/hooks';
import { pulseOpacity } from '../core/motion';
import type { Phase } from '../core/model';
import { phaseStatus } from '../core/status';
import { flag, pulseStyle } from '../components/attrs';
import { CheckIcon } from '../components/icons';
import { NodeSwitch } from '../components/NodeSwitch';
import { Beams, CaptionRow, Live, PhaseTag, WorkWave } from '../components/primitives';
import { hasRemedies, Remedies } from '../components/Remedies';
import { nodeFacts } from '../core/node-view';
import { calloutFor, rateText, showsWave, splitEarned, stepStates, waveJobs, type Callout } from './derive';
import { statusTick } from './state';

/** The working squares' pulse, and how far behind the first each of the four runs (ms). */
const workingPulseMs = 1400;
const workingDelays = [0, 200, 400, 600] as const;

export function Glow() {
  const phase = usePhase();
  const now = useNow(statusTick);
  const { busy, earning: lit } = phaseStatus[phase];
  if (busy) return null;
  return (
    <div className="cx-glow" data-lit={flag(lit)} aria-hidden="true">
      <Beams lit now={lit ? now : undefined} count={11} seed={4} className="cx-glow-beams" />
    </div>
  );
}

export function StateLine() {
  const phase = usePhase();
  return (
    <div className="cx-state">
      <PhaseTag phase={phase} word="short" live />
      <NodeSwitch phase={phase} large />
    </div>
  );
}

/** The caption line under the headline figure. */
function FigureRow({ left, right }: { left: string; right: ReactNode }) {
  return (
    <div className="cx-row">
      <span className="caption">{left}</span>
      <span className="caption">{right}</span>
    </div>
  );
}

export function Headline() {
  const { model, view } = useLive(statusTick);
  const { figures } = view;
  if (model.phase === 'starting') {
    return (
      <div className="cx-figure">
        <div className="cx-big cx-word">Starting</div>
      </div>
    );
  }
  if (model.phase === 'syncing') {
    const { percent, fill, secondsLeft } = view.sync;
    return (
      <div className="cx-figure cx-sync">
        <div className="cx-big num">
          {percent}
          <small>%</small>
        </div>
        <div
          className="bar"
          role="progressbar"
          aria-label="Catching up"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
        >
          <span style={{ width: `${fill}%` }} />
        </div>
        <FigureRow left="Catching up" right={`${secondsLeft}s left`} />
      </div>
    );
  }
  const { whole, fraction } = splitEarned(figures.earned);
  return (
    <div className="cx-figure">
      <div className="cx-earned">
        <div className="cx-big num">
          <Live>
            {whole}
            <span className="cx-frac">{fraction}</span>
            <small>ZU</small>
          </Live>
        </div>
        <FigureRow
          left="Earned today"
          right={<span className={figures.rate > 0 ? 'orange' : undefined}>{rateText(figures.rate)}</span>}
        />
      </div>
    </div>
  );
}

/** The four squares of the step at work, pulsing one after another. */
function Working() {
  const now = useBeat();
  return (
    <span className="cx-working">
      {workingDelays.map((delay) => (
        <span key={delay} style={pulseStyle(now === undefined ? undefined : pulseOpacity(now, workingPulseMs, delay))} />
      ))}
    </span>
  );
}

function Steps({ progress }: { progress: number }) {
  return (
    <div className="cx-steps">
      {stepStates(progress).map((step) => (
        <div
          key={step.label}
          className="cx-step"
          data-state={step.state}
          aria-current={step.state === 'active' ? 'step' : undefined}
        >
          <span className="cx-step-mark" aria-hidden="true">
            {step.state === 'done' && <CheckIcon size={12} />}
            {step.state === 'active' && (
              <Working />
            )}
          </span>
          {step.label}
        </div>
      ))}
    </div>
  );
}

function CalloutBlock({ callout, phase }: { callout: Callout; phase: Phase }) {
  return (
    <div className="cx-callout" data-tone={callout.tone} role={callout.tone === 'live' ? undefined : 'alert'}>
      {callout.title && <div className="cx-callout-title">{callout.title}</div>}
      <p>{callout.text}</p>
      {hasRemedies(phase) && (
        <div className="cx-callout-actions">
          <Remedies phase={phase} open={expandToPage} place="callout" />
        </div>
      )}
    </div>
  );
}

export function Activity() {
  const model = useDiriModel();
  const now = useNow(statusTick);
  if (model.phase === 'starting') return <Steps progress={model.progress} />;
  const facts = nodeFacts(model);
  const callout = calloutFor(model, facts);
  if (callout) return <CalloutBlock callout={callout} phase={model.phase} />;
  if (!showsWave(facts.status)) return null;
  return (
    <div className="cx-wave">
      <CaptionRow right={waveJobs(facts.jobsRunning)}>Seconds of work · last 2 min</CaptionRow>
      <WorkWave
        width={328}
        height={42}
        segments={120}
        offset={Math.floor(now / 1000)}
        state={facts.status.earning ? 'live' : 'idle'}
      />
    </div>
  );
}
