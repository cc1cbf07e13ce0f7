// Quitting while a morph runs. The worker that animates the windows posts to the main loop
// until its morph ends; a quit in the middle must stop and join it before the windows, the
// views and the tray go. Each case sets a morph going with a second launch under
// --slow-motion, quits at a chosen point of it and expects a clean end: status 0, no
// signal, no critical warning and no sanitizer report. `make test` runs this file a second
// time against the app built with AddressSanitizer and UndefinedBehaviorSanitizer.
//
// With ZU_BENCH=1 the app prints its morph's frames with their times (on the clock of
// monotonicMs), and when it took the quit, with how many workers (the morph's) still ran:
// the quit goes out once the app has drawn a frame at the point wanted, and the case sees
// from the app's own lines that it came before the morph ended.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  busCall,
  centreOf,
  expectExit,
  launch,
  monotonicMs,
  openTrayMenu,
  poll,
  pressKeys,
  processTable,
  settledWindow,
  startPanel,
  stderrLines,
  useDesktop,
  waitForEmbeddedTrayIcon,
  waitForOutput,
  windowsOf,
  withSession,
} from './harness.mjs';

const desktop = useDesktop();

// The two morphs a second launch starts, ten times slower than usual: with the app in the
// tray the main window fades in; with the popover up it grows out of the popover.
const morphs = {
  'fade-in': { args: ['--hidden'], frame: 'alpha main', ms: 1200 },
  grow: { args: ['--compact'], frame: 'frame main', ms: 4200 },
};

/**
 * The ways to quit. `host` starts what shows the tray icon before the app; `arm` readies the
 * quit once the app is up, before the second launch, and answers the quit itself.
 */
const ways = {
  SIGTERM: {
    host: startTint2,
    arm: async () => (app) => process.kill(app.pid, 'SIGTERM'),
  },
  // While the popover is up it holds the pointer, so a click on the icon cannot open this menu
  // during a grow: the menu opens before the second launch, and Return chooses mid-fade.
  'the XEmbed icon\'s menu': {
    host: startTint2,
    async arm(session, app) {
      await openTrayMenu(desktop, app, centreOf(await waitForEmbeddedTrayIcon(desktop, app)));
      await pressKeys(desktop, 'Down', 'Down', 'Down', 'Down');
      return () => pressKeys(desktop, 'Return');
    },
  },
  // A host that draws the menu itself sends the choice over the bus, whatever the pointer does.
  'the notifier item\'s menu': {
    async host(session) {
      const watcher = launch(session, 'zu-sni-watcher');
      await waitForOutput(watcher, /^owned$/m, { message: 'the watcher to own org.kde.StatusNotifierWatcher' });
      return watcher;
    },
    async arm(session, app, watcher) {
      const [, service] = await waitForOutput(watcher, /^registered (\S+) \S+$/m, {
        message: 'the app to register its notifier item',
      });
      const menu = (method, ...args) =>
        busCall(session, /** @type {string} */ (service), '/MenuBar', `com.canonical.dbusmenu.${method}`, ...args);
      const quit = (await menu('GetLayout', 0, -1, '[]')).match(/\((\d+), \{[^}]*'label': <'Quit ZU Rozi'>/)?.[1];
      assert.ok(quit, 'a "Quit ZU Rozi" entry in the menu');
      return () => menu('Event', quit, 'clicked', '<int32 0>', 0);
    },
  },
};

async function startTint2(session) {
  await startPanel(desktop, session);
}

// Where in the morph the quit comes, as a share of its length: far enough from the end that on
// a busy machine, where a key press can take a quarter of a second to arrive, it still lands inside.
const moments = [0.05, 0.2, 0.35, 0.5, 0.65];
const cases = moments.flatMap((at) => [
  { way: 'SIGTERM', morph: 'fade-in', at },
  { way: 'SIGTERM', morph: 'grow', at },
  { way: 'the XEmbed icon\'s menu', morph: 'fade-in', at },
  { way: 'the notifier item\'s menu', morph: 'grow', at },
]);

/** The times of the app's lines `zu-bench <ms> <what>` written after `from` characters of its output. */
const benchTimes = (app, what, from = 0) =>
  [...app.stdout.slice(from).matchAll(new RegExp(`^zu-bench (\\S+) ${what}\\b`, 'gm'))].map((m) => Number(m[1]));

/** Waits until the app has printed nothing new for `ms`: its start-up animations are over. */
function quietFor(app, ms) {
  let [length, since] = [-1, 0];
  return poll(
    () => {
      if (app.stdout.length !== length) [length, since] = [app.stdout.length, monotonicMs()];
      return monotonicMs() - since >= ms;
    },
    { timeout: 10_000, interval: 50, message: `the app to print nothing for ${ms} ms` },
  );
}

// A GLib log line of level warning or worse, from any domain ("Gtk-WARNING **",
// "GLib-GObject-CRITICAL **") or none ("(zu-rozi:41): WARNING **"): an invalid cast after a
// use-after-free prints one, and in a build without sanitizers it is all there is to see.
const glibWarning = /(?:-|\): )(?:WARNING|CRITICAL|ERROR) \*\*/;

/** The app's processes, by name and state: what a start that never ends leaves behind. */
const processesOf = (app) =>
  [...processTable()]
    .filter(([, { pgrp }]) => pgrp === app.pid)
    .map(([pid, { comm, state }]) => `${pid} ${comm} ${state}`)
    .join(', ');

/**
 * Starts the app in `session`, sets the morph going with a second launch, quits once the app
 * has drawn a frame `at` into it, and checks that the app took the quit while the morph ran
 * and that it ended cleanly.
 */
async function quitOnce(t, session, { way, morph: name, at }) {
  const morph = morphs[name];
  const host = await ways[way].host?.(session);
  // GTK and WebKit keep what they allocate until the process ends: a leak report says nothing
  const env = { ZU_BENCH: '1', ASAN_OPTIONS: 'detect_leaks=0' };
  const app = launch(session, 'zu-rozi', ['--slow-motion', ...morph.args], { env });
  await poll(() => benchTimes(app, 'paint main').length && benchTimes(app, 'paint tray').length, {
    timeout: 20_000,
    message: 'both pages to load',
  }).catch((error) => {
    error.message += `\nprocesses: ${processesOf(app)}\nstdout:\n${app.stdout}\nstderr:\n${app.stderr}`;
    throw error;
  });
  if (name === 'grow') {
    const popover = await poll(async () => (await windowsOf(desktop, app)).popover, { message: 'the popover' });
    await settledWindow(desktop, popover.id, { message: 'the popover to open' });
  }
  await quietFor(app, 300);
  const quit = await ways[way].arm(session, app, host);

  const mark = app.stdout.length;
  const second = launch(session, 'zu-rozi', [], { env: { ASAN_OPTIONS: env.ASAN_OPTIONS } });
  const begun = await poll(() => benchTimes(app, morph.frame, mark)[0], {
    timeout: 10_000,
    interval: 10,
    message: `the second launch to start the ${name} ("${morph.frame}" lines)`,
  });
  // the quit goes out once the app has drawn a frame that far in: a main loop held back holds
  // the quit back no longer than the frames
  const wanted = begun + at * morph.ms;
  const drawn = await poll(() => benchTimes(app, morph.frame, mark).find((ms) => ms >= wanted), {
    timeout: 10_000,
    interval: 5,
    whileRunning: app,
    message: `a ${name} frame ${Math.round(at * 100)}% into it`,
  });
  await quit(app);

  const exit = await expectExit(app, 20_000, `the app to end after the quit by ${way}`);
  // when the app took the quit, and whether the morph's worker still ran then
  const taken = app.stdout.slice(mark).match(/^zu-bench (\S+) quit (\S+) (\d+) running$/m);
  assert.ok(taken, `the app says when it took the quit\n${app.stdout.slice(mark)}`);
  const [quitMs, how, running] = [Number(taken[1]), taken[2], Number(taken[3])];
  assert.equal(how, way === 'SIGTERM' ? 'signal' : 'asked', 'the quit reached the app as sent');
  // the end of this morph: not that of one it cut short when it began (the popover's opening)
  const ended = benchTimes(app, 'emit zu-node:morph-end', mark).find((ms) => ms >= begun);
  t.diagnostic(
    `quit sent at a frame ${Math.round(drawn - begun)} ms into the ${name}, taken ${Math.round(quitMs - begun)} ms in` +
      (ended === undefined ? '' : `; the morph ended ${Math.round(ended - begun)} ms in`),
  );
  assert.deepEqual(exit, { code: 0, signal: null }, `the app ends with status 0\n${app.stderr}`);
  const faults = stderrLines(app).filter((line) => glibWarning.test(line) || /Sanitizer|runtime error:/.test(line));
  assert.deepEqual(faults, [], `no warning, critical or sanitizer report on stderr\n${app.stderr}`);
  assert.deepEqual(await expectExit(second, 10_000, 'the second launch to hand over'), { code: 0, signal: null });
  // a quit taken after the morph's end tests nothing of what this case is for: the set-up missed
  assert.ok(
    running > 0 && !(ended !== undefined && ended <= quitMs),
    `set-up missed: the quit, sent at a frame ${Math.round(drawn - begun)} ms into the ${name} of ${morph.ms} ms, ` +
      `reached the app ${Math.round(quitMs - begun)} ms in, after the morph had ended`,
  );
}

for (const c of cases) {
  const { way, morph: name, at } = c;
  test(`quit by ${way} ${Math.round(at * 100)}% into the ${name}: status 0, no warning`, (t) =>
    withSession(desktop, (session) => quitOnce(t, session, c)));
}
