// The curves of what moves on its own: the style sheet's easings, a pulse, the ticker's rise
// and the beams' sway, each as a pure function of the instant. They are drawn on the page's
// beat (core/beat), in the frames its clock draws anyway, rather than by CSS animations that
// would draw frames of their own between the clock's.

/** A CSS cubic-bezier timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1), as a function of progress. */
export function cubicBezier(x1: number, y1: number, x2: number, y2: number): (t: number) => number {
  const at = (a: number, b: number, u: number) => 3 * a * u * (1 - u) ** 2 + 3 * b * u * u * (1 - u) + u ** 3;
  const slope = (a: number, b: number, u: number) => 3 * a * (1 - u) ** 2 + 6 * (b - a) * u * (1 - u) + 3 * (1 - b) * u * u;
  return (t) => {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // the curve's parameter for x = t: Newton's steps, then halving if they stall
    let u = t;
    for (let i = 0; i < 8; i++) {
      const error = at(x1, x2, u) - t;
      if (Math.abs(error) < 1e-6) return at(y1, y2, u);
      const d = slope(x1, x2, u);
      if (Math.abs(d) < 1e-6) break;
      u = Math.min(1, Math.max(0, u - error / d));
    }
    let lo = 0;
    let hi = 1;
    u = t;
    for (let i = 0; i < 30; i++) {
      if (at(x1, x2, u) < t) lo = u;
      else hi = u;
      u = (lo + hi) / 2;
    }
    return at(y1, y2, u);
  };
}

/** The "ease in out" curve of the style sheet (--ease-in-out). */
export const easeInOut = cubicBezier(0.77, 0, 0.175, 1);

/** The style sheet's "ease" (--ease). */
export const ease = cubicBezier(0.23, 1, 0.32, 1);

/** The pulse's faintest point, halfway through its cycle. */
export const pulseLow = 0.35;

/**
 * A pulse's opacity at `now`: 1 → 0.35 → 1 every `cycle` ms, eased in and out each way,
 * `delay` ms behind a pulse that starts at the epoch. Pulses of one cycle are in step.
 */
export function pulseOpacity(now: number, cycle: number, delay = 0): number {
  const into = ((((now - delay) % cycle) + cycle) % cycle) / cycle;
  const eased = into < 0.5 ? easeInOut(into / 0.5) : 1 - easeInOut((into - 0.5) / 0.5);
  return Math.round((1 - (1 - pulseLow) * eased) * 1000) / 1000;
}

/** Whether a blinking mark shows at `now`: the first half of every `cycle` ms. */
export const blinkShown = (now: number, cycle: number): boolean => ((now % cycle) + cycle) % cycle < cycle / 2;

/** The rise's length (--slow) and how far below its place a rising line starts, in px. */
export const riseMs = 420;
export const riseShift = 6;

/** How far a line that began to rise `elapsed` ms ago has come: its opacity and shift down in px. */
export function riseAt(elapsed: number): { opacity: number; shift: number } {
  const done = ease(Math.min(1, Math.max(0, elapsed / riseMs)));
  return { opacity: Math.round(done * 1000) / 1000, shift: Math.round((1 - done) * riseShift * 100) / 100 };
}

/** The newest explorer row's wash: its length, and its strength at the start (orange at 16 %). */
export const rowInMs = 900;
export const rowInAlpha = 0.16;

/** The wash of a row that took the top `elapsed` ms ago: the alpha of its orange, --ease to none. */
export function rowInAt(elapsed: number): number {
  const done = ease(Math.min(1, Math.max(0, elapsed / rowInMs)));
  return Math.round((1 - done) * rowInAlpha * 1000) / 1000;
}

export const beamPeriodMs = 4800;
const beamLow = 0.82;

/**
 * How tall a lit beam stands at `now` (1: full height): down to 82 % and back every 4.8 s,
 * eased, starting `delay` seconds into the clock.
 */
export function beamSway(now: number, delay: number): number {
  const into = (((now - delay * 1000) % beamPeriodMs) + beamPeriodMs) % beamPeriodMs;
  const half = beamPeriodMs / 2;
  const eased = into < half ? easeInOut(into / half) : 1 - easeInOut((into - half) / half);
  return 1 - (1 - beamLow) * eased;
}

