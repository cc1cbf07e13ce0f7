import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { stored, useBrowser } from './harness.mjs';

const browser = useBrowser();

const { withPage } = browser;

/** Every bar column as the user sees it: value label, day and fill height. */
const readBars = (page) =>
  page.locator('.bar-col').evaluateAll((cols) =>
    cols.map((col) => ({
      label: col.querySelector('.bar-val').textContent,
      day: col.querySelector('.bar-day').textContent,
      height: parseFloat(col.querySelector('.bar-fill').style.height),
      zero: col.hasAttribute('data-zero'),
      today: col.hasAttribute('data-today'),
    })),
  );

const stat = (page, caption) =>
  page.locator('.earn-stats .stat-cell', { hasText: caption }).locator('.stat-value').textContent();

describe('the chart', () => {
  test('fourteen days, the weekend as stubs, today scaled against Sunday', () =>
    withPage('/?state=paused#/earnings', {}, async (page) => {
      const bars = await readBars(page);
      assert.equal(bars.length, 14);
      assert.deepEqual(
        bars.map((bar) => bar.label),
        ['6.2', '7.8', '5.1', '', '', '8.4', '9.7', '10.2', '7.3', '11.6', '12.1', '9.4', '13.0', '3.4'],
      );
      assert.equal(bars[13].day, 'Today');
      assert.deepEqual(
        bars.filter((bar) => bar.zero).map((bar) => [bar.day, bar.height]),
        [
          ['Fri', 2],
          ['Sat', 2],
        ],
      );
      assert.equal(bars[12].height, 100);
      assert.ok(Math.abs(bars[13].height - (3.4182 / 13) * 100) < 0.01);
      assert.deepEqual(
        bars.map((bar) => bar.today),
        [...Array(13).fill(false), true],
      );
    }));

  test("today's bar overtakes Sunday's and the others shrink", async () => {
    const start = Date.now();
    // stopped before the load: a slow load cannot carry the clock past the pause
    const view = await browser.open('/?state=running#/earnings', { clock: { time: start, pauseAt: start + 1_000 } });
    try {
      const before = await readBars(view.page);
      assert.equal(before[12].height, 100);
      assert.ok(before[13].height < 30);
      // at 0.0021 ZU a second, today passes 13 ZU after some 76 minutes
      await view.page.clock.fastForward(90 * 60_000);
      await view.page.clock.runFor(400);
      const after = await readBars(view.page);
      assert.equal(after[13].height, 100);
      const today = Number(after[13].label);
      assert.ok(today > 13, `today reads ${today}`);
      assert.ok(after[12].height < 100);
      assert.ok(Math.abs(after[12].height - (13 / today) * 100) < 0.5);
      assert.ok(after[0].height < before[0].height);
      assert.equal(after[3].height, 2);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

describe('figures', () => {
  test('the header, the stats and the history', () =>
    withPage('/?state=paused#/earnings', {}, async (page) => {
      assert.equal(await page.locator('.ph h1').textContent(), 'Paid by the second.');
      assert.equal(await stat(page, 'Ready to send'), '12.4031ZU');
      assert.equal(await stat(page, 'Today'), '3.4182ZU');
      assert.equal(await stat(page, 'Last 7 days'), '52.70ZU');
      assert.equal(await stat(page, 'All time'), '1,318.42ZU');
      const rows = page.locator('.earn-moves tbody tr');
      assert.equal(await rows.count(), 6);
      const sent = page.locator('.earn-moves tr', { hasText: 'Sent' });
      assert.deepEqual(await sent.locator('td:last-child').allTextContents(), ['\u221220.0000 ZU', '\u221215.0000 ZU']);
      assert.deepEqual(await sent.locator('.chip').evaluateAll((chips) => chips.map((c) => c.dataset.tone)), [
        'idle',
        'idle',
      ]);
      assert.equal(await rows.first().locator('td:last-child').textContent(), '+0.4802 ZU');
      assert.equal(await page.locator('.wallet-device').textContent(), 'iPhone · approved 3 Oct');
    }));

  test('figures move while the node earns and stand still while paused', async () => {
    for (const [state, moves] of [
      ['running', true],
      ['paused', false],
    ]) {
      const start = Date.now();
      const view = await browser.open(`/?state=${state}#/earnings`, { clock: { time: start, pauseAt: start + 1_000 } });
      try {
        const before = await stat(view.page, 'Today');
        await view.page.clock.runFor(5_000);
        const after = await stat(view.page, 'Today');
        assert.equal(after !== before, moves, `${state}: ${before} → ${after}`);
      } finally {
        await view.close();
      }
    }
  });

  test('the header button opens the send dialog', () =>
    withPage('/?state=paused#/earnings', {}, async (page) => {
      await page.getByRole('button', { name: 'Send 12.40 ZU to wallet' }).click();
      assert.equal(await page.getByRole('dialog', { name: 'Send to your VA Zevoru' }).count(), 1);
    }));
});

describe('the payout card', () => {
  test('the auto-send switch turns the stored preference on and off', () =>
    withPage('/?state=paused#/earnings', {}, async (page) => {
      const toggle = page.getByRole('switch', { name: 'Auto-send' });
      const autoSend = async () => (await stored(page)).prefs.autoSend;
      assert.equal(await toggle.getAttribute('aria-checked'), 'false');
      await toggle.click();
      assert.equal(await toggle.getAttribute('aria-checked'), 'true');
      assert.equal(await autoSend(), true);
      await toggle.click();
      assert.equal(await toggle.getAttribute('aria-checked'), 'false');
      assert.equal(await autoSend(), false);
    }));

  test('"Open" asks the shell to open the wallet app', () =>
    withPage('/?state=paused#/earnings', { shell: true }, async (page) => {
      await page.getByRole('button', { name: 'Open' }).click();
      const calls = await page.evaluate(() => window.__shellCalls.filter((call) => call.op === 'openUrl'));
      assert.deepEqual(calls, [{ op: 'openUrl', url: 'https://wallet.zevoru.example' }]);
    }));
});

describe('layout', () => {
  for (const [width, side] of [
    [1280, null],
    [1100, 320],
  ]) {
    test(`at ${width} px the side column sits beside the chart`, () =>
      withPage('/?state=paused#/earnings', { width }, async (page) => {
        const chart = await page.locator('.earn-chart').boundingBox();
        const aside = await page.locator('.earn-side').boundingBox();
        const moves = await page.locator('.earn-moves').boundingBox();
        assert.ok(aside.x >= chart.x + chart.width, 'side column right of the chart');
        assert.ok(Math.abs(aside.y - chart.y) < 1, 'side column level with the chart');
        assert.ok(moves.y > chart.y + chart.height, 'history under the chart');
        if (side) assert.equal(Math.round(aside.width), side);
        else assert.ok(Math.abs(chart.width / aside.width - 827.33 / 408.67) < 0.05);
        const overflow = await page.locator('.page.earn').evaluate((el) => el.scrollWidth - el.clientWidth);
        assert.equal(overflow, 0);
      }));
  }
});
