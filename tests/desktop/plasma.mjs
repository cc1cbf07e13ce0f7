// KDE Plasma 5.27 as a tray host, on X11 and on Wayland: kwin, kded5 with its notifier watcher,
// and plasmashell with one panel holding free space and the system tray. What it takes, as
// measured here:
// - plasmashell needs its shell package (org.kde.plasma.desktop, from plasma-desktop) and
//   kactivitymanagerd on the bus; without either it shows nothing ("starting invalid corona",
//   "Aborting shell load: The activity manager daemon (kactivitymanagerd) is not running").
//   The bus starts nothing itself, so kactivitymanagerd is started here, before kded5: kded5
//   runs kconf_update on its first start and waits for it, and one of its scripts
//   (krunnerhistory) waits for the activity manager, so that without it kded5 answers nothing
//   for 30 s.
// - The StatusNotifierWatcher lives in kded5. In a Plasma session (KDE_FULL_SESSION set) kded5
//   loads a dozen modules at start; here it runs without that, loads none by itself, and
//   org.kde.kded5.loadModule("statusnotifierwatcher") loads the watcher alone.
// - kglobalaccel is missing, which kwin and plasmashell only log.
// - The layout is written before the first start (plasma-org.kde.plasma.desktop-appletsrc):
//   the desktop, with a plain colour, and a panel at the bottom (location 4) or the top (3)
//   holding a spacer and the system tray, whose own containment lists the tray's default
//   plasmoids as known and shows none of them, so that the app's item is all the tray shows.
//   The desktop containment keeps its place only with the activity it belongs to, so the
//   activity's id is fixed as well (kactivitymanagerdrc); with another id plasmashell makes a
//   new desktop (folder view and wallpaper) for the activity it finds. The panel is 44 px
//   high, Plasma's default (plasmashellrc).
// - The system tray draws the item itself and pops up the item's dbusmenu as a menu of its
//   own; a left click reaches the app as Activate(x, y) with a point on the icon.
// - Restarting the host is restarting plasmashell; kded5 and its watcher stay.
//
// On X11 (host plasma-x11) the desktop is a private Xvfb display of its own, where kwin_x11
// replaces openbox, so that the other hosts keep theirs. kwin_x11 runs without compositing
// (KWIN_COMPOSE=N): with it, kwin draws every frame with llvmpipe's OpenGL, which the two cores
// here cannot spare. The Breeze panel then draws opaque and light, #eff0f1 with a grey line
// on its desktop side. The panel is a window of the dock type (plasmashell's), which kwin keeps
// out of the work area.
//
// On Wayland (host plasma-wayland), kwin_wayland --virtual draws one 1920×1080 output in
// memory, with XWayland:
// - /usr/bin/kwin_wayland carries a file capability (cap_sys_resource) that no process here may
//   gain, so running it fails with EPERM; a copy of it without the capability runs (as root).
// - Qt programs need Qt's Wayland platform plugin (qtwayland5), else kactivitymanagerd, kded5
//   and plasmashell exit at start ("Could not find the Qt platform plugin \"wayland\"").
// - Pixels come from org.kde.KWin.ScreenShot2 on the session's bus, which writes them into a
//   pipe passed with the call (a small Python client, GLib's D-Bus); it answers only programs
//   that a desktop file allows, unless KWIN_SCREENSHOT_NO_PERMISSION_CHECKS is set, and only
//   with OpenGL compositing (with KWIN_COMPOSE=Q, QPainter, the object is not there), so this
//   kwin renders with llvmpipe.
// - The pointer is KWin's fake-input protocol (org_kde_kwin_fake_input: absolute motion and
//   buttons; KWin has no wlr virtual pointer), which KWin offers only to programs a desktop
//   file allows, unless KWIN_WAYLAND_NO_PERMISSION_CHECKS is set.
// - The app's surfaces are KWin windows: its D-Bus windows runner (/WindowsRunner, Match)
//   finds them by the app's id (zu-rozi) and org.kde.KWin.getWindowInfo answers their
//   geometry, whether KWin frames them and whether they are in the task bar. The popover is a
//   layer surface: frameless and out of the task bar; beside it the app keeps a clear surface
//   over the whole output while the popover shows (its click catcher).
// - The work area is what kwin announces to X clients on XWayland's root window
//   (_NET_WORKAREA); the panel is what it leaves of the output. The panel draws translucent,
//   over the desktop's colour.
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  busCall,
  poll,
  run,
  screen,
  sleep,
  startDesktop,
  startInSession,
  startSession,
  stopDesktop,
  stopSession,
  x,
} from './harness.mjs';
import { message, WaylandPointer } from './wayland_pointer.mjs';

/**
 * @typedef {import('./harness.mjs').Session} Session
 * @typedef {import('./harness.mjs').XDesktop} XDesktop
 * @typedef {import('./harness.mjs').GroupProcess} GroupProcess
 * @typedef {import('./panels.mjs').Edge} Edge
 * @typedef {import('./panels.mjs').Rect} Rect
 * @typedef {import('./panels.mjs').Rgb} Rgb
 */

// panels.mjs lists these hosts and gives the screens they build on: it is imported once a
// host opens, so that either module can be imported first

/** The activity the desktop containment belongs to (any fixed id). */
const activity = '5a1d0c0e-0000-4000-8000-000000000001';
/** Plasma's default panel height. */
const plasmaSize = 44;
/** The desktop's plain colour, the one sway paints behind everything in panels.mjs. */
const desktopColour = [0x3a, 0x6e, 0xa5];

/** @param {Edge} edge */
const appletsrc = (edge) => {
  const location = edge === 'top' ? 3 : 4;
  return `[Containments][1]
activityId=${activity}
formfactor=0
immutability=1
lastScreen=0
location=0
plugin=org.kde.desktopcontainment
wallpaperplugin=org.kde.color

[Containments][1][Wallpaper][org.kde.color][General]
Color=${desktopColour.join(',')}

[Containments][2]
activityId=
formfactor=2
immutability=1
lastScreen=0
location=${location}
plugin=org.kde.panel
wallpaperplugin=org.kde.image

[Containments][2][Applets][3]
immutability=1
plugin=org.kde.plasma.panelspacer

[Containments][2][Applets][4]
immutability=1
plugin=org.kde.plasma.systemtray

[Containments][2][Applets][4][Configuration]
SystrayContainmentId=5

[Containments][2][General]
AppletOrder=3;4

[Containments][5]
activityId=
formfactor=2
immutability=1
lastScreen=0
location=${location}
plugin=org.kde.plasma.private.systemtray
wallpaperplugin=org.kde.image

[Containments][5][General]
extraItems=
knownItems=org.kde.plasma.battery,org.kde.plasma.keyboardlayout,org.kde.plasma.manage-inputmethod,org.kde.plasma.mediacontroller,org.kde.plasma.devicenotifier,org.kde.plasma.clipboard,org.kde.plasma.notifications
`;
};

/** @param {Edge} edge */
const configs = (edge) => ({
  'plasma-org.kde.plasma.desktop-appletsrc': appletsrc(edge),
  plasmashellrc: `[PlasmaViews][Panel 2][Defaults]\nthickness=${plasmaSize}\n`,
  kactivitymanagerdrc: `[activities]\n${activity}=Default\n\n[main]\ncurrentActivity=${activity}\n`,
  // no animations (Plasma's own, and Qt's): the tray shows a new item at once, at its size
  kdeglobals: '[KDE]\nAnimationDurationFactor=0\n',
  // menus without a shadow: what a menu changes on screen ends where the menu does
  breezerc: '[Common]\nShadowSize=ShadowNone\n',
});

/** What a Plasma session tells its programs, the app among them. */
const plasmaEnv = { XDG_CURRENT_DESKTOP: 'KDE', KDE_SESSION_VERSION: '5' };

/**
 * Starts `command` in the session and waits for `ready()`; fails at once if it exits.
 * @param {Session} session
 * @param {string} command
 * @param {string[]} args
 * @param {() => unknown} ready
 * @param {string} message
 * @param {{ env?: NodeJS.ProcessEnv }} [options]
 */
async function startReady(session, command, args, ready, message, options) {
  const child = startInSession(session, command, args, options);
  await poll(
    async () => {
      if (!child.running) throw new Error(`${command} exited: ${JSON.stringify(child.exit)}\n${child.stderr}`);
      return ready();
    },
    { message },
  );
  return child;
}

/**
 * The session's configuration, the activity manager, and kded5 with its notifier watcher.
 * @param {Session} session
 * @param {Edge} edge
 */
async function startPlasmaServices(session, edge) {
  const { libexec, nameOwned } = await import('./panels.mjs');
  mkdirSync(session.paths.XDG_CONFIG_HOME, { recursive: true });
  for (const [name, text] of Object.entries(configs(edge))) writeFileSync(join(session.paths.XDG_CONFIG_HOME, name), text);
  /** @param {string} name */
  const owned = (name) => () => nameOwned(session, name);
  const activities = libexec('libexec/kactivitymanagerd');
  await startReady(session, activities, [], owned('org.kde.ActivityManager'), 'kactivitymanagerd on the bus');
  await startReady(session, 'kded5', [], owned('org.kde.kded5'), 'kded5 on the bus');
  await busCall(session, 'org.kde.kded5', '/kded', 'org.kde.kded5.loadModule', 'statusnotifierwatcher');
  await poll(owned('org.kde.StatusNotifierWatcher'), { message: "kded5's notifier watcher on the bus" });
}

// ---- X11 ----

/**
 * The name the window manager of a display gives itself, or null.
 * @param {XDesktop} desktop
 */
async function windowManager(desktop) {
  const check = await x(desktop, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']);
  const id = check.match(/window id # (0x[0-9a-f]+)/)?.[1];
  return id ? ((await x(desktop, 'xprop', ['-id', id, '_NET_WM_NAME'])).match(/= "(.*)"/)?.[1] ?? null) : null;
}

/** @param {Edge} edge */
async function openPlasmaX11(edge) {
  const { X11Panel, X11Screen } = await import('./panels.mjs');
  const desktop = await startDesktop();
  /** @type {Session | null} */
  let session = null;
  try {
    session = await startSession(desktop, plasmaEnv);
    const managed = async () => (await windowManager(desktop)) === 'KWin';
    const env = { KWIN_COMPOSE: 'N' };
    await startReady(session, 'kwin_x11', ['--replace'], managed, 'kwin_x11 to manage the display', { env });
    await startPlasmaServices(session, edge);
    const on = new X11Screen(desktop, session);
    // the desktop is this screen's own: it goes with the session
    on.close = async () => {
      await stopSession(/** @type {Session} */ (session));
      await stopDesktop(desktop);
    };
    return { screen: on, panel: new X11Panel(on, 'plasmashell', []) };
  } catch (error) {
    if (session) await stopSession(session);
    await stopDesktop(desktop);
    throw error;
  }
}

// ---- Wayland ----

/** @param {number} value */
const fixed = (value) => Math.round(value * 256);
const linuxButtons = { 1: 0x110, 2: 0x112, 3: 0x111 };

/**
 * A pointer through KWin's fake-input protocol (org_kde_kwin_fake_input): absolute motion in
 * the output's pixels and buttons, as from a mouse. The connection, its events and round trips
 * are the wlr virtual pointer's.
 */
class FakeInputPointer extends WaylandPointer {
  /**
   * @param {string} runtimeDir
   * @param {string} display
   * @param {{ width: number, height: number }} extent
   */
  static async open(runtimeDir, display, { width, height }) {
    const pointer = new FakeInputPointer(width, height);
    await pointer.start(join(runtimeDir, display));
    return pointer;
  }

  /** @param {string} path */
  async start(path) {
    const found = await this.connect(path, 'org_kde_kwin_fake_input', 'fake input');
    this.pointer = this.nextId++;
    // wl_registry.bind, then authenticate(application, reason), which KWin grants
    this.socket.write(message(this.registry, 0, [found.name, 'org_kde_kwin_fake_input', 4, this.pointer]));
    this.socket.write(message(this.pointer, 0, ['ZU Rozi desktop tests', 'clicks on the tray icon']));
    await this.roundTrip();
  }

  /**
   * @param {number} opcode
   * @param {readonly (number | string)[]} args
   */
  send(opcode, args) {
    if (this.error) throw new Error(`the fake input is gone: ${this.error}`);
    this.socket.write(message(this.pointer, opcode, args));
  }

  /**
   * @param {number} px
   * @param {number} py
   */
  async move(px, py) {
    this.send(9, [fixed(px), fixed(py)]); // pointer_motion_absolute
    await this.roundTrip();
  }

  /**
   * @param {keyof typeof linuxButtons} button
   * @param {boolean} pressed
   */
  async button(button, pressed) {
    this.send(2, [linuxButtons[button], pressed ? 1 : 0]);
    await this.roundTrip();
  }
}

/**
 * Captures an area with org.kde.KWin.ScreenShot2.CaptureArea, which writes the pixels into a
 * pipe passed with the call: 4 bytes a pixel, B, G, R and A (Qt's ARGB32, premultiplied).
 */
const screenshotClient = `
import os, sys
from gi.repository import Gio, GLib
x, y, w, h = map(int, sys.argv[1:5])
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
r, wfd = os.pipe()
fds = Gio.UnixFDList.new()
index = fds.append(wfd)
os.close(wfd)
args = GLib.Variant('(iiuua{sv}h)', (x, y, w, h, {'native-resolution': GLib.Variant('b', True)}, index))
reply, _ = bus.call_with_unix_fd_list_sync('org.kde.KWin', '/org/kde/KWin/ScreenShot2', 'org.kde.KWin.ScreenShot2',
    'CaptureArea', args, GLib.VariantType('(a{sv})'), Gio.DBusCallFlags.NONE, 10000, fds, None)
del fds
meta = reply.unpack()[0]
if meta.get('format') not in (4, 5, 6) or meta['stride'] != meta['width'] * 4:
    sys.exit('unexpected image: %r' % meta)
out = sys.stdout.buffer
out.write(b'%d %d\\n' % (meta['width'], meta['height']))
while True:
    chunk = os.read(r, 1 << 20)
    if not chunk:
        break
    out.write(chunk)
`;

/**
 * What getWindowInfo tells of a window, of which these are read here.
 * @typedef {{
 *   x: number, y: number, width: number, height: number,
 *   resourceClass: string, caption: string, noBorder: boolean, skipTaskbar: boolean,
 * }} KWinWindowInfo
 */

/**
 * Parses the a{sv} of getWindowInfo as gdbus prints it: numbers, booleans and strings.
 * @param {string} text
 */
function windowInfoOf(text) {
  /** @type {Record<string, number | boolean | string>} */
  const info = {};
  const entries = /** @type {Iterable<[string, string, string]>} */ (text.matchAll(/'(\w+)': <([^>]*)>/g));
  for (const [, key, value] of entries) {
    if (/^-?\d+(\.\d+)?$/.test(value)) info[key] = Number(value);
    else if (value === 'true' || value === 'false') info[key] = value === 'true';
    else info[key] = value.replace(/^'|'$/g, '');
  }
  return /** @type {KWinWindowInfo} */ (info);
}

/**
 * The output of kwin_wayland --virtual: its pixels (ScreenShot2), a fake-input pointer, KWin's windows.
 * @param {Session} session
 * @param {FakeInputPointer} pointer
 * @param {XDesktop} xDesktop its XWayland
 * @param {Edge} edge
 */
async function kwinScreen(session, pointer, xDesktop, edge) {
  const { alive, PointerScreen } = await import('./panels.mjs');
  const wholeScreen = { x: 0, y: 0, ...screen };

  class KWinScreen extends PointerScreen {
    constructor() {
      super(session, 'Wayland');
      this.pointer = pointer;
      this.xDesktop = xDesktop;
      // between clicks the pointer rests at the panel's left end (its spacer), so that no
      // hover highlight shows in the tray that the captures look at
      /** @type {[number, number]} */
      this.rest = [2, edge === 'bottom' ? screen.height - plasmaSize / 2 : plasmaSize / 2];
    }

    /** @param {Rect} [rect] */
    async capture(rect = wholeScreen) {
      const rounded = [rect.x, rect.y, rect.width, rect.height].map(Math.round);
      const [left, top, width, height] = /** @type {[number, number, number, number]} */ (rounded);
      const r = { x: left, y: top, width, height };
      const args = ['-c', screenshotClient, ...[r.x, r.y, r.width, r.height].map(String)];
      const out = await run('/usr/bin/python3', args, { env: this.session.env, encoding: 'buffer', timeout: 20_000 });
      const header = out.toString('latin1', 0, 32).match(/^(\d+) (\d+)\n/);
      if (header?.[1] !== String(width) || header?.[2] !== String(height)) {
        throw new Error(`a capture of ${width}×${height} answered ${JSON.stringify(header?.[0])}`);
      }
      const bgra = out.subarray(header[0].length);
      const rgb = Buffer.alloc(width * height * 3);
      for (let i = 0, j = 0; j < rgb.length; i += 4, j += 3) {
        [rgb[j], rgb[j + 1], rgb[j + 2]] = /** @type {Rgb} */ ([bgra[i + 2], bgra[i + 1], bgra[i]]);
      }
      return { ...r, rgb };
    }

    /**
     * The windows KWin has of a program, by the program's id (its Wayland app id or X11 class).
     * @param {string} id
     */
    async windows(id) {
      /**
       * @param {string} path
       * @param {string} method
       * @param {string} arg
       */
      const kwin = (path, method, arg) => busCall(this.session, 'org.kde.KWin', path, method, arg);
      const matches = await kwin('/WindowsRunner', 'org.kde.krunner1.Match', id);
      /** @type {(KWinWindowInfo & { rect: Rect })[]} */
      const found = [];
      for (const [, uuid] of matches.matchAll(/'\d+_(\{[0-9a-f-]+\})'/g)) {
        // gone meanwhile: no window
        const info = windowInfoOf(await kwin('/KWin', 'org.kde.KWin.getWindowInfo', /** @type {string} */ (uuid)).catch(() => ''));
        const { x: left, y: top, width, height } = info;
        if (info.resourceClass === id) found.push({ ...info, rect: { x: left, y: top, width, height } });
      }
      return found;
    }

    /** Another program's window (xmessage through XWayland, placed where it asks); answers its rectangle. */
    async otherWindow() {
      const geometry = `600x400+${Math.round(screen.width / 8)}+${Math.round(screen.height / 3)}`;
      const other = startInSession(this.session, 'xmessage', ['-geometry', geometry, 'another program']);
      const window = await poll(
        async () => {
          if (!other.running) throw new Error(`xmessage exited: ${JSON.stringify(other.exit)}\n${other.stderr}`);
          return (await this.windows('xmessage')).find((w) => w.width >= 300);
        },
        { message: "another program's window on screen" },
      );
      return { ...window.rect, process: other };
    }

    /** The work area; the whole output until kwin announces one (it does once a panel reserves its edge). */
    async workArea() {
      const line = await x(this.xDesktop, 'xprop', ['-root', '_NET_WORKAREA']);
      const values = line.slice(line.indexOf('=') + 1).split(',').map(Number);
      const [ax, ay, width, height] = /** @type {[number, number, number, number]} */ (values);
      return [ax, ay, width, height].every(Number.isFinite) ? { x: ax, y: ay, width, height } : wholeScreen;
    }

    /** The panel: what the work area leaves of the output at the top or bottom. */
    async panel() {
      const area = await this.workArea();
      if (area.height >= screen.height) return null;
      if (area.y > 0) return { ...wholeScreen, height: area.y };
      return { ...wholeScreen, y: area.y + area.height, height: screen.height - area.y - area.height };
    }

    /**
     * The app's windows that KWin manages as windows of their own: framed, or in the task bar.
     * @param {GroupProcess} app
     */
    async views(app) {
      alive(app);
      const windows = await this.windows('zu-rozi');
      return windows
        .filter((w) => !w.noBorder || !w.skipTaskbar)
        .map((w) => ({ type: 'window', name: w.caption, rect: w.rect }));
    }

    /**
     * The popover: the app's one frameless surface out of the task bar that does not cover the output.
     * @param {GroupProcess} app
     */
    async popover(app) {
      alive(app);
      /** @param {Rect} w */
      const covers = (w) => w.x <= 0 && w.y <= 0 && w.width >= screen.width && w.height >= screen.height;
      const shown = (await this.windows('zu-rozi')).filter((w) => w.noBorder && w.skipTaskbar && !covers(w));
      if (shown.length > 1) throw new Error(`${shown.length} popovers: ${JSON.stringify(shown.map((w) => w.rect))}`);
      return shown[0]?.rect ?? null;
    }

    /**
     * @param {GroupProcess} app
     * @param {Rect | null} panel
     */
    icon(app, panel) {
      return this.drawnItem(app, panel);
    }

    async close() {
      this.pointer.close();
      await super.close();
    }
  }

  return new KWinScreen();
}

/** @param {Edge} edge */
async function openPlasmaWayland(edge) {
  const { X11Panel } = await import('./panels.mjs');
  const session = await startSession({ display: '' }, plasmaEnv);
  /** @type {FakeInputPointer | null} */
  let pointer = null;
  try {
    const runtime = session.paths.XDG_RUNTIME_DIR;
    const kwin = join(session.dir, 'kwin_wayland');
    copyFileSync('/usr/bin/kwin_wayland', kwin);
    chmodSync(kwin, 0o755);
    const displayFile = join(runtime, 'display');
    const args = [
      ...['--virtual', '--width', String(screen.width), '--height', String(screen.height), '--xwayland'],
      ...['--socket', 'wayland-0', '--no-lockscreen', '--no-global-shortcuts'],
      // a program kwin starts once XWayland is up, with its DISPLAY
      `sh -c 'printenv DISPLAY > ${displayFile}'`,
    ];
    const env = { KWIN_SCREENSHOT_NO_PERMISSION_CHECKS: '1', KWIN_WAYLAND_NO_PERMISSION_CHECKS: '1' };
    const compositor = startInSession(session, kwin, args, { env });
    const display = await poll(
      () => {
        const { running, exit, stderr } = compositor;
        if (!running) throw new Error(`kwin_wayland exited: ${JSON.stringify(exit)}\n${stderr}`);
        const written = existsSync(displayFile) && readFileSync(displayFile, 'utf8').trim();
        return written && existsSync(join(runtime, 'wayland-0')) && written;
      },
      { message: 'kwin_wayland to open its sockets' },
    );
    Object.assign(session.env, { WAYLAND_DISPLAY: 'wayland-0', DISPLAY: display, QT_QPA_PLATFORM: 'wayland' });
    await startPlasmaServices(session, edge);
    pointer = await FakeInputPointer.open(runtime, 'wayland-0', screen);
    const on = await kwinScreen(session, pointer, { display, home: session.paths.HOME }, edge);
    return { screen: on, panel: new X11Panel(on, 'plasmashell', []) };
  } catch (error) {
    pointer?.close();
    await stopSession(session);
    throw error;
  }
}

/** @type {import('./panels.mjs').Host[]} */
export const plasmaHosts = [
  {
    name: 'plasma-x11',
    protocol: 'StatusNotifierItem',
    // Plasma's menus open a submenu on the Right key with nothing in it chosen yet
    submenuOpensUnchosen: true,
    open: (desktop, edge) => openPlasmaX11(edge),
  },
  {
    name: 'plasma-wayland',
    protocol: 'StatusNotifierItem',
    // the costliest host to run (kwin renders with llvmpipe; each capture is a D-Bus call and
    // a Python process): at the bottom only, where Plasma's panel is by default
    edges: ['bottom'],
    open: (desktop, edge) => openPlasmaWayland(edge),
  },
];
