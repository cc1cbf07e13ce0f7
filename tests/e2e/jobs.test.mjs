import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useBrowser } from './harness.mjs';

const browser = useBrowser();
const start = Date.UTC(2026, 9, 14, 9, 30);

/**
 * Opens a path on a fixed clock: Date.now() reads `start` until the test moves it, while
 * the page's timers keep running, so the node model's earnAt is exactly `start`.
 */
async function withPage(path, options, check) {
  const view = await browser.open('/compact', options);
  try {
    await view.page.clock.setFixedTime(start);
    await view.page.goto(`${browser.url}${path}`);
    await view.page.locator('.page.jobs').waitFor();
    await check(view.page, view);
    assert.deepEqual(view.errors, [], 'the page threw');
  } finally {
    await view.close();
  }
}

const text = (locator) => locator.evaluate((el) => el.textContent);
const selectedTab = (page) => text(page.locator('.seg [role="tab"][aria-selected="true"]'));
const tabLabels = (page) => page.locator('.seg [role="tab"]').allTextContents();
const detailName = (page) => text(page.locator('.job-detail h2'));
const selectedRow = (page) => text(page.locator('.jobs-table tr[data-selected] td:first-child'));
const deliver = (page, event, payload) => page.evaluate(([e, p]) => window.__deliver(e, p), [event, payload]);

describe('the running tab', () => {
  test('the escrow of cdn-edge fills from its sample time and grows by its rate', () =>
    withPage('/?state=running#/jobs', {}, async (page) => {
      assert.equal(await selectedTab(page), 'Running 2');
      assert.equal(await detailName(page), 'cdn-edge');
      assert.equal(await selectedRow(page), 'cdn-edge');
      const legend = page.locator('.escrow-legend');
      assert.equal(await text(legend), '2.0248 released to you2.8800 still held');
      assert.equal(await text(page.locator('.escrow .cap-row')), 'Escrow0.0008 ZU/s');
      const row = page.locator('.jobs-table tbody tr').first();
      assert.deepEqual(await row.locator('td.num').allTextContents(), ['0.0008', '42m 11s', '2.0248']);
      const [bar, fill] = await page
        .locator('.escrow-bar')
        .evaluate((el) => [el.getBoundingClientRect().width, el.firstElementChild.getBoundingClientRect().width]);
      // 2531 / (2531 + 3600): about 41 % (the width eases in, so allow for the transition)
      await page.waitForFunction(() => {
        const el = /** @type {Element} */ (document.querySelector('.escrow-bar'));
        const fill = /** @type {Element} */ (el.firstElementChild);
        return Math.abs(fill.getBoundingClientRect().width / el.getBoundingClientRect().width - 0.4128) < 0.01;
      });
      assert.ok(bar > 200 && fill <= bar);

      await page.clock.setFixedTime(start + 60_000);
      await page.waitForFunction(() => document.querySelector('.escrow-legend b')?.textContent === '2.0728');
      assert.deepEqual(await row.locator('td.num').allTextContents(), ['0.0008', '43m 11s', '2.0728']);
      assert.match(await text(legend), /2\.8800 still held$/);
    }));

  const idle = [
    ['paused', 'paused'],
    ['standby', 'not in step'],
    ['offline', 'not in step'],
    ['stopped', 'not in step'],
  ];
  for (const [phase, word] of idle) {
    test(`in ${phase} the table reads "${word}" and there is no detail panel`, () =>
      withPage(`/?state=${phase}#/jobs`, {}, async (page) => {
        const rows = page.locator('.jobs-table tbody tr');
        assert.equal(await rows.count(), 1);
        assert.equal(await text(rows), `Nothing running while the node is ${word}.`);
        assert.equal(await rows.locator('td').getAttribute('colspan'), '7');
        assert.equal(await page.locator('.job-detail').count(), 0);
        assert.deepEqual(await tabLabels(page), ['Running 0', 'Offers 4', 'History']);
        // the weighed offers stay
        assert.equal(await page.locator('.jobs-weighed-line').count(), 4);
      }));
  }

  test('#/jobs/j_31d0 selects whisper-small; a click on a row selects another', () =>
    withPage('/?state=running#/jobs/j_31d0', {}, async (page) => {
      assert.equal(await selectedTab(page), 'Running 2');
      assert.equal(await selectedRow(page), 'whisper-small');
      assert.equal(await detailName(page), 'whisper-small');
      assert.equal(await text(page.locator('.job-detail .cap-row').first()), 'Jobj_31d0');
      await page.locator('.jobs-table tbody tr', { hasText: 'cdn-edge' }).click();
      assert.equal(await detailName(page), 'cdn-edge');
      // selecting does not write the route
      assert.equal(await page.evaluate(() => location.hash), '#/jobs/j_31d0');
      const before = await page.locator('.page.jobs').innerHTML();
      await page.getByRole('button', { name: 'Stop this job' }).click();
      await page.getByRole('button', { name: 'Block customer' }).click();
      assert.equal(await page.locator('.page.jobs').innerHTML(), before);
    }));
});

describe('the offers and history tabs', () => {
  test('#/jobs/offers opens the offers tab with verdicts and its foot', () =>
    withPage('/?state=paused#/jobs/offers', {}, async (page) => {
      assert.equal(await selectedTab(page), 'Offers 4');
      assert.deepEqual(await page.locator('.jobs-offers th').allTextContents(), [
        'Offer',
        'Type',
        'Asks for',
        'Reach',
        'ZU/s',
        'Your policy said',
        'When',
      ]);
      const verdicts = page.locator('.verdict');
      assert.deepEqual(await verdicts.evaluateAll((els) => els.map((el) => el.dataset.v)), [
        'accepted',
        'declined',
        'declined',
        'declined',
      ]);
      assert.equal(await text(verdicts.nth(2)), 'DeclinedAsks for direct network; you allow gateway or verified only');
      assert.equal(
        await text(page.locator('.offers-foot p')),
        'Declined offers never reach your machine. Want more of them?',
      );
      await page.getByRole('button', { name: 'Edit your policy' }).click();
      await page.waitForFunction(() => window.location.hash === '#/settings');
    }));

  test('"All offers" and the tab buttons switch tabs; history lists past jobs', () =>
    withPage('/?state=running#/jobs', {}, async (page) => {
      await page.getByRole('button', { name: 'All offers' }).click();
      assert.equal(await selectedTab(page), 'Offers 4');
      await page.getByRole('tab', { name: 'History' }).click();
      assert.equal(await selectedTab(page), 'History');
      const rows = page.locator('.jobs-history tbody tr');
      assert.equal(await rows.count(), 5);
      assert.deepEqual(await rows.nth(1).locator('td').allTextContents(), [
        'whisper-small',
        'Image',
        '41m 10s',
        '3.2110 ZU',
        'Today 08:40',
      ]);
    }));
});

describe('what survives', () => {
  test('tab and selection survive a phase change and a change of the route argument alone', () =>
    withPage('/?state=running#/jobs/j_31d0', { shell: true }, async (page) => {
      await deliver(page, 'zu-node:sample-state', 'paused');
      await page.locator('.jobs-table td[colspan]').waitFor();
      assert.equal(await page.locator('.job-detail').count(), 0);
      await deliver(page, 'zu-node:sample-state', 'running');
      await page.locator('.job-detail').waitFor();
      assert.equal(await detailName(page), 'whisper-small');

      await page.getByRole('tab', { name: 'History' }).click();
      await page.evaluate(() => (window.location.hash = '#/jobs/offers'));
      await page.waitForFunction(() => window.location.hash === '#/jobs/offers');
      assert.equal(await selectedTab(page), 'History');
      await page.getByRole('tab', { name: /^Running/ }).click();
      assert.equal(await detailName(page), 'whisper-small');
    }));
});
