import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useBrowser } from './harness.mjs';

const browser = useBrowser();
const step = 1500;

/**
 * Opens the playground with the page's clock installed and paused, so the step timer only
 * moves when the test runs the clock. The pause comes within moments of mounting,
 * well before the first tick.
 */
async function withPlayground(check, options = {}) {
  const view = await browser.open('/?state=running#/jobs', options);
  try {
    const start = Date.now();
    await view.page.clock.install({ time: start });
    await view.page.goto(browser.url + '/?state=running#/playground');
    await view.page.locator('.pg-stage').waitFor();
    await view.page.clock.pauseAt(Date.now() + 200);
    await check(view.page);
    assert.deepEqual(view.errors, [], 'the page threw');
  } finally {
    await view.close();
  }
}

const hud = (page) => page.locator('.pg-hud .caption').allTextContents();

/** The terminal's rows as the user reads them: tone, status, route, detail, newest. */
const logRows = (page) =>
  page.locator('.pg-row').evaluateAll((rows) =>
    rows.map((row) => ({
      tone: row.querySelector('.sq').getAttribute('data-tone'),
      status: row.querySelector('.pg-status').textContent,
      route: row.querySelector('.pg-route').textContent,
      latest: row.hasAttribute('data-latest'),
    })),
  );

const button = (page, name) => page.getByRole('button', { name, exact: true });

describe('the playground', () => {
  test('opens on pay-per-call mid-run and finishes it in four ticks', () =>
    withPlayground(async (page) => {
      const current = page.locator('.pg-item[aria-current="true"]');
      assert.equal(await current.locator('.pg-num').textContent(), '01');
      assert.equal(await current.locator('.pg-title').textContent(), 'Pay per call');
      assert.equal(await page.locator('.pg-blurb').count(), 1);
      assert.equal(await page.locator('.pg-log .term-bar').textContent(), 'PAY PER CALL · ZU SIMLive');
      assert.deepEqual(await hud(page), ['Payments 1', 'Moved 0.010 ZU', 'Fees 0']);
      assert.equal(await page.locator('.pg-packet').count(), 1);
      assert.equal((await logRows(page)).length, 3);

      await page.clock.runFor(4 * step);
      assert.deepEqual(await hud(page), ['Payments 2', 'Moved 0.012 ZU', 'Fees 0']);
      assert.equal(await page.locator('.pg-packet').count(), 0);
      const rows = await logRows(page);
      assert.deepEqual(
        rows.map((row) => row.status),
        ['SEND', '200', '402', 'SEND', '200'],
      );
      assert.deepEqual(rows.at(-1), { tone: 'idle', status: '200', route: 'maps-api → scout-1', latest: true });
      assert.deepEqual(
        rows.map((row) => row.latest),
        [false, false, false, false, true],
      );
      assert.deepEqual(
        rows.map((row) => row.tone),
        [null, 'idle', 'warn', null, 'idle'],
      );

      // two held ticks, then the cycle starts again and the terminal waits
      await page.clock.runFor(2 * step);
      assert.equal(await page.locator('.pg-wait').textContent(), 'Waiting for the first call…');
      assert.deepEqual(await hud(page), ['Payments 0', 'Moved 0.000 ZU', 'Fees 0']);
      assert.equal(await page.locator('.pg-packet').count(), 1);
    }));

  test('negotiation pays once, with the fifth step', () =>
    withPlayground(async (page) => {
      await button(page, 'Pause').click();
      await page.locator('.pg-item', { hasText: 'Negotiation' }).click();
      assert.equal(await page.locator('.pg-item[aria-current="true"] .pg-num').textContent(), '03');
      assert.equal(await button(page, 'Pause').count(), 1, 'choosing a scenario runs it');
      assert.equal(await page.locator('.pg-wait').count(), 1);

      await page.clock.runFor(4 * step);
      assert.deepEqual(await hud(page), ['Payments 0', 'Moved 0.000 ZU', 'Fees 0']);
      const rows = await logRows(page);
      assert.deepEqual(
        rows.map((row) => [row.status, row.tone]),
        [
          ['OFFER', 'idle'],
          ['COUNTER', 'warn'],
          ['OFFER', 'idle'],
          ['ACCEPT', 'idle'],
        ],
      );

      await page.clock.runFor(step);
      assert.deepEqual(await hud(page), ['Payments 1', 'Moved 1.400 ZU', 'Fees 0']);
      assert.deepEqual((await logRows(page)).at(-1), {
        tone: null,
        status: 'SEND',
        route: 'buyer → supplier',
        latest: true,
      });
    }));

  test('on a 600 px stage the agents stand where their fractions say, the lit pair in orange', () =>
    withPlayground(async (page) => {
      await page.locator('.pg-stage').evaluate((stage) => (stage.style.width = '600px'));
      await page.waitForFunction(() => document.querySelector('.pg-draw')?.getAttribute('width') === '600');
      const tiles = await page.locator('.pg-tile').evaluateAll((gs) =>
        gs.map((g) => [g.dataset.agent, g.getAttribute('transform'), g.hasAttribute('data-lit')]),
      );
      assert.deepEqual(tiles, [
        ['scout-1', 'translate(144 156.5)', true],
        ['weather-api', 'translate(445.6 110.5)', true],
        ['maps-api', 'translate(414.4 209.4)', false],
      ]);
      const topFill = await page
        .locator('.pg-tile[data-agent="scout-1"] .pg-face-top')
        .evaluate((el) => getComputedStyle(el).fill);
      assert.equal(topFill, 'rgb(255, 105, 0)');

      // scout-1 and weather-api exchange steps both ways: one link, lit for the 200 coming back
      const links = await page.locator('.pg-link').evaluateAll((lines) =>
        lines.map((line) => [line.dataset.link, line.hasAttribute('data-lit'), getComputedStyle(line).stroke]),
      );
      assert.deepEqual(links, [
        ['scout-1 weather-api', true, 'rgb(255, 105, 0)'],
        ['maps-api scout-1', false, 'rgba(255, 255, 255, 0.22)'],
      ]);
    }));

  test('the packet crosses from sender to receiver in 1,050 ms and stays there', () =>
    withPlayground(async (page) => {
      await page.locator('.pg-stage').evaluate((stage) => (stage.style.width = '600px'));
      await page.waitForFunction(() => document.querySelector('.pg-draw')?.getAttribute('width') === '600');
      await button(page, 'Pause').click();
      await button(page, 'Reset').click();
      const centre = () =>
        page.locator('.pg-packet').evaluate((rect) => ({
          x: Number(rect.getAttribute('x')) + 4,
          y: Number(rect.getAttribute('y')) + 4,
          paid: rect.hasAttribute('data-paid'),
        }));
      // the first step: scout-1 (144, 156.5) to weather-api (445.6, 110.5), both raised 2 px
      const first = await centre();
      assert.ok(Math.abs(first.x - 144) < 10 && Math.abs(first.y - 154.5) < 2, JSON.stringify(first));
      assert.equal(first.paid, false);
      await page.clock.runFor(525);
      const middle = await centre();
      assert.ok(Math.abs(middle.x - 294.8) < 12, JSON.stringify(middle));
      assert.ok(Math.abs(middle.y - 131.5) < 2, JSON.stringify(middle));
      await page.clock.runFor(700);
      assert.deepEqual(await centre(), { x: 445.6, y: 108.5, paid: false });

      // paused, the cursor stays put; Step flies the next packet
      await page.clock.runFor(5 * step);
      assert.equal(await page.locator('.pg-wait').count(), 1);
      await button(page, 'Step').click();
      await button(page, 'Step').click();
      await page.clock.runFor(1100);
      assert.deepEqual(await centre(), { x: 445.6, y: 108.5, paid: true });
    }));

  test('the scenario list narrows from 300 to 240 px in a narrow window', async () => {
    for (const [width, list] of [
      [1440, 300],
      [1100, 240],
    ]) {
      await browser.withPage('/?state=running#/playground', { width }, async (page) => {
        const box = await page.locator('.pg-list').boundingBox();
        assert.equal(box.width, list);
      });
    }
  });

  test('Step while paused stops at the finished run; Run resumes from there', () =>
    withPlayground(async (page) => {
      await button(page, 'Pause').click();
      assert.equal(await page.locator('.pg-log .term-bar').textContent(), 'PAY PER CALL · ZU SIMPaused');
      await button(page, 'Reset').click();
      assert.equal(await page.locator('.pg-wait').count(), 1);
      assert.equal(await button(page, 'Run').count(), 1, 'Reset leaves the run paused');
      for (let i = 0; i < 10; i++) await button(page, 'Step').click();
      assert.deepEqual(await hud(page), ['Payments 2', 'Moved 0.012 ZU', 'Fees 0']);
      assert.equal(await page.locator('.pg-packet').count(), 0);
      assert.equal((await logRows(page)).length, 5);

      await button(page, 'Run').click();
      await page.clock.runFor(step);
      assert.equal((await logRows(page)).length, 5, 'the held tick after the finished run');
      await page.clock.runFor(step);
      assert.equal(await page.locator('.pg-wait').count(), 1);
    }));
});
