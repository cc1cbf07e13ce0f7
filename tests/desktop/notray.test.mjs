// Stock GNOME, as Debian and Fedora ship it: no tray host at all (no notifier watcher on the
// bus, no system tray on the screen). Started in the tray, as the autostart entry starts it,
// the app must not run unseen: one notification says it runs, its main window waits
// minimised where GNOME lists open windows, a click on the notification opens it, and
// closing it minimises it again instead of sending it to a tray nobody sees.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { expectExit, poll, savePng, sleep } from './harness.mjs';
import { openGnome } from './gnome.mjs';

/** How long the app gives a tray host to come before it takes it that there is none (lib/app.hpp). */
const trayHostGrace = 5000;
const running = 'ZU Rozi is running';

test('stock GNOME, no tray host: the app started in the tray says it runs and stays reachable', async (t) => {
  const { screen: on } = await openGnome({ appindicator: false });
  /** @type {import('./harness.mjs').GroupProcess} null until the first case starts it */
  let app = /** @type {any} */ (null);
  t.after(async () => {
    await app?.stop();
    await on.close();
  });
  const alive = () => {
    if (!app.running) throw new Error(`the app exited: ${JSON.stringify(app.exit)}\n${app.stderr}`);
  };
  /** The app's main window (decorated) as GNOME has it, or null. */
  const mainWindow = async () => {
    alive();
    return (await on.windows(app)).find((w) => w.decorated && w.title === 'ZU Rozi') ?? null;
  };
  const ours = async () => (await on.notifications()).filter((n) => n.title === running);

  await t.test('after the grace for a tray host: one notification, and the main window minimised', async (t) => {
    app = on.launch(['--hidden']);
    const started = Date.now();
    const [note] = await poll(
      async () => {
        alive();
        const found = await ours();
        return found.length && found;
      },
      { timeout: trayHostGrace + 15_000, message: `the notification "${running}"` },
    );
    t.diagnostic(`"${note.title}: ${note.body}" ${Date.now() - started} ms after the launch`);
    assert.match(note.body, /no tray/i, 'the notification says why the app shows no icon');
    const main = await poll(mainWindow, { timeout: 10_000, message: 'the main window among GNOME’s windows' });
    assert.equal(main.minimized, true, `the main window waits minimised: ${JSON.stringify(main)}`);
    assert.equal(await on.icon(app), null, 'stock GNOME shows no icon');
    savePng(await on.capture(), 'notray-gnome-notification.png');
  });

  await t.test('a click on the notification opens the main window', async () => {
    // the shell's own activation of the notification, what a click on its banner or on it in
    // the message list does: the shell's notification service sends the app ActionInvoked
    await on.eval(
      `Main.messageTray.getSources().flatMap((s) => s.notifications).find((n) => n.title === ${JSON.stringify(running)}).activate()`,
    );
    const main = await poll(
      async () => {
        const w = await mainWindow();
        return w?.shown && !w.minimized && w;
      },
      { timeout: 10_000, message: 'the main window shown after a click on the notification' },
    );
    savePng(await on.capture(), 'notray-gnome-opened.png');
    assert.ok(main.width >= 1000, `the main window shows whole: ${JSON.stringify(main)}`);
  });

  await t.test('closing the main window minimises it; the app keeps running', async () => {
    // as its title bar's close button does: the window manager asks the window to close
    await on.eval(`global.get_window_actors().map((a) => a.meta_window).find((w) => w.get_pid() === ${app.pid} && w.decorated).delete(global.get_current_time())`);
    const main = await poll(
      async () => {
        const w = await mainWindow();
        return w?.minimized && w;
      },
      { timeout: 10_000, message: 'the main window minimised after its close' },
    );
    assert.ok(main, 'the main window is still there, minimised');
    await sleep(1000);
    alive();
    // the notification went with its click, and no other came after it
    assert.equal((await ours()).length, 0, 'the notification came again');
  });

  await t.test('launching the app again brings the main window back', async () => {
    const second = on.launch([]);
    const exit = await expectExit(second, 10_000, 'the second launch hands over and exits');
    assert.deepEqual(exit, { code: 0, signal: null }, second.stderr);
    await poll(
      async () => {
        const w = await mainWindow();
        return w?.shown && !w.minimized;
      },
      { timeout: 10_000, message: 'the main window shown again after a second launch' },
    );
  });
});
