// The window animations of the shell, from its `zu-bench` lines, on a private X display with
// openbox and a tint2 panel whose system tray holds the app's icon.
//
//   expand     `zu-rozi --compact`, both pages painted; a second launch makes the running app
//              expand the main window out of the popover. Frames applied per second between
//              its first and last frame, the longest wait for a frame (from the planned
//              start on), and how late the last frame is against the plan: the morph
//              event, 34 ms lead, 420 ms.
//   tray click `zu-rozi --hidden`, both pages painted; a click on the tray icon, and the time
//              from the app seeing it to the popover's first visible frame (opacity above
//              0), for the first click after launch and for later ones.
//
// ZU_BENCH_RUNS sets the expands and app launches for clicks (7 and 5 by default), ZU_BIN_DIR
// the binaries' folder (build/); ZU_GPU=1 as for startup.mjs. Figures are medians.
import {
  binary,
  checkClock,
  envCount,
  fmt,
  median,
  monotonicMs,
  poll,
  printNotes,
  printTable,
  Proc,
  sleep,
  startDesktop,
  startInSession,
  stopDesktop,
  withSession,
  x,
} from './lib.mjs';

const expands = envCount('ZU_BENCH_RUNS', 7);
const launches = Math.max(3, Math.ceil(expands * 0.7));
const opensPerLaunch = 3;
const timing = { lead: 34, expand: 420 };
const goals = { fps: 55, late: 8, click: 16 };
const settleMs = 500;

const app = binary('zu-rozi');
const gpu = Boolean(process.env.ZU_GPU && process.env.ZU_GPU !== '0');
const appEnv = { ZU_BENCH: '1', ...(gpu ? { ZU_GPU: '1' } : {}) };

/** Waits until both pages have painted (or 10 s, see Proc.maybe) and lets the start-up settle. */
async function painted(proc) {
  await proc.maybe('paint tray', 10_000);
  await proc.maybe('paint main', 10_000);
  await sleep(settleMs);
}

/**
 * The frames of the expand that started at `t0`: each frame step moves the main window and
 * then sets its opacity, and so does the final step, while the placing before the lead sets
 * no visible opacity. Answers the times of the frame steps, the final one last.
 */
function expandFrames(marks, t0, end) {
  const during = marks.filter((m) => m.ms >= t0 && m.ms <= end);
  const frames = [];
  for (let i = 0; i + 1 < during.length; i++) {
    if (during[i].key.startsWith('frame main ') && during[i + 1].key === 'alpha main') frames.push(during[i].ms);
  }
  return frames;
}

async function expandOnce(desktop) {
  return withSession(
    desktop,
    async (session) => {
      const proc = startInSession(session, app, ['--compact'], { Process: Proc });
      await proc.mark('emit zu-node:morph-end'); // the popover's open animation is over
      await painted(proc);
      const since = monotonicMs();
      const second = startInSession(session, app);
      const exit = await second.waitExit(10_000);
      if (!exit || exit.code !== 0) {
        throw new Error(`the second launch did not hand over and exit: ${JSON.stringify(exit)}\n${second.stderr}`);
      }
      const t0 = (await proc.mark('emit zu-node:morph', 5000, since)).ms;
      const end = (await proc.mark('emit zu-node:morph-end', 5000, t0)).ms;
      const frames = expandFrames(proc.marks, t0, end);
      if (frames.length < 2) throw new Error(`the expand applied ${frames.length} frame(s)`);
      const first = frames[0];
      const last = frames.at(-1);
      // the wait for the first frame counts too: a stall there is as visible as one later
      let gap = first - (t0 + timing.lead);
      for (let i = 1; i < frames.length; i++) gap = Math.max(gap, frames[i] - frames[i - 1]);
      return {
        frames: frames.length,
        fps: ((frames.length - 1) * 1000) / (last - first),
        firstAfterLead: first - (t0 + timing.lead),
        gap,
        late: last - (t0 + timing.lead + timing.expand),
      };
    },
    appEnv,
  );
}

/** The app's tray icon: an XEmbed window of class zu-node that the panel has embedded and shows. */
function trayIcon(desktop, proc) {
  return poll(
    async () => {
      if (!proc.running) throw new Error(`the app exited: ${JSON.stringify(proc.exit)}\n${proc.stderr}`);
      const search = ['search', '--all', '--pid', String(proc.pid), '--classname', '^zu-node$'];
      const found = await x(desktop, 'xdotool', search).catch(() => ''); // it answers 1 when nothing matches
      for (const id of found.split('\n').filter(Boolean)) {
        const info = await x(desktop, 'xwininfo', ['-id', id]);
        if (!/Map State: IsViewable/.test(info)) continue;
        const number = (label) => {
          const m = info.match(new RegExp(`${label}:\\s+(-?\\d+)`));
          if (!m) throw new Error(`xwininfo told no ${label} of ${id}`);
          return Number(m[1]);
        };
        const [left, top] = [number('Absolute upper-left X'), number('Absolute upper-left Y')];
        const [width, height] = [number('Width'), number('Height')];
        return { id, x: left + Math.floor(width / 2), y: top + Math.floor(height / 2), width, height };
      }
      return false;
    },
    { timeout: 15_000, message: 'the tray icon embedded in the panel' },
  );
}

const click = (desktop, icon) => x(desktop, 'xdotool', ['mousemove', String(icon.x), String(icon.y), 'click', '1']);

/** Clicks that open the popover, each after one that closed it: ms from the click to the first visible frame. */
async function clicksOnce(desktop) {
  return withSession(
    desktop,
    async (session) => {
      const proc = startInSession(session, app, ['--hidden'], { Process: Proc });
      const icon = await trayIcon(desktop, proc);
      await painted(proc);
      const latencies = [];
      for (let open = 0; open < opensPerLaunch; open++) {
        if (open > 0) {
          // a click while it shows closes it; the next may open it only a moment later
          await click(desktop, icon);
          await sleep(450);
        }
        const since = monotonicMs();
        await click(desktop, icon);
        const clicked = (await proc.mark('tray-click', 5000, since)).ms;
        const shown = (await proc.mark('alpha tray', 5000, clicked)).ms;
        latencies.push(shown - clicked);
        await proc.mark('emit zu-node:morph-end', 5000, clicked);
        await sleep(200);
      }
      return { icon, latencies };
    },
    appEnv,
  );
}

async function main() {
  const began = Date.now();
  await checkClock(binary('bare-webkit'));
  const desktop = await startDesktop({ tray: true });
  const expandRuns = [];
  const firstClicks = [];
  const laterClicks = [];
  try {
    console.log(`morphs on ${desktop.display}${gpu ? ', hardware acceleration on' : ''}`);
    for (let i = 1; i <= expands; i++) {
      const r = await expandOnce(desktop);
      expandRuns.push(r);
      console.log(
        `  expand ${i}: ${r.frames} frames, ${fmt(r.fps)} fps, longest wait ${fmt(r.gap, 1)} ms, ` +
          `first frame ${fmt(r.firstAfterLead, 1)} ms after the lead, last ${fmt(r.late, 1)} ms late`,
      );
    }
    for (let i = 1; i <= launches; i++) {
      const { icon, latencies } = await clicksOnce(desktop);
      firstClicks.push(latencies[0]);
      laterClicks.push(...latencies.slice(1));
      const times = latencies.map((ms) => fmt(ms, 1)).join(', ');
      console.log(`  tray clicks ${i} (icon ${icon.width}×${icon.height}): ${times} ms`);
    }
  } finally {
    await stopDesktop(desktop);
  }

  const fps = median(expandRuns.map((r) => r.fps));
  const gap = median(expandRuns.map((r) => r.gap));
  const late = median(expandRuns.map((r) => r.late));
  const first = median(firstClicks);
  const later = median(laterClicks);
  const counts = `${expands} expands; ${firstClicks.length} first and ${laterClicks.length} later clicks`;
  printTable(`morphs (medians: ${counts})`, [
    {
      measure: 'expand: frames applied per second',
      app: `${fmt(fps)} fps`,
      goal: `≥ ${goals.fps} fps`,
      met: fps >= goals.fps,
    },
    {
      measure: 'expand: longest wait for a frame',
      app: `${fmt(gap, 1)} ms`,
      goal: `≤ ${fmt(1000 / goals.fps, 1)} ms`,
      met: gap <= 1000 / goals.fps,
    },
    {
      measure: 'expand: last frame late',
      app: `${fmt(late, 1)} ms`,
      goal: `≤ ${goals.late} ms`,
      met: late <= goals.late,
    },
    {
      measure: 'tray click → first visible popover frame, first',
      app: `${fmt(first, 1)} ms`,
      goal: `≤ ${goals.click} ms`,
      met: first <= goals.click,
    },
    {
      measure: 'tray click → first visible popover frame, later',
      app: `${fmt(later, 1)} ms`,
      goal: `≤ ${goals.click} ms`,
      met: later <= goals.click,
    },
  ]);
  printNotes();
  console.log(`\n(${((Date.now() - began) / 1000).toFixed(0)} s)`);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
