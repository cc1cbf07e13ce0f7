// The stepped keyframes, checked against the curves they sample: a pulse and the ticker's
// rise move in steps (their users run them with step-end), each step a value of the eased
// curve, so that they look as eased and draw a frame a step rather than one a display frame.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';

// the suite runs from the repository's root
const read = (name: string) => readFileSync(join(process.cwd(), 'ui/styles', name), 'utf8');
const motion = read('motion.css');
const tokens = read('tokens.css');

/** A CSS cubic-bezier timing function as a function of the time fraction. */
function bezier(x1: number, y1: number, x2: number, y2: number): (x: number) => number {
  const at = (a: number, b: number, t: number) => 3 * a * t * (1 - t) ** 2 + 3 * b * t * t * (1 - t) + t ** 3;
  return (x) => {
    let lo = 0;
    let hi = 1;
    for (let i = 0; i < 60; i++) {
      const mid = (lo + hi) / 2;
      if (at(x1, x2, mid) < x) lo = mid;
      else hi = mid;
    }
    return at(y1, y2, (lo + hi) / 2);
  };
}

function easing(name: string): (x: number) => number {
  const m = new RegExp(`${name}:\\s*cubic-bezier\\(([^)]+)\\)`).exec(tokens);
  if (!m) throw new Error(`no ${name}`);
  const [x1, y1, x2, y2] = m[1]!.split(',').map(Number) as [number, number, number, number];
  return bezier(x1, y1, x2, y2);
}

interface Frame {
  at: number[];
  opacity: number;
  shift: number;
}

/** The keyframes of `name`: their offsets (0..1), opacity and vertical shift in px. */
function keyframes(name: string): Frame[] {
  const start = motion.indexOf(`@keyframes ${name} {`);
  if (start < 0) throw new Error(`no keyframes ${name}`);
  const body = motion.slice(start, motion.indexOf('\n}', start));
  return [...body.matchAll(/((?:[\d.]+%,?\s*)+)\{([^}]*)\}/g)].map((m) => ({
    at: m[1]!.split(',').map((p) => Number.parseFloat(p) / 100),
    opacity: Number(/opacity:\s*([\d.]+)/.exec(m[2]!)?.[1]),
    shift: Number(/translateY\(([\d.]+)px\)/.exec(m[2]!)?.[1] ?? 0),
  }));
}

describe('stepped keyframes follow their eased curves', () => {
  test('the pulse: 1 → 0.35 → 1 from the middle of each sixteenth, leaving out steps under 0.02', () => {
    const inOut = easing('--ease-in-out');
    const pulse = (t: number) => (t < 0.5 ? 1 - 0.65 * inOut(t / 0.5) : 0.35 + 0.65 * inOut((t - 0.5) / 0.5));
    const expected: Frame[] = [];
    for (let i = 0; i < 16; i++) {
      const opacity = pulse((i + 0.5) / 16);
      const held = expected.at(-1)?.opacity;
      if (held === undefined || Math.abs(opacity - held) >= 0.02) expected.push({ at: [i / 16], opacity, shift: 0 });
    }
    // the last frame closes the cycle with the first one's value
    expected.push({ ...expected[0]!, at: [1] });
    const frames = keyframes('sq-pulse');
    expect(frames.map((f) => f.at)).toEqual(expected.map((f) => f.at));
    for (const [i, frame] of frames.entries()) expect(frame.opacity).toBeCloseTo(expected[i]!.opacity, 3);
    // a cycle still reaches both ends of the curve
    expect(Math.min(...frames.map((f) => f.opacity))).toBeLessThan(0.37);
    expect(frames.length).toBeGreaterThanOrEqual(10);
  });

  test('the rise: the start of each eighth until within 2 % of the end, then the end', () => {
    const ease = easing('--ease');
    const frames = keyframes('rise-stepped');
    const last = frames.at(-1)!;
    expect(last).toEqual({ at: [(frames.length - 1) / 8, 1], opacity: 1, shift: 0 });
    for (const [i, frame] of frames.slice(0, -1).entries()) {
      expect(frame.at).toEqual([i / 8]);
      expect(1 - ease(i / 8)).toBeGreaterThan(0.02);
      expect(frame.opacity).toBeCloseTo(ease(i / 8), 3);
      expect(frame.shift).toBeCloseTo(6 * (1 - ease(i / 8)), 2);
    }
    // the step where the curve is within 2 % of its end is where the end begins
    expect(1 - ease((frames.length - 1) / 8)).toBeLessThan(0.02);
  });

  test.each([
    ['popover.css', '.cx-roll', 'rise-stepped var(--slow) step-end both'],
    ['families.css', '.sq[data-pulse]', 'sq-pulse 1.6s step-end infinite'],
  ])('%s runs %s in steps', (file, selector, animation) => {
    const css = read(file);
    const start = css.indexOf(`${selector} {`);
    expect(start).toBeGreaterThanOrEqual(0);
    expect(css.slice(start, css.indexOf('}', start))).toContain(`animation: ${animation};`);
  });
});
