// The real app started over a kept state file that is no record of ours (a FIFO, a link
// to /dev/zero, 200 MB of JSON): the main window comes up within 10 s, the app says one
// line about the file and stays small, a quit during the start is honoured, and the file
// stays as it was until a change replaces it.
import assert from 'node:assert/strict';
import { lstatSync, mkdirSync, symlinkSync, openSync, writeSync, closeSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { expectExit, launch, poll, run, sessionFor, stderrLines, useDesktop, waitViewable } from './harness.mjs';

const desktop = useDesktop();

/** 200 MB of well-formed JSON: a record with one long text in it. */
function writeHugeJson(path) {
  const fd = openSync(path, 'w');
  try {
    writeSync(fd, '{"phase":"running","pad":"');
    const chunk = 'x'.repeat(1 << 20);
    for (let i = 0; i < 200; i++) writeSync(fd, chunk);
    writeSync(fd, '"}');
  } finally {
    closeSync(fd);
  }
}

const cases = [
  { name: 'a FIFO', make: (path) => run('mkfifo', [path]), reason: /not a regular file \(a FIFO\)/ },
  { name: 'a link to /dev/zero', make: (path) => symlinkSync('/dev/zero', path), reason: /not a regular file \(a character device\)/ },
  { name: '200 MB of JSON', make: writeHugeJson, reason: /^\d+ bytes, more than 4 MiB$/ },
];

/** What stands at `path`: its kind and size, without following a link. */
function look(path) {
  const info = lstatSync(path);
  return { link: info.isSymbolicLink(), fifo: info.isFIFO(), file: info.isFile(), size: info.size };
}

/** The app's resident memory in MiB, from /proc. */
function residentMiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/^VmRSS:\s+(\d+) kB/m.exec(status)?.[1] ?? 0) / 1024;
}

/** A session whose kept state file is made by `make`; answers the session and the file's path. */
async function sessionWithKeptState(t, make) {
  const session = await sessionFor(t, desktop);
  const state = join(session.paths.XDG_DATA_HOME, 'zu-rozi', 'state.json');
  mkdirSync(join(state, '..'), { recursive: true });
  await make(state);
  return { session, state };
}

/** The one line the app said about the file, checked to be its only line. */
function theLine(app, state, reason) {
  const lines = stderrLines(app);
  assert.equal(lines.length, 1, `one line on stderr, not:\n${app.stderr}`);
  const line = lines[0] ?? '';
  const prefix = `zu-rozi: ignoring ${state}: `;
  assert.ok(line.startsWith(prefix), line);
  assert.match(line.slice(prefix.length), reason);
}

for (const { name, make, reason } of cases) {
  test(`over ${name}, the main window comes up within 10 s and the app says one line`, async (t) => {
    const { session, state } = await sessionWithKeptState(t, make);
    const before = look(state);
    const started = Date.now();
    const app = launch(session, 'zu-rozi');
    await waitViewable(desktop, app, 1, 'the main window to come up');
    const took = Date.now() - started;
    assert.ok(took < 10_000, `the main window came up after ${took} ms`);
    // said during setup, before any window was made
    theLine(app, state, reason);
    const resident = residentMiB(Number(app.pid));
    assert.ok(resident < 400, `the app holds ${resident.toFixed(0)} MiB`);
    assert.deepEqual(look(state), before, 'the start left the file as it was');

    process.kill(Number(app.pid), 'SIGTERM');
    const exit = await expectExit(app, 10_000, 'the app to end on SIGTERM');
    assert.deepEqual(exit, { code: 0, signal: null }, app.stderr);
    assert.equal(stderrLines(app).length, 1, app.stderr);
  });
}

test('a quit asked for during the start, over a link to /dev/zero, is honoured', async (t) => {
  const devZero = cases[1];
  assert.ok(devZero);
  const { session, state } = await sessionWithKeptState(t, devZero.make);
  const app = launch(session, 'zu-rozi');
  // the line is said while the app sets itself up: the quit comes in the middle of the start
  await poll(() => app.stderr.includes(`ignoring ${state}`), { timeout: 10_000, whileRunning: app, message: 'the line about the file' });
  process.kill(Number(app.pid), 'SIGTERM');
  const exit = await expectExit(app, 10_000, 'the app to end on SIGTERM during its start');
  assert.deepEqual(exit, { code: 0, signal: null }, app.stderr);
  theLine(app, state, devZero.reason);
  assert.ok(look(state).link, 'the link is still there');
});
