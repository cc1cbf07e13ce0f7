// The desktop's high-contrast choice reaches the page: started under a high-contrast GTK
// theme, the main window draws its palette with more contrast. Read from the screen, on the
// Overview's primary button ("Send to …"), whose label is white on orange in the usual
// palette and black on orange in the other.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  appWindows,
  capture,
  launch,
  pixelsIn,
  poll,
  savePng,
  sessionFor,
  settledWindow,
  useDesktop,
  waitPainted,
} from './harness.mjs';

const desktop = useDesktop();

/** The primary button's box in the 1280×800 main window on the Overview (label inside the orange). */
const button = { x: 870, y: 192, width: 140, height: 30 };
/** @typedef {import('./harness.mjs').Rgb} Rgb */
/** @type {Rgb} */
const white = [255, 255, 255];
/** @type {Rgb} */
const black = [0, 0, 0];
/** @type {Rgb} */
const orange = [0xff, 0x69, 0x00];

/** The main window of an app started in a session with `env`, once its page has painted. */
async function mainWindow(t, env, name) {
  const session = await sessionFor(t, desktop, env);
  const app = launch(session, 'zu-rozi', [], { bench: true });
  await waitPainted(app);
  const main = await poll(
    async () => {
      if (!app.running) throw new Error(`the app exited: ${app.stderr}`);
      const shown = (await appWindows(desktop, app.pid)).find((w) => w.mapState === 'IsViewable' && w.width >= 1000);
      if (!shown) return null;
      await settledWindow(desktop, shown.id);
      const image = await capture(desktop, shown.id);
      // painted: the button's orange is there
      return pixelsIn(image, button, orange, 40).length > 500 && image;
    },
    { timeout: 30_000, interval: 500, message: `the main window painted (${name})` },
  );
  savePng(main, `contrast-${name}.png`);
  return main;
}

test('a high-contrast GTK theme gives the page its palette with more contrast; the usual theme does not', async (t) => {
  const usual = await mainWindow(t, {}, 'usual');
  const more = await mainWindow(t, { GTK_THEME: 'HighContrast' }, 'more');
  const label = (image) => ({
    white: pixelsIn(image, button, white, 60).length,
    black: pixelsIn(image, button, black, 60).length,
  });
  const [a, b] = [label(usual), label(more)];
  const seen = `usual ${JSON.stringify(a)}, high contrast ${JSON.stringify(b)}`;
  assert.ok(a.white > 40 && a.black === 0, `the usual palette's label is white on orange: ${seen}`);
  assert.ok(b.black > 40 && b.white === 0, `the high-contrast label is black on orange: ${seen}`);
});
