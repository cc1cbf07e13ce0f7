// Runs one test file (or the cases of it whose names match) again and again on a busy machine,
// and says how often it failed: the way to trust a new browser or desktop case before CI does.
//   node tools/soak.mjs FILE... [--name PATTERN] [--runs N] [--parallel P] [--load L]
// FILE is a node:test file (tests/e2e/…, tests/desktop/…); several make one run together, as a
// whole suite (`tests/e2e/*.test.mjs`). Each run is `node --test FILE…`
// (with --test-name-pattern when a name is given); P runs go at once (1 unless told); L busy
// loops keep every core busy meanwhile (twice the cores unless told; 0 for a quiet machine).
// The loops are this script's own children, stopped by their pids when it ends, also on
// Ctrl+C. Each failed run's output goes to build/soak/<file>-<run>.log, and the closing lines
// name each case that failed with how often.
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    name: { type: 'string' },
    runs: { type: 'string', default: '10' },
    parallel: { type: 'string', default: '1' },
    load: { type: 'string' },
    logs: { type: 'string', default: 'build/soak' },
  },
});
if (positionals.length === 0) {
  console.error('usage: node tools/soak.mjs FILE... [--name PATTERN] [--runs N] [--parallel P] [--load L]');
  process.exit(2);
}
const files = positionals;
const file = files.length === 1 ? /** @type {string} */ (files[0]) : `${files.length} files`;
const logName = files.length === 1 ? basename(file, '.test.mjs') : 'suite';
const runs = Math.max(1, Number(values.runs) || 1);
const parallel = Math.max(1, Math.min(runs, Number(values.parallel) || 1));
const load = values.load === undefined ? 2 * availableParallelism() : Math.max(0, Number(values.load) || 0);
const logs = resolve(values.logs);
mkdirSync(logs, { recursive: true });

/** @type {Set<import('node:child_process').ChildProcess>} */
const loops = new Set();
function startLoad() {
  for (let i = 0; i < load; i++) {
    const loop = spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' });
    loops.add(loop);
    loop.on('exit', () => loops.delete(loop));
  }
}
function stopLoad() {
  for (const loop of loops) if (loop.pid) process.kill(loop.pid, 'SIGKILL');
}
/** @type {Set<import('node:child_process').ChildProcess>} */
const running = new Set();
for (const signal of /** @type {const} */ (['SIGINT', 'SIGTERM'])) {
  process.on(signal, () => {
    stopLoad();
    // each run leads a process group of its own: its browsers and desktops go with it
    for (const child of running) if (child.pid) process.kill(-child.pid, 'SIGTERM');
    process.exit(130);
  });
}

/** node:test's spec lines of cases that failed ("✖ name (12ms)"), without the summary's. */
function failedCases(output) {
  const names = new Set();
  for (const line of output.split('\n')) {
    const name = /^\s*✖ (.+?)(?: \(\d[\d.]*m?s\))?$/.exec(line)?.[1];
    if (name && !/^failing tests:?$/.test(name)) names.add(name);
  }
  return [...names];
}

/** @param {number} index */
function runOnce(index) {
  const args = ['--test', '--test-reporter=spec'];
  if (values.name) args.push(`--test-name-pattern=${values.name}`);
  args.push(...files);
  const started = Date.now();
  return new Promise((done) => {
    const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'], detached: true, env: process.env });
    running.add(child);
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    child.on('close', (code) => {
      running.delete(child);
      const seconds = ((Date.now() - started) / 1000).toFixed(1);
      const ran = /^ℹ tests (\d+)/m.exec(output)?.[1] ?? '?';
      const ok = code === 0 && ran !== '0';
      let log = '';
      if (!ok) {
        log = join(logs, `${logName}-${index + 1}.log`);
        writeFileSync(log, output);
      }
      console.log(`run ${index + 1}/${runs}: ${ok ? 'passed' : 'FAILED'} (${ran} cases, ${seconds} s)${log ? ` ${log}` : ''}`);
      done({ ok, failed: ok ? [] : failedCases(output) });
    });
  });
}

startLoad();
console.log(`soak: ${file}${values.name ? ` (${values.name})` : ''}, ${runs} runs, ${parallel} at once, ${load} busy loops`);
/** @type {{ ok: boolean, failed: string[] }[]} */
const outcomes = [];
let next = 0;
async function worker() {
  while (next < runs) outcomes.push(await runOnce(next++));
}
try {
  await Promise.all(Array.from({ length: parallel }, worker));
} finally {
  stopLoad();
}

const failures = outcomes.filter((outcome) => !outcome.ok).length;
/** @type {Map<string, number>} */
const byCase = new Map();
for (const { failed } of outcomes) for (const name of failed) byCase.set(name, (byCase.get(name) ?? 0) + 1);
for (const [name, count] of byCase) console.log(`  failed ${count} of ${runs}: ${name}`);
console.log(`soak: ${runs - failures} of ${runs} runs passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
