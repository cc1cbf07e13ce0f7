// Which windows the app puts on screen for each launch flag, and how the window manager
// sees them: size, place, decorations and the popover's window hints. Only windows of the
// app's process titled "ZU Rozi" count (see appWindows).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  distinctColours,
  frameExtents,
  launch,
  monotonicMs,
  pixelsNear,
  properties,
  savePng,
  screen,
  sessionFor,
  settledFrame,
  useDesktop,
  viewable,
  waitForCapture,
  waitForTrayIcon,
  waitPainted,
  waitViewable,
  x,
} from './harness.mjs';

const desktop = useDesktop();
const normalHints = (id) => x(desktop, 'xprop', ['-id', id, 'WM_NORMAL_HINTS']);

/**
 * Nothing of the app comes on screen for a while after it has loaded and painted both pages
 * (a window the app shows at start comes by then: the popover of --compact waits for its page).
 */
async function assertNothingShown(app, ms = 1200) {
  await waitPainted(app);
  const until = monotonicMs() + ms;
  while (monotonicMs() < until) {
    const shown = await viewable(desktop, app.pid);
    assert.deepEqual(shown, [], 'no window of the app should be on screen');
    await new Promise((done) => setTimeout(done, 150));
  }
  assert.ok(app.running, `the app exited: ${app.stderr}`);
}

async function assertMainWindow(window) {
  assert.equal(window.width, 1280, 'main window client width');
  assert.equal(window.height, 800, 'main window client height');
  const frame = await frameExtents(desktop, window.id);
  assert.ok(frame.top > 0, `the main window is decorated by the window manager (extents ${JSON.stringify(frame)})`);
  // GTK centres the client area and the window manager hangs its frame from there, so
  // the client's centre may sit off the screen's by up to the frame's own size
  const dx = window.x + window.width / 2 - screen.width / 2;
  const dy = window.y + window.height / 2 - screen.height / 2;
  assert.ok(
    Math.abs(dx) <= frame.left + frame.right + 1 && Math.abs(dy) <= frame.top + frame.bottom + 1,
    `the main window is centred on the screen (client at ${window.x},${window.y}, off centre by ${dx},${dy})`,
  );
  const hints = await properties(desktop, window.id, ['WM_CLASS', '_NET_WM_STATE']);
  assert.equal(hints.WM_CLASS, '"zu-rozi", "zu-rozi"');
  const normal = await normalHints(window.id);
  assert.match(normal, /minimum size: 1024 by 700/, `minimum size hint:\n${normal}`);
  assert.doesNotMatch(hints._NET_WM_STATE ?? '', /ABOVE|SKIP_TASKBAR|STICKY/, 'the main window is an ordinary window');
}

async function assertPopover(app, window, args) {
  // the popover opens with a short scale-in (a fade with reduced motion): it has ended when the
  // app says so, and the window is then where the app put it last
  const placed = await settledFrame(desktop, app, window.id, 'tray', {
    morph: !args.includes('--reduce-motion'),
    message: "the popover's open animation to end, the window at the app's last frame",
  });
  assert.equal(placed.width, 360, 'popover width');
  assert.ok(placed.height >= 320 && placed.height <= 640, `popover height ${placed.height} within 320…640`);
  // no tray host here, so it goes to the top-right corner of the work area, 8 px in
  assert.equal(placed.x, screen.width - 360 - 8, 'popover x: 8 px in from the right edge');
  assert.equal(placed.y, 8, 'popover y: 8 px below the top edge');
  assert.deepEqual(await frameExtents(desktop, window.id), { left: 0, right: 0, top: 0, bottom: 0 }, 'undecorated');
  const hints = await properties(desktop, window.id, ['_NET_WM_STATE', '_NET_WM_DESKTOP']);
  assert.match(hints._NET_WM_STATE ?? '', /_NET_WM_STATE_ABOVE/, 'kept above');
  assert.match(hints._NET_WM_STATE ?? '', /_NET_WM_STATE_SKIP_TASKBAR/, 'left out of the task bar');
  assert.ok(
    /_NET_WM_STATE_STICKY/.test(hints._NET_WM_STATE ?? '') || hints._NET_WM_DESKTOP === '4294967295',
    `on every workspace (state ${hints._NET_WM_STATE}, desktop ${hints._NET_WM_DESKTOP})`,
  );
  const normal = await normalHints(window.id);
  const min = normal.match(/minimum size: (\d+) by (\d+)/);
  const max = normal.match(/maximum size: (\d+) by (\d+)/);
  assert.ok(min && max && min[1] === '360' && max[1] === '360', `the popover is not resizable:\n${normal}`);
}

const mainCases = [
  { args: [], why: 'no flag' },
  { args: ['--compact=1'], why: 'the compact flag with a value is not the flag' },
  { args: ['-compact'], why: 'the compact flag with one dash is not the flag' },
  { args: ['--Hidden', 'hidden', '--hidden='], why: 'look-alikes of the hidden flag' },
];

for (const { args, why } of mainCases) {
  test(`${args.join(' ') || 'no arguments'}: only the main window, 1280×800, centred (${why})`, async (t) => {
    const session = await sessionFor(t, desktop);
    const app = launch(session, 'zu-rozi', args);
    const [main] = await waitViewable(desktop, app, 1, 'the main window to come up');
    await assertMainWindow(main);
    await waitForTrayIcon(desktop, app);
    assert.deepEqual(
      (await viewable(desktop, app.pid)).map((w) => w.id),
      [main.id],
      'the popover stays hidden',
    );
  });
}

const compactCases = [
  ['--compact'],
  ['--compact', '--hidden'],
  ['--hidden', '--compact'],
  ['--reduce-motion', '--compact'],
];

for (const args of compactCases) {
  test(`${args.join(' ')}: only the popover, 360 wide, at the top right`, async (t) => {
    const session = await sessionFor(t, desktop);
    const app = launch(session, 'zu-rozi', args, { bench: true });
    await waitForTrayIcon(desktop, app);
    // the popover opens once its page has painted
    await waitPainted(app);
    const [popover] = await waitViewable(desktop, app, 1, 'the popover to come up');
    await assertPopover(app, popover, args);
    const shown = await viewable(desktop, app.pid);
    assert.deepEqual(
      shown.map((w) => w.id),
      [popover.id],
      'the main window stays hidden',
    );
  });
}

test('--hidden: nothing on screen, the app keeps running in the tray', async (t) => {
  const session = await sessionFor(t, desktop);
  const app = launch(session, 'zu-rozi', ['--hidden'], { bench: true });
  await waitForTrayIcon(desktop, app);
  await assertNothingShown(app);
});

test('the main window shows the interface: a screenshot has the running state’s orange switch', async (t) => {
  const session = await sessionFor(t, desktop);
  const app = launch(session, 'zu-rozi');
  const [main] = await waitViewable(desktop, app, 1, 'the main window to come up');
  // the state pill's switch, near the top-right corner of the 1280-wide page
  /** @type {import('./harness.mjs').Rgb} */
  const orange = [0xff, 0x69, 0x00];
  const running = (shot) => pixelsNear(shot, 1175, 28, 12, orange).length >= 20 && shot;
  const image = await waitForCapture(desktop, main.id, running, {
    message: 'the orange switch (#ff6900) near x=1175, y=28 of the main window',
    shot: 'main-window-failed.png',
  });
  const path = savePng(image, 'main-window.png');
  t.diagnostic(`screenshot: ${path}`);
  assert.ok(distinctColours(image) >= 50, `the page is not blank: ${distinctColours(image)} colours in ${path}`);
});
