// The page's clocks when the wall clock jumps: forward by hours (woken from a sleep), back by
// an hour (a time sync), or into another time zone (travel). The figures never go back or
// below zero, the beat does not catch up tick by tick, and a shown time of day follows the
// zone the machine is in now.
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { pageNow } from '../../ui/core/beat';
import { formatClock, formatDuration } from '../../ui/core/format';
import { useNow } from '../../ui/core/hooks';
import { completeModel, deriveFigures } from '../../ui/core/model';

const hour = 3_600_000;
const start = new Date(2026, 9, 14, 10, 30).getTime();

beforeEach(() => vi.useFakeTimers({ now: start }));
afterEach(() => {
  // every view gone, so that no clock of one case runs into the next
  cleanup();
  vi.useRealTimers();
});

/** Moves the wall clock by `by` ms at once, as a clock set or a wake from a sleep does: no timer runs. */
const jumpWall = (by: number) => vi.setSystemTime(Date.now() + by);

describe('the wall clock jumps while a view shows the figures', () => {
  test.each<[string, number]>([
    ['forward by eight hours (woken from a sleep)', 8 * hour],
    ['forward by a minute', 60_000],
    ['back by an hour (a time sync)', -hour],
    ['back by a day', -24 * hour],
  ])('%s: the page clock never goes back, and ticks once a period', (_name, by) => {
    const model = completeModel({ phase: 'running', since: start - 2 * hour, earnAt: start - hour, earnBase: 5 }, start);
    const seen: number[] = [];
    const { unmount } = renderHook(() => seen.push(useNow(200)));
    for (let i = 0; i < 10; i++) act(() => vi.advanceTimersByTime(100));
    const before = { renders: seen.length, at: seen.at(-1)! };

    jumpWall(by);
    for (let i = 0; i < 10; i++) act(() => vi.advanceTimersByTime(100));

    // a second at 200 ms: five ticks (set back: half as many, at half the pace), never a
    // burst for the hours skipped
    expect(seen.length - before.renders).toBeGreaterThanOrEqual(by > 0 ? 4 : 2);
    expect(seen.length - before.renders).toBeLessThanOrEqual(6);
    for (let i = 1; i < seen.length; i++) expect(seen[i]!).toBeGreaterThanOrEqual(seen[i - 1]!);
    const last = seen.at(-1)!;
    if (by > 0) expect(last).toBeGreaterThanOrEqual(before.at + by);
    // set back: the page's clock went on at half its pace, half a second in the second
    else expect(last - before.at).toBeGreaterThanOrEqual(400);

    const figures = seen.map((t) => deriveFigures(model, t));
    for (let i = 1; i < figures.length; i++) {
      expect(figures[i]!.earned).toBeGreaterThanOrEqual(figures[i - 1]!.earned);
      expect(figures[i]!.available).toBeGreaterThanOrEqual(figures[i - 1]!.available);
      expect(figures[i]!.upSecs).toBeGreaterThanOrEqual(figures[i - 1]!.upSecs);
      expect(figures[i]!.blocks).toBeGreaterThanOrEqual(figures[i - 1]!.blocks);
    }
    for (const f of figures) for (const value of Object.values(f)) expect(value).toBeGreaterThanOrEqual(0);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  test('set back, the page goes on at half its pace until it meets the wall clock, then follows it', () => {
    const seen: number[] = [];
    const { unmount } = renderHook(() => seen.push(useNow(100)));
    try {
      act(() => vi.advanceTimersByTime(1000));
      const at = pageNow();
      jumpWall(-2000);
      act(() => vi.advanceTimersByTime(1000));
      expect(pageNow()).toBe(at + 500);
      expect(pageNow() - Date.now()).toBe(1500);
      // twice the step after it, the two meet
      act(() => vi.advanceTimersByTime(3000));
      expect(pageNow()).toBe(Date.now());
      act(() => vi.advanceTimersByTime(1000));
      expect(pageNow()).toBe(Date.now());
      for (let i = 1; i < seen.length; i++) expect(seen[i]!).toBeGreaterThanOrEqual(seen[i - 1]!);
    } finally {
      unmount();
    }
  });

  test('with nothing on screen the page reads the wall clock as it is', () => {
    const { unmount } = renderHook(() => useNow(200));
    act(() => vi.advanceTimersByTime(400));
    unmount();
    jumpWall(-hour);
    expect(pageNow()).toBe(Date.now());
    const { result } = renderHook(() => useNow(200));
    expect(result.current).toBe(Date.now());
  });

  test('a record whose run began after the clock now (set back since) shows no negative span', () => {
    const model = completeModel({ phase: 'running', since: start + 60_000, earnAt: start + 60_000 }, start);
    const figures = deriveFigures(model, start);
    expect(figures.upSecs).toBe(0);
    expect(figures.earned).toBe(model.earnBase);
    expect(formatDuration(figures.upSecs)).toBe('0m 00s');
  });
});

describe('a change of time zone', () => {
  const zone = process.env.TZ;
  afterEach(() => {
    if (zone === undefined) delete process.env.TZ;
    else process.env.TZ = zone;
  });

  test('a shown time of day follows the zone the machine is in now', () => {
    const at = Date.UTC(2026, 9, 14, 7, 5);
    process.env.TZ = 'UTC';
    expect(formatClock(at)).toBe('07:05');
    process.env.TZ = 'Asia/Tokyo';
    expect(formatClock(at)).toBe('16:05');
    process.env.TZ = 'America/New_York';
    expect(formatClock(at)).toBe('03:05');
  });

  test('moves no instant: the figures read the same across it', () => {
    const model = completeModel({ phase: 'running', since: start - hour, earnAt: start - hour }, start);
    process.env.TZ = 'UTC';
    const before = deriveFigures(model, pageNow());
    process.env.TZ = 'Pacific/Kiritimati';
    expect(deriveFigures(model, pageNow())).toEqual(before);
  });
});
