// KDE Plasma 5.27 as a tray host on X11: a desktop of its own (a private Xvfb display, where
// kwin_x11 replaces openbox, so that the other hosts keep theirs), kded5 with its notifier
// watcher, and plasmashell with one panel holding free space and the system tray. What it
// takes, as measured here:
// - plasmashell needs its shell package (org.kde.plasma.desktop, from plasma-desktop) and
//   kactivitymanagerd on the bus; without either it shows nothing ("starting invalid corona",
//   "Aborting shell load: The activity manager daemon (kactivitymanagerd) is not running").
//   The bus starts nothing itself, so kactivitymanagerd is started here. kglobalaccel is
//   missing too, which plasmashell and kwin only log.
// - The StatusNotifierWatcher lives in kded5, which does not load that module by itself
//   outside a full session: org.kde.kded5.loadModule("statusnotifierwatcher") does.
// - The layout is written before the first start (plasma-org.kde.plasma.desktop-appletsrc):
//   the desktop, with a plain colour, and a panel at the bottom (location 4) or the top (3)
//   holding a spacer and the system tray, whose own containment lists the tray's default
//   plasmoids as known and shows none of them, so that the app's item is all the tray shows.
//   The desktop containment keeps its place only with the activity it belongs to, so the
//   activity's id is fixed as well (kactivitymanagerdrc); with another id plasmashell makes a
//   new desktop (folder view and wallpaper) for the activity it finds. The panel is 44 px
//   high, Plasma's default (plasmashellrc).
// - kwin_x11 runs without compositing (KWIN_COMPOSE=N): with it, kwin draws every frame with
//   llvmpipe's OpenGL, which the two cores here cannot spare. The Breeze panel then draws
//   opaque, light: #eff0f1 with a grey line on its desktop side.
// - The panel is a window of the dock type (plasmashell's), which kwin keeps out of the work
//   area; the tray draws the item itself (no XEmbed window) and pops up the item's dbusmenu
//   as a menu of its own; left clicks reach the app as Activate(x, y) with the pointer's
//   screen position.
// - Restarting the host is restarting plasmashell; kded5 and its watcher stay.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  busCall,
  poll,
  startDesktop,
  startInSession,
  startSession,
  stopDesktop,
  stopSession,
  x,
} from './harness.mjs';
import { libexec, nameOwned, X11Panel, X11Screen } from './panels.mjs';

/** The activity the desktop containment belongs to (any fixed id). */
const activity = '5a1d0c0e-0000-4000-8000-000000000001';
/** Plasma's default panel height. */
const plasmaSize = 44;
/** The colour of the desktop, plain, so that pictures of it stay small and what shows on it stands out. */
const desktopColour = '58,110,165';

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
Color=${desktopColour}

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

const configs = (edge) => ({
  'plasma-org.kde.plasma.desktop-appletsrc': appletsrc(edge),
  'plasmashellrc': `[PlasmaViews][Panel 2][Defaults]\nthickness=${plasmaSize}\n`,
  'kactivitymanagerdrc': `[activities]\n${activity}=Default\n\n[main]\ncurrentActivity=${activity}\n`,
});

/** The name the window manager of a display gives itself, or null. */
async function windowManager(desktop) {
  const check = await x(desktop, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']);
  const id = check.match(/window id # (0x[0-9a-f]+)/)?.[1];
  return id ? ((await x(desktop, 'xprop', ['-id', id, '_NET_WM_NAME'])).match(/= "(.*)"/)?.[1] ?? null) : null;
}

/** Starts `command` in the session and waits for `ready()`; fails at once if it exits. */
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

async function openPlasmaX11(edge) {
  const desktop = await startDesktop();
  let session = null;
  try {
    session = await startSession(desktop, { XDG_CURRENT_DESKTOP: 'KDE', KDE_FULL_SESSION: 'true', KDE_SESSION_VERSION: '5' });
    for (const [name, text] of Object.entries(configs(edge))) {
      mkdirSync(session.paths.XDG_CONFIG_HOME, { recursive: true });
      writeFileSync(join(session.paths.XDG_CONFIG_HOME, name), text);
    }
    const kwin = ['--replace'];
    await startReady(session, 'kwin_x11', kwin, async () => (await windowManager(desktop)) === 'KWin', 'kwin_x11 to manage the display', {
      env: { KWIN_COMPOSE: 'N' },
    });
    const activities = libexec('libexec/kactivitymanagerd');
    await startReady(session, activities, [], () => nameOwned(session, 'org.kde.ActivityManager'), 'kactivitymanagerd on the bus');
    await startReady(session, 'kded5', [], () => nameOwned(session, 'org.kde.kded5'), 'kded5 on the bus');
    await busCall(session, 'org.kde.kded5', '/kded', 'org.kde.kded5.loadModule', 'statusnotifierwatcher');
    await poll(() => nameOwned(session, 'org.kde.StatusNotifierWatcher'), { message: "kded5's notifier watcher on the bus" });
    const on = new X11Screen(desktop, session);
    // the desktop is this screen's own: it goes with the session
    on.close = async () => {
      await stopSession(session);
      await stopDesktop(desktop);
    };
    return { screen: on, panel: new X11Panel(on, 'plasmashell', []) };
  } catch (error) {
    if (session) await stopSession(session);
    await stopDesktop(desktop);
    throw error;
  }
}

export const plasmaHosts = [
  {
    name: 'plasma-x11',
    protocol: 'StatusNotifierItem',
    open: (desktop, edge) => openPlasmaX11(edge),
  },
];
