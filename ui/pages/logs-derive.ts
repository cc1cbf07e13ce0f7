// What the Logs page lists: the seed lines of the sample log, the stream that grows while the
// node earns, and the lines that explain a crash, a full disk or a lost connection.
//
// The stream grows by one line every 1.4 s for as long as the page stays open, so the list is
// never materialised: a `LogView` answers how many lines are shown and what line i is, both in
// constant time, and the page asks only for the rows it draws.
import { hostIsMac, hostWords } from '../core/host';
import type { Phase } from '../core/model';
import { sample, type LogSeedLine, type LogStreamLine } from '../core/sample';
import { phaseStatus } from '../core/status';

export type LogLevel = 'debug' | 'info' | 'warn' | 'error';
export type LevelFilter = 'all' | 'warn' | 'error';

export interface LogLine {
  t: string;
  level: LogLevel;
  src: string;
  msg: string;
}

type StreamLine = Omit<LogLine, 't'>;

/** The page clock's period, and the spacing of the stream's time stamps. */
export const streamPeriod = 1400;
/** Stream lines present the moment the page opens. */
export const openingStream = 6;
/** Spacing of the crash lines' time stamps, the last one at the stop instant. */
export const crashSpacing = 180;
/** How long before now the full disk was reported. */
export const diskFullLead = 4000;

export const levelFilters: readonly { id: LevelFilter; label: string }[] = [
  { id: 'all', label: 'All' },
  { id: 'warn', label: 'Warnings' },
  { id: 'error', label: 'Errors' },
];

const crashLines: readonly StreamLine[] = [
  { level: 'warn', src: 'vm', msg: 'j_31d0 memory 11.9/12 GB · near limit' },
  { level: 'error', src: 'diri', msg: 'worker exited: signal 9 (out of memory) · exit 137' },
  { level: 'info', src: 'escrow', msg: 'handed back j_31d0, j_8f2c · paid for 3 255 s delivered' },
  { level: 'error', src: 'diri', msg: 'diri stopped · restart from the app or `zu rozi start`' },
];

const diskFullLine: StreamLine = {
  level: 'error',
  src: 'storage',
  // full: all of the share in use
  msg: `shared disk full: ${sample.share.disk.share}/${sample.share.disk.share} GB · new disk jobs paused`,
};

const offlineLine: StreamLine = {
  level: 'warn',
  src: 'p2p',
  msg: 'lost all peers · no route to host · retrying in 5 s',
};

const pad2 = (n: number) => String(n).padStart(2, '0');

/** An instant's local time as "HH:MM:SS.mmm", 24-hour. */
export function formatLogTime(at: number): string {
  const d = new Date(at);
  const ms = String(d.getMilliseconds()).padStart(3, '0');
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}.${ms}`;
}

/** Stream lines on the list at `now` for a page opened at `openedAt`: six at once, one more per period. */
export function streamLength(now: number, openedAt: number): number {
  return Math.max(0, Math.floor((now - openedAt) / streamPeriod) + openingStream);
}

/** The lines that follow the stream for a phase, with their time stamps. */
export function phaseLines(phase: Phase, since: number, now: number): LogLine[] {
  if (phase === 'stopped') {
    return crashLines.map((line, n) => ({ ...line, t: formatLogTime(since - (3 - n) * crashSpacing) }));
  }
  if (phase === 'diskfull') return [{ ...diskFullLine, t: formatLogTime(now - diskFullLead) }];
  if (phase === 'offline') return [{ ...offlineLine, t: formatLogTime(since) }];
  return [];
}

/** Whether a line passes the level filter and the text filter (matched in "{src} {msg}", case ignored). */
export function lineMatches(line: StreamLine, level: LevelFilter, text: string): boolean {
  if (level === 'warn' && line.level !== 'warn' && line.level !== 'error') return false;
  if (level === 'error' && line.level !== 'error') return false;
  if (!text) return true;
  return `${line.src} ${line.msg}`.toLowerCase().includes(text.toLowerCase());
}

export interface LogInput {
  phase: Phase;
  since: number;
  /** the page clock */
  now: number;
  /** when the page mounted */
  openedAt: number;
  level: LevelFilter;
  text: string;
}

export interface LogView {
  /** lines shown after filtering */
  count: number;
  /** the shown line at index i (0 ≤ i < count); its number in the list is i + 1 */
  line(i: number): LogLine;
}

export interface LogSources {
  seed: readonly LogSeedLine[];
  stream: readonly LogStreamLine[];
}

const sampleSources: LogSources = { seed: sample.logSeed, stream: sample.logStream };

// The filtered seed and the positions in the stream cycle that pass, per filter.
const filterCache = new Map<string, { seed: LogLine[]; cycle: number[] }>();

function filtered(sources: LogSources, level: LevelFilter, text: string) {
  const key = `${level}\u0000${text.toLowerCase()}`;
  let hit = sources === sampleSources ? filterCache.get(key) : undefined;
  if (!hit) {
    hit = {
      seed: sources.seed.filter((line) => lineMatches(line, level, text)),
      cycle: sources.stream.flatMap((line, k) => (lineMatches(line, level, text) ? [k] : [])),
    };
    if (sources === sampleSources) {
      if (filterCache.size > 64) filterCache.clear();
      filterCache.set(key, hit);
    }
  }
  return hit;
}

/**
 * The list the page shows: the seed, then (while the node earns) the stream, then the phase's
 * lines, filtered by level and text. Stream line r is the stream's line r mod its length,
 * stamped (N − r) periods before now, N being `streamLength`. Cost does not grow with N.
 */
export function buildLog(input: LogInput, sources: LogSources = sampleSources): LogView {
  const { phase, since, now, openedAt, level, text } = input;
  const { seed, cycle } = filtered(sources, level, text);
  const cycleLength = sources.stream.length;
  // the stream runs while the node earns
  const total = phaseStatus[phase].earning && cycleLength > 0 ? streamLength(now, openedAt) : 0;
  const whole = Math.floor(total / (cycleLength || 1));
  const rest = total - whole * cycleLength;
  const partial = cycle.filter((k) => k < rest).length;
  const streamShown = whole * cycle.length + partial;
  const tail = phaseLines(phase, since, now).filter((line) => lineMatches(line, level, text));
  const head = seed.length;

  return {
    count: head + streamShown + tail.length,
    line(i: number): LogLine {
      if (i < head) return seed[i] as LogLine;
      const j = i - head;
      if (j < streamShown) {
        const r = Math.floor(j / cycle.length) * cycleLength + (cycle[j % cycle.length] as number);
        const line = sources.stream[r % cycleLength] as LogStreamLine;
        return { ...line, t: formatLogTime(now - (total - r) * streamPeriod) };
      }
      const line = tail[j - streamShown];
      if (!line) throw new RangeError(`no log line ${i}`);
      return line;
    },
  };
}

/** Every shown line, in order; for short lists and checks. */
export function logLines(view: LogView): LogLine[] {
  return Array.from({ length: view.count }, (_, i) => view.line(i));
}

/** The bar's right-hand word: "Live" while running, else the phase itself. */
export const barState = (phase: Phase): string => (phase === 'running' ? 'Live' : phase);

/** The rows to draw for a body scrolled to `top` showing `height` px, with `spare` rows either side. */
export function rowWindow(
  count: number,
  top: number,
  height: number,
  rowHeight: number,
  spare = 4,
): { first: number; last: number } {
  const first = Math.max(0, Math.floor(top / rowHeight) - spare);
  const last = Math.min(count, Math.ceil((top + Math.max(0, height)) / rowHeight) + spare);
  return { first, last: Math.max(first, last) };
}

/**
 * The terminal's title: the node on this computer, named as the desktop names it. Without
 * that name a Mac keeps the sample's ("macbook-pro"); elsewhere it is "this computer", as
 * every other text says.
 */
export const logsBarName = (hostName: string | null, mac: boolean = hostIsMac): string =>
  `DIRI · ${(hostName ?? (mac ? sample.diri.name : hostWords(false).machine)).toUpperCase()}`;
