// The probe page (tests/desktop/probe/) checks the shell from inside: the page's content
// security policy, the bridge's refusals and its event round trip. It only acts when every
// check passed: on its first run it quits, on the next run with the same data it collapses
// its main window. So a quit with status 0 and then a hidden window prove the checks, the
// quit command and that local storage outlives the process.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  launch,
  poll,
  sessionFor,
  shotForFailure,
  useDesktop,
  viewable,
  waitViewable,
  windowInfo,
} from './harness.mjs';

const desktop = useDesktop();

const checks =
  'inline scripts are blocked by the script policy; fit_popover without height, the command `nope` and two ' +
  'foreign addresses are refused with their exact messages; an emitted event comes back to the sender';

/** Saves what the probe's main window shows, where it lists each check and its outcome. */
async function probePage(app, name) {
  const [window] = await viewable(desktop, app.pid).catch(() => []);
  return window ? shotForFailure(desktop, window.id, name) : '(no window on screen)';
}

test('the probe passes its checks, quits with status 0, and finds its storage on the next run', async (t) => {
  const session = await sessionFor(t, desktop);

  const first = launch(session, 'zu-rozi-probe');
  const exit = await first.waitExit(20_000);
  if (!exit) {
    const shot = await probePage(first, 'probe-first-run-failed.png');
    assert.fail(`expected the probe to pass its checks (${checks}) and quit: still running after 20 s; page: ${shot}`);
  }
  assert.deepEqual(exit, { code: 0, signal: null }, `the quit command ends the app with status 0\n${first.stderr}`);

  const second = launch(session, 'zu-rozi-probe');
  const [main] = await waitViewable(desktop, second, 1, "the probe's main window to come up on the second run");
  try {
    await poll(
      async () => {
        if (!second.running) throw new Error(`the app exited: ${JSON.stringify(second.exit)}\n${second.stderr}`);
        return (await windowInfo(desktop, main.id)).mapState === 'IsUnMapped';
      },
      { timeout: 20_000, message: 'the probe to count its second run in local storage and collapse its window' },
    );
  } catch (error) {
    const shot = await shotForFailure(desktop, main.id, 'probe-second-run-failed.png');
    /** @type {Error} */ (error).message +=
      `\nexpected the probe to pass its checks (${checks}), find the first run in local storage and collapse` +
      ` its main window; its page: ${shot}`;
    throw error;
  }
  assert.equal(await second.waitExit(800), null, `collapse hides the window, the app stays: ${second.stderr}`);
  assert.deepEqual(await viewable(desktop, second.pid), [], 'nothing of the app left on screen');
});

test('--hidden: the hidden main window still loads its page, and a fresh data folder is a first run', async (t) => {
  const session = await sessionFor(t, desktop);
  const app = launch(session, 'zu-rozi-probe', ['--hidden']);
  // the hidden main window still loads its page and runs the probe
  const exit = await app.waitExit(20_000);
  assert.ok(exit, `expected the hidden probe to pass its checks (${checks}) and quit within 20 s`);
  assert.deepEqual(exit, { code: 0, signal: null }, app.stderr);
});
