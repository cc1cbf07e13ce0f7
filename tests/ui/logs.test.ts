import { describe, expect, test } from 'vitest';
import type { Phase } from '../../ui/core/model';
import { sample } from '../../ui/core/sample';
import {
  barState,
  buildLog,
  formatLogTime,
  lineMatches,
  logLines,
  logsBarName,
  rowWindow,
  streamLength,
  type LevelFilter,
  type LogInput,
  type LogLine,
} from '../../ui/pages/logs-derive';

// local wall-clock instants, so the expected texts hold in any time zone
const at = (h: number, m: number, s: number, ms = 0) => new Date(2026, 9, 14, h, m, s, ms).getTime();
const opened = at(10, 0, 0);
const since = at(9, 37, 0);

const input = (patch: Partial<LogInput> = {}): LogInput => ({
  phase: 'running',
  since,
  now: opened,
  openedAt: opened,
  level: 'all',
  text: '',
  ...patch,
});
const lines = (patch: Partial<LogInput> = {}) => logLines(buildLog(input(patch)));
const brief = (line: LogLine) => `${line.t} ${line.level} ${line.src}`;

describe('formatLogTime', () => {
  test.each([
    [at(9, 41, 2, 118), '09:41:02.118'],
    [at(0, 0, 0, 0), '00:00:00.000'],
    [at(23, 59, 59, 999), '23:59:59.999'],
    [at(13, 5, 7, 40), '13:05:07.040'],
  ])('%i reads %s', (instant, text) => expect(formatLogTime(instant)).toBe(text));
});

describe('the stream', () => {
  test.each([
    ['at opening', 0, 6],
    ['a moment later', 1399, 6],
    ['one period later', 1400, 7],
    ['about 14 s later', 14_000, 16],
    ['one hour later', 3_600_000, 2577],
    ['a clock behind the opening', -20_000, 0],
  ])('%s: %i ms after opening gives %i stream lines', (_, after, count) => {
    expect(streamLength(opened + after, opened)).toBe(count);
  });

  test('opens with the seed and six stream lines, the newest 1.4 s before now, numbered on from the seed', () => {
    const list = lines();
    expect(list).toHaveLength(20);
    expect(list.slice(0, 14).map((l) => l.t)).toEqual(sample.logSeed.map((l) => l.t));
    expect(list.slice(14).map(brief)).toEqual([
      '09:59:51.600 debug timekeeper',
      '09:59:53.000 info escrow',
      '09:59:54.400 info ledger',
      '09:59:55.800 debug p2p',
      '09:59:57.200 info escrow',
      '09:59:58.600 info market',
    ]);
    expect(lines({ now: opened + 14_000 })).toHaveLength(30);
  });

  test('stream lines keep their stamps from tick to tick and cycle through the eight lines', () => {
    const before = lines();
    const after = lines({ now: opened + 1400 });
    expect(after.slice(0, -1)).toEqual(before);
    expect(after.at(-1)).toEqual({ t: '10:00:00.000', ...sample.logStream[6] });
    // the ninth stream line starts the cycle again
    expect(lines({ now: opened + 1400 * 3 })[14 + 8]).toMatchObject({ level: 'debug', src: 'timekeeper' });
  });

  test.each<[Phase, number]>([
    ['running', 20],
    ['diskfull', 21],
    ['standby', 14],
    ['paused', 14],
    ['syncing', 14],
    ['stopped', 18],
    ['offline', 15],
  ])('in %s the list holds %i lines at opening', (phase, count) => {
    expect(buildLog(input({ phase })).count).toBe(count);
  });
});

describe('the phase lines', () => {
  test('a crash ends the list with four lines, 540, 360, 180 and 0 ms before the stop', () => {
    const stop = at(9, 37, 0, 100);
    const tail = lines({ phase: 'stopped', since: stop, now: opened + 60_000 }).slice(14);
    expect(tail.map(brief)).toEqual([
      '09:36:59.560 warn vm',
      '09:36:59.740 error diri',
      '09:36:59.920 info escrow',
      '09:37:00.100 error diri',
    ]);
    expect(tail[3]?.msg).toBe('diri stopped · restart from the app or `zu rozi start`');
  });

  test('a full disk is stamped four seconds before now and stays last as the stream grows', () => {
    for (const after of [0, 14_000, 3_600_000]) {
      const list = lines({ phase: 'diskfull', now: opened + after });
      expect(list.at(-1)).toEqual({
        t: formatLogTime(opened + after - 4000),
        level: 'error',
        src: 'storage',
        msg: 'shared disk full: 250/250 GB · new disk jobs paused',
      });
    }
  });

  test('going offline adds the lost-peers warning stamped at the phase start', () => {
    expect(lines({ phase: 'offline' }).at(-1)).toEqual({
      t: '09:37:00.000',
      level: 'warn',
      src: 'p2p',
      msg: 'lost all peers · no route to host · retrying in 5 s',
    });
  });
});

describe('filters', () => {
  test.each<[string, Partial<LogInput>, string[]]>([
    ['Warnings at opening: the declined crawler only', { level: 'warn' }, ['09:52:44.017 warn market']],
    ['Errors in running: none', { level: 'error' }, []],
    ['Errors in stopped: the two diri errors', { level: 'error', phase: 'stopped', since: at(9, 37, 0) }, [
      '09:36:59.640 error diri',
      '09:37:00.000 error diri',
    ]],
    ['Warnings in stopped also keep errors', { level: 'warn', phase: 'stopped', since: at(9, 37, 0) }, [
      '09:52:44.017 warn market',
      '09:36:59.460 warn vm',
      '09:36:59.640 error diri',
      '09:37:00.000 error diri',
    ]],
    ['Errors in diskfull: the storage line', { level: 'error', phase: 'diskfull' }, ['09:59:56.000 error storage']],
  ])('%s', (_, patch, expected) => {
    expect(lines(patch).map(brief)).toEqual(expected);
  });

  test('the stream warning comes back once per cycle of eight', () => {
    const list = lines({ level: 'warn', now: opened + 14_000 });
    // 16 stream lines: the warning is the seventh of each cycle
    expect(list.map((l) => l.t)).toEqual(['09:52:44.017', '10:00:00.000', '10:00:11.200']);
  });

  test.each([
    ['ESCROW', 4],
    ['escrow', 4],
    ['j_31d0', 4],
    ['P2P PEER', 1],
    ['timekeeper witness', 2],
    ['nothing like this', 0],
  ])('text %j matches %i lines at opening, case ignored, in "src msg"', (text, count) => {
    const list = lines({ text });
    expect(list).toHaveLength(count);
    for (const line of list) expect(`${line.src} ${line.msg}`.toLowerCase()).toContain(text.toLowerCase());
  });

  test('level and text narrow together', () => {
    expect(lines({ level: 'warn', text: 'crawler' }).map((l) => l.msg)).toEqual([
      'offer o_e402 crawler-eu asks network=direct · declined by policy',
    ]);
  });
});

describe('a long stream is answered without building it', () => {
  // the whole list written out, then filtered: what the view must agree with
  function written(phase: Phase, now: number, level: LevelFilter, text: string): LogLine[] {
    const n = streamLength(now, opened);
    const stream = Array.from({ length: n }, (_, r) => ({
      ...sample.logStream[r % sample.logStream.length]!,
      t: formatLogTime(now - (n - r) * 1400),
    }));
    const tail = phase === 'diskfull' ? lines({ phase, now, level: 'all' }).slice(-1) : [];
    return [...sample.logSeed, ...stream, ...tail].filter((line) => lineMatches(line, level, text));
  }

  test.each<[Phase, number, LevelFilter, string]>([
    ['running', 0, 'all', ''],
    ['running', 1400 * 9, 'warn', ''],
    ['running', 1400 * 21, 'all', 'escrow'],
    ['running', 1400 * 37, 'all', 'j_8f2c'],
    ['diskfull', 1400 * 50, 'error', ''],
    ['diskfull', 1400 * 13, 'warn', 'market'],
  ])('%s after %i ms, level %s, text %j', (phase, after, level, text) => {
    const now = opened + after;
    expect(lines({ phase, now, level, text })).toEqual(written(phase, now, level, text));
  });

  test('after an hour the count follows the cycle and the last lines are the newest', () => {
    const now = opened + 3_600_000;
    const view = buildLog(input({ now }));
    expect(view.count).toBe(14 + 2577);
    expect(view.line(view.count - 1).t).toBe(formatLogTime(now - 1400));
    const warnings = buildLog(input({ now, level: 'warn' }));
    // one seed warning, then one per whole cycle of eight (2577 = 322 × 8 + 1)
    expect(warnings.count).toBe(1 + 322);
    expect(warnings.line(322).t).toBe(formatLogTime(now - (2577 - (321 * 8 + 6)) * 1400));
  });
});

describe('the terminal', () => {
  test.each<[Phase, string]>([
    ['running', 'Live'],
    ['diskfull', 'diskfull'],
    ['paused', 'paused'],
    ['stopped', 'stopped'],
  ])('in %s the bar reads %s', (phase, word) => expect(barState(phase)).toBe(word));

  test.each<[string | null, boolean, string]>([
    [null, true, 'DIRI · MACBOOK-PRO'],
    [null, false, 'DIRI · THIS COMPUTER'],
    ['work-station 7', false, 'DIRI · WORK-STATION 7'],
    ['Studio', true, 'DIRI · STUDIO'],
  ])('the title for the name %s on a Mac (%s) reads %s', (hostName, mac, title) => {
    expect(logsBarName(hostName, mac)).toBe(title);
  });

  test.each([
    ['the top of a short list', 20, 0, 400, { first: 0, last: 20 }],
    ['the top of a long list', 3000, 0, 425, { first: 0, last: 24 }],
    ['the bottom of a long list', 3000, 2980 * 21.25, 425, { first: 2976, last: 3000 }],
    ['before the first measurement', 3000, 0, 0, { first: 0, last: 4 }],
  ])('rows drawn at %s', (_, count, top, height, window) => {
    expect(rowWindow(count, top, height, 21.25)).toEqual(window);
  });
});
