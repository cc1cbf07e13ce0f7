// Idle CPU: the whole app (its process and every WebKit process under it) for
// ZU_BENCH_IDLE_S seconds (30) after its pages have painted and a few seconds of settling,
// in each of the places it waits in: in the tray only (`--hidden`, both pages loaded,
// neither shown), with the popover open (`--hidden --compact`), and with the main window on
// the Overview, the Jobs, the Earnings and the Logs page of a running node (chosen with
// a click on the top bar); against the bare WebKitGTK program with its two blank pages,
// measured first and last in the same run (the table shows the mean, the lines both). CPU
// time is utime + stime from /proc, summed over the process tree at both ends of the span,
// as a share of one core. The machine's load average is printed with each figure: other
// work on the machine shows up in every figure, the bare program's included. The shown
// places are set beside the bare program with a page whose one text changes every 200 ms
// (`--tick`): the least a page on a 200 ms clock costs in WebKitGTK here, and held to at most
// 1.5 times it. Each line also says how many frames the shell drew of its views a second and
// a tick of the page's clock (at most one), how many pixels a frame covered and in how many
// boxes (WebKit paints up to ten boxes one by one, past that one box around them all).
//
// Every place settles for ZU_BENCH_SETTLE_S seconds (40) before it is measured, the bare
// program's too: JavaScriptCore compiles the page's hot functions in its first half minute
// or so (its JIT threads), which is the start's cost and not what a window that stays open
// costs; `ZU_BENCH_SETTLE_S=3` measures from the start as before.
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import {
  binary,
  envCount,
  fmt,
  monotonicMs,
  poll,
  printNotes,
  printTable,
  Proc,
  processTree,
  sleep,
  startDesktop,
  startInSession,
  stopDesktop,
  withSession,
  x,
} from './lib.mjs';

const seconds = envCount('ZU_BENCH_IDLE_S', 30);
const settleMs = envCount('ZU_BENCH_SETTLE_S', 40) * 1000;
const goals = { shownRatio: 1.5, tray: 0.5 }; // × the bare ticking page; % of one core
const ticksPerSecond = 100; // USER_HZ on Linux
// where the top bar of the 1280-px main window has these pages, from the window's corner
const pageAt = /** @type {const} */ ({ jobs: [222, 29], earnings: [291, 29], logs: [612, 29] });

const app = binary('zu-rozi');
const bare = binary('bare-webkit');
// ZU_GPU=1: both with hardware acceleration, as startup.mjs does
const gpu = Boolean(process.env.ZU_GPU && process.env.ZU_GPU !== '0');
const gpuEnv = gpu ? { ZU_GPU: '1' } : {};
const bareArgs = (args) => (gpu ? [...args, '--gpu'] : args);

/** CPU seconds used so far by a process tree, and by which processes. */
function treeCpu(root) {
  const parts = new Map();
  for (const { pid, comm } of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // utime and stime are the 14th and 15th fields of the line, 12th and 13th after the name
      parts.set(pid, { comm, cpu: (Number(fields[11]) + Number(fields[12])) / ticksPerSecond });
    } catch {
      // ended meanwhile
    }
  }
  return parts;
}

/** The largest window of `pid` on the screen that carries the app's title: its corner and size. */
async function mainWindow(desktop, pid) {
  return poll(
    async () => {
      const ids = (await x(desktop, 'xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', '^ZU Rozi$']))
        .split('\n')
        .filter(Boolean);
      /** @type {{ x: number, y: number, width: number, height: number } | null} */
      let best = null;
      for (const id of ids) {
        const info = await x(desktop, 'xwininfo', ['-id', id]);
        const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1]);
        const w = { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'), height: field('Height') };
        if (!best || w.width * w.height > best.width * best.height) best = w;
      }
      return best && best.width >= 1000 ? best : null;
    },
    { timeout: 10_000, message: 'the main window' },
  );
}

/**
 * @param {import('./lib.mjs').Desktop} desktop
 * @param {string} path
 * @param {string[]} args
 * @param {{ env?: NodeJS.ProcessEnv, painted?: string | null, page?: keyof typeof pageAt | null, tick?: number }} [options]
 */
async function idleShare(desktop, path, args, { env = {}, painted = 'paint main', page = null, tick = 0 } = {}) {
  return withSession(desktop, async (session) => {
    const proc = startInSession(session, path, args, { env, Process: Proc });
    // hidden pages may never paint: give them the time a shown one takes, and more
    if (painted) await proc.mark(painted);
    else await sleep(6000);
    await proc.maybe('paint tray', 10_000);
    if (page) {
      const main = await mainWindow(desktop, proc.pid);
      const [px, py] = pageAt[page];
      await x(desktop, 'xdotool', ['mousemove', String(main.x + px), String(main.y + py), 'click', '1']);
      // and the pointer off the page, so that nothing stays hovered
      await x(desktop, 'xdotool', ['mousemove', '0', '0']);
    }
    await sleep(settleMs);
    const load1 = () => loadavg()[0] ?? NaN;
    const load = load1();
    const from = monotonicMs();
    const before = treeCpu(proc.pid);
    await sleep(seconds * 1000);
    const after = treeCpu(proc.pid);
    const draws = proc.marks.filter((m) => m.what === 'draw' && m.ms >= from);
    if (!proc.running) throw new Error(`${path} exited: ${JSON.stringify(proc.exit)}\n${proc.stderr}`);
    let total = 0;
    const byProcess = [];
    for (const [pid, { comm, cpu }] of after) {
      const used = cpu - (before.get(pid)?.cpu ?? 0);
      total += used;
      byProcess.push(`${comm} ${fmt((used / seconds) * 100, 2)} %`);
    }
    // what the shell drew of its views meanwhile (the app only): frames, pixels and boxes
    const frames = draws.map((m) => m.detail.split(' ')).map(([, boxes, pixels]) => ({ boxes: Number(boxes), pixels: Number(pixels) }));
    const pixels = frames.reduce((sum, f) => sum + f.pixels, 0);
    const fps = frames.length / seconds;
    const draw = frames.length
      ? {
          fps,
          perTick: tick ? (fps * tick) / 1000 : NaN,
          pixelsPerFrame: pixels / frames.length,
          boxesMax: Math.max(...frames.map((f) => f.boxes)),
          bounds: frames.filter((f) => f.boxes === 1).length / frames.length,
        }
      : null;
    const drawn = draw
      ? `${fmt(fps, 1)} frames/s${tick ? ` (${fmt(draw.perTick, 2)} a ${tick} ms tick)` : ''}, ${fmt(draw.pixelsPerFrame / 1000, 1)} kpx a frame, at most ${draw.boxesMax} boxes, ${fmt(draw.bounds * 100, 0)} % of frames one box`
      : '';
    return { share: (total / seconds) * 100, byProcess, drawn, draw, load: (load + load1()) / 2 };
  });
}

// each shown place with the period of its page's beat (its shortest clock): the frames a
// second it may draw
/** @type {{ name: string, args: string[], painted?: string | null, page?: keyof typeof pageAt, tick: number }[]} */
const allCases = [
  { name: 'in the tray only (--hidden)', args: ['--hidden'], painted: null, tick: 0 },
  { name: 'popover open (--hidden --compact)', args: ['--hidden', '--compact'], painted: 'paint tray', tick: 200 },
  { name: 'main window on the Overview', args: [], tick: 200 },
  { name: 'main window on Jobs', args: [], page: 'jobs', tick: 250 },
  { name: 'main window on Earnings', args: [], page: 'earnings', tick: 200 },
  { name: 'main window on Logs', args: [], page: 'logs', tick: 500 },
];
// ZU_BENCH_IDLE_ONLY=overview,logs runs the cases whose names hold one of these words
const only = (process.env.ZU_BENCH_IDLE_ONLY ?? '').toLowerCase().split(',').filter(Boolean);
const cases = only.length ? allCases.filter((c) => only.some((w) => c.name.toLowerCase().includes(w))) : allCases;

async function main() {
  const desktop = await startDesktop();
  try {
    console.log(`idle CPU on ${desktop.display}${gpu ? ', hardware acceleration on' : ''}: ${seconds} s each; load average (1 min) with each`);
    const line = (name, r) =>
      console.log(`  ${name}: ${fmt(r.share, 2)} % at load ${fmt(r.load, 2)} (${r.byProcess.join(', ')})${r.drawn ? `; drew ${r.drawn}` : ''}`);
    const bareFirst = await idleShare(desktop, bare, bareArgs(['--two']));
    line('bare --two', bareFirst);
    // the least a shown page that ticks five times a second costs here: one text changing
    const bareTick = await idleShare(desktop, bare, bareArgs(['--two', '--tick']));
    line('bare --two --tick', bareTick);
    const results = [];
    for (const c of cases) {
      const r = await idleShare(desktop, app, c.args, { env: { ZU_BENCH: 'draws', ...gpuEnv }, painted: c.painted, page: c.page, tick: c.tick });
      line(`app ${c.args.join(' ') || ''}${c.page ? ` on ${c.page}` : ''}`.replace(/ +/g, ' '), r);
      results.push({ ...c, ...r });
    }
    const bareLast = await idleShare(desktop, bare, bareArgs(['--two']));
    line('bare --two, again', bareLast);
    const b = (bareFirst.share + bareLast.share) / 2;
    const rows = results.flatMap((r) => {
      // a hidden app against the bare program's blank pages; a shown one against its ticking page
      if (!r.tick) {
        return [{ measure: `idle CPU, ${r.name}`, app: `${fmt(r.share, 2)} %`, baseline: `${fmt(b, 2)} %`,
          ratio: b > 0.05 ? fmt(r.share / b, 1) : '—', goal: `≤ ${goals.tray} %`, met: r.share <= goals.tray }];
      }
      const ratio = r.share / bareTick.share;
      const cpu = { measure: `idle CPU, ${r.name}`, app: `${fmt(r.share, 2)} %`, baseline: `${fmt(bareTick.share, 2)} % (ticking)`,
        ratio: fmt(ratio, 2), goal: `≤ ${goals.shownRatio} × bare`, met: ratio <= goals.shownRatio };
      if (!r.draw) return [cpu];
      // a frame of one box is most often WebKit's box around more than ten changes
      return [cpu, { measure: `  frames a ${r.tick} ms tick (kpx a frame, most boxes, frames of one box)`,
        app: `${fmt(r.draw.perTick, 2)} (${fmt(r.draw.pixelsPerFrame / 1000, 1)}, ${r.draw.boxesMax}, ${fmt(r.draw.bounds * 100, 0)} %)`,
        baseline: '', ratio: '', goal: '≤ 1', met: r.draw.perTick <= 1.05 }];
    });
    printTable(`idle CPU over ${seconds} s after ${settleMs / 1000} s, % of one core`, rows);
    printNotes();
  } finally {
    await stopDesktop(desktop);
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
