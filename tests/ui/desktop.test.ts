import { describe, expect, test } from 'vitest';
import { createDesktop, desktopEvent, readDesktop } from '../../ui/core/desktop';
import { completeModel, defaultModel } from '../../ui/core/model';

const no = { fromBuildFolder: false };

describe('reading what the desktop says', () => {
  test.each([
    [undefined, { hostName: null, highContrast: false, ...no }],
    [null, { hostName: null, highContrast: false, ...no }],
    ['text', { hostName: null, highContrast: false, ...no }],
    [{ hostName: 'atlas', highContrast: true }, { hostName: 'atlas', highContrast: true, ...no }],
    [{ hostName: '  ', highContrast: 'yes', fromBuildFolder: 1 }, { hostName: null, highContrast: false, ...no }],
    [{ hostName: 7, highContrast: 1 }, { hostName: null, highContrast: false, ...no }],
    [{ highContrast: true, fromBuildFolder: true }, { hostName: null, highContrast: true, fromBuildFolder: true }],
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
    expect(desktop.get()).toEqual({ hostName: 'atlas', highContrast: false, ...no });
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

describe('starting at login from a build folder', () => {
  // a shell run where it was built enrols itself at login only when the user turns it on
  test.each([
    ['a fresh record, installed', () => defaultModel(0), true],
    ['a fresh record, from the build folder', () => defaultModel(0, true), false],
    ['a kept record without the choice, from the build folder', () => completeModel({ phase: 'running' }, 0, true), false],
    ['a kept record with the choice made, from the build folder', () => completeModel({ prefs: { startAtLogin: true } }, 0, true), true],
    ['a kept record with it turned off, installed', () => completeModel({ prefs: { startAtLogin: false } }, 0), false],
  ])('%s: start at login %s', (_, model, on) => {
    expect(model().prefs.startAtLogin).toBe(on);
  });
});
