// GNOME Shell 43 as a desktop for the suite: a headless gnome-shell (Wayland, one virtual
// monitor, XWayland for X clients such as the app) in a fresh session, with the AppIndicator
// extension as its tray host (StatusNotifierItems, and XEmbed icons as "legacy" ones) or, with
// `appindicator: false`, stock GNOME, which has no tray at all.
//
// What it takes to run, as measured here (as root, in a container without systemd):
// - gnome-shell wants a system bus: it gets a private one (no services, so that every look-up
//   of UPower, logind, PolicyKit… fails at once), and runs in a private mount namespace with
//   tmpfs over /run/systemd and /run/dbus, so that it sees no logind (its login manager looks
//   for /run/systemd/seats) and no system bus but its own, whatever the machine has there.
// - It uses the session's private bus, where the app's StatusNotifierItem then registers with
//   the extension's watcher, and where the shell's notifications are served: org.freedesktop.
//   Notifications is owned by a small helper of the shell's (a gjs program) that the bus would
//   start on demand; a bus without service folders starts nothing, so it is started here.
// - Settings come from a keyfile (GSETTINGS_BACKEND=keyfile, under the session's config
//   folder): the extensions to enable, no animations (menus and windows show at once, so
//   that the pictures are final), no hot corner (the pointer rests in the bar).
// - org.gnome.Shell.Eval and the Screenshot interface answer only in "unsafe mode", which a
//   small extension of the suite's own turns on (written into the session's data folder). It
//   also carries the shell-side helpers that the suite calls through Eval: geometry of the
//   top bar, the work area, windows and indicators, a virtual pointer for real clicks, the
//   notifications. Turning unsafe mode on makes the shell notify about it, and as root it
//   also notifies "Logged in as a privileged user": both are cleared once the shell is up,
//   so that notifications() answers only what came after. The top bar keeps showing its
//   unsafe-mode indicator (an open padlock, right of the tray). Without GDM it would also warn,
//   once per user, that the screen lock is off: its mark that it did is written beforehand.
// - At login GNOME opens the overview; the extension keeps the session starting on the
//   desktop instead (what a user who closes it sees).
// - XWayland needs /tmp/.X11-unix with mode 1777. The app gets DISPLAY and XAUTHORITY of the
//   shell's XWayland (the shell's own environment, read through Eval), and WAYLAND_DISPLAY:
//   with it the app knows it is under a Wayland compositor that does not let it place windows.
//   X clients of the suite's own (xwininfo, xdotool…) find the cookie as ~/.Xauthority of
//   `screen.desktop.home`, so that the harness's X helpers work on this display too.
// - Stopped with SIGTERM, the shell leaves its X lock files and sockets in /tmp behind: they
//   are removed here.
// - Scale 2 is GNOME's default way to it: the monitor has twice the device pixels each way
//   (monitors.xml gives the virtual monitor, "Meta-0", scale 2), the layout counts device
//   pixels (no scale-monitor-framebuffer), and XWayland's X screen too; GTK programs learn
//   their scale from the settings daemon's XSETTINGS (gsd-xsettings, started here for every
//   scale, as a GNOME session has it). The screen converts: it answers logical pixels.
//   Starting takes about 5 s instead of 3, and the shell paints in software: a screenshot of
//   the whole monitor took 4.7 s idle and 16 s with the popover animating, on a machine
//   loaded with other work (at scale 1: 0.5 s and 4 s).
//
// How the host behaves, as measured with the extension (version 46, GNOME Shell 43.9):
// - The indicator opens the item's menu on a left click (once an Activate has answered, it
//   waits out the double click time first) and sends Activate only on a double click, once
//   (openClick: 'double'). It tells a double click by the events' own times and places (GNOME
//   43's button events carry no click count): a press within 400 ms and a few pixels of the
//   last one. The wait is a real-time timer started as it handles the first press, which only
//   the handling of the second press stops: a compositor too busy to handle the second within
//   400 ms opens the menu instead. The suite's double click hands both presses and releases,
//   20 ms apart by their times, to the stage in one call, so that the shell handles them in one
//   pass of its main loop, where no timer can run between them.
// - The indicator watches the item's bus name besides its proxy; when the watch reports the
//   name, it drops the item's Id and Menu and reads them again a second later. Until then the
//   item is not settled: the reading can fail and drop the item (see below).
// - Sometimes, about one registration in five or six here, the item leaves the bar about a
//   second after it came, and the watcher drops it ("While initalizing proxy for
//   org.kde.StatusNotifierItem-…: Error: Argument two may not be null" in the shell's log):
//   the indicator's name watcher reports the item's name after the proxy has read its
//   properties, and its reset of Id and Menu then fails on refreshing them. Registering the
//   item again (RegisterStatusNotifierItem with its name, once more) brought it back.
// - A click on the shell's own surfaces (the top bar, the desktop background) moves no X
//   focus. A press on an empty part of the top bar starts moving the topmost window that the
//   shell takes as maximized (any window as large as the work area), and raises it.
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import {
  busCall,
  fatal,
  GroupProcess,
  launch,
  nameOwned,
  poll,
  registeredItems,
  run,
  screen,
  sleep,
  startInSession,
  startSession,
  stopSession,
  watcherName,
} from './harness.mjs';

/**
 * @typedef {import('./harness.mjs').Session} Session
 * @typedef {import('./harness.mjs').XDesktop} XDesktop
 * @typedef {import('./panels.mjs').Rect} Rect
 * @typedef {import('./panels.mjs').Shot} Shot
 * @typedef {import('./panels.mjs').Edge} Edge
 */

export const title = 'ZU Rozi';
/** Longer than GNOME's double-click time: presses further apart are separate clicks. */
const doubleClickGap = 600;
const indicatorUuid = 'ubuntu-appindicators@ubuntu.com';
const testsUuid = 'zu-desktop-tests@zu.io';

// ---- the shell side: an extension of the suite's own ----

const testsExtension = `// Written by the desktop suite (tests/desktop/gnome.mjs) for its own session only.
const { Clutter, GLib, Meta } = imports.gi;
const Main = imports.ui.main;

let pointer = null;
let keyboard = null;
let startup = 0;

function pointerDevice() {
  if (!pointer) {
    const seat = Clutter.get_default_backend().get_default_seat();
    pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
  }
  return pointer;
}

const rect = (r) => ({ x: r.x, y: r.y, width: r.width, height: r.height });

function actorRect(actor) {
  const [x, y] = actor.get_transformed_position();
  const [width, height] = actor.get_transformed_size();
  return { x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height) };
}

const shown = (actor) => actor.visible && actor.is_mapped() && actor.opacity > 0;

const api = {
  /** Once the session is up: what the suite needs to know of it, and a clean message tray. */
  ready() {
    if (Main.layoutManager._startingUp || !GLib.getenv('DISPLAY')) return false;
    // the notices about unsafe mode and a privileged user, before anything else notified
    for (const source of Main.messageTray.getSources()) source.destroy();
    const monitor = Main.layoutManager.primaryMonitor;
    return {
      display: GLib.getenv('DISPLAY'),
      xauthority: GLib.getenv('XAUTHORITY'),
      wayland: GLib.getenv('WAYLAND_DISPLAY'),
      monitor: rect(monitor),
      scale: global.display.get_monitor_scale(Main.layoutManager.primaryIndex),
      stage: { width: global.stage.width, height: global.stage.height },
      overview: Main.overview.visible,
    };
  },

  /** The top bar, while it shows. */
  panel() {
    const box = Main.layoutManager.panelBox;
    return shown(box) ? actorRect(box) : null;
  },

  workArea() {
    return rect(Main.layoutManager.getWorkAreaForMonitor(Main.layoutManager.primaryIndex));
  },

  /** Moves the virtual pointer to (x, y) and clicks \`count\` times there, or only moves (count 0). */
  click(x, y, button, count) {
    let time = GLib.get_monotonic_time();
    pointerDevice().notify_absolute_motion(time, x, y);
    for (let i = 0; i < count; i++) {
      pointer.notify_button((time += 20000), button, Clutter.ButtonState.PRESSED);
      pointer.notify_button((time += 20000), button, Clutter.ButtonState.RELEASED);
    }
    return true;
  },

  /**
   * Two clicks of \`button\` where the virtual pointer rests, as a double click, once it rests
   * at (x, y) and the stage has the actor there under it (false until then): the two presses and
   * releases, 20 ms apart by their times as a person's are, go to the stage in one call, so that
   * the shell handles them in one pass of its main loop and no timer can run between them.
   */
  doubleClick(x, y, button) {
    const seat = Clutter.get_default_backend().get_default_seat();
    const device = seat.get_pointer();
    const [px, py] = global.get_pointer();
    if (px !== x || py !== y) return false;
    const under = global.stage.get_actor_at_pos(Clutter.PickMode.REACTIVE, x, y);
    if (!under || global.stage.get_device_actor(device, null) !== under) return false;
    const { BUTTON_PRESS, BUTTON_RELEASE } = Clutter.EventType;
    const mask = Clutter.ModifierType['BUTTON' + button + '_MASK'] ?? 0;
    let time = Math.floor(GLib.get_monotonic_time() / 1000);
    for (const type of [BUTTON_PRESS, BUTTON_RELEASE, BUTTON_PRESS, BUTTON_RELEASE]) {
      const event = Clutter.Event.new(type);
      event.set_time((time += 20));
      event.set_coords(x, y);
      event.set_button(button);
      event.set_state(type === BUTTON_RELEASE ? mask : 0);
      event.set_device(device);
      event.set_source_device(device);
      event.set_stage(global.stage);
      Clutter.do_event(event);
    }
    return true;
  },

  /**
   * Whether the notifier item of a process has settled in the indicator extension: 'settled'
   * once the indicator's watch of its bus name has reported it and the Id and Menu it then
   * reads again are there; 'gone' when the indicator has no item of the process (it dropped
   * it); 'pending' meanwhile.
   */
  itemSettled(pid) {
    const entry = Object.entries(Main.panel.statusArea)
      .find(([key, actor]) => actor && key.startsWith('appindicator-') && key.includes('StatusNotifierItem-' + pid + '-'));
    const indicator = entry && entry[1]._indicator;
    if (!indicator) return 'gone';
    const watched = !indicator._nameWatcher || indicator._nameWatcher.nameOnBus;
    return watched && indicator.hasNameOwner && indicator.id && indicator.menuPath ? 'settled' : 'pending';
  },

  /** Presses or releases a button where the pointer is. */
  button(button, pressed) {
    const state = pressed ? Clutter.ButtonState.PRESSED : Clutter.ButtonState.RELEASED;
    pointerDevice().notify_button(GLib.get_monotonic_time(), button, state);
    return true;
  },

  /** Presses and releases each named key in turn (Clutter's names: Down, Return…). */
  keys(names) {
    if (!keyboard) keyboard = Clutter.get_default_backend().get_default_seat().create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    let time = GLib.get_monotonic_time();
    for (const name of names) {
      const keyval = Clutter['KEY_' + name];
      keyboard.notify_keyval((time += 20000), keyval, Clutter.KeyState.PRESSED);
      keyboard.notify_keyval((time += 20000), keyval, Clutter.KeyState.RELEASED);
    }
    return true;
  },

  /** The windows of a process (a pid) or of a window class (a string) as the window manager has them. */
  windows(owner) {
    const owns = (w) => (typeof owner === 'number' ? w.get_pid() === owner : w.get_wm_class() === owner);
    return global.get_window_actors()
      .filter((actor) => owns(actor.meta_window))
      .map((actor) => {
        const w = actor.meta_window;
        return {
          title: w.get_title(),
          ...rect(w.get_frame_rect()),
          decorated: w.decorated,
          minimized: w.minimized,
          shown: w.showing_on_its_workspace() && !w.minimized && actor.visible,
          focused: w.has_focus(),
          above: w.is_above(),
          maximized: w.maximized_vertically && w.maximized_horizontally,
          type: Object.keys(Meta.WindowType).find((key) => Meta.WindowType[key] === w.get_window_type()),
          wmClass: w.get_wm_class(),
          x11: w.get_client_type() === Meta.WindowClientType.X11,
          description: w.get_description(),
        };
      });
  },

  /**
   * The icons the indicator extension shows for a process in the top bar: its notifier items
   * (their key names the item's bus name, which holds the pid) and its legacy XEmbed icons.
   */
  indicators(pid) {
    const found = [];
    for (const [key, actor] of Object.entries(Main.panel.statusArea)) {
      if (!actor || !key.startsWith('appindicator-')) continue;
      let protocol = null;
      if (key.includes('StatusNotifierItem-' + pid + '-')) protocol = 'StatusNotifierItem';
      else if (actor._icon && actor._icon.pid === pid) protocol = 'XEmbed';
      if (protocol && shown(actor)) found.push({ key, protocol, ...actorRect(actor) });
    }
    return found;
  },

  /** Whether a menu of the top bar is open (the indicators' menus are). */
  menuOpen() {
    return Boolean(Main.panel.menuManager.activeMenu);
  },

  /** The notifications the message tray holds, with the one its banner shows marked. */
  notifications() {
    const banner = Main.messageTray._notification;
    return Main.messageTray.getSources().flatMap((source) =>
      source.notifications.map((n) => ({
        source: source.title,
        title: n.title,
        body: n.bannerBodyText,
        urgency: n.urgency,
        banner: n === banner,
      })));
  },
};

/** Answers a value as hex of its JSON, which passes D-Bus and gdbus's printing unchanged. */
api.encode = (value) => [...new TextEncoder().encode(JSON.stringify(value) ?? 'null')]
  .map((byte) => byte.toString(16).padStart(2, '0')).join('');

function init() {}

function enable() {
  global.context.unsafe_mode = true;
  globalThis.zuTests = api;
  // start on the desktop, not in the overview
  if (Main.layoutManager._startingUp) {
    Main.sessionMode.hasOverview = false;
    startup = Main.layoutManager.connect('startup-complete', () => {
      Main.sessionMode.hasOverview = true;
      Main.layoutManager.disconnect(startup);
      startup = 0;
    });
  }
}

function disable() {
  global.context.unsafe_mode = false;
  delete globalThis.zuTests;
}
`;

/** @param {string[]} extensions */
const settingsKeyfile = (extensions) => `[org/gnome/shell]
enabled-extensions=[${extensions.map((uuid) => `'${uuid}'`).join(', ')}]
disable-user-extensions=false

[org/gnome/desktop/interface]
enable-animations=false
enable-hot-corners=false
`;

// ---- talking to the shell ----

/**
 * A string as GVariant text, so that gdbus takes it as it is.
 * @param {string} text
 */
const variantString = (text) =>
  `'${text.replace(/\\/g, '\\\\').replace(/'/g, "\\'").replace(/\n/g, '\\n')}'`;

/**
 * Runs JavaScript in the shell (org.gnome.Shell.Eval) and answers its value.
 * @param {Session} session
 * @param {string} code
 * @returns {Promise<any>} what the code answered, through JSON
 */
async function shellEval(session, code) {
  const reply = await busCall(
    session,
    'org.gnome.Shell',
    '/org/gnome/Shell',
    'org.gnome.Shell.Eval',
    variantString(`zuTests.encode(${code})`),
  );
  const ok = reply.match(/^\(true, '"([0-9a-f]*)"'\)\s*$/);
  if (!ok) throw new Error(`the shell's Eval of ${code} answered ${reply.trim()}`);
  return JSON.parse(Buffer.from(/** @type {string} */ (ok[1]), 'hex').toString('utf8'));
}

/**
 * Polls `check`, failing at once when `process` has exited (a crash is no "not yet").
 * @template T
 * @param {GroupProcess} process
 * @param {() => T | Promise<T>} check
 * @param {{ timeout?: number, interval?: number, message?: string }} options
 */
const pollWhile = (process, check, { timeout = 15_000, interval = 100, message }) =>
  poll(check, { timeout, interval, message, whileRunning: process });

// ---- pictures: the Screenshot interface writes PNG files ----

/**
 * Decodes an 8-bit, non-interlaced RGB or RGBA PNG (what the shell writes) into RGB.
 * @param {Buffer} png
 * @returns {{ width: number, height: number, rgb: Buffer }}
 */
export function decodePng(png) {
  let offset = 8;
  let header;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'IDAT') data.push(body);
    else if (type === 'IEND') break;
    offset += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[header?.colour];
  if (!channels || header.depth !== 8 || header.interlace) throw new Error(`a PNG this decoder does not read: ${JSON.stringify(header)}`);
  const { width, height } = header;
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = new Uint8Array(stride * height);
  const bpp = channels;
  for (let row = 0; row < height; row++) {
    const from = row * (stride + 1) + 1;
    const at = row * stride;
    const up = at - stride;
    const filter = raw[from - 1];
    if (filter === 0 || (filter === 2 && row === 0)) {
      rows.set(raw.subarray(from, from + stride), at);
    } else if (filter === 1) {
      for (let i = 0; i < stride; i++) rows[at + i] = /** @type {number} */ (raw[from + i]) + (i >= bpp ? /** @type {number} */ (rows[at + i - bpp]) : 0);
    } else if (filter === 2) {
      for (let i = 0; i < stride; i++) rows[at + i] = /** @type {number} */ (raw[from + i]) + /** @type {number} */ (rows[up + i]);
    } else if (filter === 3) {
      for (let i = 0; i < stride; i++) {
        const left = i >= bpp ? /** @type {number} */ (rows[at + i - bpp]) : 0;
        rows[at + i] = /** @type {number} */ (raw[from + i]) + ((left + (row ? /** @type {number} */ (rows[up + i]) : 0)) >> 1);
      }
    } else if (filter === 4) {
      for (let i = 0; i < stride; i++) {
        const a = i >= bpp ? /** @type {number} */ (rows[at + i - bpp]) : 0;
        const b = row ? /** @type {number} */ (rows[up + i]) : 0;
        const c = row && i >= bpp ? /** @type {number} */ (rows[up + i - bpp]) : 0;
        const pa = Math.abs(b - c);
        const pb = Math.abs(a - c);
        const pc = Math.abs(a + b - 2 * c);
        rows[at + i] = /** @type {number} */ (raw[from + i]) + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
    } else {
      throw new Error(`a PNG row with filter ${filter}`);
    }
  }
  if (channels === 3) return { width, height, rgb: Buffer.from(rows.buffer) };
  const rgb = Buffer.alloc(width * height * 3);
  for (let p = 0, q = 0; p < rows.length; p += 4, q += 3) {
    rgb[q] = /** @type {number} */ (rows[p]);
    rgb[q + 1] = /** @type {number} */ (rows[p + 1]);
    rgb[q + 2] = /** @type {number} */ (rows[p + 2]);
  }
  return { width, height, rgb };
}

/**
 * The bounding box of the pixels of a capture whose colour differs from its commonest one, with their count.
 * @param {Shot} shot
 * @param {number} [tolerance]
 */
function drawnBox(shot, tolerance = 40) {
  /** @type {Map<number, number>} */
  const counts = new Map();
  for (let i = 0; i < shot.rgb.length; i += 3) {
    const key = (/** @type {number} */ (shot.rgb[i]) << 16) | (/** @type {number} */ (shot.rgb[i + 1]) << 8) | /** @type {number} */ (shot.rgb[i + 2]);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const [key] = [...counts].reduce((best, entry) => (entry[1] > best[1] ? entry : best));
  const background = [key >> 16, (key >> 8) & 0xff, key & 0xff];
  let [left, top, right, bottom, count] = [Infinity, Infinity, -Infinity, -Infinity, 0];
  for (let py = 0; py < shot.height; py++) {
    for (let px = 0; px < shot.width; px++) {
      const i = (py * shot.width + px) * 3;
      if (background.every((v, c) => Math.abs(v - /** @type {number} */ (shot.rgb[i + c])) <= tolerance)) continue;
      [left, top, right, bottom] = [Math.min(left, px), Math.min(top, py), Math.max(right, px), Math.max(bottom, py)];
      count++;
    }
  }
  if (!count) return null;
  return { x: shot.x + left, y: shot.y + top, width: right - left + 1, height: bottom - top + 1, count };
}

// ---- the screen ----

/**
 * @param {Rect} rect
 * @returns {Rect}
 */
const whole = ({ x, y, width, height }) => ({
  x: Math.round(x),
  y: Math.round(y),
  width: Math.round(width),
  height: Math.round(height),
});

/**
 * A capture of device pixels made `factor` times smaller each way, each pixel the mean of its block.
 * @param {{ width: number, rgb: Buffer }} shot
 * @param {number} factor
 * @param {Rect} rect
 * @returns {Shot}
 */
function shrink(shot, factor, rect) {
  const rgb = Buffer.alloc(rect.width * rect.height * 3);
  for (let py = 0; py < rect.height; py++) {
    for (let px = 0; px < rect.width; px++) {
      for (let c = 0; c < 3; c++) {
        let sum = 0;
        for (let dy = 0; dy < factor; dy++)
          for (let dx = 0; dx < factor; dx++) sum += /** @type {number} */ (shot.rgb[((py * factor + dy) * shot.width + px * factor + dx) * 3 + c]);
        rgb[(py * rect.width + px) * 3 + c] = Math.round(sum / factor ** 2);
      }
    }
  }
  return { ...rect, rgb };
}

/**
 * What the shell side's ready() answers, with the top bar's height (device pixels).
 * @typedef {{
 *   display: string, xauthority: string, wayland: string, monitor: Rect, scale: number,
 *   stage: { width: number, height: number }, overview: boolean, panelHeight: number,
 * }} ShellInfo
 */

/**
 * A headless GNOME Shell: pixels through its Screenshot interface, everything else through
 * Eval. At scale 2 the shell lays the monitor out in device pixels (GNOME's default: only
 * integer scales, no scale-monitor-framebuffer), where its own stage, its pointer and the X
 * screen of XWayland count device pixels; this screen answers and takes logical pixels, half
 * as many, as every other host does, and the app (a GTK program told its scale by the
 * settings daemon's XSETTINGS, as in a GNOME session) counts them too.
 */
class GnomeScreen {
  /**
   * @param {Session} session
   * @param {GroupProcess} shell
   * @param {{ appindicator: boolean, info: ShellInfo }} options
   */
  constructor(session, shell, { appindicator, info }) {
    this.session = session;
    this.shell = shell;
    this.appindicator = appindicator;
    this.info = info;
    this.kind = /** @type {const} */ ('GNOME');
    this.scale = info.scale;
    this.width = info.monitor.width / this.scale;
    this.height = info.monitor.height / this.scale;
    // for the harness's X helpers (x(desktop, …)): the XWayland display, the cookie in ~/.Xauthority
    /** @type {XDesktop} */
    this.desktop = { display: info.display, home: session.paths.HOME };
    this.shots = 0;
  }

  /** @param {string} code */
  eval(code) {
    return shellEval(this.session, code);
  }

  /**
   * A rectangle of the shell's (device pixels) in logical pixels.
   * @template {Rect | null} R
   * @param {R} rect
   * @returns {R}
   */
  logical(rect) {
    if (!rect) return rect;
    const s = this.scale;
    return /** @type {R} */ ({ ...rect, x: rect.x / s, y: rect.y / s, width: rect.width / s, height: rect.height / s });
  }

  /** The items the notifier watcher on the session's bus has registered. */
  items() {
    return registeredItems(this.session);
  }

  /** @param {string[]} args */
  /** The app in this screen's session, with its ZU_BENCH lines (waitPainted waits on them). */
  launch(args) {
    return launch(this.session, 'zu-rozi', args, { bench: true });
  }

  /**
   * Screen pixels of a rectangle in logical pixels (the whole monitor by default), one a
   * logical pixel ({ x, y, width, height, rgb }); with `scale` (the monitor's), every device
   * pixel, the capture's width and height that many times larger.
   * @param {Rect} [rect]
   * @param {{ scale?: number }} [options]
   * @returns {Promise<Shot>}
   */
  async capture(rect = { x: 0, y: 0, width: this.width, height: this.height }, { scale = 1 } = {}) {
    const r = whole(rect);
    const s = this.scale;
    const file = join(this.session.dir, `shot-${this.shots++}.png`);
    const method = 'org.gnome.Shell.Screenshot.ScreenshotArea';
    // the Screenshot interface takes logical pixels (it multiplies by the shell's scale)
    const area = [r.x, r.y, r.width, r.height].map(String);
    const call = ['call', '--session', '--dest', 'org.gnome.Shell.Screenshot', '--object-path', '/org/gnome/Shell/Screenshot'];
    // the shell paints the area anew for it, in software: with the popover animating on a busy
    // machine a whole screen took 4 s here, and 16 s at scale 2
    const reply = await run('gdbus', [...call, '--method', method, '--', ...area, 'false', variantString(file)], {
      env: this.session.env,
      timeout: 60_000,
    });
    if (!reply.startsWith('(true,')) throw new Error(`the shell took no screenshot of ${JSON.stringify(r)}: ${reply}`);
    try {
      const png = decodePng(readFileSync(file));
      if (png.width !== r.width * s || png.height !== r.height * s) {
        throw new Error(`the shell's screenshot of ${r.width}×${r.height} at scale ${s} is ${png.width}×${png.height}`);
      }
      if (scale === s) return { ...r, width: png.width, height: png.height, rgb: png.rgb };
      if (scale !== 1) throw new Error(`a capture at scale ${scale} of a monitor at scale ${s}`);
      return s === 1 ? { ...r, rgb: png.rgb } : shrink(png, s, r);
    } finally {
      rmSync(file, { force: true });
    }
  }

  /**
   * Runs the shell side's pointer at a logical point (x, y): `count` clicks of `button`, 0 for a move.
   * @param {number} px
   * @param {number} py
   * @param {number} button
   * @param {number} count
   */
  async pointer(px, py, button, count) {
    // Clutter counts a press within the double-click time (400 ms) of the last one at the same
    // place as the same click: a double click that closes the popover right after the one
    // that opened it would count 3 and 4, and the host acts on a count of 2 only. A person's
    // second double click comes later than that; so does this one.
    const since = Date.now() - (this.lastPress ?? 0);
    if (since < doubleClickGap) await sleep(doubleClickGap - since);
    const [sx, sy] = [Math.round(px * this.scale), Math.round(py * this.scale)];
    try {
      return await this.eval(`zuTests.click(${sx}, ${sy}, ${button}, ${count})`);
    } finally {
      /** @type {number | undefined} */
      this.lastPress = Date.now();
    }
  }

  /**
   * A real click: the shell's virtual pointer moves there and presses and releases `button`
   * (1 left, 2 middle, 3 right); then it rests in an empty part of the top bar, off the tray
   * and the popover.
   * @param {number} px
   * @param {number} py
   * @param {number} [button]
   */
  async click(px, py, button = 1) {
    /** @type {[number, number] | undefined} where the last click was */
    this.lastAt = [px, py];
    await this.pointer(px, py, button, 1);
    await this.rest();
  }

  /**
   * Two clicks of the left button in a row, as a double click (the indicator's Activate).
   * @param {number} px
   * @param {number} py
   */
  async doubleClick(px, py) {
    this.lastAt = [px, py];
    await this.move(px, py);
    const [sx, sy] = [Math.round(px * this.scale), Math.round(py * this.scale)];
    try {
      await pollWhile(this.shell, () => this.eval(`zuTests.doubleClick(${sx}, ${sy}, 1)`), {
        timeout: 10_000,
        interval: 20,
        message: `the shell's pointer to rest at (${sx}, ${sy}) for the double click`,
      });
    } finally {
      this.lastPress = Date.now();
    }
    await this.rest();
  }

  /**
   * Waits until the indicator has settled the app's notifier item (see itemSettled), and
   * answers true, or false if it dropped the item instead.
   * @param {GroupProcess} app
   */
  async itemSettled(app) {
    const state = await pollWhile(app, async () => {
      const now = await this.eval(`zuTests.itemSettled(${app.pid})`);
      return now !== 'pending' && now;
    }, { timeout: 15_000, interval: 100, message: 'the indicator to settle the app\'s notifier item' });
    return state === 'settled';
  }

  /**
   * Presses and releases each named key in turn, as from a keyboard (Down, Return…).
   * @param {...string} names
   */
  keys(...names) {
    return this.eval(`zuTests.keys(${JSON.stringify(names)})`);
  }

  /**
   * Whether the app's main window (decorated) is on screen.
   * @param {GroupProcess} app
   */
  async mainShown(app) {
    return (await this.windows(app)).some((w) => w.decorated && w.title === title && w.shown);
  }

  /**
   * A left click where the last click was, the button held `hold` ms, the pointer left there.
   * @param {number} hold
   */
  async slowClick(hold) {
    await this.move(.../** @type {[number, number]} */ (this.lastAt));
    await this.eval('zuTests.button(1, true)');
    await sleep(hold);
    await this.eval('zuTests.button(1, false)');
  }

  /**
   * Moves the pointer without clicking.
   * @param {number} px
   * @param {number} py
   */
  move(px, py) {
    return this.pointer(px, py, 1, 0);
  }

  rest() {
    return this.move(Math.round(this.width * 0.3), Math.round(this.info.panelHeight / this.scale / 2));
  }

  /**
   * Another program's window (xmessage through XWayland, where the shell honours its asked
   * position) at the left of the work area; answers its frame rectangle and the process.
   */
  async otherWindow() {
    const s = this.scale;
    const geometry = `${600 * s}x${400 * s}+${Math.round((this.width / 8) * s)}+${Math.round((this.height / 3) * s)}`;
    const other = startInSession(this.session, 'xmessage', ['-geometry', geometry, 'another program']);
    // xmessage names no process id on its window: found by its class
    const [window] = await pollWhile(
      other,
      async () => {
        const shown = (await this.eval("zuTests.windows('Xmessage')")).filter((w) => w.shown && w.width >= 300 * s);
        return shown.length && shown;
      },
      { timeout: 10_000, message: "another program's window on screen" },
    );
    return { ...whole(this.logical(window)), process: other };
  }

  async workArea() {
    return this.logical(await this.eval('zuTests.workArea()'));
  }

  /** The top bar; the tray host's start and stop leave it where it is. */
  async panel() {
    return this.logical(await this.eval('zuTests.panel()'));
  }

  /**
   * Every window of the app as the window manager has it: { title, x, y, width, height (its
   * frame), decorated, minimized, shown, focused, above, maximized, type, wmClass, x11,
   * description }.
   * @param {GroupProcess} app
   * @returns {Promise<any[]>}
   */
  async windows(app) {
    return (await this.eval(`zuTests.windows(${app.pid})`)).map((w) => this.logical(w));
  }

  /**
   * The popover (the app's undecorated window titled as the app) while it shows, else null.
   * @param {GroupProcess} app
   */
  async popover(app) {
    if (!app.running) throw new Error(`the app exited: ${JSON.stringify(app.exit)}\n${app.stderr}`);
    const popovers = (await this.windows(app)).filter((w) => w.title === title && !w.decorated && w.shown);
    if (popovers.length > 1) throw fatal(`two popovers: ${JSON.stringify(popovers)}`);
    return popovers[0] ? whole(popovers[0]) : null;
  }

  /**
   * The app's icon as the indicator extension drew it in the top bar: the drawn pixels inside
   * the indicator's button (the button itself has padding around them), with `protocol` and
   * the `button`; null while it has none, and always on stock GNOME, which shows no tray
   * icons. While the item's menu is open the button shows its highlight, a grey pill (34×26
   * here), which then counts as drawn.
   * @param {GroupProcess} app
   */
  async icon(app) {
    if (!this.appindicator) return null;
    const found = await this.eval(`zuTests.indicators(${app.pid})`);
    if (found.length > 1) throw fatal(`more than one icon of the app: ${JSON.stringify(found)}`);
    if (!found.length) return null;
    const button = whole(this.logical(found[0]));
    // an icon's size each way, and the same in two pictures in a row: a fresh icon showed
    // here as its top half (16×8) in the first one
    const [drawn, again] = [drawnBox(await this.capture(button)), drawnBox(await this.capture(button))];
    /** @param {number} n */
    const sized = (n) => n >= 8 && n <= 48;
    const complete = drawn && drawn.count >= 30 && sized(drawn.width) && sized(drawn.height);
    const same =
      complete && again && /** @type {const} */ (['x', 'y', 'width', 'height', 'count']).every((k) => drawn[k] === again[k]);
    return same ? { ...drawn, protocol: found[0].protocol, button } : null;
  }

  /** Whether one of the top bar's menus (an indicator's menu among them) is open. */
  menuOpen() {
    return this.eval('zuTests.menuOpen()');
  }

  /** The notifications the shell holds: { source, title, body, urgency, banner } each. */
  notifications() {
    return this.eval('zuTests.notifications()');
  }

  async close() {
    // the app and the helpers first, the shell, then the bus and the folders
    for (const child of [...this.session.procs].reverse()) await child.stop();
    await stopSession(this.session);
    removeXLocks(this.shell);
  }
}

/** The tray host: the AppIndicator extension, enabled and disabled through the shell. */
class IndicatorHost {
  /** @param {GnomeScreen} screenOf */
  constructor(screenOf) {
    this.screen = screenOf;
  }

  /** @param {boolean} on */
  async toggle(on) {
    const { session, shell } = this.screen;
    const method = `org.gnome.Shell.Extensions.${on ? 'Enable' : 'Disable'}Extension`;
    const reply = await busCall(session, 'org.gnome.Shell', '/org/gnome/Shell', method, variantString(indicatorUuid));
    if (!reply.includes('true')) throw new Error(`${method} ${indicatorUuid} answered ${reply.trim()}`);
    // its StatusNotifierWatcher comes and goes with it
    await pollWhile(shell, async () => (await nameOwned(session, watcherName)) === on, {
      timeout: 10_000,
      message: `the indicator extension's ${watcherName} to ${on ? 'come' : 'go'}`,
    });
  }

  start() {
    return this.toggle(true);
  }

  stop() {
    return this.toggle(false);
  }
}

/** Stock GNOME has no tray host to start or stop. */
const noHost = { start: async () => {}, stop: async () => {} };

// ---- starting it ----

/**
 * The X displays the shell took (public and its own), named by the lock files holding its pid.
 * @param {GroupProcess} shell
 */
function removeXLocks(shell) {
  for (let n = 0; n < 256; n++) {
    const lock = `/tmp/.X${n}-lock`;
    let pid;
    try {
      pid = Number(readFileSync(lock, 'latin1').trim());
    } catch {
      continue;
    }
    if (pid !== shell.pid) continue;
    rmSync(lock, { force: true });
    rmSync(`/tmp/.X11-unix/X${n}`, { force: true });
  }
}

/** XWayland's socket folder must exist, world-writable and sticky, or the shell has no X. */
function ensureX11Folder() {
  const dir = '/tmp/.X11-unix';
  if (!existsSync(dir)) mkdirSync(dir);
  if ((statSync(dir).mode & 0o7777) !== 0o1777) chmodSync(dir, 0o1777);
}

/**
 * A private system bus, started in the session: no services, so that any look-up fails at once.
 * @param {Session} session
 */
async function startSystemBus(session) {
  const config = join(session.dir, 'system-bus.conf');
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=${join(session.dir, 'system_bus_socket')}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  const bus = startInSession(session, 'dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1']);
  const address = await pollWhile(bus, () => bus.stdout.match(/^unix:\S+/m)?.[0], {
    timeout: 10_000,
    message: 'the system bus to give its address',
  });
  return address;
}

/**
 * Mutter's monitor configuration: the virtual monitor (as the shell names it) at `scale`.
 * @param {number} width
 * @param {number} height
 * @param {number} scale
 */
const monitorsXml = (width, height, scale) => `<monitors version="2">
  <configuration>
    <logicalmonitor>
      <x>0</x>
      <y>0</y>
      <scale>${scale}</scale>
      <primary>yes</primary>
      <monitor>
        <monitorspec>
          <connector>Meta-0</connector>
          <vendor>MetaVendor</vendor>
          <product>MetaVirtualMonitor</product>
          <serial>0x00</serial>
        </monitorspec>
        <mode>
          <width>${width}</width>
          <height>${height}</height>
          <rate>60.000</rate>
        </mode>
      </monitor>
    </logicalmonitor>
  </configuration>
</monitors>
`;

// In the namespace: tmpfs over /run/systemd and /run/dbus where they exist, then the shell.
const shellScript = `set -e
for dir in /run/systemd /run/dbus; do
  if [ -d "$dir" ]; then mount -t tmpfs -o mode=755 tmpfs "$dir"; fi
done
exec gnome-shell "$@"`;

/**
 * Opens GNOME Shell in a fresh session; answers { screen, panel } with the tray host (the
 * AppIndicator extension) not yet started. `scale` is the monitor's scaling factor; the top
 * bar is always at the top (`edge` may only be 'top'); `env` goes into the shell's
 * environment only (G_MESSAGES_DEBUG, say).
 * @param {{ appindicator?: boolean, scale?: number, edge?: Edge, env?: NodeJS.ProcessEnv }} [options]
 */
export async function openGnome({ appindicator = true, scale = 1, edge = 'top', env: shellEnv = {} } = {}) {
  if (edge !== 'top') throw new Error(`GNOME's top bar is at the top, not at the ${edge}`);
  if (![1, 2].includes(scale)) throw new Error(`scale ${scale}: only 1 and 2 are supported`);
  ensureX11Folder();
  const session = await startSession({ display: '' });
  /** @type {GroupProcess | null} */
  let shell = null;
  try {
    const { paths } = session;
    const extensionDir = join(paths.XDG_DATA_HOME, 'gnome-shell/extensions', testsUuid);
    mkdirSync(extensionDir, { recursive: true });
    const metadata = { uuid: testsUuid, name: 'ZU desktop tests', description: 'The desktop suite’s access', 'shell-version': ['43'] };
    writeFileSync(join(extensionDir, 'metadata.json'), JSON.stringify(metadata));
    writeFileSync(join(extensionDir, 'extension.js'), testsExtension);
    // the shell warns once per user that it has no screen lock without GDM: as shown already
    writeFileSync(join(paths.XDG_DATA_HOME, 'gnome-shell/lock-warning-shown'), '');
    const settings = join(paths.XDG_CONFIG_HOME, 'glib-2.0/settings');
    mkdirSync(settings, { recursive: true });
    writeFileSync(join(settings, 'keyfile'), settingsKeyfile([testsUuid]));

    // the virtual monitor: 1920×1080 logical pixels, at scale 2 twice as many device pixels
    const [width, height] = [screen.width * scale, screen.height * scale];
    if (scale !== 1) writeFileSync(join(paths.XDG_CONFIG_HOME, 'monitors.xml'), monitorsXml(width, height, scale));

    const systemBus = await startSystemBus(session);
    const monitor = `${width}x${height}`;
    /** @type {NodeJS.ProcessEnv} */
    const env = { ...session.env, GSETTINGS_BACKEND: 'keyfile', DBUS_SYSTEM_BUS_ADDRESS: systemBus, XDG_SESSION_TYPE: 'wayland', ...shellEnv };
    delete env.DISPLAY;
    const args = ['--headless', '--wayland', '--virtual-monitor', monitor];
    shell = new GroupProcess('unshare', ['--mount', 'sh', '-c', shellScript, 'gnome-shell', ...args], {
      env,
      cwd: paths.HOME,
    });
    shell.command = 'gnome-shell';
    session.procs.push(shell);
    const info = await pollWhile(shell, () => shellEval(session, 'zuTests.ready()'), {
      timeout: 30_000,
      message: 'GNOME Shell to start up (its Eval answering, the session on the desktop)',
    });
    if (info.scale !== scale || info.monitor.width !== width) {
      throw new Error(`the shell's monitor is ${JSON.stringify(info.monitor)} at scale ${info.scale}, not ${monitor} at ${scale}`);
    }
    info.panelHeight = (await shellEval(session, 'zuTests.panel()')).height;
    copyFileSync(info.xauthority, join(paths.HOME, '.Xauthority'));
    // what the session of a GNOME user has, for everything started in it from now on (the app)
    Object.assign(session.env, {
      DISPLAY: info.display,
      XAUTHORITY: info.xauthority,
      WAYLAND_DISPLAY: info.wayland,
      XDG_CURRENT_DESKTOP: 'GNOME',
      XDG_SESSION_DESKTOP: 'gnome',
      XDG_SESSION_TYPE: 'wayland',
    });
    // org.freedesktop.Notifications, which the shell's helper owns and passes on to the shell;
    // and the settings daemon's XSETTINGS, which tell GTK programs on XWayland their scale
    const notifications = startInSession(session, 'gjs', ['/usr/share/gnome-shell/org.gnome.Shell.Notifications']);
    const xsettings = startInSession(session, '/usr/libexec/gsd-xsettings', [], { env: { GSETTINGS_BACKEND: 'keyfile' } });
    await pollWhile(notifications, () => nameOwned(session, 'org.freedesktop.Notifications'), {
      timeout: 10_000,
      message: 'the shell’s notification service on the bus',
    });
    await pollWhile(xsettings, () => nameOwned(session, 'org.gnome.SettingsDaemon.XSettings'), {
      timeout: 10_000,
      message: 'the settings daemon’s XSETTINGS on the bus',
    });
    const on = new GnomeScreen(session, shell, { appindicator, info });
    await on.rest();
    return { screen: on, panel: appindicator ? new IndicatorHost(on) : noHost };
  } catch (error) {
    for (const child of [...session.procs].reverse()) await child.stop();
    await stopSession(session);
    if (shell) removeXLocks(shell);
    throw error;
  }
}
