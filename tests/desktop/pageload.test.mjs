// A page that never loads: the app's web process is stopped (SIGSTOP) the moment it starts,
// so that neither page can load or paint and nothing crashes. The app must notice by itself,
// say so once, and bring the interface up in a new web process.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  launch,
  paints,
  pixelsIn,
  poll,
  savePng,
  sessionFor,
  stderrLines,
  useDesktop,
  waitForCapture,
  webProcesses,
  windowsOf,
} from './harness.mjs';

const desktop = useDesktop();

/** How often each page has painted so far (ZU_BENCH). */
const painted = (app) => ({ main: paints(app, 'main').length, popover: paints(app, 'tray').length });

// the state switch at the right of the main window's top bar, orange while the node runs
const mainSwitch = { x: 1160, y: 16, width: 18, height: 24 };
const orange = /** @type {const} */ ([0xff, 0x69, 0x00]);

test('a web process stuck as it starts: the app loads both pages again in a new one, once, and says so', async (t) => {
  const session = await sessionFor(t, desktop);
  const app = launch(session, 'zu-rozi', [], { env: { ZU_BENCH: '1' } });
  // stopped the moment it appears: long before it could load a page
  const stuck = await poll(
    () => {
      if (!app.running) throw new Error(`the app exited: ${JSON.stringify(app.exit)}\n${app.stderr}`);
      const [web] = webProcesses(app);
      if (web) process.kill(web, 'SIGSTOP');
      return web;
    },
    { interval: 1, timeout: 20_000, message: 'the app to start its web process' },
  );
  t.after(() => {
    try {
      process.kill(stuck, 'SIGKILL');
    } catch {
      // ended by the app, as it should be
    }
  });
  assert.deepEqual(painted(app), { main: 0, popover: 0 }, 'the web process was stopped before it painted');

  // the app's own limit is 20 s from the start of the load: its line is what ends this wait
  const said = "zu-rozi: the main window's page did not load within 20 s; loading it again";
  await poll(() => stderrLines(app).includes(said), { timeout: 60_000, message: `the app to say "${said}"` });
  await poll(() => painted(app).main === 1 && painted(app).popover === 1, {
    timeout: 30_000,
    message: 'both pages to load and paint in the new web process',
  });
  const others = webProcesses(app).filter((pid) => pid !== stuck);
  assert.equal(others.length, 1, `a new web process serves the pages (stuck ${stuck}, others ${others})`);
  // the app let the stuck one go: let run again, it finds its connection closed and ends
  process.kill(stuck, 'SIGCONT');
  await poll(() => !webProcesses(app).includes(stuck), { message: 'the stuck web process to end once let run' });

  const { main } = await windowsOf(desktop, app);
  assert.ok(main, 'the main window is there');
  const shown = await waitForCapture(desktop, main.id, (image) => pixelsIn(image, mainSwitch, orange, 8).length >= 30 && image, {
    message: 'the main window to show the Overview with the node running',
    shot: 'pageload-main.png',
  });
  t.diagnostic(`screenshot: ${savePng(shown, 'pageload-recovered.png')}`);
  assert.deepEqual(stderrLines(app), [said], 'one line, and nothing else, on stderr');
});
