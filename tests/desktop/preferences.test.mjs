// The preferences the app carries out on the desktop: the autostart entry, closing the
// main window, and the daily earnings summary through a notification service of the
// test's own (zu-notify-server) on the session's private bus.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  binary,
  busCall,
  expectExit,
  launch,
  poll,
  requestClose,
  run,
  sessionFor,
  stderrLines,
  useDesktop,
  viewable,
  waitForOutput,
  waitPreferences,
  pixelsIn,
  waitForCapture,
  waitForTrayIcon,
  waitPainted,
  waitViewable,
} from './harness.mjs';

const desktop = useDesktop();

const paths = (session) => ({
  state: join(session.paths.XDG_DATA_HOME, 'zu-rozi', 'state.json'),
  entry: join(session.paths.XDG_CONFIG_HOME, 'autostart', 'io.zu.Rozi.desktop'),
  system: join(session.dir, 'xdg', 'autostart', 'io.zu.Rozi.desktop'),
  summary: join(session.paths.HOME, '.local', 'state', 'zu-rozi', 'daily-summary'),
});

/** Keeps a node model with these preferences where the app reads it at start. */
function keepPrefs(session, prefs) {
  const { state } = paths(session);
  mkdirSync(join(state, '..'), { recursive: true });
  writeFileSync(state, JSON.stringify({ phase: 'running', prefs }));
}

const read = (path) => (existsSync(path) ? readFileSync(path, 'utf8') : null);

/** A session whose system configuration folder is the test's own, so that it can hold a system entry. */
const sessionWithSystemFolder = (t) =>
  sessionFor(t, desktop).then((session) => {
    session.env.XDG_CONFIG_DIRS = join(session.dir, 'xdg');
    return session;
  });

async function stopApp(app) {
  process.kill(app.pid, 'SIGTERM');
  const exit = await expectExit(app, 10_000, 'the app to end on SIGTERM');
  assert.deepEqual(exit, { code: 0, signal: null }, app.stderr);
}

test('the autostart entry follows the preference at each start and survives restarts', async (t) => {
  const session = await sessionWithSystemFolder(t);
  const where = paths(session);
  const exec = binary('zu-rozi');
  keepPrefs(session, { startAtLogin: true });

  // the page hands the preferences over once it has loaded: each start waits for that first
  let app = launch(session, 'zu-rozi', ['--hidden'], { bench: true });
  await waitPainted(app);
  assert.deepEqual(await waitPreferences(app), ['start_at_login=on', 'keep_running_when_closed=on', 'notify_earnings=off']);
  const entry = read(where.entry);
  assert.ok(entry, 'the autostart entry is there once the preferences are applied');
  assert.match(entry, new RegExp(`^Exec=${exec.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} --hidden$`, 'm'));
  assert.doesNotMatch(entry, /Hidden=true/);
  await run('desktop-file-validate', [where.entry]);
  await stopApp(app);

  // a restart leaves it as it is
  app = launch(session, 'zu-rozi', ['--hidden'], { bench: true });
  await waitForTrayIcon(desktop, app);
  await waitPainted(app);
  const kept = statSync(where.entry).ino;
  await waitPreferences(app);
  assert.equal(read(where.entry), entry);
  assert.equal(statSync(where.entry).ino, kept, 'the entry, already right, was left alone');
  await stopApp(app);

  // off, with a system-wide entry installed: a user entry that hides it
  mkdirSync(join(where.system, '..'), { recursive: true });
  writeFileSync(where.system, entry.replace(exec, 'zu-rozi'));
  keepPrefs(session, { startAtLogin: false });
  app = launch(session, 'zu-rozi', ['--hidden'], { bench: true });
  await waitPainted(app);
  await waitPreferences(app);
  const hidden = read(where.entry);
  assert.match(hidden ?? '', /^Hidden=true$/m, 'the user entry hides the system one');
  await run('desktop-file-validate', [where.entry]);
  await stopApp(app);

  // without the system entry, off leaves no entry at all
  rmSync(where.system);
  app = launch(session, 'zu-rozi', ['--hidden'], { bench: true });
  await waitPainted(app);
  await waitPreferences(app);
  assert.equal(existsSync(where.entry), false, 'the user entry is gone');
  await stopApp(app);
  assert.ok(hidden);
  assert.deepEqual(stderrLines(app), []);
});

test('closing the main window quits the app when it is not kept running', async (t) => {
  const session = await sessionFor(t, desktop);
  // on here (the build folder's program is not enrolled by default), as a sign below
  keepPrefs(session, { keepRunningWhenClosed: false, startAtLogin: true });
  const app = launch(session, 'zu-rozi', [], { bench: true });
  const [main] = await waitViewable(desktop, app, 1, 'the main window to come up');
  await waitPainted(app);
  await waitPreferences(app);
  assert.ok(existsSync(paths(session).entry), 'the autostart entry, a sign that the preferences were applied');
  await requestClose(desktop, main.id);
  const exit = await expectExit(app, 10_000, 'closing the main window quits');
  assert.deepEqual(exit, { code: 0, signal: null }, app.stderr);
});

/** A POSIX time zone in which it is now `hh:mm:ss` local time, give or take the call's own time. */
function zoneAt(hh, mm, ss) {
  const now = new Date();
  const utc = now.getUTCHours() * 3600 + now.getUTCMinutes() * 60 + now.getUTCSeconds();
  // local = UTC − offset, the offset written as POSIX wants it (hours west of Greenwich)
  const offset = (((utc - (hh * 3600 + mm * 60 + ss)) % 86_400) + 86_400) % 86_400;
  const two = (n) => String(n).padStart(2, '0');
  return `ZZZ${two(Math.floor(offset / 3600))}:${two(Math.floor(offset / 60) % 60)}:${two(offset % 60)}`;
}

// The day's summary as the notification service logs it. This desktop has no tray: an app
// started in the tray also says once that it runs, which these cases leave aside.
const summaryLine = /^notify \d+ ZU Rozi\tZU Rozi\t/m;

test('at 20:00 the day’s summary reaches the notification service once; a click opens the main window', async (t) => {
  const session = await sessionFor(t, desktop);
  const server = launch(session, 'zu-notify-server');
  await waitForOutput(server, /^owned$/m);
  keepPrefs(session, { notifyEarnings: true, startAtLogin: true });
  // seven seconds before eight in the evening
  const env = { TZ: zoneAt(19, 59, 53) };
  // eight o'clock there, on this clock: zoneAt counts from the start of the current second
  const eightAt = Math.floor(Date.now() / 1000) * 1000 + 7000;
  const app = launch(session, 'zu-rozi', ['--hidden'], { env, bench: true });
  await waitForTrayIcon(desktop, app);
  await waitPainted(app);
  await waitPreferences(app);
  assert.ok(existsSync(paths(session).entry));
  // a start slow enough to reach eight sees the summary come at once instead
  const handedOver = Date.now();
  if (handedOver < eightAt) assert.doesNotMatch(server.stdout, summaryLine, 'nothing before eight');

  const [, id, app_name, summary, body, actions, entry] = await waitForOutput(
    server,
    /^notify (\d+) ([^\t]*)\t(ZU Rozi)\t([^\t]*)\t([^\t]*)\t([^\t\n]*)$/m,
    { timeout: 20_000, message: 'the summary at eight' },
  );
  // seen no sooner than it came: seen before eight, it came before eight
  const seen = Date.now();
  assert.ok(seen >= eightAt, `the summary came ${eightAt - seen} ms before eight`);
  t.diagnostic(`the preferences came ${handedOver - eightAt} ms after eight, the summary was seen ${seen - eightAt} ms after`);
  assert.deepEqual([app_name, summary, entry], ['ZU Rozi', 'ZU Rozi', 'io.zu.Rozi']);
  assert.match(/** @type {string} */ (body), /^Earned \d[\d,]*\.\d{4} ZU today$/);
  assert.equal(actions, 'default,Open');
  // the app keeps the day it sent the summary on, once it has sent it: read once written
  const day = await poll(() => read(paths(session).summary), { timeout: 10_000, message: 'the day of the summary kept' });
  assert.match(day, /^\d{4}-\d{2}-\d{2}\n$/);
  assert.deepEqual(await viewable(desktop, app.pid), [], 'nothing on screen before the click');

  await busCall(session, 'org.freedesktop.Notifications', '/org/freedesktop/Notifications',
    'io.zu.TestNotifications.Activate', /** @type {string} */ (id), 'default');
  const [main] = await waitViewable(desktop, app, 1, 'the main window to open on the click');
  // on Earnings: the orange line under the third item of the top bar (x 262 to 320)
  await waitForCapture(
    desktop,
    main.id,
    (image) => {
      const line = pixelsIn(image, { x: 200, y: 50, width: 500, height: 10 }, [0xff, 0x69, 0x00], 30);
      const xs = line.map(([px]) => px);
      return xs.length > 40 && Math.min(...xs) > 250 && Math.max(...xs) < 335;
    },
    { message: 'the main window to show Earnings', shot: 'summary-click-not-earnings.png' },
  );
  await stopApp(app);

  // started again that evening: nothing more
  const again = launch(session, 'zu-rozi', ['--hidden'], { env, bench: true });
  await waitForTrayIcon(desktop, again);
  // the app decides on the summary as it applies the preferences: nothing asked of the page
  // by then means nothing comes, as the day's summary went out already
  await waitPainted(again);
  await waitPreferences(again);
  assert.doesNotMatch(again.stdout, /^zu-bench \S+ emit zu-node:daily-summary$/m, 'the app asks the page for no second summary');
  assert.equal(/** @type {RegExpMatchArray} */ (server.stdout.match(new RegExp(summaryLine, 'gm'))).length, 1, server.stdout);
  await stopApp(again);
});

test('started after eight with the day’s summary not yet sent, it comes at once; off, nothing comes', async (t) => {
  const session = await sessionFor(t, desktop);
  const server = launch(session, 'zu-notify-server');
  await waitForOutput(server, /^owned$/m);
  const env = { TZ: zoneAt(21, 30, 0) };

  keepPrefs(session, { notifyEarnings: false, startAtLogin: true });
  let app = launch(session, 'zu-rozi', ['--hidden'], { env, bench: true });
  await waitForTrayIcon(desktop, app);
  await waitPainted(app);
  assert.ok((await waitPreferences(app)).includes('notify_earnings=off'));
  assert.ok(existsSync(paths(session).entry));
  // the app decides on the summary as it applies the preferences: asked of the page for none,
  // none comes
  assert.doesNotMatch(app.stdout, /^zu-bench \S+ emit zu-node:daily-summary$/m, 'off: the app asks the page for no summary');
  assert.doesNotMatch(server.stdout, summaryLine, 'off: nothing');
  await stopApp(app);

  keepPrefs(session, { notifyEarnings: true, startAtLogin: true });
  app = launch(session, 'zu-rozi', ['--hidden'], { env });
  await waitForOutput(server, /^notify \d+ ZU Rozi\tZU Rozi\tEarned [\d,]+\.\d{4} ZU today\t/m, {
    timeout: 20_000,
    message: 'the summary at start',
  });
  await stopApp(app);
});
