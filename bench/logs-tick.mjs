// What one tick of the Logs page costs on the main thread, on a fresh page and after the
// stream has grown for an hour (about 2,600 lines).
//
// The page runs in Debian's Chromium on a controlled clock (Playwright's clock), so the page
// clock ticks only when the bench moves it. Each sample is a pair of steps taken back to back:
//
//   idle   move the clock 1 ms, when no timer is due
//   tick   move it the remaining 1,399 ms, which moves the page's 1.4 s clock once
//
// and after each step the bench lets the page settle (React renders in a task of its own) and
// reads the renderer's cumulative main-thread time (CDP Performance.getMetrics: TaskDuration,
// and ScriptDuration for the script share). The tick's cost is the tick step less its idle
// step, so what moving the clock costs by itself cancels out. Every tick is checked to have
// added a line. ZU_BENCH_TICKS sets the samples per phase (40); ZU_DIST_DIR the built
// interface (dist/). Run `npx vite build` first.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumArgs } from '../tests/e2e/harness.mjs';
import { startServer } from '../tools/serve.mjs';
import { envCount, printTable, repoRoot, sleep } from './lib.mjs';

const ticks = envCount('ZU_BENCH_TICKS', 40);
const warmup = 6;
const settleMs = 60;
const hour = 3_600_000;

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
};

async function metrics(cdp) {
  const { metrics: list } = await cdp.send('Performance.getMetrics');
  const get = (name) => (list.find((m) => m.name === name)?.value ?? 0) * 1000;
  return { task: get('TaskDuration'), script: get('ScriptDuration') };
}

/**
 * Main-thread time a step of the clock costs, with the page given time to render after it
 * (and, with `until`, until that holds: at most two seconds more).
 */
async function step(page, cdp, ms, until = async () => true) {
  const before = await metrics(cdp);
  await page.clock.runFor(ms);
  await sleep(settleMs);
  for (let waited = 0; waited < 2000 && !(await until()); waited += 20) await sleep(20);
  const after = await metrics(cdp);
  return { task: after.task - before.task, script: after.script - before.script };
}

const shownLines = (page) =>
  page.evaluate(() => {
    const rows = /** @type {HTMLElement} */ (document.querySelector('.logs-rows'));
    return Math.round(Number.parseFloat(rows.style.height) / 21.25) - 1;
  });

async function sampleTicks(page, cdp, count) {
  const net = { task: /** @type {number[]} */ ([]), script: /** @type {number[]} */ ([]) };
  for (let i = 0; i < count; i++) {
    const idle = await step(page, cdp, 1);
    const lines = await shownLines(page);
    const tick = await step(page, cdp, 1399, async () => (await shownLines(page)) > lines);
    const grown = await shownLines(page);
    if (grown !== lines + 1) throw new Error(`a tick went from ${lines} to ${grown} lines`);
    net.task.push(tick.task - idle.task);
    net.script.push(tick.script - idle.script);
  }
  return net;
}

const dist = resolve(process.env.ZU_DIST_DIR || join(repoRoot, 'dist'));
const profile = mkdtempSync(join(tmpdir(), 'zu-logs-bench-'));
/** @type {Awaited<ReturnType<typeof startServer>> | null} */
let served = null;
/** @type {import('playwright-core').BrowserContext | null} */
let context = null;
try {
  served = await startServer({ root: dist, port: 0 });
  context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: chromiumArgs,
    viewport: { width: 1280, height: 800 },
  });
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(`${served.url}/compact?state=running`);
  const start = Date.now();
  await page.clock.install({ time: start });
  await page.clock.pauseAt(start + 1000);
  await page.goto(`${served.url}/?state=running#/logs`);
  await page.locator('.page.logs .log').first().waitFor();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });

  // the stream's clock keeps the page's beat, so its first tick comes less than a period
  // after the page opened, before the next line is due: not a sample
  await page.clock.runFor(1400);
  await sleep(settleMs);
  await sampleTicks(page, cdp, warmup);
  const freshFrom = await shownLines(page);
  const fresh = await sampleTicks(page, cdp, ticks);

  await page.clock.fastForward(hour);
  await sleep(500);
  // the jump lands between two of the clock's ticks: the next one may come before a line is due
  await page.clock.runFor(1400);
  await sleep(settleMs);
  await sampleTicks(page, cdp, warmup);
  const hourFrom = await shownLines(page);
  const later = await sampleTicks(page, cdp, ticks);
  const drawn = await page.locator('.logs-body .log').count();

  const row = (label, a, b) => {
    const cells = [0.5, 0.95].flatMap((q) => {
      const x = quantile(a, q);
      const y = quantile(b, q);
      return [x.toFixed(2), y.toFixed(2), (y / x).toFixed(2)];
    });
    return `${label.padEnd(22)}${cells.map((c) => c.padStart(10)).join('')}`;
  };
  console.log(`Logs page tick cost, ms of main-thread time per tick (${ticks} ticks each)`);
  console.log(`fresh page: from ${freshFrom} lines; after an hour: from ${hourFrom} lines, ${drawn} rows drawn`);
  const head = ['p50 fresh', 'p50 hour', 'ratio', 'p95 fresh', 'p95 hour', 'ratio'];
  console.log(`${''.padEnd(22)}${head.map((c) => c.padStart(10)).join('')}`);
  console.log(row('main thread (task)', fresh.task, later.task));
  console.log(row('script', fresh.script, later.script));
  const p95Fresh = quantile(fresh.task, 0.95);
  const p95Hour = quantile(later.task, 0.95);
  printTable('Logs: one 1.4 s tick after an hour of stream, against a fresh page (p95, ms)', [
    {
      measure: `Logs tick after an hour (${hourFrom} lines), p95`,
      app: `${p95Hour.toFixed(2)} ms`,
      baseline: `${p95Fresh.toFixed(2)} ms`,
      ratio: (p95Hour / p95Fresh).toFixed(2),
      goal: '≤ 2.00',
      met: p95Hour / p95Fresh <= 2,
    },
  ]);
} finally {
  await context?.close();
  await /** @type {Promise<void>} */ (new Promise((done) => (served ? served.server.close(() => done()) : done())));
  rmSync(profile, { recursive: true, force: true });
}
