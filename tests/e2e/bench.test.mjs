// The benchmarks that measure the interface in Chromium follow its clocks from outside (its
// timers, its DOM): a change to how the page keeps time can leave them measuring nothing, or
// failing, long before anyone runs `make bench`. Each runs here once with few samples, on
// the built interface, and must print its table.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';

/** Runs bench/<script> with `env` added; answers its exit code and output. */
function runBench(script, env) {
  return new Promise((done) => {
    execFile(
      process.execPath,
      [`bench/${script}`],
      { env: { ...process.env, ...env }, timeout: 240_000, killSignal: 'SIGKILL', maxBuffer: 8 << 20 },
      (error, stdout, stderr) => done({ code: error ? (error.code ?? error.signal) : 0, out: `${stdout}\n${stderr}` }),
    );
  });
}

const cases = [
  { script: 'ui-ticks.mjs', env: { ZU_BENCH_WARMUP: '1' }, rows: [/Overview tick, p95 \(\d+ ticks\)/, /popover tick, p95 \(\d+ ticks\)/] },
  { script: 'logs-tick.mjs', env: { ZU_BENCH_TICKS: '3' }, rows: [/Logs tick after an hour \(\d{4} lines\), p95/] },
  {
    script: 'explorer-tick.mjs',
    env: { ZU_BENCH_TICKS: '3', ZU_BENCH_RUNS: '3', ZU_BENCH_PAGES: '1' },
    rows: [/tick, render, Chromium \(3\)/],
  },
];

for (const { script, env, rows } of cases) {
  test(`bench/${script} measures the built interface and prints its table`, { timeout: 250_000 }, async () => {
    const { code, out } = await runBench(script, env);
    assert.equal(code, 0, out.slice(-3000));
    for (const row of rows) assert.match(out, row, out.slice(-3000));
  });
}
