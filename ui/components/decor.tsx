// Decorative drawings: beams, lattice, isometric machine, work wave and pairing code.
// Their geometry comes from the pure generators of core/drawing. Their props are plain
// values, so the page clock's ticks skip them unless what they draw changed.
import { memo, useMemo } from 'react';
import { usePrefersReducedMotion } from '../core/hooks';
import { beamLayout, latticePath, pairingCells, pairingGrid, wavePaths, waveStrokes } from '../core/drawing';
import { beamSway } from '../core/motion';
import type { Tone } from '../core/status';
import { flag } from './attrs';

/**
 * Light beams hanging from the top of their parent. Lit beams sway with `now`, the clock of
 * the view they are in (no clock: they stand still), on its beat.
 */
export const Beams = memo(function Beams({
  lit,
  now,
  count = 9,
  seed = 3,
  className,
}: {
  lit?: boolean;
  now?: number;
  count?: number;
  seed?: number;
  className?: string;
}) {
  const beams = beamLayout(count, seed);
  const still = usePrefersReducedMotion();
  const sway = lit && now !== undefined && !still;
  return (
    <div
      className={className ? `beams ${className}` : 'beams'}
      data-lit={flag(lit)}
      data-sway={flag(sway)}
      aria-hidden="true"
    >
      <span className="beams-glow" />
      {beams.map((beam, n) => (
        <span
          key={n}
          className="beam"
          style={{
            left: `${beam.left}%`,
            height: `${beam.height}%`,
            width: `${beam.width}px`,
            opacity: beam.opacity,
            transform: sway ? `scaleY(${beamSway(now, beam.delay).toFixed(4)})` : undefined,
          }}
        />
      ))}
    </div>
  );
});

export function Lattice({
  className,
  cols = 10,
  rows = 6,
  cell = 64,
}: {
  className?: string;
  cols?: number;
  rows?: number;
  cell?: number;
}) {
  const { viewBox, d } = latticePath(cols, rows, cell);
  return (
    <svg className={className} viewBox={viewBox} preserveAspectRatio="xMidYMid slice" aria-hidden="true">
      <path d={d} fill="none" stroke="rgb(255 255 255 / 0.07)" strokeDasharray="3 5" />
    </svg>
  );
}

const slabFaces = {
  left: [40, 92, 100, 122, 100, 146, 40, 116],
  right: [160, 92, 100, 122, 100, 146, 160, 116],
  top: [100, 62, 160, 92, 100, 122, 40, 92],
};

/** Outline points shifted up by `lift`. */
function points(coords: number[], lift: number): string {
  const out: string[] = [];
  for (let i = 0; i < coords.length; i += 2) out.push(`${coords[i]},${(coords[i + 1] ?? 0) - lift}`);
  return out.join(' ');
}

/** Vent strokes of the top slab as [x, y from]; each is 8 long. */
const vents = [
  [54, 104],
  [60, 107],
  [66, 110],
  [140, 104],
  [134, 107],
] as const;

/** The node's computer drawn as `stacks` isometric slabs. */
export const IsoMachine = memo(function IsoMachine({
  state = 'live',
  size = 180,
  stacks = 1,
}: {
  state?: Tone;
  size?: number;
  stacks?: number;
}) {
  const live = state === 'live';
  const edge = state === 'bad' ? '#ff5a4f' : live ? '#ff7a1a' : 'rgb(255 255 255 / 0.55)';
  const slabs = Array.from({ length: Math.max(0, Math.floor(stacks)) }, (_, k) => k);
  const topLift = (slabs.length - 1) * 22;
  return (
    <svg className="iso" width={size} height={size * 0.82} viewBox="0 0 200 164" aria-hidden="true">
      <defs>
        <linearGradient id="iso-top" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#ff8a33" />
          <stop offset="1" stopColor="#ff6900" />
        </linearGradient>
        <radialGradient id="iso-glow">
          <stop offset="0" stopColor="#ff6900" stopOpacity={0.45} />
          <stop offset="1" stopColor="#ff6900" stopOpacity={0} />
        </radialGradient>
      </defs>
      {live && <ellipse cx="100" cy="118" rx="96" ry="40" fill="url(#iso-glow)" />}
      <polygon
        points="100,76 192,122 100,164 8,122"
        fill="none"
        stroke="rgb(255 255 255 / 0.22)"
        strokeDasharray="3 4"
      />
      {slabs.map((k) => (
        <g key={k} stroke={edge} strokeWidth={1}>
          <polygon points={points(slabFaces.left, 22 * k)} fill={live ? '#7a3200' : '#101010'} />
          <polygon points={points(slabFaces.right, 22 * k)} fill={live ? '#a54300' : '#161616'} />
          <polygon points={points(slabFaces.top, 22 * k)} fill={live ? 'url(#iso-top)' : '#141414'} />
        </g>
      ))}
      {slabs.length > 0 && (
        <g stroke={live ? '#ffffff' : edge} strokeOpacity={live ? 0.9 : 0.8}>
          {vents.map(([x, y]) => (
            <line key={x} x1={x} y1={y - topLift} x2={x} y2={y - topLift + 8} />
          ))}
        </g>
      )}
    </svg>
  );
});

export const WorkWave = memo(function WorkWave({
  width,
  height,
  segments = 120,
  offset = 0,
  state = 'live',
  ticks = true,
}: {
  width: number;
  height: number;
  segments?: number;
  offset?: number;
  state?: Tone;
  ticks?: boolean;
}) {
  const wave = useMemo(
    () => wavePaths({ width, height, segments, offset, state, ticks }),
    [width, height, segments, offset, state, ticks],
  );
  // the trace moves every second: out of flow in a box of its size, that change repaints the
  // trace alone and not the page around it
  return (
    <div className="wave-box" style={{ height }}>
      <svg className="wave" width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-hidden="true">
        {wave.ticks.map((tick) => (
          <line key={tick.x} x1={tick.x} y1={tick.y1} x2={tick.x} y2={tick.y2} stroke={tick.stroke} />
        ))}
        {waveStrokes(wave.paths).map((path) => (
          <path key={path.stroke} d={path.d} fill="none" stroke={path.stroke} strokeWidth={1.25} />
        ))}
        {wave.marker && <rect x={wave.marker.x} y={wave.marker.y} width="4" height="4" fill="#ffffff" />}
      </svg>
    </div>
  );
});

/** A sample two-dimensional code, one unit per cell over a white square. */
export function PairingCode({ size = 132, seed = 11 }: { size?: number; seed?: number }) {
  const { path, finders } = pairingCells(seed);
  return (
    <svg
      width={size}
      height={size}
      viewBox={`0 0 ${pairingGrid} ${pairingGrid}`}
      shapeRendering="crispEdges"
      role="img"
      aria-label="Pairing code (sample)"
    >
      <rect width={pairingGrid} height={pairingGrid} fill="#ffffff" />
      <path d={path} fill="#0a0a0a" />
      {finders.map(([x, y]) => (
        <g key={`${x}:${y}`}>
          <rect x={x} y={y} width="7" height="7" fill="#0a0a0a" />
          <rect x={x + 1} y={y + 1} width="5" height="5" fill="#ffffff" />
          <rect x={x + 2} y={y + 2} width="3" height="3" fill="#ff6900" />
        </g>
      ))}
    </svg>
  );
}
