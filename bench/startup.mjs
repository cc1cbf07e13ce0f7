// Start-up time, memory and size of the shell against a bare WebKitGTK program (bare-webkit,
// built from bench/bare_webkit.cpp) on a private X display.
//
//   start-up     from just before exec to the main page's paint: `zu-rozi` / `bare-webkit`
//   compact      the same to the popover's paint: `zu-rozi --compact` / `bare-webkit`
//   memory       summed PSS of the process and all its descendants once both pages have
//                painted and things settled: `zu-rozi` / `bare-webkit --two`; also their
//                written private memory, which other programs running meanwhile do not sway
//   executable   stripped size of zu-rozi
//   script       the interface's script (dist/assets/*.js), Brotli at quality 11
//
// Runs alternate app and baseline, each in a fresh session; one warm-up of each is not
// counted. ZU_BENCH_RUNS sets the runs (7), ZU_BIN_DIR the binaries' folder (build/),
// ZU_DIST_DIR the built interface (dist/). Figures are medians. ZU_GPU=1 runs both with
// hardware acceleration. To tell the shell's share from the interface's, build the app over a
// blank page (cmake -DZU_DIST_DIR=<a folder holding a blank index.html>) and point ZU_BIN_DIR
// at that build, with bare-webkit beside it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import {
  binary,
  checkClock,
  envCount,
  fmt,
  median,
  monotonicMs,
  printNotes,
  printTable,
  Proc,
  repoRoot,
  sleep,
  startDesktop,
  startInSession,
  stopDesktop,
  treeMemory,
  withSession,
} from './lib.mjs';

const runs = envCount('ZU_BENCH_RUNS', 7);
const settleMs = 1500;
const goals = { ratio: 1.1, executable: 1.5 * 1024 * 1024, script: 65 * 1024 };

const app = binary('zu-rozi');
const bare = binary('bare-webkit');
const gpu = Boolean(process.env.ZU_GPU && process.env.ZU_GPU !== '0');
const appEnv = { ZU_BENCH: '1', ...(gpu ? { ZU_GPU: '1' } : {}) };
const bareArgs = gpu ? ['--gpu'] : [];

/**
 * One run in a fresh session: the time from just before exec to the page `paint` names, and,
 * with `memory`, the process tree's memory once the hidden page has painted too (or 10 s
 * passed, see Proc.maybe) and then `settleMs`.
 * @overload
 * @param {import('./lib.mjs').Desktop} desktop
 * @param {string} path
 * @param {string[]} args
 * @param {string} paint
 * @param {{ memory: true }} options
 * @returns {Promise<{ time: number, memory: Memory }>}
 */
/**
 * @overload
 * @param {import('./lib.mjs').Desktop} desktop
 * @param {string} path
 * @param {string[]} args
 * @param {string} paint
 * @param {{ memory?: false }} [options]
 * @returns {Promise<{ time: number }>}
 */
/**
 * @param {import('./lib.mjs').Desktop} desktop
 * @param {string} path
 * @param {string[]} args
 * @param {string} paint
 * @param {{ memory?: boolean }} [options]
 * @returns {Promise<{ time: number, memory?: Memory }>}
 */
async function runOnce(desktop, path, args, paint, { memory = false } = {}) {
  return withSession(desktop, async (session) => {
    const start = monotonicMs();
    const proc = startInSession(session, path, path === bare ? [...args, ...bareArgs] : args, {
      env: appEnv,
      Process: Proc,
    });
    const time = (await proc.mark(paint)).ms - start;
    if (!memory) return { time };
    await proc.maybe('paint tray', 10_000);
    await sleep(settleMs);
    if (!proc.running) throw new Error(`${path} exited: ${JSON.stringify(proc.exit)}\n${proc.stderr}`);
    return { time, memory: treeMemory(proc.pid) };
  });
}

function strippedSize(path) {
  const dir = mkdtempSync(join(tmpdir(), 'zu-bench-strip-'));
  try {
    const out = join(dir, 'stripped');
    execFileSync('strip', ['-o', out, path]);
    return statSync(out).size;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function scriptBrotli() {
  const assets = join(process.env.ZU_DIST_DIR || join(repoRoot, 'dist'), 'assets');
  const files = readdirSync(assets).filter((name) => name.endsWith('.js'));
  if (!files.length) throw new Error(`no script in ${assets}: build the interface first (make ui)`);
  let raw = 0;
  let compressed = 0;
  for (const name of files) {
    const text = readFileSync(join(assets, name));
    raw += text.length;
    compressed += brotliCompressSync(text, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_TEXT,
        [constants.BROTLI_PARAM_LGWIN]: 24,
        [constants.BROTLI_PARAM_SIZE_HINT]: text.length,
      },
    }).length;
  }
  return { files: files.length, raw, compressed };
}

/** @typedef {ReturnType<typeof treeMemory>} Memory */

const ratioRow = (measure, appValues, baseValues, unit, digits = 0) => {
  const a = median(appValues);
  const b = median(baseValues);
  return {
    measure,
    app: `${fmt(a, digits)} ${unit}`,
    baseline: `${fmt(b, digits)} ${unit}`,
    ratio: fmt(a / b, 2),
    goal: `≤ ${goals.ratio.toFixed(2)}`,
    met: a / b <= goals.ratio,
  };
};

async function main() {
  const began = Date.now();
  await checkClock(bare);
  const desktop = await startDesktop();
  /** @type {Record<'app' | 'bare' | 'compact' | 'appPss' | 'barePss' | 'appDirty' | 'bareDirty', number[]> & Record<'appParts' | 'bareParts', Memory['parts'][]>} */
  const samples = { app: [], bare: [], compact: [], appPss: [], barePss: [], appDirty: [], bareDirty: [], appParts: [], bareParts: [] };
  try {
    const accelerated = gpu ? ', hardware acceleration on' : '';
    console.log(`start-up on ${desktop.display}: ${runs} runs each after a warm-up${accelerated}`);
    for (let i = 0; i <= runs; i++) {
      const counted = i > 0;
      const a = await runOnce(desktop, app, [], 'paint main', { memory: true });
      const b = await runOnce(desktop, bare, [], 'paint main');
      const c = await runOnce(desktop, app, ['--compact'], 'paint tray');
      const d = await runOnce(desktop, bare, ['--two'], 'paint main', { memory: true });
      console.log(
        `  ${counted ? `run ${i}` : 'warm-up'}: app ${fmt(a.time)} ms, bare ${fmt(b.time)} ms, ` +
          `app --compact ${fmt(c.time)} ms; PSS app ${fmt(a.memory.pss / 1024, 1)} MiB, ` +
          `bare --two ${fmt(d.memory.pss / 1024, 1)} MiB`,
      );
      if (!counted) continue;
      samples.app.push(a.time);
      samples.bare.push(b.time);
      samples.compact.push(c.time);
      samples.appPss.push(a.memory.pss / 1024);
      samples.barePss.push(d.memory.pss / 1024);
      samples.appDirty.push(a.memory.dirty / 1024);
      samples.bareDirty.push(d.memory.dirty / 1024);
      samples.appParts.push(a.memory.parts);
      samples.bareParts.push(d.memory.parts);
    }
  } finally {
    await stopDesktop(desktop);
  }

  // which processes the memory is in, from the last run
  const describe = (parts) =>
    parts.map((p) => `${p.comm} ${fmt(p.pss / 1024, 1)}/${fmt(p.dirty / 1024, 1)}`).join(', ');
  console.log(`  processes (MiB PSS/written, last run): app: ${describe(samples.appParts.at(-1))}`);
  console.log(`                                         bare --two: ${describe(samples.bareParts.at(-1))}`);

  const executable = strippedSize(app);
  const script = scriptBrotli();
  const mib = (bytes) => `${(bytes / 1024 / 1024).toFixed(2)} MiB`;
  const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
  printTable(`start-up and size (medians of ${runs} runs)`, [
    ratioRow('start-up to main paint', samples.app, samples.bare, 'ms'),
    ratioRow('start-up --compact to popover paint', samples.compact, samples.bare, 'ms'),
    ratioRow('memory (PSS, process tree), both pages', samples.appPss, samples.barePss, 'MiB', 1),
    ratioRow('  written pages only (Private_Dirty)', samples.appDirty, samples.bareDirty, 'MiB', 1),
    {
      measure: 'executable, stripped',
      app: mib(executable),
      goal: `≤ ${mib(goals.executable)}`,
      met: executable <= goals.executable,
    },
    {
      measure: `script, Brotli q11 (${script.files} file${script.files > 1 ? 's' : ''}, ${kib(script.raw)} raw)`,
      app: kib(script.compressed),
      goal: `≤ ${kib(goals.script)}`,
      met: script.compressed <= goals.script,
    },
  ]);
  printNotes();
  console.log(`\n(${((Date.now() - began) / 1000).toFixed(0)} s)`);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
