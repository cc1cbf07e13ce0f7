// Idle CPU: the whole app (its process and every WebKit process under it) with the main
// window open on the Overview of a running node, for ZU_BENCH_IDLE_S seconds (30) after
// both pages have painted and a few seconds of settling, against the bare WebKitGTK program
// with its two blank pages over the same span; and the app with only its tray icon
// (`--hidden`, both pages loaded), the way it spends most of its life. CPU time is utime + stime from /proc, summed
// over the process tree at both ends of the span, as a share of one core.
import { readFileSync } from 'node:fs';
import {
  binary,
  envCount,
  fmt,
  printNotes,
  printTable,
  Proc,
  processTree,
  sleep,
  startDesktop,
  startInSession,
  stopDesktop,
  withSession,
} from './lib.mjs';

const seconds = envCount('ZU_BENCH_IDLE_S', 30);
const settleMs = 3000;
const goal = 3; // % of one core
const ticksPerSecond = 100; // USER_HZ on Linux

const app = binary('zu-rozi');
const bare = binary('bare-webkit');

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

async function idleShare(desktop, path, args, env, painted = 'paint main') {
  return withSession(desktop, async (session) => {
    const proc = startInSession(session, path, args, { env, Process: Proc });
    // hidden pages may never paint: give them the time a shown one takes, and more
    if (painted) await proc.mark(painted);
    else await sleep(6000);
    await proc.maybe('paint tray', 10_000);
    await sleep(settleMs);
    const before = treeCpu(proc.pid);
    await sleep(seconds * 1000);
    const after = treeCpu(proc.pid);
    if (!proc.running) throw new Error(`${path} exited: ${JSON.stringify(proc.exit)}\n${proc.stderr}`);
    let total = 0;
    const byProcess = [];
    for (const [pid, { comm, cpu }] of after) {
      const used = cpu - (before.get(pid)?.cpu ?? 0);
      total += used;
      byProcess.push(`${comm} ${fmt((used / seconds) * 100, 2)} %`);
    }
    return { share: (total / seconds) * 100, byProcess };
  });
}

async function main() {
  const desktop = await startDesktop();
  try {
    console.log(`idle CPU on ${desktop.display}: ${seconds} s each`);
    const a = await idleShare(desktop, app, [], { ZU_BENCH: '1' });
    console.log(`  app: ${fmt(a.share, 2)} % (${a.byProcess.join(', ')})`);
    const h = await idleShare(desktop, app, ['--hidden'], { ZU_BENCH: '1' }, null);
    console.log(`  app --hidden: ${fmt(h.share, 2)} % (${h.byProcess.join(', ')})`);
    const b = await idleShare(desktop, bare, ['--two'], {});
    console.log(`  bare --two: ${fmt(b.share, 2)} % (${b.byProcess.join(', ')})`);
    printTable(`idle CPU over ${seconds} s, % of one core`, [
      {
        measure: 'idle CPU, main window on the Overview',
        app: `${fmt(a.share, 2)} %`,
        baseline: `${fmt(b.share, 2)} %`,
        ratio: b.share > 0.05 ? fmt(a.share / b.share, 1) : '—',
        goal: `≤ ${goal} %`,
        met: a.share <= goal,
      },
      {
        measure: 'idle CPU, in the tray only (--hidden)',
        app: `${fmt(h.share, 2)} %`,
        baseline: `${fmt(b.share, 2)} %`,
        ratio: b.share > 0.05 ? fmt(h.share / b.share, 1) : '—',
        goal: `≤ ${goal} %`,
        met: h.share <= goal,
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
