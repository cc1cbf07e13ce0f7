// What one tick of the interface's clock costs in Chromium: the Overview page and the compact
// popover both redraw on a 200 ms clock (useNow(200)), and each tick must stay cheap enough to
// leave the window's main thread idle nearly all the time.
//
// What is measured. Chromium's own trace (the DevTools timeline categories, recorded through
// the DevTools protocol) of the page's main thread over ZU_BENCH_TICKS ticks (60) after
// ZU_BENCH_WARMUP ticks (5) that are not counted. The interface's clocks run on one beat, a
// chain of timeouts each due on a whole multiple of the beat's period of the epoch (lib.mjs,
// `beatGrain`); the baseline's clock is a 200 ms interval. A tick is a beat that changes the
// page: it starts with the task in which its timer fires (TimerFire) and ends with the first
// rendering task (style, layout, pre-paint, paint, layerize: the frame) that begins after
// the DOM last changed for that
// tick; the page marks each batch of mutations with console.timeStamp from a MutationObserver,
// so React's render and commit, whether in the timer's task or in the scheduler's task after
// it, fall inside the window. The tick's cost is the main thread's processor time in that
// window: the summed thread times of the top-level tasks that begin in it, idle gaps such as
// the wait for the next frame left out, and so is any wait for the processor on a loaded
// machine. Everything the main thread does meanwhile counts, so a decoration that keeps the
// main thread restyling on every frame (an endless CSS animation it cannot hand to the
// compositor) shows up here too. Recording the trace costs a little in every task: the
// baseline carries the same overhead. The rows under each total split the same window into
// script (timers, React), style (recalculation), layout and paint (pre-paint, paint,
// layerize and the commit to the compositor).
//
// The baseline is a trivial page measured the same way in the same run: a 200 ms interval
// that changes one text node, i.e. what a tick costs before any of the interface's own work.
//
//   app        /?state=running#/overview at 1280×800, and /compact/?state=running at 360×640
//              (the popover's width), both live (?state=running) so the figures count up and
//              the beams are lit
//   goal       p95 ≤ 2 ms per tick for each
//
// The built interface is served from dist/ (`npx vite build --logLevel warn` first), or from
// the folder in ZU_BENCH_DIST. ZU_BENCH_STYLE adds a style sheet to the interface's pages
// (say `.beams{display:none}`) to see what a decoration costs; ZU_BENCH_TRACE=<prefix> keeps
// each page's trace as <prefix>-<n>.json for a closer look. Chromium is Debian's, headless,
// on a fresh profile; the static server and Chromium are stopped here whatever happens.
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumArgs } from '../tests/e2e/harness.mjs';
import { startServer } from '../tools/serve.mjs';
import { beatGrain, envCount, fmt, median, note, printNotes, printTable, repoRoot } from './lib.mjs';

const ticks = Math.max(50, envCount('ZU_BENCH_TICKS', 60));
const warmup = envCount('ZU_BENCH_WARMUP', 5);
const period = 200;
const goalMs = 2;
// a style sheet added to the interface's pages, to see what a decoration costs
const extraStyle = process.env.ZU_BENCH_STYLE ?? '';
const distRoot = resolve(process.env.ZU_BENCH_DIST || join(repoRoot, 'dist'));


const categories = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'disabled-by-default-devtools.timeline.frame',
  'toplevel',
  'blink.console',
  '__metadata',
];

/**
 * Runs in the page before it loads: marks each batch of DOM mutations in the trace, and
 * keeps the ids of the clock's timers (the trace's timer ids): intervals of `period` ms, and
 * the beat's timeouts (due on a whole multiple of `grain` ms; another that falls there counts
 * only if the page changes after it).
 */
function instrument([period, grain]) {
  /** @type {number[]} */
  const ids = [];
  window.__zuTimers = ids;
  const setIntervalNative = window.setInterval.bind(window);
  const setTimeoutNative = window.setTimeout.bind(window);
  window.setInterval = /** @type {typeof window.setInterval} */ (
    (handler, delay, ...rest) => {
      const id = setIntervalNative(handler, delay, ...rest);
      if (delay === period) ids.push(id);
      return id;
    }
  );
  window.setTimeout = /** @type {typeof window.setTimeout} */ (
    (handler, delay, ...rest) => {
      const id = setTimeoutNative(handler, delay, ...rest);
      if (typeof delay === 'number' && delay > 0 && Math.round(Date.now() + delay) % grain === 0) ids.push(id);
      return id;
    }
  );
  const observer = new MutationObserver(() => console.timeStamp('zu-mutated'));
  const what = { subtree: true, childList: true, characterData: true, attributes: true };
  const watch = () => observer.observe(document, what);
  if (document.documentElement) watch();
  else document.addEventListener('readystatechange', watch, { once: true });
}

/** The baseline: one text node changing on the same interval. */
const baselineHtml = `<!doctype html><html><head><meta charset="utf-8"><title>tick</title></head>
<body style="margin:0;background:#0a0a0a;color:#fff;font:14px sans-serif"><p id="t">0</p>
<script>
  const text = document.getElementById('t').firstChild;
  setInterval(() => { text.data = String(Date.now()); }, ${period});
</script></body></html>`;

/** Events on the main thread of the renderer whose clock's timers fire. */
function mainThreadEvents(events, timerIds) {
  const ids = new Set(timerIds);
  if (!ids.size) throw new Error(`the page set no clock's timer`);
  const fires = events.filter((e) => e.name === 'TimerFire' && ids.has(e.args?.data?.timerId));
  if (!fires.length) throw new Error(`the clock's timers never fired while tracing`);
  const { pid, tid } = fires[0];
  const own = events.filter((e) => e.pid === pid && e.tid === tid).sort((a, b) => a.ts - b.ts);
  return { own, fires: own.filter((e) => fires.includes(e)) };
}

const isTask = (e) => e.ph === 'X' && (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask');
const rendering = new Set(['UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint', 'Layerize', 'Commit', 'UpdateLayerTree']);
const parts = {
  script: new Set(['FunctionCall', 'TimerFire', 'EvaluateScript', 'v8.run', 'RunMicrotasks', 'FireAnimationFrame']),
  style: new Set(['UpdateLayoutTree', 'ParseAuthorStyleSheet']),
  layout: new Set(['Layout']),
  paint: new Set(['PrePaint', 'Paint', 'Layerize', 'Commit', 'UpdateLayerTree', 'RasterTask']),
};

/**
 * The main thread's processor time (ms) in the named events that begin inside [from, to],
 * an event nested in one already counted left out. Processor time, not wall time: on a
 * loaded machine a task may wait for the processor midway, and that wait is no cost of ours.
 */
function busy(events, from, to, names) {
  let total = 0;
  let reach = -Infinity;
  for (const e of events) {
    if (e.ph !== 'X' || e.ts < from || e.ts > to || e.ts < reach || !names(e)) continue;
    total += e.tdur ?? e.dur;
    reach = e.ts + e.dur;
  }
  return total / 1000;
}

/** One cost per tick (ms), with its parts, from a trace. */
function tickCosts(events, timerIds) {
  const { own, fires } = mainThreadEvents(events, timerIds);
  const tasks = own.filter(isTask);
  const stamps = own.filter((e) => e.name === 'TimeStamp' && e.args?.data?.message === 'zu-mutated');
  const renders = tasks.filter((task) =>
    own.some((e) => rendering.has(e.name) && e.ts >= task.ts && e.ts <= task.ts + task.dur),
  );
  const out = [];
  for (let i = 0; i < fires.length - 1; i++) {
    const fire = fires[i];
    const next = fires[i + 1].ts;
    const task = tasks.findLast((t) => t.ts <= fire.ts && t.ts + t.dur >= fire.ts);
    const from = task ? task.ts : fire.ts;
    // the tick's last mutation before the next tick, then the frame that draws it
    const last = stamps.findLast((s) => s.ts >= fire.ts && s.ts < next);
    if (!last) continue; // a beat at which no clock was due: nothing changed, nothing drawn
    const after = last.ts;
    const frame = renders.find((t) => t.ts >= after);
    if (!frame || frame.ts > next) continue; // no frame before the next tick: left out
    const to = frame.ts + frame.dur;
    const within = (set) => (e) => set.has(e.name);
    out.push({
      total: busy(tasks, from, to, () => true),
      script: busy(own, from, to, within(parts.script)),
      style: busy(own, from, to, within(parts.style)),
      layout: busy(own, from, to, within(parts.layout)),
      paint: busy(own, from, to, within(parts.paint)),
    });
  }
  return out;
}

let traceCount = 0;

async function trace(page, load) {
  const cdp = await page.context().newCDPSession(page);
  await load();
  // let the page settle, then record the warm-up and the measured ticks
  await page.waitForTimeout(1000);
  const events = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  const complete = new Promise((done) => cdp.once('Tracing.tracingComplete', done));
  await cdp.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: { includedCategories: categories, excludedCategories: ['*'] },
  });
  await page.waitForTimeout((warmup + ticks + 2) * period);
  await cdp.send('Tracing.end');
  await complete;
  await cdp.detach();
  if (process.env.ZU_BENCH_TRACE) {
    const file = `${process.env.ZU_BENCH_TRACE}-${++traceCount}.json`;
    writeFileSync(file, JSON.stringify({ traceEvents: events, timers: await page.evaluate(() => window.__zuTimers) }));
  }
  return tickCosts(events, await page.evaluate(() => window.__zuTimers)).slice(warmup, warmup + ticks);
}

function quantile(values, q) {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}

/** Opens one page in a fresh context and answers the costs of its measured ticks. */
async function measure(browser, target) {
  const context = await browser.newContext({ viewport: { width: target.width, height: target.height } });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error));
    await page.addInitScript(instrument, [period, beatGrain]);
    if (target.html) {
      await page.route('**/zu-bench-baseline', (route) =>
        route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: target.html }),
      );
    }
    const costs = await trace(page, async () => {
      await page.goto(target.url);
      await page.locator(target.ready).waitFor();
      if (extraStyle && !target.html) await page.addStyleTag({ content: extraStyle });
    });
    if (errors.length) throw new Error(`${target.url} threw: ${errors[0].message}`);
    return costs;
  } finally {
    await context.close();
  }
}

const served = await startServer({ root: distRoot, port: 0 });
let browser;
const results = {};
try {
  // playwright gives every launch a fresh, temporary user-data directory and removes it after
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: chromiumArgs });
  const baseline = { url: `${served.url}/zu-bench-baseline`, html: baselineHtml, ready: '#t' };
  results.baselineWide = await measure(browser, { ...baseline, width: 1280, height: 800 });
  results.overview = await measure(browser, {
    url: `${served.url}/?state=running#/overview`,
    ready: '.page.ov .ov-hero',
    width: 1280,
    height: 800,
  });
  results.baselineNarrow = await measure(browser, { ...baseline, width: 360, height: 640 });
  results.popover = await measure(browser, {
    url: `${served.url}/compact/?state=running`,
    ready: '.cx .cx-figure',
    width: 360,
    height: 640,
  });
} finally {
  await browser?.close();
  await new Promise((done) => served.server.close(done));
}

const pick = (costs, key) => costs.map((c) => c[key]);
const rows = [];
for (const [name, app, base] of /** @type {const} */ ([
  ['Overview', results.overview, results.baselineWide],
  ['popover', results.popover, results.baselineNarrow],
])) {
  const a95 = quantile(pick(app, 'total'), 0.95);
  const b95 = quantile(pick(base, 'total'), 0.95);
  const a50 = median(pick(app, 'total'));
  const b50 = median(pick(base, 'total'));
  rows.push({
    measure: `${name} tick, p50 (${app.length} ticks)`,
    app: fmt(a50, 2),
    baseline: fmt(b50, 2),
    ratio: fmt(a50 / b50, 1),
    goal: '—',
  });
  rows.push({
    measure: `${name} tick, p95 (${app.length} ticks)`,
    app: fmt(a95, 2),
    baseline: fmt(b95, 2),
    ratio: fmt(a95 / b95, 1),
    goal: `≤ ${goalMs} ms`,
    met: a95 <= goalMs,
  });
  for (const part of ['script', 'style', 'layout', 'paint']) {
    const ap = median(pick(app, part));
    const bp = median(pick(base, part));
    rows.push({
      measure: `  ${part}, p50`,
      app: fmt(ap, 2),
      baseline: fmt(bp, 2),
      ratio: bp > 0.005 ? fmt(ap / bp, 1) : undefined,
      goal: '—',
    });
  }
  if (app.length < ticks) note(`${name}: ${app.length} of ${ticks} ticks changed the page and drew a frame before the next beat`);
}
printTable('One tick of the clock (a beat that changes the page), main-thread processor time in Chromium (ms)', rows);
printNotes();
