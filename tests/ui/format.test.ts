import { describe, expect, test } from 'vitest';
import { formatAmount, formatClock, formatCount, formatDuration } from '../../ui/core/format';
import { phases, type Phase } from '../../ui/core/model';
import { phaseStatus, toneAttr } from '../../ui/core/status';

describe('formatAmount', () => {
  test.each([
    [0.0021, 4, '0.0021'],
    [12403.1, 4, '12,403.1000'],
    [1234.5, 2, '1,234.50'],
    [3.4182, undefined, '3.4182'],
    [-12.5, 4, '-12.5000'],
    [-1234567.891, 2, '-1,234,567.89'],
    [0.1234567, 6, '0.123457'],
    [999.9996, 3, '1,000.000'],
    [7.5, 0, '8'],
    [0, 6, '0.000000'],
  ])('%s with %s digits gives %s', (n, digits, text) => {
    expect(formatAmount(n, digits)).toBe(text);
  });

  // Halves go away from zero, judged on the number as written (1.005, not the binary
  // value just below it, which toFixed rounds down).
  test.each([
    [0.00005, 4, '0.0001'],
    [-0.00005, 4, '-0.0001'],
    [0.125, 2, '0.13'],
    [1.005, 2, '1.01'],
    [2.5, 0, '3'],
    [-2.5, 0, '-3'],
    [0.00004, 4, '0.0000'],
  ])('half-way case %s with %s digits gives %s', (n, digits, text) => {
    expect(formatAmount(n, digits)).toBe(text);
  });

  test('a negative amount that rounds to nothing shows no minus sign', () => {
    expect(formatAmount(-0.00001)).toBe('0.0000');
    expect(formatAmount(-0, 2)).toBe('0.00');
  });

  test('each digit count keeps its own format', () => {
    const texts = [formatAmount(1.23456, 2), formatAmount(1.23456, 4), formatAmount(1.23456, 2)];
    expect(texts).toEqual(['1.23', '1.2346', '1.23']);
  });
});

test.each([
  [1281640.7, '1,281,640'],
  [999.99, '999'],
  [0, '0'],
  [1000, '1,000'],
  [-3.2, '-4'],
])('formatCount of %s gives %s', (n, text) => {
  expect(formatCount(n)).toBe(text);
});

test.each([
  [274320, '3d 4h 12m'],
  [3660, '1h 01m'],
  [65, '1m 05s'],
  [0, '0m 00s'],
  [59.99, '0m 59s'],
  [3599, '59m 59s'],
  [3600, '1h 00m'],
  [86399.9, '23h 59m'],
  [86400, '1d 0h 00m'],
  [90061, '1d 1h 01m'],
  [12 * 86400 + 5 * 3600, '12d 5h 00m'],
  // a clock a moment behind the record gives no span, not a negative one
  [-0.2, '0m 00s'],
  [Number.NaN, '0m 00s'],
])('formatDuration of %s s gives %s', (seconds, text) => {
  expect(formatDuration(seconds)).toBe(text);
});

test.each([
  [18, 0, '18:00'],
  [9, 5, '09:05'],
  [0, 0, '00:00'],
  [0, 7, '00:07'],
  [23, 59, '23:59'],
  [12, 30, '12:30'],
])('formatClock at %s:%s local time', (hour, minute, text) => {
  expect(formatClock(new Date(2025, 2, 14, hour, minute, 42).getTime())).toBe(text);
});

describe('status vocabulary', () => {
  test('every phase has its words, in the order of the phases', () => {
    expect(phases.map((phase) => phaseStatus[phase].tag)).toEqual([
      'Not set up',
      'Starting',
      'Syncing',
      'Earning',
      'Standby',
      'Paused',
      'Stopped',
      'Disk full',
      'Offline',
    ]);
    expect(phaseStatus.running.short).toBe('Running');
  });

  test('only standby marks its square differently from its tone', () => {
    const marked = phases.filter((phase) => phaseStatus[phase].mark !== undefined);
    expect(marked).toEqual(['standby']);
    expect(phaseStatus.standby).toMatchObject({ tone: 'idle', mark: 'still' });
  });

  // One row a phase: what it means, which every view reads from this table.
  test.each<[Phase, boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean]>([
    // phase      earning inStep on     up     sharing busy   troubled settled
    ['firstrun', false, false, false, true, true, false, false, false],
    ['starting', false, false, true, true, true, true, false, false],
    ['syncing', false, false, true, true, true, true, false, false],
    ['running', true, true, true, true, true, false, false, true],
    ['standby', false, true, true, true, false, false, false, true],
    ['paused', false, false, false, false, false, false, false, true],
    ['stopped', false, false, false, false, false, false, true, true],
    ['diskfull', true, true, true, true, true, false, true, true],
    ['offline', false, false, true, true, true, false, true, false],
  ])('%s: earning %s, in step %s, on %s, up %s, sharing %s, busy %s, troubled %s, settled %s', (phase, ...flags) => {
    const [earning, inStep, on, up, sharing, busy, troubled, settled] = flags;
    expect(phaseStatus[phase]).toMatchObject({ earning, inStep, on, up, sharing, busy, troubled, settled });
  });

  test('a troubled phase speaks in a warning tone', () => {
    const troubled = phases.filter((phase) => phaseStatus[phase].troubled);
    expect(troubled.map((phase) => phaseStatus[phase].tone)).toEqual(['bad', 'warn', 'warn']);
  });

  test('the table has a row for every phase and nothing else', () => {
    expect(Object.keys(phaseStatus)).toEqual([...phases]);
  });

  test('pulsing phases are the ones on their way somewhere', () => {
    expect(phases.filter((phase) => phaseStatus[phase].pulse)).toEqual(['starting', 'syncing', 'offline']);
  });

  test('the live tone is written as no attribute at all', () => {
    expect(toneAttr('live')).toBeUndefined();
    expect(toneAttr('still')).toBe('still');
  });
});
