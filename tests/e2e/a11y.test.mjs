// The accessibility audit: axe-core's WCAG 2.1 A and AA rules over every view, in both
// palettes. In the default palette the colours are the design's own, so contrast is judged
// only in the palette with more contrast, where every rule counts.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';
import { useBrowser } from './harness.mjs';

const browser = useBrowser();
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const wcag = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

const wide = { width: 1280, height: 800 };
// the main window's smallest size
const narrow = { width: 1024, height: 700 };
const popover = { width: 360, height: 720 };
const desk = { width: 1440, height: 900 };

const click = (selector) => (page) => page.locator(selector).first().click();

/**
 * [name, path, size, what to do before the audit]
 * @typedef {[string, string, { width: number, height: number }, ((page: import('playwright-core').Page) => Promise<void>)?]} View
 */
const views = [
  ...['overview', 'jobs', 'earnings', 'explorer', 'playground', 'agents', 'logs', 'settings'].flatMap((page) => [
    [`${page}, wide`, `/?state=running#/${page}`, wide],
    [`${page}, narrow`, `/?state=running#/${page}`, narrow],
  ]),
  ['jobs, offers', '/?state=running#/jobs/offers', wide],
  ['jobs, history', '/?state=running#/jobs/history', wide],
  ['the update menu', '/?state=running&update=1#/overview', wide, click('.xw-update')],
  ['the banner of a full disk', '/?state=diskfull#/overview', narrow],
  ...['wallet', 'network', 'share', 'start'].flatMap((step) => [
    [`setup: ${step}, wide`, `/?state=firstrun${step === 'wallet' ? '' : '&paired=1'}#/setup/${step}`, wide],
    [`setup: ${step}, narrow`, `/?state=firstrun${step === 'wallet' ? '' : '&paired=1'}#/setup/${step}`, narrow],
  ]),
  ['setup: wallet paired', '/?state=firstrun&paired=1#/setup/wallet', wide],
  ['the send dialog', '/?state=paused&modal=send#/earnings', wide],
  ['the send dialog, sent', '/?state=paused&modal=send#/earnings', narrow, click('.modal-foot .btn-primary')],
  ...['firstrun', 'starting', 'syncing', 'running', 'standby', 'paused', 'stopped', 'diskfull', 'offline'].map(
    (phase) => [`popover: ${phase}`, `/compact?state=${phase}&update=${phase === 'running' ? 1 : 0}`, popover],
  ),
  ['popover: the menu', '/compact?state=running', popover, click('.cx-head [aria-label="More"]')],
  ['popover: confirming a payout', '/compact?state=paused', popover, click('.cx-pay .btn')],
  ['popover: the second figures page', '/compact?state=running', popover, click('.cx-pager [role="tab"] >> nth=1')],
  ['demo: menu bar', '/demo?state=running', desk],
  ['demo: taskbar', '/demo?os=windows&state=stopped', desk],
  ['demo: menu bar, the window', '/demo?open=window', desk],
  ['demo: taskbar, the window', '/demo?os=windows&open=window', narrow],
];

/** The lines of text in any frame partway through a fade the page draws in inline opacity. */
async function fadingLines(page) {
  const found = await Promise.all(
    page.frames().map((frame) =>
      frame.evaluate(async () => {
        // what the page rendered for its last tick is in the document: one task after it
        await new Promise((done) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = done;
          channel.port2.postMessage(null);
        });
        return [...document.querySelectorAll('[style*="opacity"]')]
          .filter((el) => el instanceof HTMLElement || el instanceof SVGElement)
          .filter((el) => Number(el.style.opacity) < 1 && el.textContent?.trim())
          .map((el) => `${el.getAttribute('class')}: ${el.style.opacity}`);
      }),
    ),
  );
  return found.flat();
}

/**
 * Brings the page, on its stopped clock, to a standstill where what a reader meets is
 * settled. The page's fades in inline opacity (the ticker's line rises in at load and at
 * every item) are drawn on that clock, so it is run on in steps of the page's time until no
 * line is partway through one, and fixed there with the timers going again: every frame
 * the page draws from then on, through the whole audit, is that one.
 */
async function settle(page) {
  const step = 50;
  for (let steps = 0; ; steps++) {
    const fading = await fadingLines(page);
    if (fading.length === 0) break;
    assert.ok(steps < 100, `still fading after ${steps * step} ms of the page's time: ${fading.join(', ')}`);
    await page.clock.runFor(step);
  }
  await page.clock.setFixedTime(await page.evaluate(() => Date.now()));
  await page.clock.resume();
}

/** Runs axe in every frame of the page once its animations have ended; answers the violations. */
async function audit(page, disabled) {
  // a fade in progress is not what a reader meets
  for (const frame of page.frames()) {
    await frame.evaluate((source) => {
      if (!window.axe) (0, eval)(source);
      for (const animation of document.getAnimations()) {
        if (animation.effect?.getComputedTiming().iterations !== Infinity) animation.finish();
      }
    }, axeSource);
  }
  const result = await page.evaluate(
    ([tags, off]) =>
      window.axe.run(document, {
        runOnly: { type: 'tag', values: tags },
        rules: Object.fromEntries(off.map((id) => [id, { enabled: false }])),
        resultTypes: ['violations'],
      }),
    [wcag, disabled],
  );
  assert.deepEqual(await fadingLines(page), [], 'the page stood still through the audit');
  return result.violations.map((v) => ({
    rule: v.id,
    impact: v.impact,
    nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary.split('\n').slice(1).join(' ').trim()}`),
  }));
}

async function openView(path, size, prepare) {
  // the page's clock stands still from before the load on, but for the steps `settle` takes
  const start = Date.now();
  const view = await browser.open(path, { ...size, clock: { time: start, pauseAt: start + 60_000 } });
  if (path.startsWith('/demo')) {
    for (const name of ['.dm-compact', '.dm-expanded']) {
      if (await view.page.locator(name).count()) {
        await view.page.frameLocator(name).locator('#root > *').first().waitFor({ state: 'attached' });
      }
    }
  }
  if (prepare) await prepare(view.page);
  await settle(view.page);
  return view;
}

/**
 * Asks for more contrast the way a browser does, and waits until every frame has switched.
 * The request goes through Playwright's own media emulation. Playwright sends its emulation
 * again whenever it sets up a frame's session, which would undo a request made through a
 * CDP session of our own, as this made it before. (A run in CI once saw a page stay as it
 * was; whether that is what it met is not known.)
 */
async function moreContrast(view) {
  await view.page.emulateMedia({ contrast: 'more' });
  for (const frame of view.page.frames()) {
    await frame.waitForFunction(() => document.documentElement.dataset.contrast === 'more');
  }
}

describe('every view passes the audit in both palettes', () => {
  for (const [name, path, size, prepare] of /** @type {View[]} */ (views)) {
    test(name, async () => {
      const view = await openView(path, size, prepare);
      try {
        const marks = await Promise.all(
          view.page.frames().map((frame) => frame.evaluate(() => document.documentElement.dataset.contrast ?? null)),
        );
        assert.deepEqual(marks.filter((mark) => mark !== null), [], 'the default palette in every frame');
        assert.deepEqual(await audit(view.page, ['color-contrast']), [], 'the default palette');
        await moreContrast(view);
        assert.deepEqual(await audit(view.page, []), [], 'the palette with more contrast');
        assert.deepEqual(view.errors, [], 'the page threw');
      } finally {
        await view.close();
      }
    });
  }
});

describe('the palette follows what the desktop asks for', () => {
  test('in the shell, the desktop switches the palette at load and on change', async () => {
    const view = await browser.open('/?state=running#/overview', { ...wide, shell: true });
    try {
      const { page, context } = view;
      await context.addInitScript(() => (window.__ZU_SHELL_DESKTOP__ = { hostName: 'atlas', highContrast: true }));
      await page.reload();
      await page.locator('.xw').waitFor();
      const mark = () => page.evaluate(() => document.documentElement.dataset.contrast ?? null);
      const ink = () => page.locator('.xw-sample').evaluate((el) => getComputedStyle(el).color);
      assert.equal(await mark(), 'more');
      const strong = await ink();
      const deliver = (facts) => page.evaluate((f) => window.__deliver('zu-node:desktop', f), facts);
      await deliver({ hostName: 'atlas', highContrast: false });
      assert.equal(await mark(), null);
      assert.notEqual(await ink(), strong, 'the caption is drawn in the default colour again');
      await deliver({ hostName: 'atlas', highContrast: true });
      assert.equal(await mark(), 'more');
      assert.equal(await ink(), strong);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test('in a browser, prefers-contrast switches it both ways', async () => {
    const view = await browser.open('/compact?state=running', popover);
    try {
      const emulate = (contrast) => view.page.emulateMedia({ contrast });
      const mark = () => view.page.evaluate(() => document.documentElement.dataset.contrast ?? null);
      assert.equal(await mark(), null);
      await emulate('more');
      await view.page.waitForFunction(() => document.documentElement.dataset.contrast === 'more');
      await emulate('no-preference');
      await view.page.waitForFunction(() => document.documentElement.dataset.contrast === undefined);
    } finally {
      await view.close();
    }
  });
});

describe('live regions: the status line, not the counters', () => {
  /** @type {[string, string, { width: number, height: number }, string][]} */
  const cases = [
    ['the main window', '/?state=running#/overview', wide, '.xw-state-label'],
    ['the main window, on Jobs', '/?state=running#/jobs', wide, '.xw-state-label'],
    ['the popover', '/compact?state=running', popover, '.cx-state .tag'],
  ];
  for (const [name, path, size, statusLine] of cases) {
    test(name, () =>
      browser.withPage(path, size, async (page) => {
        const regions = () =>
          page
            .locator('[role="status"], [role="alert"], [role="log"], [role="timer"], [role="marquee"], [aria-live]')
            .evaluateAll((els) => els.map((el) => el.textContent));
        assert.equal(await page.locator(statusLine).getAttribute('role'), 'status');
        const before = await regions();
        // the page's clock moves some figure on
        const text = await page.evaluate(() => document.body.textContent);
        await page.waitForFunction((was) => document.body.textContent !== was, text);
        assert.deepEqual(await regions(), before, 'what a screen reader would hear again');
      }),
    );
  }
});
