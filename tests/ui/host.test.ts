import { describe, expect, test } from 'vitest';
import { hostWords, isMacHost, isShortcut, keyLabel, shortcutOf, type KeyPress } from '../../ui/core/host';
import { defaultModel, type DiriModel } from '../../ui/core/model';
import { dailyAmount, desktopPrefsSync, shellPreferences, type ShellPreferences } from '../../ui/frame/desktopPrefs';

describe('the host computer', () => {
  test.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)', true],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', false],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Safari/537.36', false],
    ['', false],
  ])('%s is a Mac: %s', (agent, mac) => {
    expect(isMacHost(agent)).toBe(mac);
  });

  test.each([
    ['O', true, '⌘O'],
    [',', true, '⌘,'],
    ['O', false, 'Ctrl+O'],
    [',', false, 'Ctrl+,'],
    ['K', false, 'Ctrl+K'],
  ])('the key %s on a Mac (%s) reads %s', (key, mac, label) => {
    expect(keyLabel(key, mac)).toBe(label);
  });

  test('only the Mac says Mac, menu bar or ~/Library', () => {
    const other = Object.values(hostWords(false)).join(' ');
    expect(other).not.toMatch(/Mac|menu bar|Library/);
    expect(hostWords(false).logsFolder).toBe('~/.local/state/zu-rozi/logs');
    expect(hostWords(true)).toMatchObject({ computer: 'Your Mac', iconPlace: 'in the menu bar' });
  });
});

describe('shortcuts', () => {
  const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
    key,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    ...mods,
  });

  test.each([
    ['Ctrl+W elsewhere', press('w', { ctrlKey: true }), false, true],
    ['Ctrl+W with caps lock', press('W', { ctrlKey: true }), false, true],
    ['⌘W elsewhere is not it', press('w', { metaKey: true }), false, false],
    ['⌘W on a Mac', press('w', { metaKey: true }), true, true],
    ['Ctrl+W on a Mac is not it', press('w', { ctrlKey: true }), true, false],
    ['Ctrl+Shift+W', press('W', { ctrlKey: true, shiftKey: true }), false, false],
    ['Ctrl+Alt+W', press('w', { ctrlKey: true, altKey: true }), false, false],
    ['Ctrl+⌘+W', press('w', { ctrlKey: true, metaKey: true }), false, false],
    ['W alone', press('w'), false, false],
  ])('%s', (_, key, mac, matches) => {
    expect(isShortcut(key, 'w', mac)).toBe(matches);
  });

  test('a press picks its shortcut among several, or none', () => {
    const keys = ['w', ',', 'q'] as const;
    expect(shortcutOf(press(',', { ctrlKey: true }), keys, false)).toBe(',');
    expect(shortcutOf(press('q', { ctrlKey: true }), keys, false)).toBe('q');
    expect(shortcutOf(press('k', { ctrlKey: true }), keys, false)).toBeNull();
  });
});

describe('the preferences the shell carries out', () => {
  const withPrefs = (model: DiriModel, prefs: Partial<DiriModel['prefs']>): DiriModel => ({
    ...model,
    prefs: { ...model.prefs, ...prefs },
  });

  test('nothing is handed over in first run; the choices go once the node starts', () => {
    let model: DiriModel = { ...defaultModel(0), phase: 'firstrun' };
    const sent: ShellPreferences[] = [];
    const sync = desktopPrefsSync(
      () => model,
      (prefs) => sent.push(prefs),
    );
    sync();
    model = withPrefs(model, { startAtLogin: false });
    sync();
    expect(sent).toEqual([]);
    model = { ...model, phase: 'starting' };
    sync();
    expect(sent).toEqual([{ start_at_login: false, keep_running_when_closed: true, notify_earnings: false }]);
  });

  test('each change is sent once; other changes send nothing', () => {
    let model = defaultModel(0);
    const sent: ShellPreferences[] = [];
    const sync = desktopPrefsSync(
      () => model,
      (prefs) => sent.push(prefs),
    );
    sync();
    model = withPrefs(model, { keepLogsDays: 30, autoSend: true });
    sync();
    model = { ...model, phase: 'paused' };
    sync();
    model = withPrefs(model, { notifyEarnings: true });
    sync();
    sync();
    model = withPrefs(model, { keepRunningWhenClosed: false });
    sync();
    expect(sent.map((p) => [p.start_at_login, p.keep_running_when_closed, p.notify_earnings])).toEqual([
      [true, true, false],
      [true, true, true],
      [true, false, true],
    ]);
  });

  test('the state a node returns to as first run sends nothing', () => {
    expect(shellPreferences({ ...defaultModel(0), phase: 'firstrun' })).toBeNull();
  });

  test("the day's figure is the model's earned amount at that instant, as the views show it", () => {
    const model: DiriModel = { ...defaultModel(0), phase: 'running', earnBase: 1234.5, earnAt: 0 };
    expect(dailyAmount(model, 0)).toBe('1,234.5000');
    expect(Number(dailyAmount(model, 100_000).replace(',', ''))).toBeGreaterThan(1234.5);
    expect(dailyAmount({ ...model, phase: 'paused' }, 100_000)).toBe('1,234.5000');
  });
});
