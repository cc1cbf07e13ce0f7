// The explorer's two costs that recur: generating the 420 blocks of its chain, and one tick of
// its live table. Both must stay under 5 ms.
//
//   generate    generateBlocks(420, 19), as the interface does once at load: in Chromium (the
//               source bundled on the fly into a blank page, the first call of each fresh page
//               is the cold figure) and in Node (loaded through Vite's module loader); then
//               warm calls in the same page or process
//   derive      the pure part of one tick in Node: the shown rows, the selection, the 16 ages
//               and the captions at a fresh instant
//   render      one tick in Chromium on the built interface (dist/, `npx vite build` first):
//               from the page's beat firing to the first DOM mutation of the table after
//               it, i.e. scheduling, React's render and commit (beats that leave the table
//               as it was are not counted: the page's 400 ms clock shares the beat); the page
//               runs live (?state=running) so the window moves every 1.1 s
//
// ZU_BENCH_RUNS sets the warm generations (200), ZU_BENCH_PAGES the fresh pages for the cold
// figure (7) and ZU_BENCH_TICKS the measured ticks (30). Figures are medians, judged against the
// budget; the maximum is shown too, since on a busy machine single runs lose the processor.
// Everything started here (Vite's loader, the static server, Chromium) is stopped here.
import { resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { rolldown } from 'rolldown';
import { createServer } from 'vite';
import { startServer } from '../tools/serve.mjs';
import { beatGrain, envCount, fmt, median, printTable, repoRoot } from './lib.mjs';

const runs = envCount('ZU_BENCH_RUNS', 200);
const ticks = envCount('ZU_BENCH_TICKS', 30);
const pages = envCount('ZU_BENCH_PAGES', 7);
const budgetMs = 5;

async function measureInNode() {
  const vite = await createServer({
    configFile: resolve(repoRoot, 'vite.config.ts'),
    root: resolve(repoRoot, 'ui'),
    logLevel: 'silent',
    server: { middlewareMode: true, hmr: false, ws: false },
    appType: 'custom',
  });
  try {
    const { generateBlocks } = await vite.ssrLoadModule('/core/blocks.ts');
    const derive = await vite.ssrLoadModule('/pages/explorer-derive.ts');

    let t = performance.now();
    generateBlocks(420, 19);
    const cold = performance.now() - t;
    const warm = [];
    for (let i = 0; i < runs; i++) {
      t = performance.now();
      generateBlocks(420, 19);
      warm.push(performance.now() - t);
    }

    const list = derive.explorerBlocks();
    const tick = (now) => {
      const { query, rows } = derive.shownRows(list, '', now, true);
      const block = derive.selectedBlock(rows, list[400].hash, list);
      const ages = rows.map((_, i) => derive.liveAge(i, now));
      const boxes = derive.chainBoxes(block);
      return [derive.mainCaption(query, rows), derive.countCaption(query, rows.length, true), ages, boxes];
    };
    const derived = [];
    const base = Date.UTC(2026, 9, 14, 9, 30);
    for (let i = 0; i < runs; i++) {
      t = performance.now();
      tick(base + i * 400);
      derived.push(performance.now() - t);
    }
    return { cold, warm, derived };
  } finally {
    await vite.close();
  }
}

/**
 * Runs in the page before it loads: times each beat of the page's clocks (a timeout due on a
 * whole multiple of `grain` ms of the epoch) to the next mutation inside the table, if it
 * comes before the next beat.
 */
function timeTicks(grain) {
  const samples = [];
  window.__exTicks = samples;
  const nativeSetTimeout = window.setTimeout.bind(window);
  /** @type {number | null} */
  let firedAt = null;
  new MutationObserver((records) => {
    if (firedAt === null) return;
    const table = document.querySelector('.ex-table');
    if (!table || !records.some((r) => table.contains(r.target))) return;
    samples.push(performance.now() - firedAt);
    firedAt = null;
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  window.setTimeout = /** @type {typeof window.setTimeout} */ (
    (handler, delay, ...rest) => {
      const beat = typeof delay === 'number' && delay > 0 && Math.round(Date.now() + delay) % grain === 0;
      if (!beat || typeof handler !== 'function') return nativeSetTimeout(handler, delay, ...rest);
      return nativeSetTimeout(
        (...args) => {
          firedAt = document.querySelector('.ex-table') ? performance.now() : null;
          return handler(...args);
        },
        delay,
        ...rest,
      );
    }
  );
}

/** The block generator as one self-contained module. */
async function bundleBlocks() {
  const bundle = await rolldown({ input: resolve(repoRoot, 'ui/core/blocks.ts'), logLevel: 'silent' });
  try {
    const { output } = await bundle.generate({ format: 'esm' });
    return output[0].code;
  } finally {
    await bundle.close();
  }
}

async function measureInChromium() {
  const served = await startServer({ root: resolve(repoRoot, 'dist'), port: 0 });
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    await page.addInitScript(timeTicks, beatGrain);
    await page.goto(`${served.url}/?state=running#/explorer`);
    await page.locator('.page.ex').waitFor();
    // one warm-up tick is not counted
    await page.waitForFunction((n) => window.__exTicks.length >= n, ticks + 1, { timeout: ticks * 1000 + 10_000 });
    const render = (await page.evaluate(() => window.__exTicks)).slice(1, ticks + 1);
    await page.close();

    const code = await bundleBlocks();
    const cold = [];
    let warm = [];
    for (let n = 0; n < pages; n++) {
      const blank = await browser.newPage();
      const times = await blank.evaluate(
        async ([source, count]) => {
          const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
          const { generateBlocks } = await import(url);
          const out = [];
          for (let i = 0; i <= count; i++) {
            const t = performance.now();
            generateBlocks(420, 19);
            out.push(performance.now() - t);
          }
          return out;
        },
        [code, n === 0 ? runs : 0],
      );
      cold.push(times[0]);
      if (n === 0) warm = times.slice(1);
      await blank.close();
    }
    return { render, cold, warm };
  } finally {
    await browser.close();
    await new Promise((done) => served.server.close(done));
  }
}

const node = await measureInNode();
const web = await measureInChromium();
const max = (values) => Math.max(...values);
const row = (measure, values, digits) => ({
  measure,
  app: `${fmt(median(values), digits)} median · ${fmt(max(values), digits)} max`,
  goal: `< ${budgetMs} ms`,
  met: median(values) < budgetMs,
});
printTable('Explorer: generation and one live tick (ms)', [
  row(`generate 420 blocks, Chromium, cold (${web.cold.length} pages)`, web.cold, 3),
  row(`generate 420 blocks, Chromium, warm (${web.warm.length})`, web.warm, 3),
  row('generate 420 blocks, Node, cold', [node.cold], 3),
  row(`generate 420 blocks, Node, warm (${node.warm.length})`, node.warm, 3),
  row(`tick, derive, Node (${node.derived.length})`, node.derived, 4),
  row(`tick, render, Chromium (${web.render.length})`, web.render, 2),
]);
