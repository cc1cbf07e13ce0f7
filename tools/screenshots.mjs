// Takes the README's pictures from the real app: the popover under a tint2 panel's tray icon
// (`zu-rozi --compact`) and then the main window, on a private Xvfb desktop with openbox.
//   node tools/screenshots.mjs        writes docs/screenshots/popover.png and main-window.png
// Needs build/zu-rozi (make build). Everything it starts, it stops.
import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import {
  appWindows,
  capture,
  launch,
  poll,
  repoRoot,
  savePng,
  settledWindow,
  sleep,
  startDesktop,
  startPanel,
  startSession,
  stopDesktop,
  stopSession,
} from '../tests/desktop/harness.mjs';

const out = join(repoRoot, 'docs', 'screenshots');
mkdirSync(out, { recursive: true });
const keep = (path, name) => {
  copyFileSync(path, join(out, name));
  console.log(join(out, name));
};

const desktop = await startDesktop();
let session;
try {
  session = await startSession(desktop);
  await startPanel(desktop, session);
  const app = launch(session, 'zu-rozi', ['--compact']);
  // the tray icon is a window of the app too: the popover is the one of its width
  const popover = await poll(
    async () => (await appWindows(desktop, app.pid)).find((w) => w.mapState === 'IsViewable' && w.width >= 300),
    { timeout: 15_000, message: 'the popover' },
  );
  await settledWindow(desktop, popover.id);
  await sleep(1500);
  keep(savePng(await capture(desktop, popover.id), 'popover.png'), 'popover.png');

  const again = launch(session, 'zu-rozi');
  await again.waitExit(10_000);
  await sleep(2500);
  const windows = (await appWindows(desktop, app.pid)).filter((w) => w.mapState === 'IsViewable');
  const main = windows.reduce((a, b) => (a.width * a.height >= b.width * b.height ? a : b));
  await settledWindow(desktop, main.id);
  keep(savePng(await capture(desktop, main.id), 'main-window.png'), 'main-window.png');
} finally {
  if (session) await stopSession(session);
  await stopDesktop(desktop);
}
