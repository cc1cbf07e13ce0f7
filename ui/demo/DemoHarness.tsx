// The browser demo at /demo: an imitation desktop with a tray icon and one floating frame
// that holds the popover and the main window as two documents of this origin, animated
// the way the desktop shell animates its windows, beside a panel of controls.
import { useCallback, useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { systemReducedMotion, useDiriModel, usePrefersReducedMotion, usePulse } from '../core/hooks';
import { siteUrl } from '../core/links';
import { phases } from '../core/model';
import { phaseStatus, toneAttr } from '../core/status';
import { setPhase, setUpdateReady } from '../core/store';
import { flag, pulseStyle } from '../components/attrs';
import { LogoMark } from '../components/primitives';
import { controlEffect, initialState, readMessage, readParams, windowSrc, type DemoControl } from './controls';
import {
  clamp01,
  defaultPopoverHeight,
  demoGeometry,
  framePose,
  transitionMs,
  windowScale,
  type DemoMode,
  type DemoOs,
  type Transition,
  type TransitionKind,
} from './geometry';

/** Whether transitions run as plain fades: forced by the address, or the system's preference. */

/** The tray badge's pulse: one cycle in this many ms. */
const badgePulseMs = 1200;

function useReducedMotion(forced: boolean): boolean {
  const system = usePrefersReducedMotion();
  return forced || system;
}

function useViewport(): { width: number; height: number } {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const update = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener('resize', update);
    update();
    return () => window.removeEventListener('resize', update);
  }, []);
  return size;
}

interface Motion {
  mode: DemoMode;
  transition: Transition | null;
}

/**
 * The mode and the running transition. At most one animation frame is pending: each new
 * transition, and each immediate change of mode, abandons the one before where it stands.
 */
function useFrameMotion(initial: Motion, reducedNow: () => boolean) {
  const [motion, setMotion] = useState<Motion>(initial);
  const frame = useRef(0);

  const stop = useCallback(() => {
    if (frame.current) cancelAnimationFrame(frame.current);
    frame.current = 0;
  }, []);
  useEffect(() => stop, [stop]);

  const run = useCallback(
    (kind: TransitionKind, to: DemoMode) => {
      stop();
      const duration = transitionMs(kind, reducedNow());
      const start = performance.now();
      setMotion((current) => ({ mode: kind === 'collapse' ? current.mode : to, transition: { kind, t: 0 } }));
      const step = () => {
        const t = clamp01((performance.now() - start) / duration);
        if (t < 1) {
          setMotion((current) => ({ mode: current.mode, transition: { kind, t } }));
          frame.current = requestAnimationFrame(step);
        } else {
          frame.current = 0;
          setMotion({ mode: to, transition: null });
        }
      };
      frame.current = requestAnimationFrame(step);
    },
    [stop, reducedNow],
  );

  const settle = useCallback(
    (mode: DemoMode) => {
      stop();
      setMotion({ mode, transition: null });
    },
    [stop],
  );

  return { ...motion, run, settle };
}

function TrayButton({ open, onClick }: { open: boolean; onClick: () => void }) {
  const { phase } = useDiriModel();
  const status = phaseStatus[phase];
  const badge = usePulse(badgePulseMs, status.pulse);
  return (
    <button
      type="button"
      className="dm-tray"
      aria-label={`ZU Rozi: ${status.tag}`}
      data-open={flag(open)}
      onClick={onClick}
    >
      <LogoMark size={13} />
      <span
        className="dm-tray-badge"
        data-tone={toneAttr(status.tone)}
        data-pulse={flag(status.pulse)}
        style={pulseStyle(badge)}
      />
    </button>
  );
}

function MenuBar({ tray }: { tray: ReactNode }) {
  return (
    <div className="dm-menubar">
      <span className="dm-apple" />
      <span className="dm-app">Finder</span>
      <span>File</span>
      <span>Edit</span>
      <span>View</span>
      <span className="dm-fill" />
      {tray}
      <span className="dm-icon">◐</span>
      <span className="dm-icon">⌁</span>
      <span className="dm-time">Mon 12 Oct  09:41</span>
    </div>
  );
}

function Taskbar({ tray }: { tray: ReactNode }) {
  return (
    <div className="dm-taskbar">
      <span className="dm-start">⊞</span>
      <span className="dm-fill" />
      <span className="dm-icon">⌃</span>
      {tray}
      <span className="dm-icon">◐</span>
      <span className="dm-icon">⌁</span>
      <span className="dm-clock">
        <span>09:41</span>
        <span>12/10/2026</span>
      </span>
    </div>
  );
}

interface PanelProps {
  os: DemoOs;
  reducedMotion: boolean;
  onControl: (control: DemoControl) => void;
}

function Panel({ os, reducedMotion, onControl }: PanelProps) {
  const model = useDiriModel();
  const where = os === 'mac' ? 'menu bar' : 'tray';
  // A browser keeps Ctrl+W for closing its tab, so only the imitation Mac offers a key.
  const returns = os === 'mac' ? 'the red light, the collapse button or ⌘W' : 'the red light or the collapse button';
  const title = useId();
  return (
    <section className="dm-panel" aria-labelledby={title}>
      <div className="dm-panel-title" id={title}>
        Prototype controls · not part of the app
      </div>
      <div className="dm-phases">
        {phases.map((phase) => (
          <button key={phase} type="button" aria-pressed={model.phase === phase} onClick={() => setPhase(phase)}>
            {phase}
          </button>
        ))}
        <button type="button" aria-pressed={model.update} onClick={() => setUpdateReady(!model.update)}>
          update
        </button>
      </div>
      <div className="dm-phases">
        <button type="button" onClick={() => onControl('popover')}>
          tray popover
        </button>
        <button type="button" onClick={() => onControl('expand')}>
          expand
        </button>
        <button type="button" onClick={() => onControl('collapse')}>
          collapse
        </button>
        {os === 'mac' ? <a href="/demo?os=windows">Windows</a> : <a href="/demo">macOS</a>}
      </div>
      <p>
        Click the ZU icon in the {where}. In the popover, ⤢ expands to the window; {returns} returns to the tray.
        {reducedMotion ? ' Reduced motion: cross-fade only.' : ''}
      </p>
      <p className="dm-more">
        This is the browser simulation.{' '}
        <a href={siteUrl} target="_blank" rel="noreferrer">
          Download the app
        </a>
      </p>
    </section>
  );
}

export function DemoHarness() {
  // The address is read once; the harness never changes it.
  const [params] = useState(() => readParams(window.location.search));
  const [start] = useState(() => initialState(params));
  const frozen = params.freeze !== null;

  const reducedMotion = useReducedMotion(params.forceReducedMotion);
  const reducedNow = useCallback(() => params.forceReducedMotion || systemReducedMotion(), [params]);
  const { mode, transition, run, settle } = useFrameMotion(
    { mode: start.mode, transition: start.transition },
    reducedNow,
  );

  const [page, setPage] = useState<string | null>(null);
  const [windowMounted, setWindowMounted] = useState(start.windowMounted);
  const [popoverHeight, setPopoverHeight] = useState(defaultPopoverHeight);
  const viewport = useViewport();

  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      const message = readMessage(event, window.location.origin, frozen);
      if (!message) return;
      if (message.type === 'fit') {
        setPopoverHeight(message.height);
      } else if (message.type === 'expand') {
        setPage(message.page);
        setWindowMounted(true);
        run('expand', 'window');
      } else {
        run('collapse', 'closed');
      }
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, [frozen, run]);

  const onControl = (control: DemoControl) => {
    const effect = controlEffect(control, mode, transition !== null);
    if (effect.kind === 'none') return;
    if (effect.mount) setWindowMounted(true);
    if (effect.kind === 'set') settle(effect.mode);
    else run(effect.transition, effect.to);
  };

  const geometry = demoGeometry(params.os, viewport.width, viewport.height, popoverHeight);
  const pose = framePose(geometry, mode, transition, reducedMotion);
  const scale = windowScale(pose, geometry);
  const tray = <TrayButton open={mode === 'popover'} onClick={() => onControl('tray')} />;

  return (
    <div className="dm" data-os={params.os}>
      <div className="dm-wall" />
      {params.os === 'mac' ? <MenuBar tray={tray} /> : <Taskbar tray={tray} />}
      <div
        className="dm-frame"
        data-mode={mode}
        data-transition={transition?.kind}
        style={{
          left: pose.rect.left,
          top: pose.rect.top,
          width: pose.rect.width,
          height: pose.rect.height,
          opacity: pose.frameOpacity,
          transform: pose.scale === 1 ? undefined : `scale(${pose.scale})`,
        }}
      >
        <iframe
          className="dm-compact"
          title="Compact"
          src="/compact"
          data-active={flag(pose.compactOpacity === 1)}
          // a document that does not show takes no focus either
          inert={pose.compactOpacity !== 1 || pose.frameOpacity === 0}
          style={{ height: popoverHeight, opacity: pose.compactOpacity }}
        />
        {windowMounted && (
          <iframe
            key={page ?? ''}
            className="dm-expanded"
            title="Expanded"
            src={windowSrc(page)}
            data-active={flag(pose.windowOpacity === 1 && transition === null)}
            inert={pose.windowOpacity !== 1 || pose.frameOpacity === 0}
            style={{
              width: geometry.window.width,
              height: geometry.window.height,
              opacity: pose.windowOpacity,
              transform: scale === 1 ? undefined : `scale(${scale})`,
            }}
          />
        )}
      </div>
      <Panel os={params.os} reducedMotion={reducedMotion} onControl={onControl} />
    </div>
  );
}
