// Memory over time: the app with its main window on the Overview of a running node (the
// popover's page loaded, hidden), sampled every ZU_BENCH_MEMORY_EVERY_S seconds (30) for
// ZU_BENCH_MEMORY_MIN minutes (30; `--long`: 60). Each sample is the process tree's summed
// PSS and USS (see treeMemory in lib.mjs) and the web process's script heap as its last
// garbage collection left it (JavaScriptCore's own GC log, switched on with JSC_logGC=1 in
// the web process's environment). Against: the bare WebKitGTK program's two blank views
// at one minute, in the same run.
//
// Growth is read from a straight line fitted through the samples from minute 5 on, so that
// the sawtooth of the collections does not decide it: the line's rise from minute 5 to the
// end, as a share of its value at minute 5, and the same per hour in MiB.
//
//   node bench/memory.mjs [--long] [--bare] [--out build/memory.csv]
//
// `--bare` runs the same series over the bare program's two views with its ticking page
// (`bare-webkit --two --tick`) in place of the app: what WebKitGTK's own process does over
// the same time with the least live page.
// `--out` writes every sample as CSV (minute, PSS and USS of the tree and of the web process
// in KiB, script heap in KiB) as it is taken, so a long run can be read while it goes on.
import { appendFileSync, writeFileSync } from 'node:fs';
import {
  binary,
  envCount,
  fmt,
  printNotes,
  printTable,
  Proc,
  sleep,
  startDesktop,
  startInSession,
  stopDesktop,
  treeMemory,
  withSession,
} from './lib.mjs';

const args = process.argv.slice(2);
const long = args.includes('--long');
const outAt = args.indexOf('--out');
const out = outAt >= 0 ? args[outAt + 1] : null;
const minutes = envCount('ZU_BENCH_MEMORY_MIN', long ? 60 : 30);
const everyS = envCount('ZU_BENCH_MEMORY_EVERY_S', 30);
const fitFromMin = Math.min(5, minutes / 2);
const goalGrowth = 2; // %, from minute 5 to the end

const app = binary('zu-rozi');
const bare = binary('bare-webkit');
// what the series runs: the app on its Overview, or with `--bare` the bare program ticking
const series = args.includes('--bare')
  ? { command: bare, argv: ['--two', '--tick'], name: 'bare-webkit', shown: 'bare --two --tick', title: 'the bare program ticking' }
  : { command: app, argv: [], name: 'zu-rozi', shown: 'Overview shown', title: 'main window on the Overview' };

/** The script heap after each collection, from JavaScriptCore's GC log on stderr. */
function followHeap(proc) {
  const heap = { afterKb: NaN, collections: 0 };
  let pending = '';
  proc.process.stderr.on('data', (chunk) => {
    pending += chunk;
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const line = pending.slice(0, end);
      pending = pending.slice(end + 1);
      // "… => 3534kb, p=1.488000ms (max 1.618000), cycle 7.410000ms END]"
      const m = /=> (\d+)kb, p=.*END\]/.exec(line);
      if (m) {
        heap.afterKb = Number(m[1]);
        heap.collections += 1;
      }
    }
  });
  return heap;
}

const webOf = (memory) => memory.parts.filter((p) => /WebKitWeb/.test(p.comm));
const sumOf = (parts, key) => parts.reduce((total, p) => total + p[key], 0);

/**
 * Least squares through (x, y): [slope, intercept].
 * @param {[number, number][]} points
 * @returns {[number, number]}
 */
function fitLine(points) {
  const n = points.length;
  const mx = points.reduce((s, [x]) => s + x, 0) / n;
  const my = points.reduce((s, [, y]) => s + y, 0) / n;
  let sxy = 0;
  let sxx = 0;
  for (const [x, y] of points) {
    sxy += (x - mx) * (y - my);
    sxx += (x - mx) ** 2;
  }
  const slope = sxx > 0 ? sxy / sxx : 0;
  return [slope, my - slope * mx];
}

async function bareAtOneMinute(desktop) {
  return withSession(desktop, async (session) => {
    const proc = startInSession(session, bare, ['--two'], { Process: Proc });
    const start = Date.now();
    await proc.mark('paint main');
    await sleep(Math.max(0, 60_000 - (Date.now() - start)));
    return treeMemory(proc.pid);
  });
}

async function appSeries(desktop) {
  return withSession(desktop, async (session) => {
    const proc = startInSession(session, series.command, series.argv, { env: { ZU_BENCH: '1', JSC_logGC: '1' }, Process: Proc });
    const heap = followHeap(proc);
    const start = Date.now();
    await proc.mark('paint main');
    if (out) writeFileSync(out, 'minute,pss_kib,uss_kib,web_pss_kib,web_uss_kib,script_heap_kib\n');
    const samples = [];
    for (let i = 1; i * everyS <= minutes * 60; i++) {
      await sleep(Math.max(0, start + i * everyS * 1000 - Date.now()));
      if (!proc.running) throw new Error(`${series.name} exited: ${JSON.stringify(proc.exit)}\n${proc.stderr}`);
      const memory = treeMemory(proc.pid);
      const web = webOf(memory);
      const sample = {
        minute: (Date.now() - start) / 60_000,
        pss: memory.pss,
        uss: memory.uss,
        webPss: sumOf(web, 'pss'),
        webUss: sumOf(web, 'uss'),
        heap: heap.afterKb,
      };
      samples.push(sample);
      const row = [sample.minute.toFixed(2), sample.pss, sample.uss, sample.webPss, sample.webUss, sample.heap];
      if (out) appendFileSync(out, row.join(',') + '\n');
      if (i % Math.max(1, Math.round(300 / everyS)) === 0 || i === 2) {
        console.log(
          `  ${fmt(sample.minute, 1)} min: PSS ${fmt(sample.pss / 1024, 1)} MiB (web ${fmt(sample.webPss / 1024, 1)}), ` +
            `USS ${fmt(sample.uss / 1024, 1)} MiB, script heap ${fmt(sample.heap / 1024, 1)} MiB`,
        );
      }
    }
    return { samples, collections: heap.collections };
  });
}

async function main() {
  const desktop = await startDesktop();
  try {
    console.log(`memory on ${desktop.display}: a sample every ${everyS} s for ${minutes} min`);
    const b = await bareAtOneMinute(desktop);
    console.log(`  bare --two at 1 min: PSS ${fmt(b.pss / 1024, 1)} MiB, USS ${fmt(b.uss / 1024, 1)} MiB`);
    const { samples, collections } = await appSeries(desktop);
    const at = (minute) => samples.reduce((best, s) => (Math.abs(s.minute - minute) < Math.abs(best.minute - minute) ? s : best));
    const first = at(1);
    const last = samples[samples.length - 1];
    /** @param {'pss' | 'uss' | 'heap'} key */
    const fitted = (key) => {
      const points = samples
        .filter((s) => s.minute >= fitFromMin && Number.isFinite(s[key]))
        .map((s) => /** @type {[number, number]} */ ([s.minute, s[key]]));
      const [slope, intercept] = fitLine(points);
      const from = slope * fitFromMin + intercept;
      const to = slope * last.minute + intercept;
      return { perHourMiB: (slope * 60) / 1024, growth: ((to - from) / from) * 100 };
    };
    const pss = fitted('pss');
    const uss = fitted('uss');
    const heapFit = samples.some((s) => s.minute >= fitFromMin && Number.isFinite(s.heap)) ? fitted('heap') : null;
    console.log(
      `  fitted from ${fitFromMin} min: PSS ${fmt(pss.perHourMiB, 1)} MiB/h (${fmt(pss.growth, 1)} %), ` +
        `USS ${fmt(uss.perHourMiB, 1)} MiB/h (${fmt(uss.growth, 1)} %)` +
        (heapFit ? `, script heap ${fmt(heapFit.perHourMiB, 2)} MiB/h over ${collections} collections` : ''),
    );
    const mib = (kib) => `${fmt(kib / 1024, 1)} MiB`;
    const span = `${fmt(fitFromMin, 0)} → ${fmt(last.minute, 0)} min`;
    printTable(`memory, ${series.title}, ${minutes} min`, [
      {
        measure: `PSS (process tree), ${series.shown}, at 1 min`,
        app: mib(first.pss),
        baseline: mib(b.pss),
        ratio: fmt(first.pss / b.pss, 2),
        goal: '',
      },
      {
        measure: `PSS (process tree), ${series.shown}, at ${fmt(last.minute, 0)} min`,
        app: mib(last.pss),
        baseline: mib(b.pss),
        ratio: fmt(last.pss / b.pss, 2),
        goal: '',
      },
      {
        measure: `PSS growth, ${span} (fitted), per hour`,
        app: `${fmt(pss.growth, 1)} %, ${fmt(pss.perHourMiB, 1)} MiB/h`,
        goal: `≤ ${goalGrowth} %`,
        met: pss.growth <= goalGrowth,
      },
    ]);
    printNotes();
  } finally {
    await stopDesktop(desktop);
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
