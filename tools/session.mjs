// What the desktop suite and the benchmarks share to run the real programs in a private
// session: a private X display (Xvfb, openbox, optionally a tint2 panel with a system tray),
// a fresh session per run (XDG folders and a private D-Bus session bus), programs in their own
// process groups, and temporary folders and started processes that go away even when this
// process ends without cleaning up (an interrupt, a crash). Everything started here is stopped
// here, by process group, and every wait is bounded.
import { execFile, spawn, spawnSync } from 'node:child_process';
import {
  chmodSync,
  chownSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
/** Where the built binaries are: `ZU_BIN_DIR` (relative to the working directory), or build/. */
export const binDir = resolve(process.env.ZU_BIN_DIR || join(repoRoot, 'build'));
export const screen = { width: 1920, height: 1080 };

/** The path of a built binary; fails saying how to build it when it is missing. */
export function binary(name) {
  const path = join(binDir, name);
  if (!existsSync(path)) {
    throw new Error(`${path} is missing: build the target ${name} first, or point ZU_BIN_DIR at its folder`);
  }
  return path;
}

/** @param {number} ms */
export const sleep = (ms) => /** @type {Promise<void>} */ (new Promise((done) => setTimeout(done, ms)));

/**
 * CLOCK_MONOTONIC in milliseconds, the clock of the programs' ZU_BENCH timings: node's hrtime
 * is libuv's uv_hrtime, which reads CLOCK_MONOTONIC on Linux, the clock behind
 * std::chrono::steady_clock (bench/lib.mjs's `checkClock` makes sure of it).
 */
export const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;

/**
 * Calls `check` until it answers something truthy, at most `timeout` ms, and answers that. An
 * error thrown by `check` counts as not yet; on time-out it fails with `message` and the last
 * value or error seen; an error marked `fatal` fails at once. With `whileRunning` (a
 * GroupProcess) it fails at once when that ends.
 * Checks mostly start an X client, so they come every 100 ms by default.
 * @template T
 * @param {() => T | Promise<T>} check
 * @param {{ timeout?: number, interval?: number, message?: string, whileRunning?: GroupProcess }} [options]
 * @returns {Promise<Exclude<T, null | undefined | false | 0 | ''>>}
 */
export async function poll(check, { timeout = 10_000, interval = 100, message = 'a condition', whileRunning } = {}) {
  // on the monotonic clock: a wall clock stepped meanwhile must neither end nor stretch the wait
  const deadline = monotonicMs() + timeout;
  let last;
  for (;;) {
    // a process the wait depends on has ended: that is no "not yet"
    if (whileRunning && !whileRunning.running) {
      const { command, exit, stderr } = whileRunning;
      throw new Error(`${command} exited (${JSON.stringify(exit)}) while waiting for ${message}\n${stderr.slice(-3000)}`);
    }
    try {
      const value = await check();
      if (value) return /** @type {Exclude<T, null | undefined | false | 0 | ''>} */ (value);
      last = value;
    } catch (error) {
      // what is wrong whenever it is seen (two icons at once) ends the wait at once
      if (/** @type {{ fatal?: boolean }} */ (error)?.fatal) throw error;
      last = error;
    }
    if (monotonicMs() >= deadline) {
      const seen = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`timed out after ${timeout} ms waiting for ${message} (last seen: ${seen})`);
    }
    await sleep(interval);
  }
}

/**
 * Runs a short command and answers its stdout; fails with its stderr. `env` is the command's
 * whole environment (this process's by default), so that a clean one stays clean; `user`
 * ({ uid, gid }) runs it as another user. With `encoding: 'buffer'` stdout comes as a Buffer.
 * @overload
 * @param {string} command
 * @param {readonly string[]} args
 * @param {RunOptions & { encoding: 'buffer' }} options
 * @returns {Promise<Buffer>}
 */
/**
 * @overload
 * @param {string} command
 * @param {readonly string[]} args
 * @param {RunOptions} [options]
 * @returns {Promise<string>}
 */
/**
 * @param {string} command
 * @param {readonly string[]} args
 * @param {RunOptions} [options]
 * @returns {Promise<string | Buffer>}
 */
export function run(command, args, { env = process.env, timeout = 10_000, encoding = 'utf8', user } = {}) {
  return new Promise((done, fail) => {
    const options = { env, timeout, encoding, maxBuffer: 64 << 20, killSignal: /** @type {const} */ ('SIGKILL'), ...user };
    execFile(command, args, options, (error, stdout, stderr) => {
      if (error) {
        error.message = `${command} ${args.join(' ')}: ${error.message}\n${stderr}`;
        Object.assign(error, { stdout });
        fail(error);
      } else done(stdout);
    });
  });
}

/**
 * @typedef {{ uid: number, gid: number }} User
 * @typedef {{ env?: NodeJS.ProcessEnv, timeout?: number, encoding?: BufferEncoding | 'buffer', user?: User }} RunOptions
 */

/**
 * The environment of every child: nothing from the caller's desktop session, and `extra`.
 * @param {NodeJS.ProcessEnv} [extra]
 * @returns {NodeJS.ProcessEnv}
 */
export function cleanEnv(extra) {
  const env = { ...process.env };
  for (const name of Object.keys(env)) {
    if (/^(DISPLAY|WAYLAND_DISPLAY|DBUS_|XDG_|GDK_|GTK_|ZU_|SESSION_MANAGER|XAUTHORITY)/.test(name)) delete env[name];
  }
  // no accessibility bus, settings daemon or virtual file systems: nothing the bus would start
  return { ...env, NO_AT_BRIDGE: '1', GSETTINGS_BACKEND: 'memory', GIO_USE_VFS: 'local', ...extra };
}

/** Started and not yet stopped, each in its own process group: should we end early, these go with us. */
/** @type {Set<GroupProcess>} */
export const live = new Set();
const tempDirs = new Set();

function killLive() {
  for (const proc of live) {
    if (proc.pid === undefined || !proc.groupIsOurs()) continue;
    try {
      process.kill(-proc.pid, 'SIGKILL');
    } catch {
      // gone already
    }
  }
  live.clear();
  for (const dir of tempDirs) rmSync(dir, { recursive: true, force: true });
  tempDirs.clear();
}

process.on('exit', killLive);
for (const [signal, number] of /** @type {const} */ ([
  ['SIGINT', 2],
  ['SIGTERM', 15],
  ['SIGHUP', 1],
])) {
  process.once(signal, () => {
    killLive();
    process.exit(128 + number);
  });
}

/** A new temporary folder, removed at the latest when this process ends. */
export function tempDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  tempDirs.add(dir);
  return dir;
}

export function removeTempDir(dir) {
  rmSync(dir, { recursive: true, force: true });
  tempDirs.delete(dir);
}

/**
 * XDG and home folders under `dir`, and a configuration for a private D-Bus session bus that
 * listens in `dir` and has no service folders, so it never starts anything of its own.
 * Starting and stopping the bus is the caller's. With `user`, `dir` and the folders are theirs.
 * @param {string} dir
 * @param {User} [user]
 */
function sessionFolders(dir, user) {
  const paths = {
    HOME: join(dir, 'home'),
    XDG_DATA_HOME: join(dir, 'data'),
    XDG_CACHE_HOME: join(dir, 'cache'),
    XDG_CONFIG_HOME: join(dir, 'config'),
    XDG_RUNTIME_DIR: join(dir, 'runtime'),
  };
  for (const path of Object.values(paths)) mkdirSync(path, { mode: 0o700 });
  if (user) for (const path of [dir, ...Object.values(paths)]) chownSync(path, user.uid, user.gid);
  const busConfig = join(dir, 'bus.conf');
  writeFileSync(
    busConfig,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  return { paths, busConfig };
}

/** pid → { ppid, pgrp, state, comm } for every process, from /proc/<pid>/stat. */
export function processTable() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue; // gone meanwhile
    }
    // the command name is in parentheses and may itself hold spaces or parentheses
    const close = stat.lastIndexOf(')');
    const comm = stat.slice(stat.indexOf('(') + 1, close);
    const [state, ppid, pgrp] = stat.slice(close + 2).split(' ');
    table.set(Number(name), { ppid: Number(ppid), pgrp: Number(pgrp), state, comm });
  }
  return table;
}

/** Whether a process group still has a process that is not a zombie. */
function groupAlive(pgid) {
  for (const { pgrp, state } of processTable().values()) if (pgrp === pgid && state !== 'Z') return true;
  return false;
}

/**
 * A program in its own process group, so that stopping it also ends the helpers it started
 * (WebKit's web and network processes among them). Its output is kept (stderr's last 64 KB);
 * `extraPipes` opens more pipes after stderr (fd 3 on); `user` ({ uid, gid }) runs it as
 * another user.
 */
export class GroupProcess {
  /**
   * @param {string} command
   * @param {readonly string[]} args
   * @param {{ env?: NodeJS.ProcessEnv, cwd?: string, extraPipes?: number, user?: User }} [options]
   */
  constructor(command, args, { env, cwd, extraPipes = 0, user } = {}) {
    this.command = command;
    this.stdout = '';
    this.stderr = '';
    /** @type {{ code: number | null, signal: NodeJS.Signals | null, error?: string } | null} */
    this.exit = null;
    const stdio = ['ignore', 'pipe', 'pipe', ...Array(extraPipes).fill('pipe')];
    this.process = spawn(command, args, { env, cwd, stdio, detached: true, ...user });
    this.pid = this.process.pid;
    if (this.pid !== undefined) live.add(this);
    this.process.stdout.setEncoding('utf8').on('data', (chunk) => {
      this.stdout += chunk;
      this.onStdout(chunk);
    });
    this.process.stderr.setEncoding('utf8').on('data', (chunk) => {
      this.stderr = (this.stderr + chunk).slice(-65536);
    });
    this.exited = new Promise((done) => {
      this.process.on('error', (error) => {
        this.exit = { code: null, signal: null, error: error.message };
        this.onExit();
        done(this.exit);
      });
      this.process.on('exit', (code, signal) => {
        this.exit = { code, signal };
        // forget the group once it is empty, so that its number can never hit another one
        if (!groupAlive(this.pid)) live.delete(this);
        this.onExit();
        done(this.exit);
      });
    });
  }

  /**
   * Hooks for subclasses: a chunk of stdout arrived; the process ended.
   * @param {string} chunk
   */
  onStdout(chunk) {}
  onExit() {}

  get running() {
    return this.exit === null;
  }

  /** Waits for the exit, at most `timeout` ms; answers the exit or null. */
  async waitExit(timeout) {
    let timer;
    const late = new Promise((done) => (timer = setTimeout(() => done(null), timeout)));
    try {
      return await Promise.race([this.exited, late]);
    } finally {
      clearTimeout(timer);
    }
  }

  /** Ends the whole group: TERM, KILL when it lingers; returns once the group is empty or after ~5 s. */
  /**
   * Whether the process group named by this process's pid is still this program's. Once the
   * leader has ended and been reaped its number is free, and pids come round again within a
   * minute on a busy machine: a process that has the number now is another program, whose
   * group must never be signalled. With none, what is left in the group (helpers that outlived
   * the leader) is ours.
   */
  groupIsOurs() {
    const pid = this.pid;
    if (pid === undefined) return false;
    if (!this.exit) return true;
    const now = processTable();
    return !now.has(pid) && [...now.values()].some(({ pgrp, state }) => pgrp === pid && state !== 'Z');
  }

  async stop() {
    const pid = this.pid;
    if (pid === undefined) return;
    if (!this.groupIsOurs()) {
      live.delete(this);
      return;
    }
    /** @param {NodeJS.Signals} name */
    const signal = (name) => {
      try {
        process.kill(-pid, name);
        return true;
      } catch {
        return false; // the group is gone already
      }
    };
    if (signal('SIGTERM')) {
      // the group's number may go to another program while we wait, once it has emptied
      const lingers = () => this.groupIsOurs() && groupAlive(pid);
      const deadline = monotonicMs() + 3000;
      while (monotonicMs() < deadline && lingers()) await sleep(25);
      if (lingers()) {
        signal('SIGKILL');
        const end = monotonicMs() + 2000;
        while (monotonicMs() < end && lingers()) await sleep(25);
      }
    }
    await this.waitExit(1000);
    live.delete(this);
  }
}

/** Answers the first line a child writes to one of its pipes, at most `timeout` ms. */
function firstLine(stream, child, timeout, what) {
  return new Promise((done, fail) => {
    let text = '';
    const late = () => fail(new Error(`${what} did not answer within ${timeout} ms: ${child.stderr}`));
    const timer = setTimeout(late, timeout);
    stream.setEncoding('utf8').on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        done(text.slice(0, text.indexOf('\n')).trim());
      }
    });
    child.exited.then((exit) => {
      clearTimeout(timer);
      fail(new Error(`${what} exited early (${JSON.stringify(exit)}): ${child.stderr}`));
    });
  });
}

/**
 * Runs an X client on the desktop's display, with nothing else of a session; `options` as for run.
 * @overload
 * @param {XDesktop} desktop
 * @param {string} command
 * @param {readonly string[]} args
 * @param {RunOptions & { encoding: 'buffer' }} options
 * @returns {Promise<Buffer>}
 */
/**
 * @overload
 * @param {XDesktop} desktop
 * @param {string} command
 * @param {readonly string[]} args
 * @param {RunOptions} [options]
 * @returns {Promise<string>}
 */
/**
 * @param {XDesktop} desktop
 * @param {string} command
 * @param {readonly string[]} args
 * @param {RunOptions} [options]
 * @returns {Promise<string | Buffer>}
 */
export function x(desktop, command, args, options = {}) {
  return run(command, args, {
    ...options,
    env: cleanEnv({ DISPLAY: desktop.display, HOME: desktop.home, ...options.env }),
  });
}

/**
 * A private X display: Xvfb picks a free display number itself (-displayfd), openbox manages
 * its windows; with `tray`, a panel with nothing but a system tray (see startPanel) hosts
 * XEmbed tray icons for as long as the desktop runs.
 * @param {{ tray?: boolean }} [options]
 * @returns {Promise<Desktop>}
 */
export async function startDesktop({ tray = false } = {}) {
  const dir = tempDir('zu-desktop-');
  const home = join(dir, 'home');
  mkdirSync(home);
  /** @type {Desktop} */
  const desktop = { dir, home, display: '', env: {}, started: [] };
  try {
    const xvfb = new GroupProcess(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', `${screen.width}x${screen.height}x24`, '-nolisten', 'tcp', '-noreset'],
      { env: cleanEnv({ HOME: home }), extraPipes: 1 },
    );
    desktop.started.push(xvfb);
    const number = await firstLine(xvfb.process.stdio[3], xvfb, 10_000, 'Xvfb');
    if (!/^\d+$/.test(number)) throw new Error(`Xvfb gave no display number: ${number}`);
    desktop.display = `:${number}`;
    desktop.env = cleanEnv({
      DISPLAY: desktop.display,
      HOME: home,
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_CACHE_HOME: join(home, '.cache'),
      XDG_DATA_HOME: join(home, '.local/share'),
    });
    const openbox = new GroupProcess('openbox', ['--sm-disable'], { env: desktop.env });
    desktop.started.push(openbox);
    // ready once it has claimed the screen and announced itself as the window manager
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
      writeFileSync(config, trayOnlyPanel);
      await startPanel(desktop, null, config);
    }
    return desktop;
  } catch (error) {
    await stopDesktop(desktop);
    throw error;
  }
}

/**
 * @typedef {object} Desktop
 * @property {string} dir its temporary folder
 * @property {string} home
 * @property {string} display
 * @property {NodeJS.ProcessEnv} env the environment of what runs on it outside a session
 * @property {GroupProcess[]} started stopped with it, last first
 */

/**
 * What an X client needs of a desktop: the display, and the home whose ~/.Xauthority holds
 * its cookie (a display that is not the suite's own Xvfb, such as a compositor's XWayland).
 * @typedef {Pick<Desktop, 'display' | 'home'>} XDesktop
 */

/** @param {Desktop} desktop */
export async function stopDesktop(desktop) {
  for (const child of [...desktop.started].reverse()) await child.stop();
  removeTempDir(desktop.dir);
}

const trayOnlyPanel = `# a panel at the bottom with nothing but a system tray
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
 * A tint2 panel, whose system tray embeds XEmbed tray icons (its default configuration: a
 * bottom panel with task bar, tray and clock). Started in `session` it stops with the session,
 * else with the desktop. Answers the process once the panel is on screen: an icon made before
 * the tray is there embeds once it comes, but clicks need the panel.
 * @param {Desktop} desktop
 * @param {Session | null} [session]
 * @param {string} [config]
 */
export async function startPanel(desktop, session = null, config = '/etc/xdg/tint2/tint2rc') {
  let panel;
  if (session) panel = startInSession(session, 'tint2', ['-c', config]);
  else desktop.started.push((panel = new GroupProcess('tint2', ['-c', config], { env: desktop.env })));
  await poll(
    async () => {
      if (!panel.running) throw new Error(`tint2 exited: ${JSON.stringify(panel.exit)}\n${panel.stderr}`);
      const search = ['search', '--onlyvisible', '--classname', '^tint2$'];
      return (await x(desktop, 'xdotool', search).catch(() => '')).trim();
    },
    { message: 'the tint2 panel to come up' },
  );
  return panel;
}

/**
 * A fresh session on the desktop: XDG and home folders in a new temporary folder, and a
 * private D-Bus session bus (the app's single-instance check lives on it) with no service
 * folders. `env` goes into the environment of everything started in it. With `user`
 * ({ uid, gid }) the session is another user's: its folders, its bus and what starts in it.
 * @param {Pick<Desktop, 'display'>} desktop
 * @param {NodeJS.ProcessEnv} [env]
 * @param {{ user?: User }} [options]
 * @returns {Promise<Session>}
 */
export async function startSession(desktop, env = {}, { user } = {}) {
  const dir = tempDir('zu-session-');
  const { paths, busConfig } = sessionFolders(dir, user);
  const bus = new GroupProcess('dbus-daemon', [`--config-file=${busConfig}`, '--nofork', '--print-address=1'], {
    env: cleanEnv({ HOME: paths.HOME }),
    user,
  });
  try {
    const address = await firstLine(bus.process.stdout, bus, 10_000, 'dbus-daemon');
    if (!address.startsWith('unix:')) throw new Error(`dbus-daemon gave no bus address: ${address}`);
    const sessionEnv = cleanEnv({ ...paths, DISPLAY: desktop.display, DBUS_SESSION_BUS_ADDRESS: address, ...env });
    return { dir, paths, bus, env: sessionEnv, user, procs: [] };
  } catch (error) {
    await bus.stop();
    removeTempDir(dir);
    throw error;
  }
}

/**
 * @typedef {object} Session
 * @property {string} dir its temporary folder
 * @property {Record<'HOME' | 'XDG_DATA_HOME' | 'XDG_CACHE_HOME' | 'XDG_CONFIG_HOME' | 'XDG_RUNTIME_DIR', string>} paths
 * @property {GroupProcess} bus its D-Bus session bus
 * @property {NodeJS.ProcessEnv} env the environment of everything started in it
 * @property {User} [user]
 * @property {GroupProcess[]} procs started in it, stopped with it
 */

/** @param {Session} session */
export async function stopSession(session) {
  for (const child of session.procs) await child.stop();
  await session.bus.stop();
  removeTempDir(session.dir);
}

/**
 * Runs `body(session)` in a fresh session and stops everything after it, whatever happens.
 * @template T
 * @param {Desktop} desktop
 * @param {(session: Session) => Promise<T>} body
 * @param {NodeJS.ProcessEnv} [env]
 * @returns {Promise<T>}
 */
export async function withSession(desktop, body, env) {
  const session = await startSession(desktop, env);
  try {
    return await body(session);
  } finally {
    await stopSession(session);
  }
}

/**
 * Starts a program in the session as a `Process` (GroupProcess or a subclass), with the
 * session's environment and `env` on top; the session stops it at the latest when it ends.
 * @template {GroupProcess} [P=GroupProcess]
 * @param {Session} session
 * @param {string} command
 * @param {readonly string[]} [args]
 * @param {{ env?: NodeJS.ProcessEnv, Process?: new (...args: ConstructorParameters<typeof GroupProcess>) => P }} [options]
 * @returns {P}
 */
export function startInSession(session, command, args = [], { env = {}, Process } = {}) {
  const options = { env: { ...session.env, ...env }, cwd: session.paths.HOME, user: session.user };
  const child = Process ? new Process(command, args, options) : /** @type {P} */ (new GroupProcess(command, args, options));
  session.procs.push(child);
  return child;
}

/** Copies of built binaries for another user, in a folder of this process's own; see binaryFor. */
/** @type {string | null} */
let staged = null;

/**
 * The path of a built binary as `user` can start it: the binary itself, or, where a folder
 * above it is closed to them (a clone in a 0700 folder, as root's home is), a copy in a
 * folder anyone may enter, removed when this process exits.
 * @param {User | undefined} user
 * @param {string} name
 */
export function binaryFor(user, name) {
  const path = binary(name);
  const runs = (file) => spawnSync('test', ['-x', file], { uid: user?.uid, gid: user?.gid }).status === 0;
  if (!user || runs(path)) return path;
  if (!staged) {
    const folder = mkdtempSync(join(tmpdir(), 'zu-bin-'));
    chmodSync(folder, 0o755);
    tempDirs.add(folder);
    staged = folder;
  }
  const copy = join(staged, name);
  if (!existsSync(copy)) {
    copyFileSync(path, copy);
    chmodSync(copy, 0o755);
  }
  if (!runs(copy)) throw new Error(`${path} cannot be run as uid ${user.uid}, nor a copy of it in ${staged}`);
  return copy;
}

/**
 * Starts a built binary (see binary) in the session, as the session's user can reach it
 * (binaryFor). With `bench` it runs with ZU_BENCH=1, so that it prints its timing lines
 * (`zu-bench <ms> <what> <detail>`) on stdout: waitPainted waits on them.
 * @template {GroupProcess} [P=GroupProcess]
 * @param {Session} session
 * @param {string} name
 * @param {readonly string[]} [args]
 * @param {Parameters<typeof startInSession<P>>[3] & { bench?: boolean }} [options]
 * @returns {P}
 */
export function launch(session, name, args = [], { bench = false, env = {}, ...options } = {}) {
  const withBench = bench ? { ZU_BENCH: '1', ...env } : env;
  return startInSession(session, binaryFor(session.user, name), args, { ...options, env: withBench });
}

/**
 * The app's pages by the names its paint lines give them: the main window's and the popover's.
 * @typedef {'main' | 'tray'} PageName
 */

/**
 * The monotonic times at which the app said a page had loaded and painted (ZU_BENCH's
 * `zu-bench <ms> paint <page>` lines), in order; one a load, so a reload adds one.
 * @param {GroupProcess} app
 * @param {PageName} page
 */
export const paints = (app, page) =>
  [...app.stdout.matchAll(new RegExp(`^zu-bench (\\S+) paint ${page}$`, 'gm'))].map((m) => Number(m[1]));

/**
 * Waits until an app started with `bench` (see launch) has said that each of `pages` has
 * loaded and painted; fails with "the page never loaded" when one has not within `timeout`
 * ms (long enough for the app's own reload of a page that did not load), or at once when the
 * app ends.
 * @param {GroupProcess} app
 * @param {{ pages?: readonly PageName[], timeout?: number }} [options]
 */
export async function waitPainted(app, { pages = ['main', 'tray'], timeout = 45_000 } = {}) {
  const missing = () => pages.filter((page) => paints(app, page).length === 0);
  try {
    await poll(() => missing().length === 0, { timeout, interval: 50, whileRunning: app, message: 'the pages to paint' });
  } catch (error) {
    const text = /** @type {Error} */ (error).message;
    throw new Error(`the page never loaded: no "paint" line for ${missing().join(', ')} (${text})\nstderr: ${app.stderr.slice(-3000)}`);
  }
}

/** An error that no later look can make right: poll fails with it at once. */
export const fatal = (message) => Object.assign(new Error(message), { fatal: true });
