// The send dialog's rules: what the amount field holds and when the send button works.
import { formatAmount } from '../core/format';

/** The most the entry may exceed the balance by: float noise, never a real amount. */
export const sendTolerance = 1e-9;

/**
 * An amount as a plain decimal with exactly four fraction digits and no grouping, rounded
 * down so that it never reads more than the amount itself: 12.40318 → "12.4031". An amount
 * that already has four fraction digits or fewer is written unchanged.
 */
export function amountText(amount: number): string {
  if (!(amount > 0) || !Number.isFinite(amount)) return '0.0000';
  // the nearest four-digit decimal is the answer unless it lies above the amount
  let units = Math.round(amount * 1e4);
  if (Number(unitsText(units)) > amount) units -= 1;
  return unitsText(units);
}

function unitsText(units: number): string {
  const whole = Math.floor(units / 1e4);
  const fraction = units - whole * 1e4;
  return `${whole}.${String(fraction).padStart(4, '0')}`;
}

/** Keeps only the digits 0 to 9 and the point. */
export const filterAmount = (text: string): string => text.replace(/[^0-9.]/g, '');

/** The entry as a number: an empty entry is 0, one that is no number (two points) is NaN. */
export const amountValue = (text: string): number => (text === '' ? 0 : Number(text));

/** Whether an amount may be sent from a balance. */
export const isSendable = (value: number, available: number): boolean =>
  value > 0 && value <= available + sendTolerance;

/** The send button's label: the amount with two digits while the entry is valid. */
export const sendLabel = (value: number, valid: boolean): string =>
  valid ? `Send ${formatAmount(value, 2)} ZU` : 'Send ZU';

/** A long address cut to its first twelve and last four characters. */
export const cutAddress = (full: string): string =>
  full.length > 16 ? `${full.slice(0, 12)}…${full.slice(-4)}` : full;
