// What moves by itself moves on the page's beat: the pulse, the ticker's rise and the blink
// are functions of the instant that follow the style sheet's own easings, and no style sheet
// runs an animation of its own that never ends (each would draw frames between the beats).
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { blinkShown, ease, easeInOut, pulseLow, pulseOpacity, riseAt, riseMs, riseShift, rowInAt, rowInMs } from '../../ui/core/motion';

// the suite runs from the repository's root
const stylesDir = join(process.cwd(), 'ui/styles');
const read = (name: string) => readFileSync(join(stylesDir, name), 'utf8');
const tokens = read('tokens.css');

/** A CSS cubic-bezier timing function as a function of the time fraction, by halving. */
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

const seconds = (name: string) => Number(new RegExp(`${name}:\\s*([\\d.]+)s`).exec(tokens)?.[1]) * 1000;

describe('the curves follow the style sheet', () => {
  test('the easings are the tokens --ease and --ease-in-out, and the rise lasts --slow', () => {
    const inOut = easing('--ease-in-out');
    const out = easing('--ease');
    for (let x = 0; x <= 1; x += 0.05) {
      expect(easeInOut(x)).toBeCloseTo(inOut(x), 4);
      expect(ease(x)).toBeCloseTo(out(x), 4);
    }
    expect(riseMs).toBe(seconds('--slow'));
  });

  test('a pulse: 1 → 0.35 → 1 each cycle, eased in and out each way, late by its delay', () => {
    const inOut = easing('--ease-in-out');
    const expected = (t: number) => (t < 0.5 ? 1 - 0.65 * inOut(t / 0.5) : 0.35 + 0.65 * inOut((t - 0.5) / 0.5));
    for (const cycle of [1600, 1400, 1200]) {
      for (let ms = 0; ms < cycle; ms += 50) {
        expect(pulseOpacity(10 * cycle + ms, cycle)).toBeCloseTo(expected(ms / cycle), 2);
      }
      expect(pulseOpacity(cycle * 3, cycle)).toBe(1);
      expect(pulseOpacity(cycle * 3 + cycle / 2, cycle)).toBe(pulseLow);
    }
    // 200 ms late: at 200 ms it stands where an undelayed pulse starts
    expect(pulseOpacity(1400 * 5 + 200, 1400, 200)).toBe(pulseOpacity(1400 * 5, 1400));
    // before the epoch the cycle runs on backwards
    expect(pulseOpacity(-300, 1600)).toBe(pulseOpacity(1300, 1600));
  });

  test('the rise: from 6 px down and clear to its place over --slow, eased', () => {
    const out = easing('--ease');
    expect(riseAt(0)).toEqual({ opacity: 0, shift: riseShift });
    expect(riseAt(-50)).toEqual({ opacity: 0, shift: riseShift });
    for (const ms of [50, 100, 200, 300, 400]) {
      const { opacity, shift } = riseAt(ms);
      expect(opacity).toBeCloseTo(out(ms / riseMs), 2);
      expect(shift).toBeCloseTo(riseShift * (1 - out(ms / riseMs)), 1);
    }
    expect(riseAt(riseMs)).toEqual({ opacity: 1, shift: 0 });
    expect(riseAt(10_000)).toEqual({ opacity: 1, shift: 0 });
  });

  test("the newest explorer row's wash: orange at 16 % to none over 0.9 s, eased", () => {
    const out = easing('--ease');
    expect(rowInMs).toBe(900);
    expect(rowInAt(0)).toBe(0.16);
    expect(rowInAt(-100)).toBe(0.16);
    for (const ms of [100, 400, 800]) expect(rowInAt(ms)).toBeCloseTo(0.16 * (1 - out(ms / rowInMs)), 3);
    expect(rowInAt(rowInMs)).toBe(0);
    expect(rowInAt(5000)).toBe(0);
  });

  test('a blink shows for the first half of each cycle', () => {
    expect([0, 250, 499, 500, 999, 1000].map((ms) => blinkShown(ms, 1000))).toEqual([true, true, true, false, false, true]);
  });
});

test('no style sheet runs an animation that never ends: what moves by itself moves on the beat', () => {
  const files = readdirSync(stylesDir).filter((name) => name.endsWith('.css'));
  expect(files.length).toBeGreaterThan(5);
  const endless = files.flatMap((name) =>
    [...read(name).matchAll(/animation(?:-iteration-count)?:[^;]*\binfinite\b/g)].map((m) => `${name}: ${m[0]}`),
  );
  expect(endless).toEqual([]);
});
