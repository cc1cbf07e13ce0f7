// What the desktop suite and the benchmarks share to run programs in a private session:
// temporary folders and started processes that go away even when this process ends without
// cleaning up (an interrupt, a crash), and the folders and bus configuration of a session.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** Started and not yet stopped, each in its own process group: should we end early, these go with us. */
export const live = new Set();
const tempDirs = new Set();

function killLive() {
  for (const proc of live) {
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
for (const [signal, number] of [
  ['SIGINT', 2],
  ['SIGTERM', 15],
  ['SIGHUP', 1],
]) {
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
 * Starting and stopping the bus is the caller's.
 */
export function sessionFolders(dir) {
  const paths = {
    HOME: join(dir, 'home'),
    XDG_DATA_HOME: join(dir, 'data'),
    XDG_CACHE_HOME: join(dir, 'cache'),
    XDG_CONFIG_HOME: join(dir, 'config'),
    XDG_RUNTIME_DIR: join(dir, 'runtime'),
  };
  for (const path of Object.values(paths)) mkdirSync(path, { mode: 0o700 });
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

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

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
 * `extraPipes` opens more pipes after stderr (fd 3 on).
 */
export class GroupProcess {
  constructor(command, args, { env, cwd, extraPipes = 0 } = {}) {
    this.command = command;
    this.stdout = '';
    this.stderr = '';
    this.exit = null;
    const stdio = ['ignore', 'pipe', 'pipe', ...Array(extraPipes).fill('pipe')];
    this.process = spawn(command, args, { env, cwd, stdio, detached: true });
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

  /** Hooks for subclasses: a chunk of stdout arrived; the process ended. */
  onStdout() {}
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
  async stop() {
    if (this.pid === undefined) return;
    const signal = (name) => {
      try {
        process.kill(-this.pid, name);
        return true;
      } catch {
        return false; // the group is gone already
      }
    };
    if (signal('SIGTERM')) {
      const deadline = Date.now() + 3000;
      while (Date.now() < deadline && groupAlive(this.pid)) await sleep(25);
      if (groupAlive(this.pid)) {
        signal('SIGKILL');
        const end = Date.now() + 2000;
        while (Date.now() < end && groupAlive(this.pid)) await sleep(25);
      }
    }
    await this.waitExit(1000);
    live.delete(this);
  }
}
