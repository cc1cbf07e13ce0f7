import { describe, expect, test } from 'vitest';
import { createDesktop, desktopEvent, readDesktop } from '../../ui/core/desktop';

describe('reading what the desktop says', () => {
  test.each([
    [undefined, { hostName: null, highContrast: false }],
    [null, { hostName: null, highContrast: false }],
    ['text', { hostName: null, highContrast: false }],
    [{ hostName: 'atlas', highContrast: true }, { hostName: 'atlas', highContrast: true }],
    [{ hostName: '  ', highContrast: 'yes' }, { hostName: null, highContrast: false }],
    [{ hostName: 7, highContrast: 1 }, { hostName: null, highContrast: false }],
    [{ highContrast: true }, { hostName: null, highContrast: true }],
  ])('%j reads as %j', (payload, facts) => {
    expect(readDesktop(payload)).toEqual(facts);
  });
});

describe('following the desktop', () => {
  function source(initial: unknown) {
    const handlers = new Map<string, (payload: unknown) => void>();
    const desktop = createDesktop(initial, (event, handler) => void handlers.set(event, handler));
    const deliver = (payload: unknown) => handlers.get(desktopEvent)!(payload);
    return { desktop, deliver };
  }

  test('starts from what the page found and tells listeners of each real change', () => {
    const { desktop, deliver } = source({ hostName: 'atlas', highContrast: false });
    const seen: boolean[] = [];
    const stop = desktop.subscribe(() => seen.push(desktop.get().highContrast));
    expect(desktop.get()).toEqual({ hostName: 'atlas', highContrast: false });
    deliver({ hostName: 'atlas', highContrast: false });
    deliver({ hostName: 'atlas', highContrast: true });
    deliver({ hostName: 'atlas', highContrast: true });
    deliver({ hostName: 'atlas', highContrast: false });
    expect(seen).toEqual([true, false]);
    stop();
    deliver({ hostName: 'atlas', highContrast: true });
    expect(seen).toEqual([true, false]);
    expect(desktop.get().highContrast).toBe(true);
  });
});
