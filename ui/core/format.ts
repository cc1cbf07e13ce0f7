// Formatting of amounts, counts, durations and clock times. These run on every
// render of the live figures, so the locale formatters are built once and kept.

const amountFormats = new Map<number, Intl.NumberFormat>();

function amountFormat(digits: number): Intl.NumberFormat {
  let format = amountFormats.get(digits);
  if (!format) {
    format = new Intl.NumberFormat('en-US', {
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
      // nearest, halves away from zero, judged on the number as written in decimal
      roundingMode: 'halfExpand',
      // an amount that rounds to zero reads 0.0000, never -0.0000
      signDisplay: 'negative',
    });
    amountFormats.set(digits, format);
  }
  return format;
}

/** An amount with exactly `digits` fraction digits and grouping commas: 12403.1 → "12,403.1000". */
export function formatAmount(n: number, digits = 4): string {
  return amountFormat(digits).format(n);
}

const countFormat = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0, signDisplay: 'negative' });

/** A number rounded down to a whole one, with grouping commas: 1281640.7 → "1,281,640". */
export function formatCount(n: number): string {
  return countFormat.format(Math.floor(n));
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/**
 * A span of seconds, rounded down to whole seconds: "3d 4h 12m", "1h 01m" or "1m 05s".
 * A negative or unknown span (a clock a moment behind the record) reads as none.
 */
export function formatDuration(seconds: number): string {
  const t = seconds > 0 ? Math.floor(seconds) : 0;
  const d = Math.floor(t / 86_400);
  const h = Math.floor((t % 86_400) / 3_600);
  const m = Math.floor((t % 3_600) / 60);
  const s = t % 60;
  if (d > 0) return `${d}d ${h}h ${pad2(m)}m`;
  if (h > 0) return `${h}h ${pad2(m)}m`;
  return `${m}m ${pad2(s)}s`;
}

/**
 * The local time of day of an instant (ms), 24-hour with two-digit hours and minutes: "09:05".
 * Read in the zone the machine is in at the call, not at the first one: a formatter built once
 * would keep the zone it was built in after a change of zone (travel).
 */
export function formatClock(at: number): string {
  const local = new Date(at);
  return `${pad2(local.getHours())}:${pad2(local.getMinutes())}`;
}
