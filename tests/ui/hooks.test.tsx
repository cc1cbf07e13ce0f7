import { act, render, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { useCopy, useDiriModel, useNow, usePopoverFit } from '../../ui/core/hooks';
import { createDiriStore } from '../../ui/core/store';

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
  const store = createDiriStore({ storage: null, bridge: { inShell: false, emitEvent() {}, listenEvent() {} }, search: '' });
  const seen: unknown[] = [];
  renderHook(() => seen.push(useDiriModel(store)));
  act(() => store.setMcp(true));
  act(() => store.setNetwork('sim'));
  expect(seen.length).toBe(3);
  expect(new Set(seen).size).toBe(3);
  expect(seen[2]).toMatchObject({ mcp: true, network: 'sim' });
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
