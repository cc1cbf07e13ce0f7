// Real panels, as the users of other desktops have them, each hosting the app's tray icon:
// trayer (an XEmbed system tray), xfce4-panel with its status tray (StatusNotifierItems and
// XEmbed icons; its settings come from xfconfd on the session bus), lxqt-panel with only its
// status-notifier plugin, and swaybar in a headless sway (Wayland; its own notifier watcher).
// Each host is opened on a screen that gives the same few things for X11 and for sway: its
// pixels, a pointer, the work area, the panel's rectangle and the popover's.
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  busCall,
  click,
  fatal,
  launch,
  nameOwned,
  poll,
  registeredItems,
  properties,
  run,
  screen,
  sleep,
  startInSession,
  startSession,
  stopSession,
  unprivilegedUser,
  windowInfo,
  windowsOf,
  x,
} from './harness.mjs';
import { WaylandPointer } from './wayland_pointer.mjs';
import { openGnome } from './gnome.mjs';
import { mateHosts } from './mate.mjs';
import { plasmaHosts } from './plasma.mjs';

/**
 * @typedef {import('./harness.mjs').Desktop} Desktop
 * @typedef {import('./harness.mjs').XDesktop} XDesktop
 * @typedef {import('./harness.mjs').Session} Session
 * @typedef {import('./harness.mjs').GroupProcess} GroupProcess
 * @typedef {import('./harness.mjs').RunOptions} RunOptions
 * @typedef {[number, number, number]} Rgb
 * @typedef {{ x: number, y: number, width: number, height: number }} Rect
 * @typedef {Rect & { rgb: Buffer }} Shot a screen area's pixels, 3 bytes a pixel, at screen offsets
 * @typedef {'bottom' | 'top'} Edge
 * @typedef {'XEmbed' | 'StatusNotifierItem'} Protocol
 * @typedef {Rect & { protocol: Protocol }} Icon the app's icon as a panel shows it
 * @typedef {{ type: string, name: string, rect: Rect }} View a window of the app that the compositor manages
 */

/**
 * What every screen gives, whichever host it shows: see the hosts below.
 * @typedef {object} ScreenBase
 * @property {Session} session
 * @property {(args: string[]) => GroupProcess} launch
 * @property {() => Promise<void>} close
 * @property {(rect?: Rect, options?: { scale?: number }) => Promise<Shot>} capture
 * @property {() => Promise<string[]>} items
 * @property {() => Promise<Rect | null>} panel
 * @property {() => Promise<Rect>} workArea
 * @property {(app: GroupProcess, panel: Rect) => Promise<Icon | null>} icon
 * @property {(app: GroupProcess) => Promise<Rect | null>} popover
 * @property {(px: number, py: number, button?: 1 | 2 | 3) => Promise<unknown>} click
 * @property {(hold: number) => Promise<void>} slowClick
 * @property {() => Promise<Rect & { process: GroupProcess }>} otherWindow
 * @property {(px: number, py: number) => Promise<void>} [doubleClick] where a host's `openClick` is 'double'
 *
 * A screen where the suite can type (X11, and GNOME through the shell) and see the main window.
 * @typedef {ScreenBase & {
 *   kind: 'X11' | 'GNOME',
 *   keys(...names: string[]): Promise<unknown>,
 *   mainShown(app: GroupProcess): Promise<boolean>,
 *   views?: undefined,
 * }} KeyedScreen
 *
 * A Wayland compositor's screen, which tells the windows it manages.
 * @typedef {ScreenBase & {
 *   kind: 'Wayland',
 *   keys?: undefined,
 *   mainShown?: undefined,
 *   views(app: GroupProcess): Promise<View[]>,
 * }} WaylandScreen
 *
 * @typedef {KeyedScreen | WaylandScreen} HostScreen
 * @typedef {{ start(): Promise<void>, stop(): Promise<void> }} HostPanel a panel or tray host, not yet started
 */

export const panelSize = 30;
/** The colour sway paints behind everything, so that whatever else shows stands out. */
/** @type {Rgb} */
const swayBackground = [0x3a, 0x6e, 0xa5];

// ---- pixels ----

/**
 * A screen area's pixels: { x, y, width, height, rgb } with 3 bytes a pixel, at screen offsets.
 * @param {Rect} rect
 * @param {Buffer} rgb
 * @returns {Shot}
 */
function image(rect, rgb) {
  if (rgb.length !== rect.width * rect.height * 3) {
    throw new Error(`${rgb.length} bytes for a ${rect.width}×${rect.height} capture`);
  }
  return { ...rect, rgb };
}

/**
 * @param {Shot} shot
 * @param {number} px
 * @param {number} py
 */
const colourAt = (shot, px, py) => {
  const i = ((py - shot.y) * shot.width + (px - shot.x)) * 3;
  return /** @type {Rgb} */ ([shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]]);
};
/**
 * @param {Rgb} a
 * @param {Rgb} b
 * @param {number} tolerance
 */
const near = (a, b, tolerance) => a.every((v, i) => Math.abs(v - /** @type {number} */ (b[i])) <= tolerance);

/**
 * The colour most pixels of a capture have.
 * @param {Shot} shot
 * @returns {Rgb}
 */
function commonest(shot) {
  /** @type {Map<number, number>} */
  const counts = new Map();
  for (let i = 0; i < shot.rgb.length; i += 3) {
    const key =
      (/** @type {number} */ (shot.rgb[i]) << 16) | (/** @type {number} */ (shot.rgb[i + 1]) << 8) | /** @type {number} */ (shot.rgb[i + 2]);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const [key] = [...counts].reduce((best, entry) => (entry[1] > best[1] ? entry : best));
  return [key >> 16, (key >> 8) & 0xff, key & 0xff];
}

/**
 * The part of a capture inside `rect` (screen offsets), as a capture of its own.
 * @param {Shot} shot
 * @param {Rect} rect
 */
function cropped(shot, rect) {
  const left = Math.max(shot.x, Math.round(rect.x));
  const top = Math.max(shot.y, Math.round(rect.y));
  const right = Math.min(shot.x + shot.width, Math.round(rect.x + rect.width));
  const bottom = Math.min(shot.y + shot.height, Math.round(rect.y + rect.height));
  if (right <= left || bottom <= top) throw new Error(`${describe(rect)} is not inside the capture ${describe(shot)}`);
  const rgb = Buffer.alloc((right - left) * (bottom - top) * 3);
  for (let py = top; py < bottom; py++) {
    const from = ((py - shot.y) * shot.width + (left - shot.x)) * 3;
    shot.rgb.copy(rgb, (py - top) * (right - left) * 3, from, from + (right - left) * 3);
  }
  return image({ x: left, y: top, width: right - left, height: bottom - top }, rgb);
}

/**
 * WCAG's relative luminance of an sRGB colour.
 * @param {Rgb} rgb
 */
function luminance(rgb) {
  const [r, g, b] = /** @type {Rgb} */ (rgb.map((c) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  }));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/**
 * WCAG's contrast ratio of two colours, 1 to 21.
 * @param {Rgb} a
 * @param {Rgb} b
 */
export function contrastRatio(a, b) {
  const [lighter, darker] = /** @type {[number, number]} */ ([luminance(a), luminance(b)].sort((p, q) => q - p));
  return (lighter + 0.05) / (darker + 0.05);
}

/**
 * The colours of a tray icon as a host drew it: `bar`, the commonest colour of the bar's
 * rectangle, and `icon`, the commonest colour among the pixels of the icon's rectangle that
 * differ from the bar's by more than 16 on some channel (its fill, not the anti-aliased edge
 * between the two), or null when it shows none.
 * @param {Shot} shot
 * @param {Rect} iconRect
 * @param {Rect} panelRect
 * @returns {{ bar: Rgb, icon: Rgb | null }}
 */
export function iconColours(shot, iconRect, panelRect) {
  const bar = commonest(cropped(shot, panelRect));
  const area = cropped(shot, iconRect);
  /** @type {Map<number, number>} */
  const counts = new Map();
  for (let i = 0; i < area.rgb.length; i += 3) {
    const rgb = /** @type {Rgb} */ ([area.rgb[i], area.rgb[i + 1], area.rgb[i + 2]]);
    if (near(rgb, bar, 16)) continue;
    const key = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  if (!counts.size) return { bar, icon: null };
  const [key] = [...counts].reduce((best, entry) => (entry[1] > best[1] ? entry : best));
  return { bar, icon: [key >> 16, (key >> 8) & 0xff, key & 0xff] };
}

/**
 * The contrast ratio (WCAG) of a tray icon against its bar in a capture: of the icon's most
 * common colour apart from the bar's to the bar's commonest colour (see iconColours); 1 when
 * the icon shows nothing but the bar's colour.
 * @param {Shot} shot
 * @param {Rect} iconRect
 * @param {Rect} panelRect
 */
export function iconContrast(shot, iconRect, panelRect) {
  const { bar, icon } = iconColours(shot, iconRect, panelRect);
  return icon ? contrastRatio(icon, bar) : 1;
}

/**
 * The bounding box of the pixels of a capture for which `pick(px, py)` holds, with their
 * count; null if none. With `borders`, a row where most pixels are picked does not count (a
 * horizontal panel's border line); with `least`, only pixels whose row and column both hold
 * that many picked ones count (a window's area, not a pointer's arrow beside it).
 * @param {Shot} shot
 * @param {(px: number, py: number) => boolean} pick
 * @param {{ borders?: boolean, least?: number }} [options]
 * @returns {(Rect & { count: number }) | null}
 */
function boxWhere(shot, pick, { borders = false, least = 1 } = {}) {
  const picked = [];
  const [rows, columns] = [new Array(shot.height).fill(0), new Array(shot.width).fill(0)];
  for (let py = shot.y; py < shot.y + shot.height; py++) {
    const row = [];
    for (let px = shot.x; px < shot.x + shot.width; px++) if (pick(px, py)) row.push(px);
    if (borders && row.length > shot.width / 2) continue;
    for (const px of row) {
      picked.push([px, py]);
      rows[py - shot.y]++;
      columns[px - shot.x]++;
    }
  }
  let [left, top, right, bottom, count] = [Infinity, Infinity, -Infinity, -Infinity, 0];
  for (const [px, py] of picked) {
    if (rows[py - shot.y] < least || columns[px - shot.x] < least) continue;
    [left, top, right, bottom] = [Math.min(left, px), Math.min(top, py), Math.max(right, px), Math.max(bottom, py)];
    count++;
  }
  return count ? { x: left, y: top, width: right - left + 1, height: bottom - top + 1, count } : null;
}

/**
 * Where a capture shows something other than `background`, outside the rectangles of `skip`.
 * @param {Shot} shot
 * @param {Rgb} background
 * @param {{ tolerance?: number, skip?: Rect[], borders?: boolean, least?: number }} [options] the rest as for boxWhere
 */
function boxOfOthers(shot, background, { tolerance = 40, skip = [], ...options } = {}) {
  /**
   * @param {number} px
   * @param {number} py
   */
  const other = (px, py) =>
    !near(colourAt(shot, px, py), background, tolerance) && !skip.some((r) => contains(r, px, py));
  return boxWhere(shot, other, options);
}

/**
 * Where two captures of the same area differ.
 * @param {Shot} before
 * @param {Shot} after
 */
export const changedBox = (before, after) =>
  boxWhere(after, (px, py) => !near(colourAt(before, px, py), colourAt(after, px, py), 0));

/**
 * @param {Rect} r
 * @param {number} px
 * @param {number} py
 */
export const contains = (r, px, py) => px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;
/**
 * @param {Rect} a
 * @param {Rect} b
 */
export const overlaps = (a, b) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
/**
 * @param {Rect} r
 * @returns {[number, number]}
 */
export const centre = (r) => [r.x + Math.floor(r.width / 2), r.y + Math.floor(r.height / 2)];
/** @param {Rect | null | undefined} r */
export const describe = (r) => (r ? `${r.x},${r.y} ${r.width}×${r.height}` : 'none');

/**
 * Where in a panel its tray shows: the panel's right half (every host here puts it at the right).
 * @param {Rect} panel
 */
const trayArea = (panel) => ({ ...panel, x: panel.x + panel.width / 2, width: panel.width / 2 });

/**
 * The icon a StatusNotifierItem host drew: the other pixels in the panel's tray area, on the
 * panel's own colour, if they make an icon's size (8 to 48 px each way, 30 pixels or more).
 * @param {Shot} shot
 */
function drawnIcon(shot) {
  const box = boxOfOthers(shot, commonest(shot), { borders: true });
  /** @param {number} n */
  const sized = (n) => n >= 8 && n <= 48;
  return box && box.count >= 30 && sized(box.width) && sized(box.height) ? box : null;
}

// ---- the notifier watcher ----

export { nameOwned };

/**
 * Whether the watcher lists an item of the app (items are named after the process that serves them).
 * @param {string[]} items
 * @param {GroupProcess} app
 */
const itemOf = (items, app) => items.some((item) => item.includes(`StatusNotifierItem-${app.pid}-`));

/**
 * A popover that is not found because the app died is no hidden popover: that fails at once.
 * @param {GroupProcess} app
 */
export function alive(app) {
  if (!app.running) throw new Error(`the app exited: ${JSON.stringify(app.exit)}\n${app.stderr}`);
}

// ---- X11: a private Xvfb desktop with openbox ----

/**
 * A property of the root window, as xprop prints its value.
 * @param {XDesktop} desktop
 * @param {string} name
 */
async function rootProperty(desktop, name) {
  const line = await x(desktop, 'xprop', ['-root', name]);
  return /not found\.$/m.test(line) ? '' : line.slice(line.indexOf('=') + 1).trim();
}

/**
 * The panel on an X11 desktop: the one window of the dock type that the window manager manages.
 * @param {XDesktop} desktop
 */
async function dockWindow(desktop) {
  const list = await rootProperty(desktop, '_NET_CLIENT_LIST');
  for (const id of list.match(/0x[0-9a-f]+/g) ?? []) {
    const { _NET_WM_WINDOW_TYPE: type } = await properties(desktop, id, ['_NET_WM_WINDOW_TYPE']).catch(
      () => /** @type {{ _NET_WM_WINDOW_TYPE?: undefined }} */ ({}),
    );
    if (type?.includes('_NET_WM_WINDOW_TYPE_DOCK')) {
      const info = await windowInfo(desktop, id);
      if (info.mapState === 'IsViewable') return info;
    }
  }
  return null;
}

/**
 * The app's XEmbed icon once a tray has embedded it (on screen), or null.
 * @param {XDesktop} desktop
 * @param {GroupProcess} app
 */
async function embeddedIcon(desktop, app) {
  const search = ['search', '--all', '--pid', String(app.pid), '--classname', '^zu-node$'];
  const found = await x(desktop, 'xdotool', search).catch((error) => (error.code === 1 ? '' : Promise.reject(error)));
  for (const id of found.split('\n').filter(Boolean)) {
    const info = await windowInfo(desktop, id).catch(() => null);
    if (info?.mapState === 'IsViewable') return info;
  }
  return null;
}

/**
 * What every screen shares: the session (its folders and bus) that the panel and the app run
 * in, and the notifier item as a panel shows it.
 * @template {'X11' | 'Wayland'} K
 */
class Screen {
  /**
   * @param {Session} session
   * @param {K} kind
   */
  constructor(session, kind) {
    this.session = session;
    this.kind = kind;
  }

  /** The items the notifier watcher on the session's bus has registered. */
  items() {
    return registeredItems(this.session);
  }

  /**
   * The app's notifier item as the panel drew it: registered, and its pixels in the tray area.
   * @this {Screen<K> & { capture(rect: Rect): Promise<Shot> }}
   * @param {GroupProcess} app
   * @param {Rect | null} panel
   * @returns {Promise<Icon | null>}
   */
  async drawnItem(app, panel) {
    if (!panel || !itemOf(await this.items(), app)) return null;
    const drawn = drawnIcon(await this.capture(trayArea(panel)));
    return drawn && { ...drawn, protocol: 'StatusNotifierItem' };
  }

  /** @param {string[]} args */
  /** The app in this screen's session, with its ZU_BENCH lines (waitPainted waits on them). */
  launch(args) {
    return launch(this.session, 'zu-rozi', args, { bench: true });
  }

  close() {
    return stopSession(this.session);
  }
}

/**
 * A Wayland screen clicked with a virtual pointer of the compositor's (`this.pointer`), which
 * goes back to rest (`this.rest`) between clicks, off what the captures look for.
 * @typedef {{ pointer: WaylandPointer, rest: [number, number] }} Pointing
 * @extends {Screen<'Wayland'>}
 */
export class PointerScreen extends Screen {
  /**
   * @this {PointerScreen & Pointing}
   * @param {number} px
   * @param {number} py
   * @param {1 | 2 | 3} [button]
   */
  async click(px, py, button = 1) {
    this.lastAt = [px, py];
    await this.pointer.click(px, py, button);
    await this.pointer.move(...this.rest);
  }

  /**
   * A left click held `hold` ms where the last click was, the pointer moving only afterwards.
   * @this {PointerScreen & Pointing}
   * @param {number} hold
   */
  async slowClick(hold) {
    await this.pointer.move(.../** @type {[number, number]} */ (this.lastAt));
    await this.pointer.button(1, true);
    await sleep(hold);
    await this.pointer.button(1, false);
    await this.pointer.move(...this.rest);
  }
}

/**
 * A rectangle in whole pixels.
 * @param {Rect} rect
 * @returns {Rect}
 */
const whole = ({ x: left, y: top, width, height }) => ({
  x: Math.round(left),
  y: Math.round(top),
  width: Math.round(width),
  height: Math.round(height),
});
const wholeScreen = { x: 0, y: 0, ...screen };

/**
 * An X11 desktop: its pixels (import), xdotool's pointer, the window manager's work area.
 * @extends {Screen<'X11'>}
 */
class X11Screen extends Screen {
  /**
   * @param {XDesktop} desktop
   * @param {Session} session
   */
  constructor(desktop, session) {
    super(session, 'X11');
    this.desktop = desktop;
  }

  /** @param {Rect} [rect] */
  async capture(rect = wholeScreen) {
    const r = whole(rect);
    const crop = ['-crop', `${r.width}x${r.height}+${r.x}+${r.y}`, '+repage', '-depth', '8'];
    return image(r, await x(this.desktop, 'import', ['-window', 'root', ...crop, 'rgb:-'], { encoding: 'buffer' }));
  }

  /**
   * @param {number} px
   * @param {number} py
   * @param {1 | 2 | 3} [button]
   */
  click(px, py, button = 1) {
    return click(this.desktop, px, py, button);
  }

  /**
   * Presses and releases each named key in turn (X key names: Down, Return…).
   * @param {...string} names
   */
  keys(...names) {
    return x(this.desktop, 'xdotool', ['key', '--delay', '50', ...names]);
  }

  /**
   * Whether the app's main window is on screen.
   * @param {GroupProcess} app
   */
  async mainShown(app) {
    alive(app);
    return (await windowsOf(this.desktop, app)).main?.mapState === 'IsViewable';
  }

  /**
   * A left click as a person makes it, the button held `hold` ms, the pointer left where it is.
   * @param {number} hold
   */
  async slowClick(hold) {
    await x(this.desktop, 'xdotool', ['mousedown', '1']);
    await sleep(hold);
    await x(this.desktop, 'xdotool', ['mouseup', '1']);
  }

  /** Another program's window, on screen at the left of the work area; answers its rectangle. */
  async otherWindow() {
    const geometry = `600x400+${Math.round(screen.width / 8)}+${Math.round(screen.height / 3)}`;
    const other = startInSession(this.session, 'xmessage', ['-geometry', geometry, 'another program']);
    return poll(
      async () => {
        if (!other.running) throw new Error(`xmessage exited: ${JSON.stringify(other.exit)}\n${other.stderr}`);
        // xmessage names no process id on its window: found by its class
        const search = ['search', '--onlyvisible', '--classname', '^xmessage$'];
        const ids = await x(this.desktop, 'xdotool', search).catch(() => '');
        for (const id of ids.split('\n').filter(Boolean)) {
          const info = await windowInfo(this.desktop, id);
          if (info.width >= 300) return { ...info, process: other };
        }
        return null;
      },
      { message: "another program's window on screen" },
    );
  }

  async workArea() {
    const values = (await rootProperty(this.desktop, '_NET_WORKAREA')).split(',').map(Number);
    const [ax, ay, width, height] = /** @type {[number, number, number, number]} */ (values);
    return { x: ax, y: ay, width, height };
  }

  panel() {
    return dockWindow(this.desktop);
  }

  /**
   * The popover (the app's undecorated window) while it is on screen, else null.
   * @param {GroupProcess} app
   */
  async popover(app) {
    alive(app);
    const { popover } = await windowsOf(this.desktop, app);
    return popover?.mapState === 'IsViewable' ? popover : null;
  }

  /**
   * The app's icon in the panel: its embedded XEmbed window or its notifier item; never both.
   * @param {GroupProcess} app
   * @param {Rect | null} panel
   * @returns {Promise<Icon | null>}
   */
  async icon(app, panel) {
    const [embedded, item] = [await embeddedIcon(this.desktop, app), await this.drawnItem(app, panel)];
    if (embedded && itemOf(await this.items(), app)) throw fatal('two icons: an XEmbed icon and a notifier item');
    // an icon is in the panel once the panel has put it there: mapped on the way, it may
    // stand anywhere for a moment
    if (embedded && !(panel && contains(panel, ...centre(embedded)))) return null;
    return embedded ? { ...embedded, protocol: 'XEmbed' } : item;
  }
}

/** A panel program in an X11 session, restarted as a whole (its process group) when asked. */
class X11Panel {
  /**
   * @param {Pick<HostScreen, 'session' | 'panel'>} screen
   * @param {string} command
   * @param {string[]} args
   */
  constructor(screen, command, args) {
    this.screen = screen;
    this.command = command;
    this.args = args;
    /** @type {GroupProcess | null} */
    this.process = null;
  }

  async start() {
    this.process = startInSession(this.screen.session, this.command, this.args);
    await poll(
      async () => {
        const { running, exit, stderr } = /** @type {GroupProcess} */ (this.process);
        if (!running) throw new Error(`${this.command} exited: ${JSON.stringify(exit)}\n${stderr}`);
        return this.screen.panel();
      },
      { message: `the ${this.command} panel to come up` },
    );
  }

  async stop() {
    await this.process?.stop();
    this.process = null;
    await poll(async () => !(await this.screen.panel()), { message: `the ${this.command} panel to go` });
  }
}

// ---- the X11 hosts ----

/** @param {Edge} edge */
const xfcePanelConfig = (edge) => `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=${edge === 'top' ? 6 : 8};x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="${panelSize}"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
`;

/** @param {Edge} edge */
const lxqtPanelConfig = (edge) => `[General]
__userfile__=true

[panel1]
plugins=spacer, statusnotifier
position=${edge === 'top' ? 'Top' : 'Bottom'}
desktop=0
panelSize=${panelSize}
iconSize=22
width=100
width-percent=true
hidable=false

[spacer]
type=spacer
expandable=true

[statusnotifier]
alignment=Right
type=statusnotifier
`;

/**
 * A program in the system's library folder for this architecture (/usr/lib/<triplet>/…).
 * @param {string} path
 */
function libexec(path) {
  for (const dir of ['/usr/lib', ...readdirSync('/usr/lib').map((name) => join('/usr/lib', name))]) {
    if (existsSync(join(dir, path))) return join(dir, path);
  }
  throw new Error(`${path} is in no folder of /usr/lib: is its package installed (tools/bootstrap.sh)?`);
}

/**
 * Writes a file under the session's configuration folder.
 * @param {Session} session
 * @param {string} path
 * @param {string} text
 */
function writeConfig(session, path, text) {
  const file = join(session.paths.XDG_CONFIG_HOME, path);
  mkdirSync(join(file, '..'), { recursive: true });
  writeFileSync(file, text);
}

/**
 * Opens an X11 host on the desktop: a session for it, made ready by `prepare`, and its panel.
 * @param {X11Host} host
 * @param {Desktop} desktop
 * @param {Edge} edge
 */
async function openX11(host, desktop, edge) {
  const on = new X11Screen(desktop, await startSession(desktop));
  try {
    await host.prepare?.(on.session, edge);
    return { screen: on, panel: new X11Panel(on, host.command, host.args(edge)) };
  } catch (error) {
    await on.close();
    throw error;
  }
}

/**
 * The hosts: `protocol` is the icon's form there (a host with a notifier watcher gets the
 * notifier item); `open(desktop, edge)` answers { screen, panel } with the panel not yet started;
 * `edges`, where the host's bar can be (bottom and top when not given); `openClick: 'double'`
 * for a host on which a double click, not a single one, activates the item; `lastEntryUp`, how
 * far above the bottom of a menu as it shows its last entry's middle lies (14 when not given).
 * @typedef {object} Host
 * @property {string} name
 * @property {Protocol} protocol
 * @property {(desktop: Desktop, edge: Edge) => Promise<{ screen: HostScreen, panel: HostPanel }>} open
 * @property {Edge[]} [edges]
 * @property {'double'} [openClick]
 * @property {boolean} [barClickAway] false where a press on the bar reaches no client
 * @property {number} [itemSettles] how long (ms) the host may still drop a new item
 * @property {number} [lastEntryUp]
 * @property {number} [scale] the screen's scale, where it is not 1
 * @property {boolean} [submenuOpensUnchosen] whether a submenu opens with nothing in it chosen
 *
 * An X11 host is its panel program, opened by openX11 (`prepare` readies the session first).
 * @typedef {Omit<Host, 'open'> & {
 *   command: string,
 *   args: (edge: Edge) => string[],
 *   prepare?: (session: Session, edge: Edge) => unknown,
 * }} X11Host
 */
/** @type {Host[]} */
export const hosts = /** @satisfies {(Host | X11Host)[]} */ ([
  {
    name: 'trayer',
    protocol: 'XEmbed',
    command: 'trayer',
    // across the whole edge, so that it has an empty part, with the icons at its right end
    args: (edge) => [
      ...['--edge', edge, '--align', 'right', '--widthtype', 'percent', '--width', '100'],
      ...['--height', String(panelSize), '--SetDockType', 'true', '--SetPartialStrut', 'true'],
      ...['--transparent', 'true', '--alpha', '0', '--tint', '0x303030', '--iconspacing', '4'],
    ],
  },
  {
    name: 'xfce4-panel',
    protocol: 'StatusNotifierItem',
    command: 'xfce4-panel',
    args: () => ['--disable-wm-check'],
    async prepare(session, edge) {
      writeConfig(session, 'xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml', xfcePanelConfig(edge));
      // the panel reads its settings from xfconfd on the session bus, which no bus here starts by itself
      const xfconfd = startInSession(session, libexec('xfce4/xfconf/xfconfd'));
      await poll(() => nameOwned(session, 'org.xfce.Xfconf'), { message: `xfconfd on the bus (${xfconfd.stderr})` });
    },
  },
  {
    name: 'lxqt-panel',
    protocol: 'StatusNotifierItem',
    command: 'lxqt-panel',
    args: () => [],
    prepare: (session, edge) => writeConfig(session, 'lxqt/panel.conf', lxqtPanelConfig(edge)),
  },
  {
    name: 'swaybar',
    protocol: 'StatusNotifierItem',
    open: (desktop, edge) => openSway(edge),
  },
  // the same at scale 2 (a HiDPI screen): the output has twice the pixels each way, and
  // everything else is measured in its logical pixels as on any other host
  {
    name: 'swaybar-scale-2',
    protocol: 'StatusNotifierItem',
    scale: 2,
    edges: ['bottom'],
    open: (desktop, edge) => openSway(edge, 2),
  },
  // GNOME Shell's top bar, with the AppIndicator extension as the tray host: the bar is at the
  // top only, and a left click opens the item's menu; a double click sends Activate
  {
    name: 'gnome-shell',
    protocol: 'StatusNotifierItem',
    edges: ['top'],
    openClick: 'double',
    // a press on the shell's own bar reaches no client and moves no focus: the app cannot
    // know of it (the README says so)
    barClickAway: false,
    // the extension sometimes drops an item a second after showing it, when the item
    // registered itself as the extension looked for items on the bus; the app registers again
    itemSettles: 4000,
    // the middle of its menu's last entry above the bottom of what the menu changes on screen
    lastEntryUp: 32,
    open: (desktop, edge) => openGnome({ edge }),
  },
  ...mateHosts,
  ...plasmaHosts,
]).map((host) => ({ open: (desktop, edge) => openX11(/** @type {X11Host} */ (host), desktop, edge), ...host }));

// what the hosts of their own modules (mate.mjs, plasma.mjs) build on; they import them once
// a host opens, as this module imports theirs
export { libexec, Screen, X11Panel, X11Screen };

// ---- Wayland: a headless sway with swaybar ----


/** @param {Rgb} rgb */
const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;

/**
 * sway's configuration: one output of 1920×1080 logical pixels at `scale`, XWayland, and the bar at `edge` when `bar`.
 * @param {string} runtime
 * @param {Edge} edge
 * @param {boolean} bar
 * @param {number} [scale]
 */
const swayConfig = (runtime, edge, bar, scale = 1) => `output * bg ${hex(swayBackground)} solid_color
output HEADLESS-1 mode ${screen.width * scale}x${screen.height * scale} scale ${scale}
xwayland enable
exec printenv DISPLAY > ${runtime}/display
${
  bar
    ? `bar {
  position ${edge}
  height ${panelSize}
  tray_output *
  tray_padding 4
}`
    : ''
}
`;

/**
 * A PPM image (P6, 8 bits) into a capture at `rect`'s offset.
 * @param {Buffer} buffer
 * @param {Rect} rect
 */
function fromPpm(buffer, rect) {
  const header = buffer.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error('grim gave no PPM image');
  return image({ ...rect, width: Number(header[1]), height: Number(header[2]) }, buffer.subarray(header[0].length));
}

/**
 * A node of sway's tree (swaymsg -t get_tree), with what is read of it here.
 * @typedef {{ type: string, name: string, pid?: number, rect: Rect, nodes?: SwayNode[], floating_nodes?: SwayNode[] }} SwayNode
 */

/** A headless sway: its output's pixels (grim), a virtual pointer, its tree. */
class SwayScreen extends PointerScreen {
  /**
   * @param {Session} session
   * @param {WaylandPointer} pointer
   * @param {string} config the path of sway's configuration
   * @param {Edge} edge
   * @param {number} [scale]
   */
  constructor(session, pointer, config, edge, scale = 1) {
    super(session, 'Wayland');
    this.pointer = pointer;
    this.config = config;
    this.scale = scale;
    /** @type {Set<Rect>} other programs' windows, which the popover's search leaves out */
    this.others = new Set();
    // sway draws the pointer into its output: between clicks it rests at the bar's left end,
    // away from the tray and the popover that the captures look for
    /** @type {[number, number]} */
    this.rest = [2, edge === 'bottom' ? screen.height - panelSize / 2 : panelSize / 2];
  }

  /**
   * @overload
   * @param {string} command
   * @param {readonly string[]} args
   * @param {RunOptions & { encoding: 'buffer' }} options
   * @returns {Promise<Buffer>}
   */
  /**
   * @overload
   * @param {string} command
   * @param {readonly string[]} args
   * @param {RunOptions} [options]
   * @returns {Promise<string>}
   */
  /**
   * Runs a program in the session, as its user; `options` as for run.
   * @param {string} command
   * @param {readonly string[]} args
   * @param {RunOptions} [options]
   * @returns {Promise<string | Buffer>}
   */
  run(command, args, options = {}) {
    return run(command, args, { env: this.session.env, user: this.session.user, ...options });
  }

  /**
   * The pixels of a rectangle in logical pixels, one a logical pixel; with `scale` (the
   * output's), every device pixel, the capture's width and height that many times larger.
   * @param {Rect} [rect]
   * @param {{ scale?: number }} [options]
   */
  async capture(rect = wholeScreen, { scale = 1 } = {}) {
    const r = whole(rect);
    const area = `${r.x},${r.y} ${r.width}x${r.height}`;
    const args = ['-t', 'ppm', '-s', String(scale), '-g', area, '-'];
    return fromPpm(await this.run('grim', args, { encoding: 'buffer' }), r);
  }

  /**
   * Another program's window (through XWayland), floating at the left of the workspace, which
   * the popover's search leaves out while it is there; answers its rectangle.
   */
  async otherWindow() {
    const rect = { x: Math.round(screen.width / 8), y: Math.round(screen.height / 3), width: 600, height: 400 };
    // asking for the size it is to have: a floating window's own configure requests win over
    // the size sway sets, and xmessage's first one may come after it
    const geometry = `${rect.width}x${rect.height}+${rect.x}+${rect.y}`;
    const other = startInSession(this.session, 'xmessage', ['-geometry', geometry, 'another program']);
    await poll(
      async () => {
        if (!other.running) throw new Error(`xmessage exited: ${JSON.stringify(other.exit)}\n${other.stderr}`);
        const views = await this.nodes((node) => node.pid === other.pid && node.type === 'con' && node.rect.width > 0);
        return views.length && views;
      },
      { message: "another program's window in sway's tree" },
    );
    const place = `floating enable, resize set ${rect.width} ${rect.height}, move position ${rect.x} ${rect.y}`;
    await this.run('swaymsg', [`[pid=${other.pid}]`, place]);
    // What the window holds to once sway has floated it: sway sends the size it set, and the
    // window may still answer with a configure of its own that sway takes for a floating one;
    // the size and place are set again on what the tree says, until the window keeps them.
    let seen = 'nothing';
    const placed = await poll(
      async () => {
        const [now] = await this.nodes((node) => node.pid === other.pid);
        seen = now ? `${now.type} ${describe(now.rect)}` : 'no window';
        if (!now) return false;
        if (now.type === 'floating_con' && Math.abs(now.rect.width - rect.width) <= 10) return now.rect;
        await this.run('swaymsg', [`[pid=${other.pid}]`, place]);
        return false;
      },
      { interval: 250, message: "another program's window floating where it was put" },
    ).catch((error) => {
      /** @type {Error} */ (error).message += `; last seen in sway's tree: ${seen}`;
      throw error;
    });
    // its frame and title bar included
    const covered = { x: placed.x - 4, y: placed.y - 40, width: placed.width + 8, height: placed.height + 48 };
    this.others.add(covered);
    other.exited.then(() => this.others.delete(covered));
    // drawn there: sway reports the move before the next frame shows it, and what a loaded
    // one still draws where the window was tiled would be taken for the popover
    await poll(async () => !(await this.drawnBox()), {
      interval: 250,
      message: "the screen to show only the panel and the other program's window where it was put",
    });
    return { ...placed, process: other };
  }

  /**
   * The nodes of sway's tree (outputs, workspaces, windows) that `keep` picks.
   * @param {(node: SwayNode) => boolean} keep
   */
  async nodes(keep) {
    /** @type {SwayNode[]} */
    const found = [];
    /** @param {SwayNode} node */
    const walk = (node) => {
      if (keep(node)) found.push(node);
      [...(node.nodes ?? []), ...(node.floating_nodes ?? [])].forEach(walk);
    };
    walk(JSON.parse(await this.run('swaymsg', ['-r', '-t', 'get_tree'])));
    return found;
  }

  /** The usable area of the output: its workspace's rectangle, which leaves out the bar. */
  async workArea() {
    const [workspace] = await this.nodes((node) => node.type === 'workspace' && node.name !== '__i3_scratch');
    return /** @type {SwayNode} */ (workspace).rect;
  }

  /** The bar: what the work area leaves of the output at the top or bottom. */
  async panel() {
    const area = await this.workArea();
    if (area.height >= screen.height) return null;
    const bottom = area.y + area.height;
    if (area.y > 0) return { ...wholeScreen, height: area.y };
    return { ...wholeScreen, y: bottom, height: screen.height - bottom };
  }

  /**
   * The app's windows that sway manages (and frames): a popover should be none of them.
   * @param {GroupProcess} app
   */
  views(app) {
    return this.nodes((node) => node.pid === app.pid && (node.type === 'con' || node.type === 'floating_con'));
  }

  /**
   * The popover as it shows: whatever large is drawn over sway's background, away from the bar.
   * @param {GroupProcess} app
   */
  async popover(app) {
    alive(app);
    return this.drawnBox();
  }

  /** The box of what the screen shows besides the background, the panel and the others' windows. */
  async drawnBox() {
    const [shot, panel] = [await this.capture(), await this.panel()];
    const skip = [...(panel ? [panel] : []), ...this.others];
    // grim scales a HiDPI output down with the output's edge blended into its last row and column
    if (this.scale !== 1) {
      skip.push({ ...wholeScreen, x: screen.width - 1, width: 1 }, { ...wholeScreen, y: screen.height - 1, height: 1 });
      if (panel) skip.push({ ...wholeScreen, y: panel.y - 1, height: 1 }, { ...wholeScreen, y: panel.y + panel.height, height: 1 });
    }
    return boxOfOthers(shot, swayBackground, { tolerance: 8, skip, least: 40 });
  }

  /**
   * @param {GroupProcess} app
   * @param {Rect | null} panel
   */
  icon(app, panel) {
    return this.drawnItem(app, panel);
  }

  async close() {
    this.pointer?.close();
    await super.close();
  }
}

/** swaybar, which sway starts with each bar of its configuration: started and stopped by reloading it. */
class SwayBar {
  /**
   * @param {SwayScreen} screenOf
   * @param {Edge} edge
   */
  constructor(screenOf, edge) {
    this.screen = screenOf;
    this.edge = edge;
  }

  /** @param {boolean} bar */
  async reload(bar) {
    const runtime = this.screen.session.paths.XDG_RUNTIME_DIR;
    writeFileSync(this.screen.config, swayConfig(runtime, this.edge, bar, this.screen.scale));
    await this.screen.run('swaymsg', ['reload']);
    await poll(async () => Boolean(await this.screen.panel()) === bar, {
      message: `the bar to ${bar ? 'come' : 'go'}`,
    });
  }

  start() {
    return this.reload(true);
  }

  stop() {
    return this.reload(false);
  }
}

/**
 * @param {Edge} edge
 * @param {number} [scale]
 */
async function openSway(edge, scale = 1) {
  // sway will not run as root: then it, and the session it is in, run as nobody
  const user = await unprivilegedUser();
  const session = await startSession({ display: '' }, {}, { user });
  try {
    const runtime = session.paths.XDG_RUNTIME_DIR;
    const config = join(session.dir, 'sway.conf');
    writeFileSync(config, swayConfig(runtime, edge, false, scale));
    const env = { WLR_BACKENDS: 'headless', WLR_RENDERER: 'pixman', WLR_LIBINPUT_NO_DEVICES: '1' };
    const sway = startInSession(session, 'sway', ['-c', config], { env });
    const { ipc, display } = await poll(
      () => {
        if (!sway.running) throw new Error(`sway exited: ${JSON.stringify(sway.exit)}\n${sway.stderr}`);
        const names = readdirSync(runtime);
        const ipc = names.find((name) => name.startsWith('sway-ipc.'));
        const display = names.includes('display') && readFileSync(join(runtime, 'display'), 'utf8').trim();
        return ipc && names.includes('wayland-1') && display && { ipc, display };
      },
      { message: 'sway to open its sockets' },
    );
    Object.assign(session.env, env, { WAYLAND_DISPLAY: 'wayland-1', DISPLAY: display, SWAYSOCK: join(runtime, ipc) });
    const pointer = await WaylandPointer.open(runtime, 'wayland-1', screen);
    const screenOf = new SwayScreen(session, pointer, config, edge, scale);
    return { screen: screenOf, panel: new SwayBar(screenOf, edge) };
  } catch (error) {
    await stopSession(session);
    throw error;
  }
}
