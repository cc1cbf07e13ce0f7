// mate-panel 1.27 as a tray host: one panel across the bottom or the top edge of the suite's
// X11 desktop (Xvfb with openbox), with nothing on it but free space and, at its right end,
// the notification area. What it takes, as measured here:
// - mate-panel keeps its layout in GSettings (org.mate.panel and the relocatable toplevel and
//   object schemas under /org/mate/panel/). It gets a keyfile backend (GSETTINGS_BACKEND=keyfile
//   reads $XDG_CONFIG_HOME/glib-2.0/settings/keyfile) holding one toplevel and one object: with
//   the id lists set, mate-panel loads that and never the distribution's default layout (menu
//   bar, clock, window list…). Only mate-panel and its applet get that backend; the app keeps
//   the session's.
// - The notification area is an out-of-process applet, /usr/lib/mate-panel/notification-area-
//   applet, which mate-panel asks the bus to start (org.mate.panel.applet.NotificationArea-
//   AppletFactory). The session's bus starts nothing, so the factory is started here, before
//   the panel. It ends by itself when mate-panel goes (its plug loses its socket), so a restart
//   of the host starts both again.
// - That applet is also the desktop's StatusNotifierWatcher and host (org.kde.StatusNotifier-
//   Watcher on the bus, code taken from another panel's), unless org.mate.panel's
//   enable-sni-support is false (its default is true): then it is an XEmbed system tray
//   ("na-tray") only. Both are hosts here: MATE as installed (mate-panel) shows the app's
//   notifier item, and MATE with that switch off (mate-panel-xembed) its XEmbed icon. The
//   watcher goes and comes back with the applet when the panel restarts.
// - mate-panel 1.27.0 calls the item's Activate with coordinates relative to the applet's own
//   window, not the screen's (later releases translate them): the item's bottom-left corner
//   there, Activate(0, 30) for an item at the bottom right of the screen in a 30 px panel. An
//   app that takes them for the screen's puts its popover at the top-left of the screen.
// - Its bar is a window of the dock type that openbox manages and keeps out of the work area,
//   like the other X11 panels; the right-click menu of a notifier item is mate-panel's own
//   rendering of the item's dbusmenu, popped up at the pointer.
import { join } from 'node:path';
import { mkdirSync, writeFileSync } from 'node:fs';
import { poll, startInSession, startSession } from './harness.mjs';

/**
 * @typedef {import('./harness.mjs').Desktop} Desktop
 * @typedef {import('./harness.mjs').GroupProcess} GroupProcess
 * @typedef {import('./panels.mjs').Edge} Edge
 * @typedef {import('./panels.mjs').X11Screen} X11Screen
 */

/** MATE's own default panel height. */
const mateSize = 24;
const factoryName = 'org.mate.panel.applet.NotificationAreaAppletFactory';
const applet = '/usr/lib/mate-panel/notification-area-applet';

/**
 * The keyfile: a panel along `edge` with the notification area at its right end, and free space.
 * @param {Edge} edge
 * @param {boolean} sni
 */
const layout = (edge, sni) => `[org/mate/panel/general]
toplevel-id-list=['zu']
object-id-list=['tray']
enable-sni-support=${sni}

[org/mate/panel/toplevels/zu]
orientation='${edge}'
size=${mateSize}
expand=true

[org/mate/panel/objects/tray]
object-type='applet'
applet-iid='NotificationAreaAppletFactory::NotificationArea'
toplevel-id='zu'
position=0
relative-to-edge='end'
locked=true
`;

/** mate-panel and its notification-area applet, started and stopped together. */
class MatePanel {
  /**
   * @param {X11Screen} on
   * @param {NodeJS.ProcessEnv} env theirs only
   */
  constructor(on, env) {
    this.screen = on;
    this.env = env;
    /** @type {GroupProcess[]} */
    this.processes = [];
  }

  async start() {
    const { nameOwned } = await import('./panels.mjs');
    const { session } = this.screen;
    const factory = startInSession(session, applet, [], { env: this.env });
    const panel = startInSession(session, 'mate-panel', [], { env: this.env });
    this.processes = [panel, factory];
    const alive = () => {
      for (const { running, exit, stderr, command } of this.processes) {
        if (!running) throw new Error(`${command} exited: ${JSON.stringify(exit)}\n${stderr}`);
      }
      return true;
    };
    // the factory's name is on the bus before mate-panel asks for it: mate-panel looks the
    // applet up once, at start, and shows no applet when that fails
    await poll(async () => alive() && nameOwned(session, factoryName), { message: `${factoryName} on the bus` });
    await poll(async () => alive() && this.screen.panel(), { message: 'the mate-panel bar to come up' });
  }

  async stop() {
    for (const process of this.processes) await process.stop();
    this.processes = [];
    await poll(async () => !(await this.screen.panel()), { message: 'the mate-panel bar to go' });
  }
}

/**
 * @param {Desktop} desktop
 * @param {Edge} edge
 * @param {boolean} sni
 */
async function openMate(desktop, edge, sni) {
  // panels.mjs lists these hosts: imported once one opens, so that either module can come first
  const { X11Screen } = await import('./panels.mjs');
  const session = await startSession(desktop, { XDG_CURRENT_DESKTOP: 'MATE' });
  const on = new X11Screen(desktop, session);
  try {
    const folder = join(session.paths.XDG_CONFIG_HOME, 'glib-2.0', 'settings');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'keyfile'), layout(edge, sni));
    return { screen: on, panel: new MatePanel(on, { GSETTINGS_BACKEND: 'keyfile' }) };
  } catch (error) {
    await on.close();
    throw error;
  }
}

/** @type {import('./panels.mjs').Host[]} */
export const mateHosts = [
  {
    name: 'mate-panel',
    protocol: 'StatusNotifierItem',
    open: (desktop, edge) => openMate(desktop, edge, true),
  },
  {
    name: 'mate-panel-xembed',
    protocol: 'XEmbed',
    open: (desktop, edge) => openMate(desktop, edge, false),
  },
];
