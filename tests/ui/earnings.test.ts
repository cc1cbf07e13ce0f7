import { describe, expect, test } from 'vitest';
import { canSend } from '../../ui/core/model';
import { sample } from '../../ui/core/sample';
import {
  chartBars,
  dayLabels,
  deviceName,
  headerSendLabel,
  movementRow,
} from '../../ui/pages/earnings';

describe('the fourteen-day chart', () => {
  test("the sample's thirteen days and today's live figure, oldest first", () => {
    const bars = chartBars(sample.daily, 3.4182);
    expect(bars.map((bar) => bar.value)).toEqual([...sample.daily.slice(0, 13), 3.4182]);
    expect(bars.map((bar) => bar.day)).toEqual([...dayLabels]);
    expect(bars.map((bar) => bar.today)).toEqual([...Array(13).fill(false), true]);
    expect(bars.map((bar) => bar.label)).toEqual([
      '6.2', '7.8', '5.1', '', '', '8.4', '9.7', '10.2', '7.3', '11.6', '12.1', '9.4', '13.0', '3.4',
    ]);
  });

  test('the empty days are 2 % stubs', () => {
    const bars = chartBars(sample.daily, 3.4182);
    expect(bars.filter((bar) => bar.zero).map((bar) => [bar.day, bar.height])).toEqual([
      ['Fri', 2],
      ['Sat', 2],
    ]);
  });

  test.each([
    [3.4182, 12, 100, (3.4182 / 13) * 100],
    [13, 12, 100, 100],
    [20, 13, (13 / 20) * 100, 100],
  ])('with today at %f the first tallest column is %i', (today, tallest, sunday, todayHeight) => {
    const heights = chartBars(sample.daily, today).map((bar) => bar.height);
    expect(heights.indexOf(Math.max(...heights))).toBe(tallest);
    expect(heights[12]).toBeCloseTo(sunday, 9);
    expect(heights[13]).toBeCloseTo(todayHeight, 9);
    expect(heights[0]).toBeCloseTo((6.2 / Math.max(13, today)) * 100, 9);
  });

  test('a day with nothing earned today is a stub too, and an all-zero chart does not divide by zero', () => {
    expect(chartBars(sample.daily, 0)[13]).toMatchObject({ zero: true, label: '', height: 2 });
    expect(chartBars(Array(14).fill(0), 0).every((bar) => bar.height === 2)).toBe(true);
  });

  test('a small positive day keeps a visible stub and its label', () => {
    expect(chartBars(sample.daily, 0.01)[13]).toMatchObject({ zero: false, label: '0.0', height: 2 });
  });
});

describe('the header send button', () => {
  test.each([
    [12.4031, 'Send 12.40 ZU to wallet', true],
    [1318.425, 'Send 1,318.43 ZU to wallet', true],
    [0.01, 'Send 0.01 ZU to wallet', true],
    [0.0099, 'Send 0.01 ZU to wallet', false],
    [0.004, 'Send 0.00 ZU to wallet', false],
    [0, 'Send 0.00 ZU to wallet', false],
  ])('%f reads %j, enabled: %s', (available, label, enabled) => {
    expect(headerSendLabel(available)).toBe(label);
    expect(canSend(available)).toBe(enabled);
  });
});

describe('the history and the wallet', () => {
  test('every sample movement, sends muted with a minus sign', () => {
    const rows = sample.movements.map(movementRow);
    expect(rows.map((row) => [row.chip, row.amount, row.negative])).toEqual([
      ['Earned', '+0.4802 ZU', false],
      ['Earned', '+0.7801 ZU', false],
      ['Sent', '\u221220.0000 ZU', true],
      ['Earned', '+4.3200 ZU', false],
      ['Earned', '+5.8500 ZU', false],
      ['Sent', '\u221215.0000 ZU', true],
    ]);
  });

  test.each([
    ['iPhone · VA Zevoru app', 'iPhone'],
    ['Pixel 8', 'Pixel 8'],
    ['', ''],
  ])('the device %j is named %j', (device, name) => {
    expect(deviceName(device)).toBe(name);
  });
});
