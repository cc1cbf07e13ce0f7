// What the Earnings page derives from the live figures and the sample data.
import { formatAmount } from '../core/format';
import type { Movement } from '../core/sample';

/** Day names under the chart's bars, oldest first; not taken from the calendar. */
export const dayLabels = [
  'Tue',
  'Wed',
  'Thu',
  'Fri',
  'Sat',
  'Sun',
  'Mon',
  'Tue',
  'Wed',
  'Thu',
  'Fri',
  'Sat',
  'Sun',
  'Today',
] as const;

export interface ChartBar {
  day: string;
  value: number;
  /** the value label; empty for a day without earnings */
  label: string;
  /** the fill's height in percent of the column */
  height: number;
  zero: boolean;
  today: boolean;
}

/** Fourteen bars: the first thirteen days of the series, then today's live figure. */
export function chartBars(daily: readonly number[], earnedToday: number): ChartBar[] {
  const values = [...daily.slice(0, 13), earnedToday];
  const max = Math.max(...values);
  return values.map((value, i) => ({
    day: dayLabels[i] ?? '',
    value,
    label: value === 0 ? '' : value.toFixed(1),
    height: Math.max(2, max > 0 ? (value / max) * 100 : 0),
    zero: value === 0,
    today: i === values.length - 1,
  }));
}

/** The header's send button label: "Send 12.40 ZU to wallet". */
export const headerSendLabel = (available: number): string => `Send ${formatAmount(available, 2)} ZU to wallet`;

/** The device's name: its description up to the first " · ". */
export const deviceName = (device: string): string => device.split(' · ')[0] ?? device;

export interface MovementRow {
  id: string;
  chip: 'Earned' | 'Sent';
  label: string;
  block: string;
  when: string;
  amount: string;
  negative: boolean;
}

/** A history row: "+0.4802 ZU" for money in, "−20.0000 ZU" for money out. */
export function movementRow(move: Movement): MovementRow {
  const negative = !(move.amount > 0);
  return {
    id: move.id,
    chip: move.what === 'earned' ? 'Earned' : 'Sent',
    label: move.label,
    block: move.block,
    when: move.when,
    amount: `${negative ? '\u2212' : '+'}${formatAmount(Math.abs(move.amount), 4)} ZU`,
    negative,
  };
}
