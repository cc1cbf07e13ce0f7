// Faults from outside the app, injected into the real thing: its web process killed (as the
// out-of-memory killer would), its whole process group ended just after a change (as a
// logout does), no usable session bus, and a data folder that cannot be written. What the
// pages show is read from the screen: the state switch in the top bar of the main window and
// at the top of the popover, orange with its knob at the right while the node runs, grey
// with its knob at the left while it is paused.
import assert from 'node:assert/strict';
import { chownSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  centreOf,
  click,
  expectExit,
  launch,
  monotonicMs,
  pixelsIn,
  poll,
  properties,
  savePng,
  sessionFor,
  settledFrame,
  sleep,
  startPanel,
  stderrLines,
  unprivilegedUser,
  useDesktop,
  viewable,
  waitForCapture,
  waitForEmbeddedTrayIcon,
  waitForTrayIcon,
  waitViewable,
  webProcesses,
  windowInfo,
  windowsOf,
  withSession,
  x,
} from './harness.mjs';

const desktop = useDesktop();

/** @typedef {import('./harness.mjs').Rgb} Rgb */
/** @type {Rgb} */
const orange = [0xff, 0x69, 0x00];
/** @type {Rgb} */
const white = [0xff, 0xff, 0xff];
/** @type {Rgb} */
const offTrack = [0x31, 0x31, 0x31];

// the state switch of each window, in the window's own coordinates
const switches = {
  main: { x: 1160, y: 16, width: 36, height: 24 },
  popover: { x: 286, y: 58, width: 60, height: 34 },
};
// the orange line under the current page's name in the main window's top bar
const pageMarks = { overview: { x: 114, y: 50, width: 70, height: 8 }, jobs: { x: 200, y: 50, width: 42, height: 8 } };
const pausedOnJobs = { state: 'off', page: 'jobs' };

/** 'on', 'off' or null (no switch there): the state switch in a capture of window `role`. */
function switchState(image, role) {
  const whole = switches[role];
  const half = { ...whole, width: whole.width / 2 };
  const left = { ...half };
  const right = { ...half, x: whole.x + half.width };
  const count = (area, rgb) => pixelsIn(image, area, rgb, 8).length;
  if (count(left, orange) >= 30 && count(right, white) >= 30) return 'on';
  if (count(left, white) >= 30 && count(right, offTrack) >= 30 && count(whole, orange) === 0) return 'off';
  return null;
}

/** Clicks the state switch of a window on screen. */
function clickSwitch(window, role) {
  const { x: left, y: top, width, height } = switches[role];
  return click(desktop, window.x + left + width / 2, window.y + top + height / 2);
}

/** The page whose name is marked in a capture of the main window's top bar, or null. */
function currentPage(image) {
  const marked = Object.keys(pageMarks).filter((page) => pixelsIn(image, pageMarks[page], orange, 8).length >= 40);
  return marked.length === 1 ? marked[0] : null;
}

/**
 * Waits until window `role` shows the state switch `state` and, in the main window, `page`;
 * answers the capture.
 * @param {import('./harness.mjs').WindowInfo} window
 * @param {'main' | 'popover'} role
 * @param {{ state: string, page?: string }} expected
 * @param {string} why
 */
async function waitForPage(window, role, { state, page }, why) {
  const seen = (image) => ({ state: switchState(image, role), ...(page && { page: currentPage(image) }) });
  const expected = JSON.stringify({ state, ...(page && { page }) });
  let last;
  const shows = (image) => {
    last = JSON.stringify(seen(image));
    return last === expected && image;
  };
  try {
    return await waitForCapture(desktop, window.id, shows, {
      message: `the ${role} window to show ${expected} ${why}`,
      shot: `faults-${role}.png`,
    });
  } catch (error) {
    /** @type {Error} */ (error).message += `\nlast seen: ${last}`;
    throw error;
  }
}

/** The app's windows by role once `role` is on screen. */
function waitForWindow(app, role, message) {
  return poll(
    async () => {
      if (!app.running) throw new Error(`the app exited: ${JSON.stringify(app.exit)}\n${app.stderr}`);
      const window = (await windowsOf(desktop, app))[role];
      return window?.mapState === 'IsViewable' && window;
    },
    { timeout: 15_000, message },
  );
}

/**
 * Opens the popover with a click on the tray icon; answers it once the app has ended its open
 * animation and the window is at the frame the app set last (the app runs with ZU_BENCH).
 */
async function openPopover(app, icon) {
  const since = app.stdout.length;
  await click(desktop, ...centreOf(icon));
  const shown = await waitForWindow(app, 'popover', 'the popover to open on a click on the tray icon');
  return settledFrame(desktop, app, shown.id, 'tray', { since, message: 'the popover to end its open animation' });
}

async function closePopover(app, icon, popover) {
  await click(desktop, ...centreOf(icon));
  await poll(async () => (await windowInfo(desktop, popover.id)).mapState === 'IsUnMapped', {
    message: 'the popover to hide on a click on the tray icon',
  });
}

// ---- the web process ----

/** How many times each page has finished loading (from ZU_BENCH's paint lines). */
const loads = (app) => ({
  main: app.stdout.match(/^zu-bench \S+ paint main$/gm)?.length ?? 0,
  popover: app.stdout.match(/^zu-bench \S+ paint tray$/gm)?.length ?? 0,
});

const reloadLine = 'zu-rozi: the web process crashed; reloading the interface';
const giveUpLine = /^zu-rozi: the web process crashed again \(4 times within a minute\); not reloading$/;

/** Kills the app's one web process as the out-of-memory killer would; answers its pid. */
function killWebProcess(app) {
  const web = webProcesses(app);
  const [pid] = web;
  assert.ok(pid !== undefined && web.length === 1, `one web process serves both pages: ${web}`);
  process.kill(pid, 'SIGKILL');
  return pid;
}

/**
 * The native message shown instead of the pages: nothing but light text and a light button
 * in the middle of a dark window. Answers the button's middle in the window, or null.
 */
function reloadButton(image) {
  const light = [];
  for (let py = 0; py < image.height; py++) {
    for (let px = 0; px < image.width; px++) {
      const i = (py * image.width + px) * 3;
      if (image.rgb[i] >= 0xd0 && image.rgb[i + 1] >= 0xd0 && image.rgb[i + 2] >= 0xd0) light.push([px, py]);
    }
  }
  const [cx, cy] = [image.width / 2, image.height / 2];
  const central = light.every(([px, py]) => Math.abs(px - cx) <= 200 && Math.abs(py - cy) <= 60);
  // the text ends above the middle, the button starts below it
  const button = light.filter(([, py]) => py > cy);
  if (!central || button.length < 1000) return null;
  const mean = (k) => Math.round(button.reduce((sum, p) => sum + p[k], 0) / button.length);
  return [mean(0), mean(1)];
}

function waitForMessage(window, name) {
  const found = (image) => {
    const button = reloadButton(image);
    return button && { image, button };
  };
  const message = `the message with its Reload button in the ${name}`;
  return waitForCapture(desktop, window.id, found, { message, timeout: 10_000, shot: `faults-message-${name}.png` });
}

test('web process killed 3 times: both windows load again as they were; a 4th within the minute: Reload', async (t) => {
  const session = await sessionFor(t, desktop);
  await startPanel(desktop, session);
  const app = launch(session, 'zu-rozi', [], { env: { ZU_BENCH: '1' } });
  const icon = await waitForEmbeddedTrayIcon(desktop, app);
  const main = await waitForWindow(app, 'main', 'the main window to come up');
  await waitForPage(main, 'main', { state: 'on' }, 'on a fresh start');

  // what must come back after each crash: the node paused (the model) and the Jobs page (the route)
  await clickSwitch(main, 'main');
  await click(desktop, main.x + 220, main.y + 28);
  await waitForPage(main, 'main', pausedOnJobs, 'after the switch and the Jobs tab');
  await poll(() => loads(app).popover === 1, { timeout: 15_000, message: 'the popover page to load' });

  const kills = [];
  for (let crash = 1; crash <= 3; crash++) {
    // two ends within 2 s are one crash to the app: space them out
    if (kills.length) await sleep(kills.at(-1) + 3000 - monotonicMs());
    const before = loads(app);
    const killed = killWebProcess(app);
    kills.push(monotonicMs());
    await poll(() => loads(app).main > before.main && loads(app).popover > before.popover, {
      timeout: 10_000,
      message: `both pages to load again after crash ${crash}`,
    });
    const [web] = webProcesses(app);
    assert.ok(web && web !== killed, `a new web process serves the pages (killed ${killed}, now ${web})`);
    await waitForPage(main, 'main', pausedOnJobs, `after crash ${crash}`);
    const popover = await openPopover(app, icon);
    await waitForPage(popover, 'popover', { state: 'off' }, `after crash ${crash}`);
    await closePopover(app, icon, popover);
    assert.deepEqual(stderrLines(app), Array(crash).fill(reloadLine), `one line on stderr for each crash`);
  }

  // A fourth within the minute: the windows keep a native message and no web process starts.
  // On a busy machine the three checked crashes may take longer than the minute: the app then
  // counts fewer, and must reload after further crashes, until a kill makes four within one.
  // `within(ms)`: the kills of the last ms on this clock; the app sees each end a little later.
  const within = (ms) => kills.filter((at) => monotonicMs() - at < ms).length;
  for (;;) {
    await sleep(kills.at(-1) + 3000 - monotonicMs());
    if (within(55_000) >= 3) break;
    // three within 65 s may still be three to the app: wait until the oldest has surely left
    const oldest = /** @type {number} */ (kills.at(-3));
    if (within(65_000) >= 3) await sleep(oldest + 65_000 - monotonicMs());
    const before = loads(app);
    const lines = stderrLines(app).length;
    killWebProcess(app);
    kills.push(monotonicMs());
    await poll(() => loads(app).main > before.main && loads(app).popover > before.popover, {
      timeout: 10_000,
      message: `both pages to load again after crash ${kills.length}, the third within the minute`,
    });
    assert.deepEqual(stderrLines(app).slice(lines), [reloadLine], `one line on stderr for crash ${kills.length}`);
    t.diagnostic(`crash ${kills.length}: fewer than four within the minute, reloaded`);
  }
  killWebProcess(app);
  await poll(() => giveUpLine.test(/** @type {string} */ (stderrLines(app).at(-1))), { message: 'the line that the app stops reloading' });
  const { image, button } = await waitForMessage(main, 'main window');
  t.diagnostic(`screenshot: ${savePng(image, 'faults-reload-main.png')}`);
  await sleep(1500);
  assert.deepEqual(webProcesses(app), [], 'no web process is started again after the fourth crash');
  const popover = await openPopover(app, icon);
  t.diagnostic(`screenshot: ${savePng((await waitForMessage(popover, 'popover')).image, 'faults-reload-popover.png')}`);
  await closePopover(app, icon, popover);

  // Reload brings the interface back, as it was
  const before = loads(app);
  await click(desktop, main.x + button[0], main.y + button[1]);
  await poll(() => loads(app).main > before.main && loads(app).popover > before.popover, {
    timeout: 10_000,
    message: 'both pages to load again after Reload',
  });
  await waitForPage(main, 'main', pausedOnJobs, 'after Reload');
  const again = await openPopover(app, icon);
  await waitForPage(again, 'popover', { state: 'off' }, 'after Reload');
  // a line for each crash reloaded, and the one that the app stops reloading
  assert.equal(stderrLines(app).length, kills.length + 1, `nothing more on stderr after Reload:\n${app.stderr}`);
});

// ---- a logout ----

// where the pause is made: each page hands its changes to the shell on its own
const pauses = [
  {
    where: 'in the main window',
    role: 'main',
    args: [],
    open: (app) => waitForWindow(app, 'main', 'the main window to come up'),
  },
  {
    where: 'in the popover',
    role: 'popover',
    args: ['--hidden'],
    open: async (app) => openPopover(app, await waitForEmbeddedTrayIcon(desktop, app)),
  },
];

/**
 * Pauses the node with the switch `where`, ends the app's process group 0.3 s after the click
 * and starts the app again; answers false when the page had not yet passed the change on to
 * the shell by the end (the machine was too busy to deliver the click in time).
 */
async function pauseBeforeLogout(t, session, { role, args, open }) {
  await startPanel(desktop, session);
  const app = launch(session, 'zu-rozi', args, { env: { ZU_BENCH: '1' } });
  const window = await open(app);
  await waitForPage(window, role, { state: 'on' }, 'on a fresh start');
  // the other page loads after the first has painted, in the same web process: a click before
  // that is done waits for it
  await poll(() => loads(app).main && loads(app).popover, { timeout: 15_000, message: 'both pages to load' });
  await sleep(500);

  const mark = app.stdout.length;
  const clicked = monotonicMs();
  await clickSwitch(window, role);
  await sleep(clicked + 300 - monotonicMs());
  // the page keeps a change before it tells the other window: the relay says it was made
  const made = /^zu-bench \S+ emit zu-node:state$/m.test(app.stdout.slice(mark));
  // SIGTERM to the group, SIGKILL to what is left 3 s later
  await app.stop();
  t.diagnostic(`the group was gone ${Math.round(monotonicMs() - clicked)} ms after the click`);
  assert.deepEqual(app.exit, { code: 0, signal: null }, `the app ends by itself on SIGTERM\n${app.stderr}`);
  assert.deepEqual(stderrLines(app), [], 'nothing on stderr');
  if (!made) return false;

  const next = launch(session, 'zu-rozi');
  const main = await waitForWindow(next, 'main', 'the main window to come up after the restart');
  await waitForPage(main, 'main', { state: 'off' }, 'after the restart: the pause is kept');
  return true;
}

// A session's end sends SIGTERM to everything at once, the web processes too, and SIGKILL to
// what is left after a grace: a change made 0.3 s before must be on disk by then.
for (const pause of pauses) {
  test(`a pause ${pause.where} 0.3 s before the whole process group is ended is kept`, async (t) => {
    const tries = 3;
    for (let attempt = 1; !(await withSession(desktop, (session) => pauseBeforeLogout(t, session, pause))); attempt++) {
      assert.ok(attempt < tries, `in none of ${tries} runs did the page take the click within 0.3 s`);
      t.diagnostic('the page had not taken the click by the end: again');
    }
  });
}

// ---- no session bus ----

/** The XEmbed tray icons on the display, of any process. */
async function trayIcons() {
  const found = await x(desktop, 'xdotool', ['search', '--all', '--classname', '^zu-node$']).catch((error) => {
    // xdotool answers 1 when nothing matches
    if (error.code === 1) return '';
    throw error;
  });
  const icons = [];
  for (const id of found.split('\n').filter(Boolean)) {
    if ((await properties(desktop, id, ['_XEMBED_INFO']))._XEMBED_INFO) icons.push(id);
  }
  return icons;
}

const noBus = { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent' };

const launchOrders = [
  {
    name: 'a second launch exits and brings up the first one\'s main window',
    async start(session) {
      const first = launch(session, 'zu-rozi', ['--hidden']);
      await waitForTrayIcon(desktop, first);
      assert.deepEqual(await viewable(desktop, first.pid), [], 'nothing on screen before the second launch');
      const started = monotonicMs();
      const second = launch(session, 'zu-rozi');
      const exit = await expectExit(second, 5000, 'the second launch hands over and exits');
      assert.deepEqual(exit, { code: 0, signal: null }, `the second launch: ${second.stderr}`);
      return { apps: [first, second], ms: monotonicMs() - started };
    },
  },
  {
    name: 'three launches within 50 ms give one app',
    async start(session) {
      const apps = [];
      for (let i = 0; i < 3; i++) {
        apps.push(launch(session, 'zu-rozi'));
        await sleep(20);
      }
      await poll(() => apps.filter((app) => app.running).length === 1, {
        timeout: 15_000,
        message: 'all but one launch to exit',
      });
      return { apps };
    },
  },
];

for (const order of launchOrders) {
  test(`no session bus: ${order.name}`, async (t) => {
    const session = await sessionFor(t, desktop, noBus);
    const { apps, ms } = await order.start(session);
    if (ms !== undefined) t.diagnostic(`the second launch exited after ${Math.round(ms)} ms`);
    const [running] = apps.filter((app) => app.running);
    for (const app of apps.filter((a) => a !== running)) {
      assert.deepEqual(app.exit, { code: 0, signal: null }, `a later launch exits with status 0: ${app.stderr}`);
      assert.deepEqual(stderrLines(app), [], 'a later launch writes nothing');
    }
    const [main] = await waitViewable(desktop, running, 1, "the running app's main window to come up");
    assert.deepEqual([main.width, main.height], [1280, 800]);
    await waitForTrayIcon(desktop, running);
    assert.equal((await trayIcons()).length, 1, 'one tray icon on the display');
    await sleep(500);
    assert.ok(running.running, `the first app keeps running: ${JSON.stringify(running.exit)}`);
    assert.deepEqual(stderrLines(running), [], 'the running app writes nothing');
  });
}

// ---- a data folder that cannot be written ----

const storageFaults = [
  { name: 'a file where the data folder should be', make: (path) => writeFileSync(path, '') },
  { name: 'a read-only data folder', make: (path) => mkdirSync(path, { mode: 0o500 }) },
];

for (const fault of storageFaults) {
  test(`${fault.name}: one line on stderr, and the app runs`, async (t) => {
    // root writes whatever the modes say: the session is then nobody's
    const user = await unprivilegedUser();
    const session = await sessionFor(t, desktop, {}, { user });
    const folder = join(session.paths.XDG_DATA_HOME, 'zu-rozi');
    fault.make(folder);
    if (user) chownSync(folder, user.uid, user.gid);

    const app = launch(session, 'zu-rozi');
    const [main] = await waitViewable(desktop, app, 1, 'the main window to come up');
    await waitForPage(main, 'main', { state: 'on' }, 'on defaults');
    // a change works for this run; that it will not be kept is already said
    await clickSwitch(main, 'main');
    await waitForPage(main, 'main', { state: 'off' }, 'after the pause');
    await sleep(1000);
    assert.ok(app.running, `the app keeps running: ${JSON.stringify(app.exit)}`);
    const lines = stderrLines(app);
    assert.equal(lines.length, 1, `one line on stderr:\n${app.stderr}`);
    assert.match(/** @type {string} */ (lines[0]), /^zu-rozi: cannot write the data folder .+; changes will not be kept$/);
  });
}
