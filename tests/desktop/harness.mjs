// What the desktop suite adds to the shared session harness (tools/session.mjs): a desktop
// per test file and a session per test, the app's windows and tray icon, screenshots, input
// and the bus. Everything started here is stopped here, by process group, and every wait is
// a bounded poll.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { deflateSync } from 'node:zlib';
import { after, before } from 'node:test';
import {
  binary,
  cleanEnv,
  GroupProcess,
  poll,
  repoRoot,
  run,
  startDesktop,
  startInSession,
  startSession,
  stopDesktop,
  stopSession,
  x,
} from '../../tools/session.mjs';

export * from '../../tools/session.mjs';

export const shotsDir = resolve(process.env.ZU_SHOTS_DIR || join(repoRoot, 'build', 'desktop-shots'));
export const title = 'ZU Rozi';

/**
 * @typedef {import('../../tools/session.mjs').Desktop} Desktop
 * @typedef {import('../../tools/session.mjs').XDesktop} XDesktop
 * @typedef {import('../../tools/session.mjs').Session} Session
 * @typedef {import('../../tools/session.mjs').User} User
 * @typedef {import('../../tools/session.mjs').RunOptions} RunOptions
 * @typedef {Error & { code?: number | string, stdout?: string | Buffer }} RunError what run and x reject with
 * @typedef {{ id: string, name: string | null, x: number, y: number, width: number, height: number, mapState: string | undefined }} WindowInfo
 * @typedef {{ width: number, height: number, rgb: Buffer }} Image 3 bytes a pixel, row by row
 * @typedef {[number, number, number]} Rgb
 */

/**
 * Registers before/after hooks for the calling test file; answers the live desktop.
 * @returns {Desktop} filled in once the file's first test runs
 */
export function useDesktop() {
  const holder = /** @type {Desktop} */ ({});
  before(async () => Object.assign(holder, await startDesktop()));
  after(async () => {
    if (holder.started) await stopDesktop(holder);
  });
  return holder;
}

/**
 * A session for one test, stopped when the test ends (whatever its outcome).
 * `t` is the test's context; `env` and `options` as for startSession.
 * @param {{ after: (fn: () => unknown) => void }} t
 * @param {Desktop} desktop
 * @param {NodeJS.ProcessEnv} [env]
 * @param {{ user?: User }} [options]
 */
export async function sessionFor(t, desktop, env = {}, options = {}) {
  const session = await startSession(desktop, env, options);
  t.after(() => stopSession(session));
  return session;
}

/**
 * Who runs what must not get past file permissions: nobody when this process runs as root
 * (root reads and writes whatever the modes say), else this process's own user (undefined).
 * @returns {Promise<User | undefined>}
 */
export async function unprivilegedUser() {
  if (process.getuid?.() !== 0) return undefined;
  /** @param {string} flag */
  const id = async (flag) => Number((await run('id', [flag, 'nobody'])).trim());
  return { uid: await id('-u'), gid: await id('-g') };
}

// GTK's own XEmbed tray icon (GtkStatusIcon) trips this assertion once at start in tint2's
// tray, whatever the app does: its stack is entirely inside the status icon.
const statusIconCritical =
  "gdk_window_thaw_toplevel_updates: assertion 'window->update_and_descendants_freeze_count > 0' failed";

/**
 * The lines a process wrote on stderr, without blank ones and without GTK's status icon
 * critical once: a second one would come from elsewhere (the app's own windows) and stays.
 * @param {{ stderr: string }} child
 */
export function stderrLines(child) {
  let excused = false;
  return child.stderr.split('\n').filter((line) => {
    if (!line.trim()) return false;
    if (!excused && /Gdk-CRITICAL/.test(line) && line.endsWith(statusIconCritical)) return !(excused = true);
    return true;
  });
}

/**
 * Runs a binary with nothing but a clean environment (no display, no bus) and waits for it.
 * @param {string} name
 * @param {readonly string[]} args
 * @param {{ timeout?: number }} [options]
 */
export async function runDetached(name, args, { timeout = 10_000 } = {}) {
  const child = new GroupProcess(binary(name), args, { env: cleanEnv({}) });
  const exit = await child.waitExit(timeout);
  if (!exit) await child.stop();
  return { exit, stdout: child.stdout, stderr: child.stderr };
}

/**
 * Answers the exit of a process within `timeout` ms, or fails saying what was expected.
 * @param {GroupProcess} app
 * @param {number} timeout
 * @param {string} expected
 */
export async function expectExit(app, timeout, expected) {
  const exit = await app.waitExit(timeout);
  assert.ok(exit, `${expected}: the process was still running after ${timeout} ms\nstderr: ${app.stderr}`);
  return exit;
}

// ---- windows ----

/**
 * Geometry and state of one X window, from xwininfo.
 * @param {XDesktop} desktop
 * @param {string | number} id
 * @returns {Promise<WindowInfo>}
 */
export async function windowInfo(desktop, id) {
  const text = await x(desktop, 'xwininfo', ['-id', String(id)]);
  /** @param {string} label */
  const number = (label) => Number(/** @type {RegExpMatchArray} */ (text.match(new RegExp(`${label}:\\s+(-?\\d+)`)))[1]);
  return {
    id: String(id),
    name: text.match(/^xwininfo: Window id: \S+ (?:"(.*)"|\(has no name\))/m)?.[1] ?? null,
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
    mapState: /** @type {RegExpMatchArray} */ (text.match(/Map State: (\w+)/))[1],
  };
}

/**
 * Every top-level window of a process that carries the app's title, mapped or not.
 * @param {XDesktop} desktop
 * @param {number | undefined} pid
 */
export async function appWindows(desktop, pid) {
  let ids;
  try {
    ids = (await x(desktop, 'xdotool', ['search', '--all', '--pid', String(pid), '--name', `^${title}$`]))
      .split('\n')
      .filter(Boolean);
  } catch (error) {
    // xdotool answers 1 when nothing matches
    const failed = /** @type {RunError} */ (error);
    if (failed.code === 1 && !failed.stdout) return [];
    throw error;
  }
  const windows = [];
  for (const id of ids) {
    try {
      windows.push(await windowInfo(desktop, id));
    } catch {
      // destroyed between the search and the query
    }
  }
  return windows;
}

/**
 * The app's windows that are on screen (mapped, with mapped ancestors).
 * @param {XDesktop} desktop
 * @param {number | undefined} pid
 */
export async function viewable(desktop, pid) {
  return (await appWindows(desktop, pid)).filter((w) => w.mapState === 'IsViewable');
}

/** @type {Map<string, 'main' | 'popover' | 'icon'>} */
const roles = new Map();

/**
 * The app's windows by what they are, each the windowInfo of the last one found or null:
 * the tray icon (class zu-node), the popover (undecorated) and the main window.
 * @param {XDesktop} desktop
 * @param {GroupProcess} app
 */
export async function windowsOf(desktop, app) {
  /** @type {Record<'main' | 'popover' | 'icon', WindowInfo | null>} */
  const found = { main: null, popover: null, icon: null };
  for (const window of await appWindows(desktop, app.pid)) {
    // X reuses a gone client's window ids: the display and the process are part of the key
    const key = `${desktop.display} ${app.pid} ${window.id}`;
    let role = roles.get(key);
    if (!role) {
      const { WM_CLASS: cls } = await properties(desktop, window.id, ['WM_CLASS']);
      // the popover is the one window without decorations
      const motif = await x(desktop, 'xprop', ['-id', window.id, '_MOTIF_WM_HINTS']);
      role = /"zu-node"/.test(cls ?? '') ? 'icon' : /= 0x2, 0x0, 0x0/.test(motif) ? 'popover' : 'main';
      roles.set(key, role);
    }
    found[role] = window;
  }
  return found;
}

/**
 * Polls until the process shows exactly `count` viewable windows and answers them.
 * @param {XDesktop} desktop
 * @param {GroupProcess} app
 * @param {number} count
 * @param {string} [message]
 */
export function waitViewable(desktop, app, count, message) {
  return poll(
    async () => {
      if (!app.running) throw new Error(`the app exited: ${JSON.stringify(app.exit)}\n${app.stderr}`);
      const shown = await viewable(desktop, app.pid);
      return shown.length === count && shown;
    },
    { timeout: 15_000, message },
  );
}

/**
 * Waits for the app's tray icon: with no StatusNotifier watcher on the bus (there is none
 * on the private bus) it is an XEmbed icon, a window of class "zu-node" waiting for a tray
 * to embed it. The icon is made at the end of setup, after both app windows.
 * @param {XDesktop} desktop
 * @param {GroupProcess} app
 */
export function waitForTrayIcon(desktop, app) {
  return poll(
    async () => {
      if (!app.running) throw new Error(`the app exited: ${JSON.stringify(app.exit)}\n${app.stderr}`);
      const search = ['search', '--all', '--pid', String(app.pid), '--classname', '^zu-node$'];
      // xdotool answers 1 when nothing matches
      const found = await x(desktop, 'xdotool', search).catch((error) => {
        if (error.code === 1) return '';
        throw error;
      });
      for (const id of found.split('\n').filter(Boolean)) {
        const { _XEMBED_INFO: embed } = await properties(desktop, id, ['_XEMBED_INFO']);
        if (embed) return id;
      }
      return false;
    },
    { timeout: 15_000, message: 'the tray icon (an XEmbed window of class zu-node)' },
  );
}

/**
 * Named X properties of a window, as raw xprop lines keyed by name.
 * @template {string} N
 * @param {XDesktop} desktop
 * @param {string | number} id
 * @param {readonly N[]} names
 * @returns {Promise<Record<N, string | null>>}
 */
export async function properties(desktop, id, names) {
  const text = await x(desktop, 'xprop', ['-id', String(id), ...names]);
  const found = /** @type {Record<N, string | null>} */ ({});
  for (const name of names) {
    const line = text.split('\n').find((l) => l.startsWith(`${name}(`) || l.startsWith(`${name}:`));
    found[name] = line && !/not found\.$/.test(line) ? line.slice(line.indexOf('=') + 1).trim() : null;
  }
  return found;
}

/**
 * Left, right, top and bottom decoration widths the window manager put around a window.
 * @param {XDesktop} desktop
 * @param {string | number} id
 */
export async function frameExtents(desktop, id) {
  const { _NET_FRAME_EXTENTS: value } = await properties(desktop, id, ['_NET_FRAME_EXTENTS']);
  assert.ok(value, `window ${id} has no _NET_FRAME_EXTENTS`);
  const [left, right, top, bottom] = /** @type {[number, number, number, number]} */ (value.split(',').map(Number));
  return { left, right, top, bottom };
}

/**
 * Asks the window manager to close a window, as its close button would.
 * @param {XDesktop} desktop
 * @param {string | number} id
 */
export function requestClose(desktop, id) {
  return x(desktop, 'wmctrl', ['-i', '-c', String(id)]);
}

// ---- screenshots ----

/**
 * The pixels of a window as it is on screen: { width, height, rgb } with 3 bytes a pixel.
 * @param {XDesktop} desktop
 * @param {string | number} id
 * @returns {Promise<Image>}
 */
export async function capture(desktop, id) {
  const { width, height } = await windowInfo(desktop, id);
  const rgb = await x(desktop, 'import', ['-window', String(id), '-depth', '8', 'rgb:-'], { encoding: 'buffer' });
  assert.equal(rgb.length, width * height * 3, `import gave ${rgb.length} bytes for a ${width}×${height} window`);
  return { width, height, rgb };
}

/**
 * @param {Image} image
 * @param {number} px
 * @param {number} py
 * @returns {Rgb}
 */
export const pixel = (image, px, py) => {
  const i = (py * image.width + px) * 3;
  return /** @type {Rgb} */ ([image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]]);
};

/** @param {Image} image */
export function distinctColours(image) {
  const seen = new Set();
  const { rgb } = image;
  for (let i = 0; i < rgb.length; i += 3)
    seen.add((/** @type {number} */ (rgb[i]) << 16) | (/** @type {number} */ (rgb[i + 1]) << 8) | /** @type {number} */ (rgb[i + 2]));
  return seen.size;
}

/**
 * The pixels within `radius` of (cx, cy) whose colour is within `tolerance` of `rgb` on every channel.
 * @param {Image} image
 * @param {number} cx
 * @param {number} cy
 * @param {number} radius
 * @param {readonly [number, number, number]} rgb
 * @param {number} [tolerance]
 * @returns {[number, number][]}
 */
export function pixelsNear(image, cx, cy, radius, [r, g, b], tolerance = 24) {
  const hits = [];
  for (let py = Math.max(0, cy - radius); py <= Math.min(image.height - 1, cy + radius); py++) {
    for (let px = Math.max(0, cx - radius); px <= Math.min(image.width - 1, cx + radius); px++) {
      const [pr, pg, pb] = pixel(image, px, py);
      if (Math.abs(pr - r) <= tolerance && Math.abs(pg - g) <= tolerance && Math.abs(pb - b) <= tolerance)
        hits.push([px, py]);
    }
  }
  return hits;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

/** @param {Buffer} bytes */
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = /** @type {number} */ (crcTable[(c ^ byte) & 0xff]) ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/**
 * @param {string} type
 * @param {Buffer} data
 */
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

/**
 * Saves a capture as an 8-bit RGB PNG under the screenshots folder; answers its path.
 * @param {Image} image
 * @param {string} name
 */
export function savePng(image, name) {
  mkdirSync(shotsDir, { recursive: true });
  const header = Buffer.alloc(13);
  header.writeUInt32BE(image.width, 0);
  header.writeUInt32BE(image.height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const stride = image.width * 3;
  const raw = Buffer.alloc((stride + 1) * image.height);
  // each row starts with its filter type, 0: none
  for (let row = 0; row < image.height; row++) {
    image.rgb.copy(raw, row * (stride + 1) + 1, row * stride, (row + 1) * stride);
  }
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  const path = join(shotsDir, name);
  writeFileSync(path, png);
  return path;
}

/**
 * Saves what a window shows, for a failure message; never fails itself.
 * @param {XDesktop} desktop
 * @param {string | number} id
 * @param {string} name
 */
export async function shotForFailure(desktop, id, name) {
  try {
    return savePng(await capture(desktop, id), name);
  } catch (error) {
    return `(no screenshot: ${/** @type {Error} */ (error).message.split('\n')[0]})`;
  }
}

/**
 * Captures a window until `check(image)` answers something truthy, and answers that; on
 * time-out it fails with `message` and the last picture saved as `shot` (a file name).
 * @template T
 * @param {XDesktop} desktop
 * @param {string | number} id
 * @param {(image: Image) => T | Promise<T>} check
 * @param {{ message?: string, shot: string, timeout?: number }} options
 */
export async function waitForCapture(desktop, id, check, { message, shot, timeout = 15_000 }) {
  try {
    return await poll(async () => check(await capture(desktop, id)), { timeout, interval: 250, message });
  } catch (error) {
    /** @type {Error} */ (error).message += `\nscreenshot: ${await shotForFailure(desktop, id, shot)}`;
    throw error;
  }
}

// ---- the tray ----

/**
 * Waits until a child has written a line matching `pattern` to its stdout; answers the match.
 * @param {GroupProcess} child
 * @param {RegExp} pattern
 * @param {{ timeout?: number, message?: string }} [options]
 */
export function waitForOutput(child, pattern, { timeout = 10_000, message } = {}) {
  return poll(
    () => {
      const found = child.stdout.match(pattern);
      if (found) return found;
      if (!child.running) throw new Error(`${child.command} exited: ${JSON.stringify(child.exit)}\n${child.stderr}`);
      return false;
    },
    { timeout, message: message ?? `${pattern} in the output of ${child.command}` },
  );
}

/**
 * Polls until a window is on screen and its frame is the same on two reads in a row; answers it.
 * @param {XDesktop} desktop
 * @param {string | number} id
 * @param {{ timeout?: number, interval?: number, message?: string }} [options]
 */
export function settledWindow(desktop, id, { timeout = 5000, interval = 100, message } = {}) {
  let previous = '';
  return poll(
    async () => {
      const now = await windowInfo(desktop, id);
      const frame = `${now.mapState} ${now.x},${now.y} ${now.width}×${now.height}`;
      const settled = now.mapState === 'IsViewable' && frame === previous;
      previous = frame;
      return settled && now;
    },
    { timeout, interval, message: message ?? `window ${id} to settle on screen` },
  );
}

/**
 * The app's ZU_BENCH lines `zu-bench <ms> <what> <detail>` (see launch's `bench`) written after
 * `from` characters of its stdout, in order: the time (monotonic ms) and the detail's words.
 * @param {GroupProcess} app
 * @param {string} what
 * @param {number} [from]
 */
export const benchLines = (app, what, from = 0) =>
  [...app.stdout.slice(from).matchAll(new RegExp(`^zu-bench (\\S+) ${what}(?: (.*))?$`, 'gm'))].map((m) => ({
    ms: Number(m[1]),
    detail: (m[2] ?? '').split(' ').filter(Boolean),
  }));

/**
 * Waits until an app started with `bench` has applied the preferences its page handed over
 * (the `preferences` line, after `from` characters of its stdout): by then the autostart entry
 * is written or removed and the day's summary decided. Answers the switches that changed
 * ("start_at_login=on" …, or "unchanged").
 * @param {GroupProcess} app
 * @param {{ from?: number, timeout?: number }} [options]
 */
export async function waitPreferences(app, { from = 0, timeout = 20_000 } = {}) {
  const line = await poll(() => benchLines(app, 'preferences', from)[0], {
    timeout,
    whileRunning: app,
    message: 'the app to apply the preferences its page handed over',
  });
  return line.detail;
}

/**
 * Waits until an app started with `bench` has ended a morph (the popover's open animation, the
 * main window's grow) after `since` characters of its stdout, and window `id` is on screen
 * at the last frame the app set for `label` since then: the end of the animation as the app
 * reports it, not a pause in the frames seen. The main window is decorated, so the window
 * manager decides where its client goes: with `sizeOnly` only its size must match. With
 * `morph: false` (reduced motion: a fade, no morph) the frame alone counts.
 * @param {XDesktop} desktop
 * @param {GroupProcess} app
 * @param {string | number} id
 * @param {'tray' | 'main'} label the popover is "tray" in the app's lines
 * @param {{ since?: number, sizeOnly?: boolean, morph?: boolean, timeout?: number, message?: string }} [options]
 */
export function settledFrame(desktop, app, id, label, { since = 0, sizeOnly = false, morph = true, timeout = 10_000, message } = {}) {
  return poll(
    async () => {
      if (morph && !benchLines(app, 'emit zu-node:morph-end', since).length) return false;
      const frames = benchLines(app, `frame ${label}`, since);
      const last = frames.at(-1);
      if (!last) return false;
      const [fx, fy, fw, fh] = last.detail.map((v) => Math.max(1, Math.round(Number(v))));
      const now = await windowInfo(desktop, id);
      const size = now.width === fw && now.height === fh;
      const at = sizeOnly || (now.x === fx && now.y === fy);
      return now.mapState === 'IsViewable' && size && at && now;
    },
    {
      timeout,
      interval: 50,
      whileRunning: app,
      message: message ?? `window ${id} on screen at the app's last ${label} frame after its morph-end`,
    },
  );
}

/**
 * The app's tray icon once a panel has embedded it: viewable, where it stays.
 * @param {XDesktop} desktop
 * @param {GroupProcess} app
 */
export async function waitForEmbeddedTrayIcon(desktop, app) {
  const id = await waitForTrayIcon(desktop, app);
  return settledWindow(desktop, id, { timeout: 10_000, message: 'the tray icon to be embedded in the panel' });
}

/**
 * A click as the pointer makes it: move to (px, py), press and release `button` there.
 * @param {XDesktop} desktop
 * @param {number} px
 * @param {number} py
 * @param {number} [button]
 */
export function click(desktop, px, py, button = 1) {
  const [at, key] = [[String(px), String(py)], String(button)];
  return x(desktop, 'xdotool', ['mousemove', ...at, 'mousedown', key, 'mouseup', key]);
}

/**
 * Presses and releases each named key in turn (X key names: Down, Right, Return…).
 * @param {XDesktop} desktop
 * @param {...string} keys
 */
export function pressKeys(desktop, ...keys) {
  return x(desktop, 'xdotool', ['key', ...keys]);
}

/**
 * The window that has the keyboard focus.
 * @param {XDesktop} desktop
 */
export async function focusedWindow(desktop) {
  return (await x(desktop, 'xdotool', ['getwindowfocus'])).trim();
}

/**
 * The middle of a window, in screen coordinates.
 * @param {{ x: number, y: number, width: number, height: number }} window
 * @returns {[number, number]}
 */
export const centreOf = (window) => [
  window.x + Math.floor(window.width / 2),
  window.y + Math.floor(window.height / 2),
];

/**
 * Right-clicks the XEmbed tray icon at `centre` and waits for its menu; the pointer then moves
 * off the menu, so that it selects nothing and keys alone choose.
 * @param {XDesktop} desktop
 * @param {GroupProcess} app
 * @param {readonly [number, number]} centre
 */
export async function openTrayMenu(desktop, app, centre) {
  await click(desktop, ...centre, 3);
  await poll(async () => (await popupMenus(desktop, app.pid)).length === 1, { message: 'the tray menu to pop up' });
  await x(desktop, 'xdotool', ['mousemove', '10', '10']);
}

/**
 * The pop-up menus of a process that are on screen.
 * @param {XDesktop} desktop
 * @param {number | undefined} pid
 */
export async function popupMenus(desktop, pid) {
  const search = ['search', '--all', '--onlyvisible', '--pid', String(pid), '--classname', '.'];
  // xdotool answers 1 when nothing matches
  const found = await x(desktop, 'xdotool', search).catch((error) => {
    if (error.code === 1) return '';
    throw error;
  });
  const menus = [];
  for (const id of found.split('\n').filter(Boolean)) {
    try {
      const { _NET_WM_WINDOW_TYPE: type } = await properties(desktop, id, ['_NET_WM_WINDOW_TYPE']);
      if (type === '_NET_WM_WINDOW_TYPE_POPUP_MENU') menus.push(await windowInfo(desktop, id));
    } catch {
      // gone between the search and the query
    }
  }
  return menus;
}

/**
 * Calls a D-Bus method on the session's bus with gdbus; answers gdbus's text form of the
 * reply. Arguments are GVariant text, typed by the object's introspection data.
 * @param {Session} session
 * @param {string} dest
 * @param {string} path
 * @param {string} method
 * @param {...(string | number)} args
 */
export function busCall(session, dest, path, method, ...args) {
  const call = ['call', '--session', '--dest', dest, '--object-path', path, '--method', method, '--', ...args];
  return run('gdbus', call.map(String), { env: session.env, user: session.user });
}

/**
 * The pixels inside a rectangle whose colour is within `tolerance` of `rgb` on every channel.
 * @param {Image} image
 * @param {{ x: number, y: number, width: number, height: number }} rectangle
 * @param {readonly [number, number, number]} rgb
 * @param {number} [tolerance]
 */
export function pixelsIn(image, { x: left, y: top, width, height }, rgb, tolerance = 24) {
  const cx = left + Math.floor(width / 2);
  const cy = top + Math.floor(height / 2);
  const radius = Math.ceil(Math.max(width, height) / 2);
  return pixelsNear(image, cx, cy, radius, rgb, tolerance).filter(
    ([px, py]) => px >= left && px < left + width && py >= top && py < top + height,
  );
}

// ---- the notifier watcher ----

export const watcherName = 'org.kde.StatusNotifierWatcher';

/**
 * The items a StatusNotifierWatcher on the session's bus has registered, as it names them; [] while there is none.
 * @param {Session} session
 * @returns {Promise<string[]>}
 */
export async function registeredItems(session) {
  const get = 'org.freedesktop.DBus.Properties.Get';
  try {
    const items = 'RegisteredStatusNotifierItems';
    const reply = await busCall(session, watcherName, '/StatusNotifierWatcher', get, watcherName, items);
    return [...reply.matchAll(/'([^']+)'/g)].map((m) => /** @type {string} */ (m[1]));
  } catch {
    return [];
  }
}

/**
 * Whether a name has an owner on the session's bus.
 * @param {Session} session
 * @param {string} name
 */
export async function nameOwned(session, name) {
  const dbus = /** @type {const} */ (['org.freedesktop.DBus', '/org/freedesktop/DBus']);
  return (await busCall(session, ...dbus, 'org.freedesktop.DBus.NameHasOwner', name)).includes('true');
}

/**
 * The app's web content processes: its children that run WebKitWebProcess, not zombies. Read
 * from the app's own list of children, which is quick enough to poll every millisecond.
 * @param {{ pid?: number }} app
 */
export function webProcesses(app) {
  /** @type {number[]} */
  const found = [];
  let tasks = [];
  try {
    tasks = readdirSync(`/proc/${app.pid}/task`);
  } catch {
    return found;
  }
  for (const task of tasks) {
    let children = '';
    try {
      children = readFileSync(`/proc/${app.pid}/task/${task}/children`, 'utf8');
    } catch {
      continue;
    }
    for (const pid of children.split(' ').filter(Boolean).map(Number)) {
      try {
        if (/\) Z /.test(readFileSync(`/proc/${pid}/stat`, 'utf8'))) continue;
        if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('WebKitWebProcess')) found.push(pid);
      } catch {
        // gone meanwhile
      }
    }
  }
  return found;
}

/**
 * A session whose programs reach an accessibility bus, with its launcher running.
 * @param {import('node:test').TestContext} t
 * @param {Desktop} desktop
 */
export async function accessibleSession(t, desktop) {
  const session = await sessionFor(t, desktop, { NO_AT_BRIDGE: '0' });
  const launcher = startInSession(session, '/usr/libexec/at-spi-bus-launcher', ['--launch-immediately']);
  await poll(
    async () => {
      if (!launcher.running) throw new Error(`the bus launcher exited: ${launcher.stderr}`);
      const call = ['call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus'];
      return /unix:/.test(await run('gdbus', [...call, '--method', 'org.a11y.Bus.GetAddress'], { env: session.env }));
    },
    { message: 'the accessibility bus' },
  );
  return session;
}
