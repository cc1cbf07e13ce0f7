import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { defaultModel, type DiriModel, type Phase, type Sent } from '../../ui/core/model';
import { nodeFacts, nodeView } from '../../ui/core/node-view';
import {
  calloutFor,
  figureCells,
  inAnHour,
  mcpRow,
  noticeFor,
  payoutState,
  rateText,
  shortDuration,
  splitEarned,
  stepStates,
  tickerIndex,
  tickerItems,
  tomorrowAtEight,
  type StatCell,
} from '../../ui/popover/derive';
import { litFromSearch } from '../../ui/popover/FirstRun';
import { getFiguresPage, setFiguresPage, subscribeFiguresPage, useSentExpiry } from '../../ui/popover/state';

const t0 = new Date(2026, 9, 14, 10, 30).getTime();
const model = (patch: Partial<DiriModel> = {}): DiriModel => ({ ...defaultModel(t0), ...patch });

describe('headline figure', () => {
  test('the earned amount splits at the point into six dimmed digits', () => {
    expect(splitEarned(3.4182)).toEqual({ whole: '3', fraction: '.418200' });
    expect(splitEarned(12403.1000004)).toEqual({ whole: '12,403', fraction: '.100000' });
    expect(splitEarned(0)).toEqual({ whole: '0', fraction: '.000000' });
  });

  test('the rate reads four digits while earning and a plain zero otherwise', () => {
    expect(rateText(0.0021)).toBe('0.0021 ZU/s');
    expect(rateText(0)).toBe('0 ZU/s');
  });
});

describe('starting steps', () => {
  const states = (progress: number) => stepStates(progress).map((s) => s.state);

  test.each([
    [0, ['active', 'waiting', 'waiting']],
    [0.24, ['active', 'waiting', 'waiting']],
    [0.25, ['done', 'active', 'waiting']],
    [0.55, ['done', 'active', 'waiting']],
    [0.75, ['done', 'done', 'active']],
    [0.98, ['done', 'done', 'active']],
  ])('at %f', (progress, expected) => {
    expect(states(progress)).toEqual(expected);
  });

  test('the labels are in order', () => {
    expect(stepStates(0).map((s) => s.label)).toEqual([
      'Hardware checked',
      'Connecting to core nodes',
      'Loading your policy',
    ]);
  });
});

describe('callouts', () => {
  const callout = (patch: Partial<DiriModel>) => {
    const m = model(patch);
    return calloutFor(m, nodeFacts(m));
  };

  test('a troubled phase names the time it began', () => {
    const since = new Date(2026, 9, 14, 9, 5).getTime();
    expect(callout({ phase: 'stopped', since })).toEqual({
      tone: 'bad',
      title: 'The node quit unexpectedly',
      text: 'At 09:05. Running jobs were handed back; you were paid for every second delivered.',
    });
    expect(callout({ phase: 'offline', since })?.text).toBe(
      'Since 09:05. Jobs are held, not lost; the node reconnects by itself.',
    );
  });

  test('a full disk names the disk in use', () => {
    expect(callout({ phase: 'diskfull' })).toMatchObject({ tone: 'warn', title: '250 GB of 250 GB used' });
  });

  test.each<[Phase, string | null]>([
    ['syncing', 'live'],
    ['stopped', 'bad'],
    ['diskfull', 'warn'],
    ['offline', 'warn'],
    ['running', null],
    ['starting', null],
    ['paused', null],
  ])('%s: %s', (phase, tone) => {
    expect(callout({ phase })?.tone ?? null).toBe(tone);
  });
});

describe('notice line', () => {
  const epoch = t0;

  test('the ticker starts on its first item and moves on every 2,600 ms, round and round', () => {
    expect(tickerIndex(epoch, epoch)).toBe(0);
    expect(tickerIndex(epoch + 2599, epoch)).toBe(0);
    expect(tickerIndex(epoch + 2600, epoch)).toBe(1);
    expect(tickerIndex(epoch + 4 * 2600, epoch)).toBe(4);
    expect(tickerIndex(epoch + 5 * 2600, epoch)).toBe(0);
    // a clock set back before the epoch shows the first item
    expect(tickerIndex(epoch - 10_000, epoch)).toBe(0);
  });

  test('a declined offer is the only idle ticker item', () => {
    const tones = tickerItems.map((_, i) => noticeFor(model(), epoch + i * 2600, epoch)?.tone);
    expect(tones).toEqual(['live', 'live', 'live', 'idle', 'live']);
    expect(noticeFor(model(), epoch + 3 * 2600, epoch)).toMatchObject({
      kind: 'ticker',
      status: 'Declined',
      detail: 'crawler-eu · asks direct network',
      tick: 3,
    });
  });

  test.each<[Partial<DiriModel>, string | null, string | null]>([
    [{ phase: 'running', update: true }, 'update', 'Restarts between jobs'],
    [{ phase: 'offline', update: true }, 'update', 'Restarts between jobs'],
    [{ phase: 'standby' }, 'standby', 'taking no jobs · Settings'],
    [{ phase: 'paused', pausedUntil: null }, 'paused', 'nothing shared'],
    [
      { phase: 'paused', pausedUntil: new Date(2026, 9, 14, 18, 0).getTime() },
      'paused',
      'nothing shared · resumes 18:00',
    ],
    [{ phase: 'running' }, 'ticker', 'whisper-small · +30 s delivered'],
    [{ phase: 'starting' }, null, null],
    [{ phase: 'syncing' }, null, null],
    [{ phase: 'stopped' }, null, null],
    [{ phase: 'diskfull' }, null, null],
    [{ phase: 'offline' }, null, null],
  ])('%o gives %s', (patch, kind, detail) => {
    const notice = noticeFor(model(patch), epoch, epoch);
    expect(notice?.kind ?? null).toBe(kind);
    expect(notice?.detail ?? null).toBe(detail);
  });

  test('the update notice names the version', () => {
    expect(noticeFor(model({ update: true }), epoch, epoch)?.status).toBe('Update 0.9.4');
  });
});

describe('figures pages', () => {
  const cells = (page: number, patch: Partial<DiriModel>, at = t0) => {
    const m = model(patch);
    return figureCells(page, m, nodeView(m, at)).map((c: StatCell) => [c.caption, c.value, c.suffix]);
  };

  test.each<[Phase, string, string | null, string]>([
    ['running', '2', 'running', '3d 4h'],
    ['diskfull', '2', 'running', '3d 4h'],
    ['standby', '0', 'running', '3d 4h'],
    ['paused', '0', 'running', '—'],
    ['stopped', '0', 'running', '—'],
    ['starting', '0', null, '—'],
    ['syncing', '0', null, '—'],
    ['offline', '0', null, '—'],
  ])('Now in %s: jobs %s %s, uptime %s', (phase, jobs, suffix, uptime) => {
    const [jobCell, uptimeCell] = cells(0, { phase, since: t0 - 274_320_000 });
    expect(jobCell).toEqual(['Jobs', jobs, suffix]);
    expect(uptimeCell).toEqual(['Uptime', uptime, null]);
  });

  test('uptime keeps the first two words of the duration', () => {
    expect(shortDuration(274_320)).toBe('3d 4h');
    expect(shortDuration(4 * 3600 + 12 * 60 + 7)).toBe('4h 12m');
    expect(shortDuration(12 * 60 + 5)).toBe('12m 05s');
  });

  test('peers follow the network and the phase', () => {
    expect(cells(0, { phase: 'running', network: 'sim' })[2]).toEqual(['Peers', '6', null]);
    expect(cells(0, { phase: 'syncing', network: 'testnet', progress: 0.62 })[2]).toEqual(['Peers', '8', null]);
  });

  test('Sharing lends the machine only while earning; the disk suffix follows the policy', () => {
    expect(cells(1, { phase: 'running' })).toEqual([
      ['CPU', '8', 'of 12'],
      ['Memory', '16', 'GB'],
      ['Disk', '182', '/250 GB'],
    ]);
    expect(cells(1, { phase: 'diskfull' })[2]).toEqual(['Disk', '250', '/250 GB']);
    const paused = cells(1, { phase: 'paused', policy: { ...defaultModel(t0).policy, disk: 300 } });
    expect(paused).toEqual([
      ['CPU', '0', 'of 12'],
      ['Memory', '0', 'GB'],
      ['Disk', '182', '/300 GB'],
    ]);
  });

  test('Record is the sample record', () => {
    expect(cells(2, { phase: 'offline' })).toEqual([
      ['This week', '52.7', 'ZU'],
      ['Uptime 30d', '99.4', '%'],
      ['Jobs today', '37', null],
    ]);
  });
});

describe('the page index', () => {
  afterEach(() => setFiguresPage(0));

  test('is one value for the document, pushed to every subscriber on change only', () => {
    const a = vi.fn();
    const b = vi.fn();
    const stopA = subscribeFiguresPage(a);
    subscribeFiguresPage(b);
    setFiguresPage(2);
    expect(getFiguresPage()).toBe(2);
    setFiguresPage(2);
    expect(a).toHaveBeenCalledTimes(1);
    stopA();
    setFiguresPage(1);
    expect(a).toHaveBeenCalledTimes(1);
    expect(b).toHaveBeenCalledTimes(2);
  });

  test('stays on one of the three pages', () => {
    setFiguresPage(7);
    expect(getFiguresPage()).toBe(2);
    setFiguresPage(-1);
    expect(getFiguresPage()).toBe(0);
    setFiguresPage(Number.NaN);
    expect(getFiguresPage()).toBe(0);
  });
});

describe('agents server row', () => {
  test.each<[boolean, Phase, boolean, string, string | null]>([
    [true, 'running', true, '2 agents connected', '127.0.0.1:7457'],
    [true, 'offline', true, '2 agents connected', '127.0.0.1:7457'],
    [true, 'paused', false, 'Waits for the node', null],
    [true, 'stopped', false, 'Waits for the node', null],
    [false, 'running', false, 'Off', null],
    [false, 'paused', false, 'Off', null],
  ])('mcp %s in %s', (mcp, phase, serving, value, url) => {
    const m = model({ mcp, phase });
    expect(mcpRow(m.mcp, nodeFacts(m))).toEqual({ serving, value, url });
  });
});

describe('payout row', () => {
  const sent: Sent = { amount: 12.4, at: t0 };

  test.each<[Sent | null, number, boolean, string]>([
    [sent, t0, false, 'sent'],
    [sent, t0 + 5999, true, 'sent'],
    [sent, t0 + 6000, true, 'confirming'],
    [sent, t0 + 6000, false, 'ready'],
    [null, t0, true, 'confirming'],
    [null, t0, false, 'ready'],
  ])('%o at +%i, confirming %s: %s', (record, now, confirming, state) => {
    expect(payoutState(record, now, confirming)).toBe(state);
  });

  describe('clearing after a send', () => {
    afterEach(() => vi.useRealTimers());

    test('fires 6 s after the row sees a transfer; a newer one restarts the wait', () => {
      vi.useFakeTimers();
      const clear = vi.fn();
      const { rerender } = renderHook(({ record }) => useSentExpiry(record, clear), {
        initialProps: { record: { amount: 1, at: 0 } as Sent | null },
      });
      act(() => vi.advanceTimersByTime(4000));
      rerender({ record: { amount: 2, at: 4000 } });
      act(() => vi.advanceTimersByTime(5999));
      expect(clear).not.toHaveBeenCalled();
      act(() => vi.advanceTimersByTime(1));
      expect(clear).toHaveBeenCalledTimes(1);
    });

    test('is dropped when the transfer is cleared elsewhere or the row goes', () => {
      vi.useFakeTimers();
      const clear = vi.fn();
      const { rerender, unmount } = renderHook(({ record }) => useSentExpiry(record, clear), {
        initialProps: { record: { amount: 1, at: 0 } as Sent | null },
      });
      rerender({ record: null });
      act(() => vi.advanceTimersByTime(10_000));
      rerender({ record: { amount: 3, at: 10_000 } });
      unmount();
      act(() => vi.advanceTimersByTime(10_000));
      expect(clear).not.toHaveBeenCalled();
      expect(vi.getTimerCount()).toBe(0);
    });
  });
});

describe('pausing', () => {
  const at = (d: number, h: number, m = 0) => new Date(2026, 9, d, h, m).getTime();

  test.each([
    ['01:00', at(14, 1), at(15, 8), 31],
    ['07:59', at(14, 7, 59), at(15, 8), 24 + 1 / 60],
    ['08:00', at(14, 8), at(15, 8), 24],
    ['23:30', at(14, 23, 30), at(15, 8), 8.5],
  ])('"until tomorrow" at %s resumes the next day at 08:00', (_, now, expected, hours) => {
    expect(tomorrowAtEight(now)).toBe(expected);
    expect((expected - now) / 3_600_000).toBeCloseTo(hours, 9);
  });

  test('"until tomorrow" crosses the end of a month and of a year', () => {
    expect(tomorrowAtEight(new Date(2026, 9, 31, 22, 0).getTime())).toBe(new Date(2026, 10, 1, 8, 0).getTime());
    expect(tomorrowAtEight(new Date(2026, 11, 31, 1, 0).getTime())).toBe(new Date(2027, 0, 1, 8, 0).getTime());
  });

  test('"for 1 hour" is an hour from now', () => {
    expect(inAnHour(at(14, 1))).toBe(at(14, 2));
  });
});

test('the first-run card starts lit only for lit=1', () => {
  expect(litFromSearch('?lit=1')).toBe(true);
  expect(litFromSearch('?state=firstrun&lit=1')).toBe(true);
  expect(litFromSearch('?lit=true')).toBe(false);
  expect(litFromSearch('?lit')).toBe(false);
  expect(litFromSearch('')).toBe(false);
});
