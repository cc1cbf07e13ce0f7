// What the benchmarks add to the shared session harness (tools/session.mjs): processes whose
// `zu-bench` lines are read as they come, the summed memory of a process tree, the programs'
// clock, and the result table.
import { appendFileSync, readFileSync } from 'node:fs';
import { GroupProcess, monotonicMs, processTable, run } from '../tools/session.mjs';

export * from '../tools/session.mjs';

/** A whole number from the environment, or the default. */
export function envCount(name, fallback) {
  const value = Number(process.env[name]);
  return Number.isInteger(value) && value > 0 ? value : fallback;
}

/**
 * A `zu-bench <ms> <what> <detail>` line, or null.
 * @param {string} text
 * @returns {Mark | null}
 */
export function parseBench(text) {
  const m = /^zu-bench (\d+(?:\.\d+)?) (\S+)(?: (.*))?$/.exec(text.trim());
  if (!m) return null;
  const [, ms = '', what = '', rest = ''] = m;
  const detail = rest.trim();
  return { ms: Number(ms), what, detail, key: detail ? `${what} ${detail}` : what };
}

/** @typedef {{ ms: number, what: string, detail: string, key: string }} Mark */

/** A process in its own process group with its `zu-bench` lines collected as they come. */
export class Proc extends GroupProcess {
  /** @param {ConstructorParameters<typeof GroupProcess>} args */
  constructor(...args) {
    super(...args);
    /** @type {Mark[]} */
    this.marks = [];
    /** @type {Set<() => void>} */
    this.waiters = new Set();
    this.pending = '';
  }

  onStdout(chunk) {
    this.pending += chunk;
    let end;
    while ((end = this.pending.indexOf('\n')) >= 0) {
      const mark = parseBench(this.pending.slice(0, end));
      this.pending = this.pending.slice(end + 1);
      if (mark) this.marks.push(mark);
    }
    this.notify();
  }

  onExit() {
    this.notify();
  }

  notify() {
    for (const waiter of [...this.waiters]) waiter();
  }

  /**
   * Waits until `find(marks)` answers something (checked on every new line), at most
   * `timeout` ms; fails when the process exits first.
   * @template T
   * @param {(marks: Mark[]) => T | undefined | null} find
   * @param {number} timeout
   * @param {string} what
   * @returns {Promise<T>}
   */
  until(find, timeout, what) {
    return new Promise((done, fail) => {
      const finish = (fn, value) => {
        clearTimeout(timer);
        this.waiters.delete(check);
        fn(value);
      };
      const check = () => {
        const found = find(this.marks);
        if (found) finish(done, found);
        else if (!this.running) {
          finish(fail, new Error(`${what}: ${this.command} exited (${JSON.stringify(this.exit)})\n${this.stderr}`));
        }
      };
      const late = () => finish(fail, new Error(`${what}: not seen within ${timeout} ms\n${this.stderr}`));
      const timer = setTimeout(late, timeout);
      this.waiters.add(check);
      check();
    });
  }

  /**
   * The first mark `key` (e.g. "paint main") at or after `since` ms.
   * @param {string} key
   * @returns {Promise<Mark>}
   */
  mark(key, timeout = 20_000, since = -Infinity) {
    return this.until((marks) => marks.find((m) => m.key === key && m.ms >= since), timeout, `"${key}"`);
  }

  /**
   * The first mark `key`, or null when it does not come within `timeout` ms: a page in a
   * window that was never shown may not report its paint. Fails when the process exits.
   * @param {string} key
   * @param {number} timeout
   * @returns {Promise<Mark | null>}
   */
  async maybe(key, timeout) {
    try {
      return await this.mark(key, timeout);
    } catch (error) {
      if (!this.running) throw error;
      note(`"${key}" did not come within ${timeout / 1000} s of a launch: runs went on without it`);
      return null;
    }
  }
}

/** A process and all its descendants, by walking the parent links. */
export function processTree(root) {
  const table = processTable();
  const children = new Map();
  for (const [pid, { ppid }] of table) {
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
  }
  const tree = [];
  const queue = table.has(root) ? [root] : [];
  while (queue.length) {
    const pid = queue.shift();
    tree.push({ pid, comm: table.get(pid).comm });
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/**
 * The memory of a process and its descendants, in KiB, with each process's share: the summed
 * proportional set size (each page split among all processes mapping it, so library pages
 * weigh less while other WebKit programs run on the machine), and the summed Private_Dirty
 * size (pages only this process has written: heaps, JIT code, its own copies), which is the
 * same whatever else runs, and the unique set size (every page only this process maps).
 */
export function treeMemory(root) {
  const parts = [];
  for (const { pid, comm } of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
      const dirty = field('Private_Dirty');
      parts.push({ pid, comm, pss: field('Pss'), dirty, uss: field('Private_Clean') + dirty });
    } catch {
      // ended meanwhile
    }
  }
  const sum = (key) => parts.reduce((total, p) => total + p[key], 0);
  return { pss: sum('pss'), dirty: sum('dirty'), uss: sum('uss'), parts };
}

/** Fails unless a program's printed CLOCK_MONOTONIC falls between two of ours. */
export async function checkClock(bare) {
  const before = monotonicMs();
  const out = await run(bare, ['--clock']);
  const after = monotonicMs();
  const printed = parseBench(out.trim().split('\n')[0] ?? '')?.ms;
  if (printed === undefined || !(printed >= before - 1 && printed <= after + 1)) {
    throw new Error(`the programs' clock (${printed}) is not node's hrtime (${before}…${after}): no comparing times`);
  }
}

export function median(values) {
  const sorted = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/**
 * Prints the result table. Each row: { measure, app, baseline, ratio, goal, met }, the figures
 * already formatted, those there are none of left out.
 */
export function printTable(title, rows) {
  // bench/run.mjs gathers every benchmark's rows into one closing table
  if (process.env.ZU_BENCH_ROWS) {
    appendFileSync(process.env.ZU_BENCH_ROWS, rows.map((r) => JSON.stringify(r)).join('\n') + '\n');
  }
  const head = ['measure', 'app', 'baseline', 'ratio', 'goal', ''];
  const verdict = (met) => (met === undefined ? '' : met ? 'met' : 'MISSED');
  const none = '—';
  const row = (r) => [r.measure, r.app ?? none, r.baseline ?? none, r.ratio ?? none, r.goal, verdict(r.met)];
  const cells = rows.map(row);
  const widths = head.map((h, i) => Math.max(h.length, ...cells.map((c) => String(c[i]).length)));
  const pad = (v, i) => (i === 0 ? String(v).padEnd(widths[i] ?? 0) : String(v).padStart(widths[i] ?? 0));
  const line = (c) => c.map(pad).join('  ');
  console.log(`\n${title}`);
  console.log(line(head));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const c of cells) console.log(line(c));
}

const notes = new Set();

/** Something the figures should be read with, printed after the table. */
export function note(text) {
  notes.add(text);
}

export function printNotes() {
  for (const text of notes) console.log(`note: ${text}`);
}

/**
 * The interface's beat (ui/core/beat.ts) is a chain of timeouts, each due on a whole multiple
 * of its period of the epoch, and every period its clocks make is a whole multiple of this
 * (ms): a page's timeout due on a multiple of it is the beat's (another falls there one time
 * in fifty).
 */
export const beatGrain = 50;

export const fmt = (value, digits = 0) => (Number.isFinite(value) ? value.toFixed(digits) : 'n/a');
