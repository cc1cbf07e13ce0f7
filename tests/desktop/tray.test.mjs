// The tray icon in both of its forms, its menu and the popover it opens. With no
// StatusNotifier watcher on the bus the icon is an XEmbed icon, embedded here by a tint2
// panel (at the bottom of the screen) and clicked with the pointer; with a watcher (a small
// one of our own, zu-sni-watcher) it is a StatusNotifierItem, driven over D-Bus as a host
// would drive it. Only geometry is checked of the windows' motion: with no compositor,
// opacity changes are invisible.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  busCall,
  capture,
  click,
  expectExit,
  focusedWindow,
  frameExtents,
  launch,
  monotonicMs,
  openTrayMenu,
  pixelsIn,
  pixelsNear,
  poll,
  popupMenus,
  pressKeys,
  savePng,
  screen,
  sessionFor,
  settledFrame,
  sleep,
  startInSession,
  startPanel,
  useDesktop,
  waitForCapture,
  waitForEmbeddedTrayIcon,
  waitForOutput,
  waitForTrayIcon,
  waitPainted,
  windowInfo,
  windowsOf as windowsOfApp,
  x,
} from './harness.mjs';

const desktop = useDesktop();

const popoverWidth = 360;
const gap = 6;
/** How long after the popover hid on losing focus a click on the icon is taken as the same click. */
const reopenGuard = 250;
/** @typedef {import('./harness.mjs').Rgb} Rgb */
/** @type {Rgb} */
const red = [0xff, 0x5a, 0x4f];
/** @type {Rgb} */
const orange = [0xff, 0x69, 0x00];

// ---- the app's windows ----

/** The app's windows by what they are: the tray icon, the popover and the main window. */
const windowsOf = (app) => windowsOfApp(desktop, app);

/** Polls until the app's window of `role` is in `mapState`; answers it. */
function waitWindow(app, role, mapState, message, { timeout = 10_000, interval = 100 } = {}) {
  return poll(
    async () => {
      if (!app.running) throw new Error(`the app exited: ${JSON.stringify(app.exit)}\n${app.stderr}`);
      const window = (await windowsOf(app))[role];
      return window?.mapState === mapState && window;
    },
    { timeout, interval, message },
  );
}

/**
 * The popover on screen, once the open animation the app started after `since` characters of
 * its output has ended (the app runs with ZU_BENCH): at the frame the app set last.
 */
async function settledPopover(app, message, since = 0) {
  const shown = await waitWindow(app, 'popover', 'IsViewable', message);
  return settledFrame(desktop, app, shown.id, 'tray', {
    since,
    message: `${message}: the open animation to end and the popover to be at its last frame`,
  });
}

/** Fails if the window comes on screen within `ms`. */
async function assertStaysHidden(id, ms, message) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    assert.notEqual((await windowInfo(desktop, id)).mapState, 'IsViewable', message);
    await sleep(50);
  }
}

const clampLow = (v, lo, hi) => (hi < lo ? lo : Math.min(Math.max(v, lo), hi));

/**
 * Where the popover goes for an icon rectangle on the single 1920×1080 monitor at scale 1:
 * centred on the icon, 6 px below it in a top panel or 6 px above it in a bottom one, and
 * kept 6 px inside the monitor; with the icon away from both edges, at the top right.
 */
function popoverPlace(icon, height) {
  const top = icon.y <= 60;
  const bottom = !top && screen.height - icon.y <= 60;
  if (!top && !bottom) return { x: screen.width - popoverWidth - 8, y: 8 };
  const px = icon.x + icon.width / 2 - popoverWidth / 2;
  const py = top ? icon.y + icon.height + gap : icon.y - gap - height;
  return {
    x: Math.round(clampLow(px, gap, screen.width - popoverWidth - gap)),
    y: Math.round(clampLow(py, 0, screen.height - height - gap)),
  };
}

/** The popover is 360 wide at `place`. */
function assertPlaced(t, popover, place, why) {
  assert.equal(popover.width, popoverWidth, `${why}: width`);
  assert.equal(popover.y, place.y, `${why}: y`);
  assert.equal(popover.x, place.x, `${why}: x`);
}

/** The main window is 1280×800, decorated, and centred as the window manager centres it. */
async function assertMainFrame(window) {
  assert.deepEqual([window.width, window.height], [1280, 800], 'main window client size');
  const frame = await frameExtents(desktop, window.id);
  assert.ok(frame.top > 0, `the main window is decorated again (extents ${JSON.stringify(frame)})`);
  const dx = window.x + window.width / 2 - screen.width / 2;
  const dy = window.y + window.height / 2 - screen.height / 2;
  assert.ok(
    Math.abs(dx) <= frame.left + frame.right + 1 && Math.abs(dy) <= frame.top + frame.bottom + 1,
    `the main window is centred (client at ${window.x},${window.y}, off centre by ${dx},${dy})`,
  );
}

// ---- what the main page shows ----

// the state pill in the top bar, and the left edge of the banner under it
const pillArea = { x: 1000, y: 10, width: 210, height: 36 };
const bannerEdge = { x: 0, y: 58, width: 4, height: 50 };

/** Red pixels of the stopped state in a capture of the main window: the pill's square and the banner's edge. */
function stoppedMarks(image) {
  return { pill: pixelsIn(image, pillArea, red).length, banner: pixelsIn(image, bannerEdge, red).length };
}

/** Waits until the main window shows the stopped state; answers the capture. */
function waitForStopped(main, name) {
  const stopped = (image) => {
    const marks = stoppedMarks(image);
    return marks.pill >= 20 && marks.banner >= 60 && image;
  };
  const message = 'the red (#ff5a4f) square of the state pill and edge of the banner';
  return waitForCapture(desktop, main.id, stopped, { message, timeout: 10_000, shot: `${name}-failed.png` });
}

/** Waits until the main page has drawn the running state (its orange switch); answers the capture. */
function waitForRunningPage(main) {
  return poll(
    async () => {
      const image = await capture(desktop, main.id);
      return pixelsNear(image, 1175, 28, 12, orange).length >= 20 && image;
    },
    { timeout: 15_000, interval: 250, message: 'the orange switch (#ff6900) of the running state near x=1175, y=28' },
  );
}

// ---- the XEmbed icon ----

/** The monotonic times at which the app took a button release on its tray icon (from ZU_BENCH). */
const trayClicks = (app) =>
  [...app.stdout.matchAll(/^zu-bench (\d+(?:\.\d+)?) tray-click/gm)].map((m) => Number(m[1]));

/**
 * Clicks the icon and waits until the app has taken the release; answers when it did (monotonic ms).
 * @param {import('./harness.mjs').GroupProcess} app
 * @param {readonly [number, number]} centre
 */
async function clickIcon(app, centre) {
  const before = trayClicks(app).length;
  await click(desktop, ...centre);
  return poll(() => trayClicks(app)[before] ?? false, {
    timeout: 10_000,
    message: 'the app to take the click on its icon',
  });
}

/** Right-clicks the icon and chooses an entry of its menu with the keyboard: `keys` lead to it. */
async function chooseFromMenu(app, centre, keys, submenus = 0) {
  await openTrayMenu(desktop, app, centre);
  for (const [index, group] of keys.entries()) {
    await pressKeys(desktop, ...group);
    if (index < submenus) {
      await poll(async () => (await popupMenus(desktop, app.pid)).length === index + 2, {
        message: 'the submenu to open',
      });
    }
  }
  await poll(async () => (await popupMenus(desktop, app.pid)).length === 0, { message: 'the menu to close' });
}

test('XEmbed icon: clicks open and close the popover above it, the menu picks a sample state and quits', async (t) => {
  const session = await sessionFor(t, desktop);
  await startPanel(desktop, session);
  const app = launch(session, 'zu-rozi', [], { bench: true });
  const icon = await waitForEmbeddedTrayIcon(desktop, app);
  await waitPainted(app);
  assert.ok(screen.height - icon.y <= 60, `the icon is in tint2's bottom panel: ${JSON.stringify(icon)}`);
  /** @type {[number, number]} */
  const centre = [icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2)];
  const main = await waitWindow(app, 'main', 'IsViewable', 'the main window to come up');

  // a primary click opens the popover above the icon, kept 6 px inside the screen
  let mark = app.stdout.length;
  await clickIcon(app, centre);
  const popover = await settledPopover(app, 'the popover to open on a click on the icon', mark);
  const place = popoverPlace(icon, popover.height);
  const where = `the popover ${popover.height} high for the icon at ${icon.x},${icon.y} ${icon.width}×${icon.height}`;
  assertPlaced(t, popover, place, where);
  assert.ok(popover.height >= 320 && popover.height <= 640, `popover height ${popover.height}`);
  await poll(async () => (await focusedWindow(desktop)) === popover.id, {
    timeout: 10_000,
    message: 'the popover to have the keyboard focus',
  });

  // a click elsewhere takes the focus away and hides it
  const frame = await frameExtents(desktop, main.id);
  /** @type {[number, number]} */
  const titleBar = [main.x + main.width / 2, main.y - Math.ceil(frame.top / 2)];
  const awayAt = monotonicMs();
  await click(desktop, ...titleBar);
  await poll(async () => (await windowInfo(desktop, popover.id)).mapState === 'IsUnMapped', {
    timeout: 10_000,
    interval: 10,
    message: 'the popover to hide when the main window takes the focus',
  });
  const hiddenBy = monotonicMs();
  let lastHidden = hiddenBy;

  // the hide happened between the click away and seeing it: a click on the icon right
  // after counts as the same click unless the app took it 250 ms or more later
  mark = app.stdout.length;
  const clickedAt = await clickIcon(app, centre);
  const [least, most] = [clickedAt - hiddenBy, clickedAt - awayAt];
  t.diagnostic(`the app took the click ${Math.round(least)}–${Math.round(most)} ms after the focus-loss hide`);
  if (most < reopenGuard) {
    await assertStaysHidden(popover.id, 500, `a click ${Math.round(most)} ms after the focus-loss hide reopened it`);
  } else if (least >= reopenGuard) {
    await settledPopover(app, `a click ${Math.round(least)} ms after the focus-loss hide to reopen it`, mark);
    await clickIcon(app, centre);
    await waitWindow(app, 'popover', 'IsUnMapped', 'the popover to hide on a click on the icon', { interval: 20 });
    lastHidden = monotonicMs();
  } else {
    t.diagnostic('either outcome is right for that timing');
    await sleep(500);
    if ((await windowInfo(desktop, popover.id)).mapState === 'IsViewable') await clickIcon(app, centre);
    await waitWindow(app, 'popover', 'IsUnMapped', 'the popover to hide before the next step', { interval: 20 });
    lastHidden = monotonicMs();
  }

  // later, a click opens it again, and a click while it shows closes it for good (a hide
  // takes the popover's focus too, so the next click waits out the 250 ms after any hide)
  await sleep(Math.max(0, lastHidden + reopenGuard + 50 - monotonicMs()));
  mark = app.stdout.length;
  await clickIcon(app, centre);
  const again = await settledPopover(app, 'a click 300 ms after the focus-loss hide to reopen the popover', mark);
  assertPlaced(t, again, popoverPlace(icon, again.height), 'the popover opened again');
  await clickIcon(app, centre);
  await waitWindow(app, 'popover', 'IsUnMapped', 'the popover to hide on a click on the icon while it shows');
  await assertStaysHidden(popover.id, 400, 'the popover came back after a click that closed it');

  // the menu: Sample state (design preview) › Error: node stopped
  const running = await waitForRunningPage(main);
  assert.deepEqual(stoppedMarks(running), { pill: 0, banner: 0 }, 'no red in the running state');
  await chooseFromMenu(app, centre, [['Down', 'Down', 'Down', 'Right'], Array(6).fill('Down'), ['Return']], 1);
  const stopped = await waitForStopped(main, 'tray-menu-stopped');
  t.diagnostic(`screenshot: ${savePng(stopped, 'tray-menu-stopped.png')}`);
  assert.equal(
    /** @type {import('./harness.mjs').WindowInfo} */ ((await windowsOf(app)).popover).mapState,
    'IsUnMapped',
    'the menu leaves the popover hidden',
  );

  // the menu: Quit ZU Rozi
  await chooseFromMenu(app, centre, [['Down', 'Down', 'Down', 'Down', 'Return']]);
  const exit = await expectExit(app, 10_000, '"Quit ZU Rozi" ends the app');
  assert.deepEqual(exit, { code: 0, signal: null }, `"Quit ZU Rozi" ends the app with status 0\n${app.stderr}`);

  // the chosen state was kept: the next start shows it again
  const next = launch(session, 'zu-rozi');
  await waitForEmbeddedTrayIcon(desktop, next);
  const mainAgain = await waitWindow(next, 'main', 'IsViewable', 'the main window to come up again');
  await waitForStopped(mainAgain, 'tray-restart');
});

// ---- the StatusNotifierItem ----

/** The text of a property of the notifier item, as gdbus prints it. */
function itemProperty(session, service, name) {
  const get = 'org.freedesktop.DBus.Properties.Get';
  return busCall(session, service, '/StatusNotifierItem', get, 'org.kde.StatusNotifierItem', name);
}

/** The tooltip's parts: icon name, icon pixmaps, title, description. */
async function tooltip(session, service) {
  const text = (await itemProperty(session, service, 'ToolTip')).trim();
  const parts = text.match(/^\(<\('([^']*)', (@a\(iiay\) \[\]|\[.*\]), '([^']*)', '([^']*)'\)>,\)$/);
  assert.ok(parts, `a ToolTip of type (sa(iiay)ss): ${text}`);
  return { icon: parts[1], pixmaps: parts[2], title: parts[3], description: parts[4] };
}

/**
 * Reads a dbusmenu layout, as gdbus prints GetLayout's reply, into items
 * { id, label, type, submenu, children }.
 */
function parseLayout(text) {
  let at = text.indexOf('(0, ');
  assert.ok(at >= 0, `a layout with its root item 0: ${text}`);
  const expect = (token) => {
    assert.equal(text.slice(at, at + token.length), token, `"${token}" at ${at} of ${text}`);
    at += token.length;
  };
  const item = () => {
    expect('(');
    const id = Number(text.slice(at).match(/^\d+/)[0]);
    at += String(id).length;
    expect(', {');
    // the properties: quoted strings may hold any bracket
    const start = at;
    while (text[at] !== '}') at = text[at] === "'" ? text.indexOf("'", at + 1) + 1 : at + 1;
    const props = Object.fromEntries(
      [...text.slice(start, at).matchAll(/'([\w-]+)': <'([^']*)'>/g)].map((m) => [m[1], m[2]]),
    );
    expect('}, ');
    const children = [];
    if (text.startsWith('@av []', at)) at += 6;
    else {
      expect('[');
      for (;;) {
        expect('<');
        children.push(item());
        expect('>');
        if (text[at] === ']') break;
        expect(', ');
      }
      expect(']');
    }
    expect(')');
    return { id, label: props.label, type: props.type, submenu: props['children-display'] === 'submenu', children };
  };
  return item();
}

const sampleStates = [
  'First run',
  'Starting',
  'Syncing',
  'Running and earning',
  'Synced, no jobs',
  'Paused',
  'Error: node stopped',
  'Error: disk full',
  'Error: offline',
  'Toggle: update available',
];

/** The parts of the menu a user sees: labels, '-' for separators, submenus as nested lists. */
const shape = (item) =>
  item.type === 'separator' ? '-' : item.children.length ? [item.label, item.children.map(shape)] : item.label;

// Activate's point, in a panel at the top or bottom edge or away from both
/** @type {{ at: [number, number], why: string }[]} */
const activations = [
  { at: [400, 10], why: 'centred under the point in a top panel' },
  { at: [1900, 5], why: 'kept 6 px inside the right edge' },
  { at: [3, 1075], why: 'above the point in a bottom panel, kept 6 px inside the left edge' },
  { at: [960, 500], why: 'a point away from the screen edges is no panel: the top right' },
];

test('StatusNotifierItem: registers, tells its state in the tooltip, Activate and dbusmenu drive it', async (t) => {
  const session = await sessionFor(t, desktop);
  const watcher = launch(session, 'zu-sni-watcher');
  await waitForOutput(watcher, /^owned$/m, { message: 'the watcher to own org.kde.StatusNotifierWatcher' });
  const app = launch(session, 'zu-rozi', ['--hidden'], { bench: true });
  const [, service, path] = /** @type {[string, string, string]} */ (
    await waitForOutput(watcher, /^registered (\S+) (\S+)$/m, {
      message: 'the app to register its notifier item with the watcher',
    })
  );
  assert.deepEqual([service, path], [`org.kde.StatusNotifierItem-${app.pid}-1`, '/StatusNotifierItem']);
  const search = ['search', '--all', '--pid', String(app.pid), '--classname', '^zu-node$'];
  // xdotool answers 1 when nothing matches
  const xembed = await x(desktop, 'xdotool', search).catch((error) => (error.code === 1 ? '' : Promise.reject(error)));
  assert.equal(xembed.trim(), '', 'no XEmbed icon besides the notifier item');

  for (const [name, value] of [
    ['Id', "(<'zu-node'>,)"],
    ['Title', "(<'ZU Rozi'>,)"],
    ['Status', "(<'Active'>,)"],
    ['IconName', "(<'zu-rozi-symbolic'>,)"],
    ['Menu', "(<objectpath '/MenuBar'>,)"],
  ]) {
    assert.equal((await itemProperty(session, service, name)).trim(), value, name);
  }
  const themePath = (await itemProperty(session, service, 'IconThemePath')).match(/^\(<'(.+)'>,\)$/m)?.[1];
  assert.ok(
    themePath && existsSync(join(themePath, 'hicolor/scalable/apps/zu-rozi-symbolic.svg')),
    `IconThemePath ${themePath} holds the symbolic icon`,
  );

  // the hidden main page tells its state at load: "Earning"
  await waitPainted(app);
  const earning = await poll(
    async () => {
      const now = await tooltip(session, service);
      return now.title === 'ZU Rozi: Earning' && now;
    },
    { timeout: 15_000, message: 'the tooltip title "ZU Rozi: Earning" from the page' },
  );
  assert.deepEqual(earning, {
    icon: 'zu-rozi-symbolic',
    pixmaps: '@a(iiay) []',
    title: 'ZU Rozi: Earning',
    description: '',
  });

  const menu = (method, ...args) => busCall(session, service, '/MenuBar', `com.canonical.dbusmenu.${method}`, ...args);
  const layout = parseLayout(await menu('GetLayout', 0, -1, '[]'));
  assert.deepEqual(layout.children.map(shape), [
    'Open ZU Rozi',
    'Show compact view',
    '-',
    ['Sample state (design preview)', sampleStates],
    '-',
    'Quit ZU Rozi',
  ]);
  assert.ok(layout.children[3].submenu, 'the sample states are a submenu');
  const entries = new Map();
  const collect = (item) => {
    if (item.label) entries.set(item.label, item.id);
    item.children.forEach(collect);
  };
  collect(layout);
  const choose = (label) => menu('Event', entries.get(label), 'clicked', '<int32 0>', 0);

  // Activate toggles the popover at the point it gives
  const activate = ([px, py]) =>
    busCall(session, service, '/StatusNotifierItem', 'org.kde.StatusNotifierItem.Activate', px, py);
  let popover;
  for (const { at, why } of activations) {
    const mark = app.stdout.length;
    await activate(at);
    popover = await settledPopover(app, `Activate(${at}) to open the popover`, mark);
    assertPlaced(t, popover, popoverPlace({ x: at[0], y: at[1], width: 0, height: 0 }, popover.height), why);
    await poll(async () => (await focusedWindow(desktop)) === popover.id, {
      timeout: 10_000,
      message: `the popover opened by Activate(${at}) to have the keyboard focus`,
    });
    await activate(at);
    await waitWindow(app, 'popover', 'IsUnMapped', `a second Activate(${at}) to hide the popover`, { interval: 20 });
    // hiding it takes its focus as well: wait out the 250 ms in which the next activation
    // would count as the click that took it
    await sleep(reopenGuard + 50);
  }

  // the menu: "Show compact view" brings the popover back where it was last placed, and
  // "Open ZU Rozi" grows the main window out of it
  let mark = app.stdout.length;
  await choose('Show compact view');
  const compact = await settledPopover(app, '"Show compact view" to show the popover', mark);
  const [lx, ly] = /** @type {(typeof activations)[number]} */ (activations.at(-1)).at;
  assertPlaced(t, compact, popoverPlace({ x: lx, y: ly, width: 0, height: 0 }, compact.height), 'at its last place');
  mark = app.stdout.length;
  await choose('Open ZU Rozi');
  const main = await waitWindow(app, 'main', 'IsViewable', '"Open ZU Rozi" to show the main window');
  const grown = await settledFrame(desktop, app, main.id, 'main', {
    since: mark,
    sizeOnly: true,
    message: 'the main window to end its morph at its own size',
  });
  await assertMainFrame(grown);
  await waitWindow(app, 'popover', 'IsUnMapped', 'the popover to hide when the main window has grown out of it');

  // a sample state reaches the pages, and the page's new state the tooltip, announced to hosts
  const watch = ['monitor', '--session', '--dest', service, '--object-path', '/StatusNotifierItem'];
  const monitor = startInSession(session, 'gdbus', watch);
  await waitForOutput(monitor, /^Monitoring signals/m, { message: 'gdbus monitor to start' });
  await choose('Error: node stopped');
  await poll(async () => (await tooltip(session, service)).title === 'ZU Rozi: Stopped', {
    message: 'the tooltip title "ZU Rozi: Stopped" after choosing "Error: node stopped"',
  });
  await waitForOutput(monitor, /\/StatusNotifierItem: org\.kde\.StatusNotifierItem\.NewToolTip \(\)/, {
    message: 'the NewToolTip signal',
  });
  await waitForStopped(main, 'sni-menu-stopped');

  await choose('Quit ZU Rozi');
  const exit = await expectExit(app, 10_000, '"Quit ZU Rozi" ends the app');
  assert.deepEqual(exit, { code: 0, signal: null }, `"Quit ZU Rozi" ends the app with status 0\n${app.stderr}`);
  await waitForOutput(watcher, new RegExp(`^unregistered ${service.replaceAll('.', '\\.')}$`, 'm'), {
    message: 'the item to leave the bus with the app',
  });
});

// ---- expand ----

for (const args of [[], ['--slow-motion']]) {
  test(`${['--compact', ...args].join(' ')}: a second launch grows the main window out of the popover`, async (t) => {
    const session = await sessionFor(t, desktop);
    const app = launch(session, 'zu-rozi', ['--compact', ...args], { bench: true });
    await waitForTrayIcon(desktop, app);
    await waitPainted(app);
    const popover = await settledPopover(app, 'the popover to come up');

    const mark = app.stdout.length;
    const second = launch(session, 'zu-rozi');
    // the main window's frames until it has its own and the popover is gone; the popover
    // is read first, so a frame of the growing window is never paired with a later state
    const frames = [];
    const end = await poll(
      async () => {
        if (!app.running) throw new Error(`the app exited: ${JSON.stringify(app.exit)}\n${app.stderr}`);
        const shown = (await windowInfo(desktop, popover.id)).mapState;
        const { main } = await windowsOf(app);
        if (main?.mapState !== 'IsViewable') return false;
        frames.push({ ...main, popover: shown });
        return main.width === 1280 && main.height === 800 && shown === 'IsUnMapped' && main;
      },
      { timeout: 15_000, interval: 50, message: 'the main window at 1280×800 and the popover hidden' },
    );
    const exit = await expectExit(second, 10_000, 'the second launch hands over and exits');
    assert.deepEqual(exit, { code: 0, signal: null }, second.stderr);
    const grown = await settledFrame(desktop, app, end.id, 'main', {
      since: mark,
      sizeOnly: true,
      message: 'the main window to end its grow at its own size',
    });
    await assertMainFrame(grown);
    assert.ok(app.running, 'the first app keeps running');

    if (args.includes('--slow-motion')) {
      // 4.2 s: the window grows steadily from the popover's size, which stays up until the end
      const growing = frames.filter((f) => f.width < 1280 || f.height < 800);
      t.diagnostic(`frames: ${frames.map((f) => `${f.x},${f.y} ${f.width}×${f.height}`).join(' | ')}`);
      assert.ok(growing.length >= 3, `at least 3 frames on the way, saw ${growing.length}`);
      // the first frame seen is within the first quarter of the way from the popover's size
      const [first] = growing;
      const near = (size, from, to) => size - from < (to - from) / 4;
      assert.ok(
        near(first.width, popover.width, 1280) && near(first.height, popover.height, 800),
        `the first frame (${first.width}×${first.height}) is near the popover's ${popover.width}×${popover.height}`,
      );
      for (const [i, f] of growing.entries()) {
        assert.equal(f.popover, 'IsViewable', `the popover is up at ${f.width}×${f.height}`);
        if (i === 0) continue;
        const p = growing[i - 1];
        const step = `${p.x},${p.y} ${p.width}×${p.height} → ${f.x},${f.y} ${f.width}×${f.height}`;
        assert.ok(
          f.width >= p.width && f.height >= p.height && f.x <= p.x && f.y >= p.y - 1,
          `the window grows towards its frame: ${step}`,
        );
      }
    }
  });
}
