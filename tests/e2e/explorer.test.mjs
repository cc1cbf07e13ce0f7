import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useBrowser } from './harness.mjs';

const browser = useBrowser();
// A whole number of 404-step cycles of 1.1 s: the live window stands at its start (position 404) here.
const cycleMs = 404 * 1100;
const start = Math.floor(Date.UTC(2026, 9, 14, 9, 30) / cycleMs) * cycleMs;

/**
 * Opens a path with the page's clock stopped at `start`: nothing moves until the test runs the
 * clock on, so every tick of the page is one the test asked for.
 */
async function withExplorer(path, check) {
  const view = await browser.open(path, { clock: { time: start - 2000, pauseAt: start } });
  try {
    await view.page.locator('.page.ex').waitFor();
    await check(view.page, view);
    assert.deepEqual(view.errors, [], 'the page threw');
  } finally {
    await view.close();
  }
}

const text = (locator) => locator.evaluate((el) => el.textContent);
const rows = (page) => page.locator('.ex-table tbody tr');
const cells = (row) => row.locator('td').allTextContents();
const blockCol = (page) => page.locator('.ex-table tbody tr td:first-child').allTextContents();
const captions = (page) => page.locator('.split-main > .cap-row .caption').allTextContents();
const detailHash = (page) => text(page.locator('.ex-detail .ex-hash'));
const detailKv = async (page) => {
  const keys = await page.locator('.ex-detail dt').allTextContents();
  const values = await page.locator('.ex-detail dd').allTextContents();
  return Object.fromEntries(keys.map((k, i) => [k, values[i]]));
};
const chain = (page) => page.locator('.ex-detail .chain li').allTextContents();
const search = (page) => page.locator('.ex-search input');
const statTops = (page) => page.locator('.ex-stats .stat-cell > .caption:first-child').allTextContents();

describe('not live', () => {
  test('paused: positions 404 to 419 stand still, the change block of 9be2…7713 on top', () =>
    withExplorer('/?state=paused#/explorer', async (page) => {
      assert.equal(await rows(page).count(), 16);
      const top = ['79da…7334', 'change', '9be2…7713', '4,473', '—', '—', '0.0s'];
      assert.deepEqual(await cells(rows(page).first()), top);
      assert.deepEqual(await captions(page), ['Latest blocks', 'newest first · paused']);
      assert.equal(await page.locator('.ex-table tr[data-new]').count(), 0);
      assert.equal(await rows(page).first().getAttribute('data-selected'), '');
      assert.match(await detailHash(page), /^79da[0-9a-f]{56}7334$/);
      assert.deepEqual(await detailKv(page), {
        Account: '9be2…7713',
        Height: '4,473 in its chain',
        Amount: '—',
        To: '—',
        Fee: '0',
      });
      assert.deepEqual(await chain(page), ['#4,473change', '#4,472receive', '#4,471send', '#4,470receive']);
      assert.equal(await page.locator('.ex-detail .chain li[data-cur]').count(), 1);
      // no live marker: the network name stands in its place
      assert.deepEqual(await statTops(page), ['Testnet', 'Testnet', 'Testnet', 'Testnet', 'Testnet']);
      assert.equal(await page.locator('.ex-stats [data-hot]').count(), 0);

      const before = await blockCol(page);
      // positions 405 and 406 follow in list order
      assert.deepEqual([before[1].slice(0, 4), before[2].slice(0, 4)], ['24f9', 'a22d']);
      await page.clock.runFor(400);
      assert.equal(await text(rows(page).first().locator('td:last-child')), '0.4s');
      await page.clock.runFor(3300);
      // the rows stand still while the first age keeps counting round: the last tick was at 3.6 s
      assert.deepEqual(await blockCol(page), before);
      assert.equal(await text(rows(page).first().locator('td:last-child')), '0.3s');
      assert.equal(await text(rows(page).nth(15).locator('td:last-child')), '16.8s');
    }));

  test('a click selects a row; the low block at height 51 links down to #48', () =>
    withExplorer('/?state=paused#/explorer', async (page) => {
      const low = rows(page).nth(10);
      assert.equal(await text(low.locator('td:nth-child(4)')), '51');
      await low.click();
      assert.equal(await low.getAttribute('data-selected'), '');
      assert.equal(await page.locator('.ex-table tr[data-selected]').count(), 1);
      assert.deepEqual(await chain(page), ['#51send', '#50receive', '#49send', '#48receive']);
      assert.equal((await detailKv(page)).Height, '51 in its chain');
    }));
});

describe('live', () => {
  test('running: a new block takes the top every 1.1 s and flashes', () =>
    withExplorer('/?state=running&network=sim#/explorer', async (page) => {
      assert.deepEqual(await captions(page), ['Latest blocks', 'newest first · live']);
      const tops = await statTops(page);
      assert.deepEqual(tops, [' live', 'ZU Sim', 'ZU Sim', 'ZU Sim', ' live']);
      assert.equal(await page.locator('.ex-stats .stat-cell:first-child .sq').count(), 1);
      assert.equal(await page.locator('.ex-stats .stat-cell:last-child').getAttribute('data-hot'), '');
      assert.equal(await rows(page).first().getAttribute('data-new'), '');
      const before = await blockCol(page);
      assert.equal(before[0], '79da…7334');

      await page.clock.runFor(1200);
      const after = await blockCol(page);
      assert.equal(after[0], 'b5f0…6bda');
      assert.deepEqual(after.slice(1), before.slice(0, 15));
      assert.equal(await page.locator('.ex-table tr[data-new]').count(), 1);
      assert.equal(await rows(page).first().getAttribute('data-new'), '');
      assert.equal(await text(rows(page).first().locator('td:last-child')), '0.1s');
      // nothing chosen: the detail follows the newest row
      assert.match(await detailHash(page), /^b5f0/);
    }));

  test('a chosen block that scrolls out leaves the detail on the newest row until it comes round again', () =>
    withExplorer('/?state=running#/explorer', async (page) => {
      await rows(page).first().click();
      await page.clock.runFor(3 * 1100);
      // still shown, further down, still selected
      assert.equal(await text(page.locator('.ex-table tr[data-selected] td:first-child')), '79da…7334');
      await page.clock.runFor(14 * 1100);
      assert.ok(!(await blockCol(page)).includes('79da…7334'));
      assert.equal(await rows(page).first().getAttribute('data-selected'), '');
      assert.doesNotMatch(await detailHash(page), /^79da/);
      // the cycle starts again: the block is back on top and chosen again
      await page.clock.runFor(cycleMs - 17 * 1100);
      assert.equal((await blockCol(page))[0], '79da…7334');
      assert.equal(await text(page.locator('.ex-table tr[data-selected] td:first-child')), '79da…7334');
    }));
});

describe('the search', () => {
  test('a search that matches nothing: empty table, the first generated block in the detail', () =>
    withExplorer('/?state=running#/explorer', async (page) => {
      await search(page).fill('zzzz');
      assert.equal(await rows(page).count(), 0);
      assert.deepEqual(await captions(page), ['Latest blocks', '0 matching']);
      assert.match(await detailHash(page), /^d802a6b2/);
      assert.equal(await text(page.locator('.ex-detail .cap-row').first()), 'Blockreceive');
      assert.deepEqual(await detailKv(page), {
        Account: '7df1…85aa',
        Height: '7,944 in its chain',
        Amount: '0.697900 ZU',
        From: '31aa…9c04',
        Fee: '0',
      });
    }));

  test('"your wallet" shows the first 16 of its blocks with their own ages; Clear empties the field', () =>
    withExplorer('/?state=running#/explorer', async (page) => {
      assert.equal(await page.locator('.ex-search kbd').textContent(), 'Ctrl+K');
      await page.getByRole('button', { name: 'your wallet' }).click();
      assert.equal(await search(page).inputValue(), '7df1…85aa');
      assert.equal(await rows(page).count(), 16);
      assert.deepEqual(await captions(page), ['Latest blocks', '16 matching']);
      assert.equal(await page.locator('.ex-table tr[data-new]').count(), 0);
      const first = await cells(rows(page).first());
      assert.deepEqual([first[2], first[4], first[6]], ['7df1…85aa', '31aa…9c04', '0.2s']);
      // the wallet as the counterpart of another account's block
      assert.deepEqual((await cells(rows(page).nth(1))).slice(2, 5), ['e08d…6b2f', '207', '7df1…85aa']);
      // the results do not scroll
      const shown = await blockCol(page);
      await page.clock.runFor(2200);
      assert.deepEqual(await blockCol(page), shown);

      await page.getByRole('button', { name: 'Clear' }).click();
      assert.equal(await search(page).inputValue(), '');
      assert.deepEqual(await captions(page), ['Latest blocks', 'newest first · live']);
      assert.equal(await page.locator('.ex-search kbd').count(), 1);
    }));

  test('"this node" and a hash prefix; one account reads as its own caption', () =>
    withExplorer('/?state=paused#/explorer', async (page) => {
      await page.getByRole('button', { name: 'this node' }).click();
      assert.equal(await search(page).inputValue(), 'c93b…41d0');
      assert.deepEqual(await captions(page), ['Latest blocks', '16 matching']);
      await search(page).fill(' 79DA ');
      assert.deepEqual(await blockCol(page), ['79da…7334']);
      assert.deepEqual(await captions(page), ['Account 9be2…7713', '1 matching']);
    }));

  test('#/explorer/52e0 opens with that search; a new argument alone leaves it', () =>
    withExplorer('/?state=running#/explorer/52e0', async (page) => {
      assert.equal(await search(page).inputValue(), '52e0');
      assert.equal(await rows(page).count(), 16);
      assert.deepEqual(await captions(page), ['Latest blocks', '16 matching']);
      await page.evaluate(() => (window.location.hash = '#/explorer/7df1'));
      await page.waitForFunction(() => window.location.hash === '#/explorer/7df1');
      await page.clock.runFor(400);
      assert.equal(await search(page).inputValue(), '52e0');
    }));
});
