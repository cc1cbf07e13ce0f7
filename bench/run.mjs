// `make bench`: every benchmark in turn, each printing its own runs and table, then one
// table of every figure beside its baseline. Needs the built app and interface (make build)
// and bare-webkit (the Makefile builds it). Any benchmark failing makes the whole run fail,
// after the others have run.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { printTable, repoRoot } from './lib.mjs';

/** @type {[string, string][]} */
const benches = [
  ['start-up, memory and size', 'startup.mjs'],
  ['tray click and morphs', 'morph.mjs'],
  ['idle CPU', 'idle.mjs'],
  ['interface ticks', 'ui-ticks.mjs'],
  ['Logs tick after an hour', 'logs-tick.mjs'],
  ['Explorer generation and tick', 'explorer-tick.mjs'],
  ['memory over time', 'memory.mjs'],
];

const dir = mkdtempSync(join(tmpdir(), 'zu-bench-rows-'));
const rowsFile = join(dir, 'rows.jsonl');
const failed = [];
const began = Date.now();
try {
  for (const [name, file] of benches) {
    console.log(`\n=== ${name} (bench/${file})`);
    // `--long`: the memory series runs an hour instead of half of one
    const extra = file === 'memory.mjs' && process.argv.includes('--long') ? ['--long'] : [];
    const result = spawnSync(process.execPath, [join(repoRoot, 'bench', file), ...extra], {
      stdio: 'inherit',
      env: { ...process.env, ZU_BENCH_ROWS: rowsFile },
    });
    if (result.status !== 0) failed.push(file);
  }
  const rows = existsSync(rowsFile)
    ? readFileSync(rowsFile, 'utf8')
        .split('\n')
        .filter(Boolean)
        .map((line) => JSON.parse(line))
    : [];
  delete process.env.ZU_BENCH_ROWS;
  console.log('\n==========================================================================');
  printTable(`ZU Rozi figures (${((Date.now() - began) / 60000).toFixed(1)} min)`, rows);
  const missed = rows.filter((r) => r.met === false).map((r) => r.measure.trim());
  if (missed.length) console.log(`\nmissed: ${missed.join('; ')} (docs/figures.md says why)`);
  if (failed.length) console.log(`\nbenchmarks that failed: ${failed.join(', ')}`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
process.exit(failed.length ? 1 : 0);
