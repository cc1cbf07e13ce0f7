// Pure geometry of the decorative parts: beams, lattice, work wave, pairing code and
// resource cells. The components only render what these return; the generators whose
// results depend on fixed inputs keep them per input.
import type { Tone } from './status';

/** A number for a vector path: at most two decimals, no trailing zeros. */
function coord(v: number): string {
  return String(Math.round(v * 100) / 100);
}

/* Beams */

export interface Beam {
  /** percent of the width */
  left: number;
  /** percent of the height */
  height: number;
  /** px */
  width: 1 | 2;
  opacity: number;
  /** seconds */
  delay: number;
}

const beamCache = new Map<string, readonly Beam[]>();

/** The placement of `count` beams drawn from a small seeded sequence. */
export function beamLayout(count: number, seed: number): readonly Beam[] {
  const key = `${count}:${seed}`;
  const cached = beamCache.get(key);
  if (cached) return cached;
  let s = seed;
  const draw = () => {
    s = (s * 9301 + 49297) % 233280;
    return s / 233280;
  };
  const beams: Beam[] = [];
  for (let n = 0; n < count; n++) {
    const left = ((n + 0.5) / count) * 100 + (draw() - 0.5) * 6;
    const height = 35 + draw() * 55;
    const width = draw() > 0.7 ? 2 : 1;
    const opacity = 0.45 + draw() * 0.55;
    const delay = draw() * 3;
    beams.push(Object.freeze({ left, height, width, opacity, delay }));
  }
  const frozen = Object.freeze(beams);
  beamCache.set(key, frozen);
  return frozen;
}

/* Lattice */

export interface LatticeShape {
  viewBox: string;
  d: string;
}

const latticeCache = new Map<string, LatticeShape>();

/** The dashed isometric grid: two slanted lines from each point of the top edge. */
export function latticePath(cols: number, rows: number, cell: number): LatticeShape {
  const key = `${cols}:${rows}:${cell}`;
  const cached = latticeCache.get(key);
  if (cached) return cached;
  const width = cols * cell;
  const height = rows * cell * 0.58;
  const reach = rows * cell;
  const parts: string[] = [];
  for (let e = -rows; e <= cols + rows; e++) {
    const x = e * cell;
    parts.push(
      `M${coord(x)} 0L${coord(x - reach)} ${coord(height)}`,
      `M${coord(x)} 0L${coord(x + reach)} ${coord(height)}`,
    );
  }
  const shape = Object.freeze({ viewBox: `0 0 ${coord(width)} ${coord(height)}`, d: parts.join('') });
  latticeCache.set(key, shape);
  return shape;
}

/* Work wave */

export interface WaveInput {
  width: number;
  height: number;
  segments: number;
  offset: number;
  state: Tone;
  ticks: boolean;
}

export interface WavePath {
  d: string;
  busy: boolean;
  stroke: string;
}

export interface WaveTick {
  x: string;
  y1: string;
  y2: string;
  stroke: string;
}

export interface WaveShape {
  paths: WavePath[];
  ticks: WaveTick[];
  /** the top-left corner of the 4 × 4 present marker, or null when there is none */
  marker: { x: string; y: string } | null;
}

const faintStroke = 'rgb(255 255 255 / 0.32)';
const faintTick = 'rgb(255 255 255 / 0.18)';

export function traceColor(state: Tone): string {
  if (state === 'bad') return '#ff5a4f';
  if (state === 'idle' || state === 'warn') return '#e2e2e2';
  return '#ff6900';
}

/** Whether point index k of the repeating work pattern is busy. */
export function waveBusy(k: number): boolean {
  const q = ((k % 97) + 97) % 97;
  return q < 30 || (q > 40 && q < 62) || (q > 70 && q < 90);
}

const one = (v: number) => v.toFixed(1);

/**
 * The trace's runs joined by stroke, one path each, in the order the strokes first appear.
 * Drawn so, a second's change of the trace repaints two boxes in WebKit instead of one
 * per run, and past ten boxes it repaints everything between them.
 */
export function waveStrokes(paths: readonly WavePath[]): { d: string; stroke: string }[] {
  const byStroke = new Map<string, string>();
  for (const { d, stroke } of paths) byStroke.set(stroke, byStroke.has(stroke) ? `${byStroke.get(stroke)}${d}` : d);
  return [...byStroke].map(([stroke, d]) => ({ d, stroke }));
}

/** The seconds-of-work trace as paths, ticks and the present marker. */
export function wavePaths({ width, height, segments, offset, state, ticks }: WaveInput): WaveShape {
  const count = Math.max(2, Math.floor(segments));
  const base = ticks ? height - 12 : height;
  const step = width / (count - 1);
  const busyLevel = base * 0.22;
  const idleLevel = base - 3;
  const bad = state === 'bad';
  const color = traceColor(state);

  const paths: WavePath[] = [];
  const tickList: WaveTick[] = [];
  let current: { points: string[]; busy: boolean } | null = null;
  let last = '';
  let lastY = 0;
  const close = () => {
    if (!current) return;
    const [first, ...rest] = current.points;
    paths.push({
      d: `M${first}${rest.map((p) => `L${p}`).join('')}`,
      busy: current.busy,
      stroke: current.busy && !bad ? color : faintStroke,
    });
  };

  for (let i = 0; i < count; i++) {
    const k = i + offset;
    const jitter = Math.sin(1.7 * k) * 0.5 + Math.sin(3.1 * k) * 0.3;
    const busy = waveBusy(k) && !(bad && i > count * 0.7);
    const x = i * step;
    const y = busy ? busyLevel + 3 * jitter + 2 : idleLevel - 1.5 * Math.abs(jitter);
    const point = `${one(x)} ${one(y)}`;
    if (!current || current.busy !== busy) {
      close();
      current = { points: current ? [last, point] : [point], busy };
    } else {
      current.points.push(point);
    }
    last = point;
    lastY = y;
    if (ticks && i % 3 === 0) {
      const lit = state === 'idle' || state === 'warn' || (busy && !bad);
      tickList.push({ x: one(x), y1: one(height - 8), y2: one(height - 1), stroke: lit ? color : faintTick });
    }
  }
  close();

  const marker = bad ? null : { x: one(width - 4), y: one(lastY - 2) };
  return { paths, ticks: tickList, marker };
}

/* Pairing code */

export const pairingGrid = 25;
const finderSize = 7;

export interface PairingCells {
  /** dark cells outside the finder zones, as [column, row] */
  dark: readonly (readonly [number, number])[];
  /** the dark cells as one path in cell units */
  path: string;
  /** top-left corners of the three finder marks, as [column, row] */
  finders: readonly (readonly [number, number])[];
}

function inFinderZone(col: number, row: number): boolean {
  const far = pairingGrid - finderSize;
  return (row < finderSize && (col < finderSize || col >= far)) || (row >= far && col < finderSize);
}

const pairingCache = new Map<number, PairingCells>();

/** A sample code: one draw per cell in row order, the corner zones given to finder marks. */
export function pairingCells(seed: number): PairingCells {
  const cached = pairingCache.get(seed);
  if (cached) return cached;
  const modulus = 2 ** 31;
  let s = seed;
  const dark: (readonly [number, number])[] = [];
  for (let row = 0; row < pairingGrid; row++) {
    for (let col = 0; col < pairingGrid; col++) {
      // formed in double precision: the product is rounded once it passes 2^53
      s = (s * 1103515245 + 12345) % modulus;
      if (s / modulus > 0.52 && !inFinderZone(col, row)) dark.push([col, row]);
    }
  }
  const far = pairingGrid - finderSize;
  const cells = Object.freeze({
    dark: Object.freeze(dark),
    path: dark.map(([x, y]) => `M${x} ${y}h1v1h-1z`).join(''),
    finders: Object.freeze([[0, 0], [far, 0], [0, far]] as const),
  });
  pairingCache.set(seed, cells);
  return cells;
}

/* Resource cells */

export type CellState = 'on' | 'share' | 'off';

/** Used cells first, then the lent but idle ones, then the rest. */
export function resourceCellStates(used: number, share: number, total: number, cells: number): CellState[] {
  const on = total > 0 ? Math.round((used / total) * cells) : 0;
  const shared = total > 0 ? Math.round((share / total) * cells) : 0;
  const states: CellState[] = [];
  for (let c = 0; c < cells; c++) states.push(c < on ? 'on' : c < shared ? 'share' : 'off');
  return states;
}
