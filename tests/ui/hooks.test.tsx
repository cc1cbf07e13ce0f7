import { act, render, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import {
  useCopy,
  useDiriModel,
  useNow,
  useBeat,
  usePageShown,
  usePhase,
  usePopoverFit,
  usePulse,
  useShellEvent,
} from '../../ui/core/hooks';
import { createDiriStore } from '../../ui/core/store';

const newStore = () =>
  createDiriStore({ storage: null, bridge: { inShell: false, emitEvent() {}, listenEvent() {} }, search: '' });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

test('copy names the text at once and forgets it after the reset period', () => {
  const writeText = vi.fn().mockRejectedValue(new Error('denied'));
  vi.stubGlobal('navigator', { clipboard: { writeText } });
  const { result } = renderHook(() => useCopy());
  act(() => result.current.copy('7df1…85aa'));
  expect(result.current.copied).toBe('7df1…85aa');
  expect(writeText).toHaveBeenCalledWith('7df1…85aa');
  act(() => vi.advanceTimersByTime(1399));
  expect(result.current.copied).toBe('7df1…85aa');
  // a second copy restarts the period
  act(() => result.current.copy('other'));
  act(() => vi.advanceTimersByTime(1000));
  expect(result.current.copied).toBe('other');
  act(() => vi.advanceTimersByTime(400));
  expect(result.current.copied).toBeNull();
  vi.unstubAllGlobals();
});

test('copy works where there is no clipboard at all', () => {
  vi.stubGlobal('navigator', {});
  const { result } = renderHook(() => useCopy(500));
  act(() => result.current.copy('x'));
  expect(result.current.copied).toBe('x');
  act(() => vi.advanceTimersByTime(500));
  expect(result.current.copied).toBeNull();
  vi.unstubAllGlobals();
});

test('views re-render with a new record after every commit', () => {
  const store = newStore();
  const seen: unknown[] = [];
  renderHook(() => seen.push(useDiriModel((model) => model, store)));
  act(() => store.setMcp(true));
  act(() => store.setNetwork('sim'));
  expect(seen.length).toBe(3);
  expect(new Set(seen).size).toBe(3);
  expect(seen[2]).toMatchObject({ mcp: true, network: 'sim' });
});

test('a view that picks part of the record re-renders only when that part changes', () => {
  const store = newStore();
  const phases: unknown[] = [];
  // a fresh record on every call: equal picks must still count as no change
  const picks: { mcp: boolean; network: string }[] = [];
  renderHook(() => {
    phases.push(usePhase(store));
    picks.push(useDiriModel((model) => ({ mcp: model.mcp, network: model.network }), store));
  });
  const first = picks[0];
  act(() => store.updatePolicy({ cpu: 2 }));
  act(() => store.updatePrefs({ autoSend: true }));
  expect(picks).toHaveLength(1);
  act(() => store.setMcp(true));
  expect(picks).toHaveLength(2);
  expect(picks[1]).toEqual({ mcp: true, network: 'testnet' });
  expect(picks[1]).not.toBe(first);
  act(() => store.setPhase('paused'));
  expect(phases).toEqual(['running', 'running', 'paused']);
  // a render for another reason hands back the same pick
  expect(picks[2]).toBe(picks[1]);
});

test('the clock ticks at its period and stops with the view', () => {
  vi.setSystemTime(1_000_000);
  const { result, unmount } = renderHook(() => useNow(400));
  expect(result.current).toBe(1_000_000);
  act(() => vi.advanceTimersByTime(400));
  expect(result.current).toBe(1_000_400);
  unmount();
  expect(vi.getTimerCount()).toBe(0);
});

test('views on the same period share one timer and one instant', () => {
  vi.setSystemTime(2_000_000);
  const seen: number[][] = [];
  const { result, unmount } = renderHook(() => {
    const both = [useNow(200), useNow(200)];
    seen.push(both);
    return both;
  });
  expect(vi.getTimerCount()).toBe(1);
  act(() => vi.advanceTimersByTime(200));
  expect(result.current).toEqual([2_000_200, 2_000_200]);
  expect(seen.every(([a, b]) => a === b)).toBe(true);
  unmount();
  expect(vi.getTimerCount()).toBe(0);
});

describe('one beat under every clock of the page', () => {
  test('clocks of other periods and a pulse share one timer, each on its own ticks, together where they meet', () => {
    vi.setSystemTime(5_000_000);
    const renders: { at: number; page: number; bar: number; pulse: number | undefined }[] = [];
    const { unmount } = renderHook(() => {
      const page = useNow(200);
      const bar = useNow(500);
      const pulse = usePulse(1600);
      renders.push({ at: Date.now(), page, bar, pulse });
    });
    expect(vi.getTimerCount()).toBe(1);
    renders.length = 0;
    for (let i = 0; i < 20; i++) act(() => vi.advanceTimersByTime(100));
    // a render only where a clock ticks: the 200 ms ticks and the 500 ms ones, one render
    // where they meet
    const ticks = [...Array(20).keys()].map((i) => 5_000_100 + i * 100).filter((t) => t % 200 === 0 || t % 500 === 0);
    expect(renders.map((r) => r.at)).toEqual(ticks);
    for (const r of renders) {
      expect(r.page).toBe(r.at - (r.at % 200));
      expect(r.bar).toBe(r.at - (r.at % 500));
    }
    // the pulse moves with the page's shortest clock, in its frames
    for (const [i, r] of renders.entries()) {
      if (i > 0 && r.page === renders[i - 1]!.page) expect(r.pulse).toBe(renders[i - 1]!.pulse);
    }
    expect(new Set(renders.map((r) => r.pulse)).size).toBeGreaterThan(5);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  test('a pulse follows the beat of the page it is on, and alone beats at 200 ms', () => {
    vi.setSystemTime(6_000_000);
    const seen: number[] = [];
    const page = renderHook(() => useNow(250));
    const pulse = renderHook(() => seen.push(useBeat()!));
    expect(vi.getTimerCount()).toBe(1);
    seen.length = 0;
    for (let i = 0; i < 4; i++) act(() => vi.advanceTimersByTime(250));
    expect(seen).toEqual([6_000_250, 6_000_500, 6_000_750, 6_001_000]);
    // the page's clock goes: the pulse keeps moving, on a beat of its own period
    page.unmount();
    expect(vi.getTimerCount()).toBe(1);
    seen.length = 0;
    for (let i = 0; i < 2; i++) act(() => vi.advanceTimersByTime(200));
    expect(seen).toEqual([6_001_200, 6_001_400]);
    pulse.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  test('a pulse turns on and off with the phase, and back, without upsetting its view', () => {
    vi.setSystemTime(7_000_000);
    const { result, rerender, unmount } = renderHook(({ on }) => usePulse(1600, on), { initialProps: { on: false } });
    expect(result.current).toBeUndefined();
    rerender({ on: true });
    expect(result.current).toBe(1);
    act(() => vi.advanceTimersByTime(800));
    expect(result.current).toBe(0.35);
    rerender({ on: false });
    expect(result.current).toBeUndefined();
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  test('a pulse keeps still, with no timer, when it is off or the system asks for less motion', () => {
    const off = renderHook(() => usePulse(1600, false));
    expect(off.result.current).toBeUndefined();
    expect(vi.getTimerCount()).toBe(0);
    off.unmount();
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: query.includes('reduce'),
      addEventListener() {},
      removeEventListener() {},
    }));
    const still = renderHook(() => usePulse(1600));
    expect(still.result.current).toBeUndefined();
    expect(vi.getTimerCount()).toBe(0);
    still.unmount();
    vi.unstubAllGlobals();
  });
});

/** Hides or shows the document the way a browser or WebKitGTK does. */
function setShown(shown: boolean) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (shown ? 'visible' : 'hidden') });
  document.dispatchEvent(new Event('visibilitychange'));
}

describe('while the page is hidden', () => {
  afterEach(() => setShown(true));

  test('the clock stops, and the first render back reads the present', () => {
    vi.setSystemTime(3_000_000);
    const seen: number[] = [];
    const { unmount } = renderHook(() => seen.push(useNow(200)));
    act(() => setShown(false));
    expect(vi.getTimerCount()).toBe(0);
    act(() => vi.advanceTimersByTime(60_000));
    expect(seen).toEqual([3_000_000]);
    act(() => {
      vi.setSystemTime(3_060_123);
      setShown(true);
    });
    expect(seen).toEqual([3_000_000, 3_060_123]);
    // the beat falls on whole multiples of its period again
    act(() => vi.advanceTimersByTime(77));
    expect(seen.at(-1)).toBe(3_060_200);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  test('a view that mounts hidden reads the present and starts no timer', () => {
    act(() => setShown(false));
    vi.setSystemTime(4_000_000);
    const { result, unmount } = renderHook(() => useNow(700));
    expect(result.current).toBe(4_000_000);
    expect(vi.getTimerCount()).toBe(0);
    act(() => {
      vi.setSystemTime(4_005_000);
      setShown(true);
    });
    expect(result.current).toBe(4_005_000);
    expect(vi.getTimerCount()).toBe(1);
    unmount();
  });

  test('views redraw once when shown, with the last record; the store itself hears every commit', () => {
    const store = newStore();
    const heard = vi.fn();
    store.subscribe(heard);
    const seen: unknown[] = [];
    renderHook(() => seen.push(useDiriModel((model) => model.network, store)));
    act(() => setShown(false));
    act(() => store.setNetwork('sim'));
    act(() => store.setMcp(true));
    expect(heard).toHaveBeenCalledTimes(2);
    expect(seen).toEqual(['testnet']);
    act(() => setShown(true));
    expect(seen).toEqual(['testnet', 'sim']);
    // nothing changed meanwhile: nothing to draw
    act(() => setShown(false));
    act(() => setShown(true));
    expect(seen).toEqual(['testnet', 'sim']);
  });

  test('a view follows whether the page is shown', () => {
    const { result } = renderHook(() => usePageShown());
    expect(result.current).toBe(true);
    act(() => setShown(false));
    expect(result.current).toBe(false);
    act(() => setShown(true));
    expect(result.current).toBe(true);
  });
});

test('the popover reports its height rounded up, and stops observing when it goes', () => {
  const observers: { callback: () => void; disconnected: boolean }[] = [];
  vi.stubGlobal(
    'ResizeObserver',
    class {
      entry = { callback: () => {}, disconnected: false };
      constructor(callback: () => void) {
        this.entry.callback = callback;
        observers.push(this.entry);
      }
      observe() {}
      disconnect() {
        this.entry.disconnected = true;
      }
    },
  );
  let height = 411.2;
  const fit = vi.fn();
  function Popover() {
    const ref = usePopoverFit(fit);
    return <div ref={ref} />;
  }
  const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(() => ({ height }) as DOMRect);
  const { unmount } = render(<Popover />);
  expect(fit).toHaveBeenLastCalledWith(412);
  height = 520;
  observers[0]!.callback();
  expect(fit).toHaveBeenLastCalledWith(520);
  unmount();
  expect(observers[0]!.disconnected).toBe(true);
  rect.mockRestore();
  vi.unstubAllGlobals();
});

test('a shell event is heard by the latest handler while the view is there, and no longer', () => {
  const handlers = new Set<(payload: unknown) => void>();
  const listen = vi.fn((_: string, handler: (payload: unknown) => void) => {
    handlers.add(handler);
    return () => void handlers.delete(handler);
  });
  const deliver = (payload: unknown) => [...handlers].forEach((handler) => handler(payload));
  const heard: string[] = [];
  const { rerender, unmount } = renderHook(
    ({ tag }) => useShellEvent('zu-node:navigate', (payload) => heard.push(`${tag}:${String(payload)}`), listen),
    { initialProps: { tag: 'first' } },
  );
  deliver('logs');
  rerender({ tag: 'second' });
  deliver('jobs');
  // a new handler takes over without a new registration
  expect(listen).toHaveBeenCalledTimes(1);
  unmount();
  deliver('settings');
  expect(heard).toEqual(['first:logs', 'second:jobs']);
  expect(handlers.size).toBe(0);
});
