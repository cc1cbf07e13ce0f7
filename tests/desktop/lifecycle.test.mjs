// The app lives in the tray: closing its main window hides it without ending the process,
// and launching the app again (one instance per session bus) brings the window back.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  expectExit,
  launch,
  poll,
  requestClose,
  sessionFor,
  useDesktop,
  viewable,
  waitForTrayIcon,
  waitViewable,
  windowInfo,
} from './harness.mjs';

const desktop = useDesktop();

/** Launches the app a second time in the same session and expects it to hand over and exit 0. */
async function launchAgain(session) {
  const second = launch(session, 'zu-rozi');
  const exit = await expectExit(second, 10_000, 'a second launch hands over to the running app and exits');
  assert.deepEqual(exit, { code: 0, signal: null }, `second launch: ${second.stderr}`);
  return second;
}

function waitMapState(id, state, message) {
  return poll(async () => (await windowInfo(desktop, id)).mapState === state, { timeout: 10_000, message });
}

test('closing the main window hides it and the app stays; a second launch brings it back', async (t) => {
  const session = await sessionFor(t, desktop);
  const app = launch(session, 'zu-rozi');
  const [main] = await waitViewable(desktop, app, 1, 'the main window to come up');

  await requestClose(desktop, main.id);
  await waitMapState(main.id, 'IsUnMapped', 'the main window to be hidden after a close request');
  assert.equal(await app.waitExit(800), null, `the app must keep running after its window closed: ${app.stderr}`);
  assert.deepEqual(await viewable(desktop, app.pid), [], 'nothing of the app left on screen');

  await launchAgain(session);
  const [back] = await waitViewable(desktop, app, 1, 'the main window to come back after a second launch');
  assert.equal(back.id, main.id, 'the same main window comes back, not a new one');
  assert.ok(app.running, 'the first app is still the one running');
  await poll(
    async () => {
      const now = await windowInfo(desktop, main.id);
      return now.width === 1280 && now.height === 800;
    },
    { timeout: 10_000, message: 'the main window to be 1280×800 again' },
  );
});

// The collapse morph moves the window onto the tray icon before hiding it; its frame must
// be put back for the next showing. The reduced-motion collapse only fades.
const placeCases = [
  { args: [] },
  { args: ['--reduce-motion'] },
];

for (const { args } of placeCases) {
  const name = `${args.join(' ') || 'no flag'}: after a close, a second launch shows the main window where it was`;
  test(name, async (t) => {
    const session = await sessionFor(t, desktop);
    const app = launch(session, 'zu-rozi', args);
    const [main] = await waitViewable(desktop, app, 1, 'the main window to come up');
    await requestClose(desktop, main.id);
    await waitMapState(main.id, 'IsUnMapped', 'the main window to be hidden after a close request');
    await launchAgain(session);
    await waitMapState(main.id, 'IsViewable', 'the main window to come back after a second launch');
    // on this desktop without a tray the close minimised it, and the window manager maps it
    // again before it puts it back: it must come to rest at its old place and size
    let seen = /** @type {import('./harness.mjs').WindowInfo | null} */ (null);
    await poll(
      async () => {
        seen = await windowInfo(desktop, main.id);
        return seen.width === 1280 && seen.height === 800 && seen.x === main.x && seen.y === main.y;
      },
      { timeout: 10_000, message: 'the main window to be 1280×800 again' },
    ).catch(() => {});
    const last = /** @type {import('./harness.mjs').WindowInfo} */ (seen);
    assert.deepEqual(
      { x: last.x, y: last.y, width: last.width, height: last.height },
      { x: main.x, y: main.y, width: 1280, height: 800 },
      'the main window comes back at its old place',
    );
  });
}

test('a second launch brings up the main window of an app started --hidden', async (t) => {
  const session = await sessionFor(t, desktop);
  const app = launch(session, 'zu-rozi', ['--hidden']);
  await waitForTrayIcon(desktop, app);
  assert.deepEqual(await viewable(desktop, app.pid), [], 'nothing on screen before the second launch');
  await launchAgain(session);
  const [main] = await waitViewable(desktop, app, 1, 'the main window to come up after a second launch');
  assert.deepEqual([main.width, main.height], [1280, 800]);
});

test('apps on separate session buses do not see each other', async (t) => {
  const first = launch(await sessionFor(t, desktop), 'zu-rozi', ['--hidden']);
  const second = launch(await sessionFor(t, desktop), 'zu-rozi');
  await waitViewable(desktop, second, 1, 'the second app to open its own main window');
  assert.ok(first.running && second.running, 'both keep running');
  assert.deepEqual(await viewable(desktop, first.pid), [], 'the first app stays hidden');
});
