// What the benchmarks share: a private X display (Xvfb, openbox, optionally a tint2 panel
// with a system tray), a fresh session per run (XDG folders and a private D-Bus session
// bus), processes in their own process groups whose `zu-bench` lines are read as they
// come, the summed memory of a process tree, and the result table. Everything started here
// is stopped here, by process group, and every wait is bounded.
import { execFile } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { GroupProcess, processTable, removeTempDir, sessionFolders, tempDir } from '../tools/session.mjs';

export { processTable };

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
/** Where the built binaries are: `ZU_BIN_DIR`, or build/. */
export const binDir = resolve(process.env.ZU_BIN_DIR || join(repoRoot, 'build'));
export const screen = { width: 1920, height: 1080 };

/** A whole number from the environment, or the default. */
export function envCount(name, fallback) {
  const value = Number(process.env[name]);
  return Number.isInteger(value) && value > 0 ? value : fallback;
}

/** The path of a built binary; exits with a hint when it is missing. */
export function binary(name) {
  const path = join(binDir, name);
  if (!existsSync(path)) {
    console.error(`${path} is missing: build the target ${name} first, or point ZU_BIN_DIR at its folder`);
    process.exit(2);
  }
  return path;
}

/**
 * CLOCK_MONOTONIC in milliseconds. Node's hrtime is libuv's uv_hrtime, which reads
 * CLOCK_MONOTONIC on Linux, the clock behind std::chrono::steady_clock that the programs
 * print (`checkClock` makes sure of it).
 */
export const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Calls `check` until it answers something truthy, at most `timeout` ms. */
export async function poll(check, { timeout = 10_000, interval = 50, message = 'a condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() >= deadline) {
      throw new Error(`timed out after ${timeout} ms waiting for ${message}${last ? `: ${last.message}` : ''}`);
    }
    await sleep(interval);
  }
}

/** Runs a short command; answers its stdout. */
export function run(command, args, { env = process.env, timeout = 10_000 } = {}) {
  return new Promise((done, fail) => {
    execFile(command, args, { env, timeout, killSignal: 'SIGKILL', maxBuffer: 16 << 20 }, (error, stdout, stderr) => {
      if (error) {
        error.message = `${command} ${args.join(' ')}: ${error.message}\n${stderr}`;
        error.stdout = stdout;
        fail(error);
      } else done(stdout);
    });
  });
}


/** A `zu-bench <ms> <what> <detail>` line, or null. */
export function parseBench(text) {
  const m = /^zu-bench (\d+(?:\.\d+)?) (\S+)(?: (.*))?$/.exec(text.trim());
  if (!m) return null;
  const detail = (m[3] ?? '').trim();
  return { ms: Number(m[1]), what: m[2], detail, key: detail ? `${m[2]} ${detail}` : m[2] };
}

/**
 * A process in its own process group (so that stopping it also ends the helpers it started,
 * WebKit's web and network processes among them), with its `zu-bench` lines collected.
 */
export class Proc extends GroupProcess {
  constructor(command, args, options) {
    super(command, args, options);
    this.marks = [];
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

  /** The first mark `key` (e.g. "paint main") at or after `since` ms. */
  mark(key, timeout = 20_000, since = -Infinity) {
    return this.until((marks) => marks.find((m) => m.key === key && m.ms >= since), timeout, `"${key}"`);
  }

  /**
   * The first mark `key`, or null when it does not come within `timeout` ms: a page in a
   * window that was never shown may not report its paint. Fails when the process exits.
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
 * same whatever else runs.
 */
export function treeMemory(root) {
  const parts = [];
  for (const { pid, comm } of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
      parts.push({ pid, comm, pss: field('Pss'), dirty: field('Private_Dirty') });
    } catch {
      // ended meanwhile
    }
  }
  const sum = (key) => parts.reduce((total, p) => total + p[key], 0);
  return { pss: sum('pss'), dirty: sum('dirty'), parts };
}

/** The environment of every child: nothing from the caller's desktop session. */
export function cleanEnv(extra) {
  const env = { ...process.env };
  for (const name of Object.keys(env)) {
    if (/^(DISPLAY|WAYLAND_DISPLAY|DBUS_|XDG_|GDK_|GTK_|ZU_|SESSION_MANAGER|XAUTHORITY)/.test(name)) delete env[name];
  }
  // no accessibility bus, settings daemon or virtual file systems: nothing the bus would start
  return { ...env, NO_AT_BRIDGE: '1', GSETTINGS_BACKEND: 'memory', GIO_USE_VFS: 'local', ...extra };
}

/** Answers the first line a pipe gives, at most `timeout` ms. */
function firstLine(stream, proc, timeout, what) {
  return new Promise((done, fail) => {
    let text = '';
    const late = () => fail(new Error(`${what} did not answer within ${timeout} ms: ${proc.stderr}`));
    const timer = setTimeout(late, timeout);
    stream.setEncoding('utf8').on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        done(text.slice(0, text.indexOf('\n')).trim());
      }
    });
    proc.exited.then((exit) => {
      clearTimeout(timer);
      fail(new Error(`${what} exited early (${JSON.stringify(exit)}): ${proc.stderr}`));
    });
  });
}

/** Runs an X client on the desktop's display. */
export function x(desktop, command, args) {
  return run(command, args, { env: cleanEnv({ DISPLAY: desktop.display, HOME: desktop.home }) });
}

const tint2rc = `# a panel at the bottom with nothing but a system tray
panel_items = S
panel_size = 100% 30
panel_position = bottom center horizontal
panel_layer = top
panel_dock = 0
strut_policy = follow_size
autohide = 0
systray_padding = 0 4 2
systray_icon_size = 22
systray_sort = ascending
`;

/**
 * A private X display: Xvfb picks a free display number itself (-displayfd), openbox manages
 * its windows; with `tray`, a tint2 panel hosts XEmbed tray icons.
 */
export async function startDesktop({ tray = false } = {}) {
  const dir = tempDir('zu-bench-desktop-');
  const home = join(dir, 'home');
  mkdirSync(home);
  const desktop = { dir, home, display: '', started: [] };
  try {
    const xvfb = new Proc(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', `${screen.width}x${screen.height}x24`, '-nolisten', 'tcp', '-noreset'],
      { env: cleanEnv({ HOME: home }), extraPipes: 1 },
    );
    desktop.started.push(xvfb);
    const number = await firstLine(xvfb.process.stdio[3], xvfb, 10_000, 'Xvfb');
    if (!/^\d+$/.test(number)) throw new Error(`Xvfb gave no display number: ${number}`);
    desktop.display = `:${number}`;
    const env = cleanEnv({ DISPLAY: desktop.display, HOME: home, XDG_CONFIG_HOME: join(home, '.config') });
    const openbox = new Proc('openbox', ['--sm-disable'], { env });
    desktop.started.push(openbox);
    await poll(
      async () => {
        if (!openbox.running) throw new Error(`openbox exited: ${openbox.stderr}`);
        const check = await x(desktop, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']);
        const id = check.match(/window id # (0x[0-9a-f]+)/)?.[1];
        return id && /"Openbox"/.test(await x(desktop, 'xprop', ['-id', id, '_NET_WM_NAME']));
      },
      { message: `openbox to manage ${desktop.display}` },
    );
    if (tray) {
      const config = join(dir, 'tint2rc');
      writeFileSync(config, tint2rc);
      const tint2 = new Proc('tint2', ['-c', config], { env });
      desktop.started.push(tint2);
      // a tray icon made before the tray is there embeds once it comes, but the clicks need the panel
      await poll(
        async () => {
          if (!tint2.running) throw new Error(`tint2 exited: ${tint2.stderr}`);
          const search = ['search', '--onlyvisible', '--classname', '^tint2$'];
          return (await x(desktop, 'xdotool', search).catch(() => '')).trim();
        },
        { message: "tint2's panel" },
      );
    }
    return desktop;
  } catch (error) {
    await stopDesktop(desktop);
    throw error;
  }
}

export async function stopDesktop(desktop) {
  for (const proc of [...desktop.started].reverse()) await proc.stop();
  removeTempDir(desktop.dir);
}

/**
 * A fresh session for one run: XDG and home folders in a new temporary folder, and a private
 * D-Bus session bus with no service folders, so it never starts anything of its own.
 */
export async function startSession(desktop, extraEnv = {}) {
  const dir = tempDir('zu-bench-session-');
  const { paths, busConfig: config } = sessionFolders(dir);
  const bus = new Proc('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    env: cleanEnv({ HOME: paths.HOME }),
  });
  try {
    const address = await firstLine(bus.process.stdout, bus, 10_000, 'dbus-daemon');
    const env = cleanEnv({ ...paths, DISPLAY: desktop.display, DBUS_SESSION_BUS_ADDRESS: address, ...extraEnv });
    return { dir, paths, bus, env, procs: [] };
  } catch (error) {
    await bus.stop();
    removeTempDir(dir);
    throw error;
  }
}

/** Starts a program in the session; the session stops it at the latest when it ends. */
export function launch(session, path, args = [], extraEnv = {}) {
  const proc = new Proc(path, args, { env: { ...session.env, ...extraEnv }, cwd: session.paths.HOME });
  session.procs.push(proc);
  return proc;
}

export async function stopSession(session) {
  for (const proc of session.procs) await proc.stop();
  await session.bus.stop();
  removeTempDir(session.dir);
}

/** Runs `body(session)` in a fresh session and stops everything after it, whatever happens. */
export async function withSession(desktop, body, extraEnv) {
  const session = await startSession(desktop, extraEnv);
  try {
    return await body(session);
  } finally {
    await stopSession(session);
  }
}

/** Fails unless a program's printed CLOCK_MONOTONIC falls between two of ours. */
export async function checkClock(bare) {
  const before = monotonicMs();
  const out = await run(bare, ['--clock']);
  const after = monotonicMs();
  const printed = parseBench(out.trim().split('\n')[0])?.ms;
  if (!(printed >= before - 1 && printed <= after + 1)) {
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
  const pad = (v, i) => (i === 0 ? String(v).padEnd(widths[i]) : String(v).padStart(widths[i]));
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

export const fmt = (value, digits = 0) => (Number.isFinite(value) ? value.toFixed(digits) : 'n/a');
