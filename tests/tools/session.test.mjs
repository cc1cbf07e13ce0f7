// The suites' process groups: stopping one whose leader ended long ago must never signal the
// program that has its number now (pids come round within a minute on a busy machine). Run in
// a pid namespace of its own, where the next pid can be set, so that the number is reused at once.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { GroupProcess } from '../../tools/session.mjs';

const self = fileURLToPath(import.meta.url);

if (process.env.ZU_SESSION_REUSE_CHILD) {
  // inside the namespace: a group that ended, its number given to a new detached program
  const ended = new GroupProcess('/bin/true', []);
  await ended.waitExit(5000);
  const pid = /** @type {number} */ (ended.pid);
  let other;
  for (let i = 0; i < 20 && !other; i++) {
    writeFileSync('/proc/sys/kernel/ns_last_pid', String(pid - 1));
    const child = spawn('/bin/sleep', ['30'], { detached: true, stdio: 'ignore' });
    if (child.pid === pid) other = child;
    else child.kill('SIGKILL');
  }
  if (!other) {
    console.log('no reuse');
    process.exit(3);
  }
  await ended.stop();
  // a fatal signal takes effect as it is sent: what ends the program is the first one it got,
  // the stop's SIGTERM if it sent one, or else this SIGKILL
  const gone = new Promise((resolve) => other.on('exit', (_code, signal) => resolve(signal)));
  other.kill('SIGKILL');
  console.log((await gone) === 'SIGKILL' ? 'left alone' : 'signalled');
  process.exit(0);
}

const unshare = spawnSync('unshare', ['--pid', '--fork', '--mount-proc', 'true']);
test(
  'a group whose leader ended is not signalled once its number belongs to another program',
  { skip: unshare.status !== 0 && 'no pid namespace can be made here (unshare needs root)' },
  () => {
    const run = spawnSync('unshare', ['--pid', '--fork', '--mount-proc', process.execPath, self], {
      env: { ...process.env, ZU_SESSION_REUSE_CHILD: '1' },
      encoding: 'utf8',
      timeout: 30_000,
    });
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stdout.trim(), 'left alone');
  },
);
