import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { stored, useBrowser, withRecord as withStored } from './harness.mjs';

const browser = useBrowser();
const walletApp = JSON.parse(readFileSync(new URL('../../ui/core/links.json', import.meta.url), 'utf8')).walletApp;

const { withPage } = browser;

/** Opens the overview in a phase with `patch` laid over the stored record, as a later visit would load it. */
function withRecord(phase, patch, options, check) {
  return withStored(browser, `/?state=${phase}`, patch, '/#/overview', options, async (page, view) => {
    await page.locator('.ov-hero').waitFor();
    await check(page, view);
  });
}

/** Opens a path with the page's clock stopped, to be moved by the test. */
function withClock(path, options, check) {
  // it stands still from a whole second: only runFor moves it, by just what it says, and the
  // page's clocks, which move on whole seconds, start on one of their own ticks
  const time = Math.floor(Date.now() / 1000) * 1000;
  return withPage(path, { ...options, clock: { time, pauseAt: time + 1000 } }, async (page, view) => {
    await page.locator('.ov-hero').waitFor();
    await check(page, view);
  });
}

const text = (locator) => locator.evaluate((el) => el.textContent);
const texts = (locator) => locator.evaluateAll((els) => els.map((el) => el.textContent));
const hero = (page) => page.locator('.ov-hero');
const figures = (page) => texts(page.locator('.ov-fig .stat-value'));
const waveRight = (page) => page.locator('.ov-wave .cap-row > .caption:nth-child(2)');
const meter = (page, name) => page.locator('.ov-meter').filter({ has: page.getByText(name, { exact: true }) });
const stat = (page, caption) =>
  page.locator('.ov-stats .stat-cell').filter({ has: page.getByText(caption, { exact: true }) });
const jobNames = (page) => texts(page.locator('.ov-jobs tbody td.mono'));

describe('the overview per phase', () => {
  test('running: earning on the network, live figures, both jobs with growing times', () =>
    withClock('/?state=running#/overview', {}, async (page) => {
      assert.equal(await text(page.locator('.ov-title')), 'Earning on Testnet.');
      assert.equal(await page.locator('.ov-title .orange').textContent(), 'Earning');
      assert.equal(await hero(page).getAttribute('data-lit'), '');
      assert.equal(await text(page.locator('.ov-hero .tag')), 'Earning');
      assert.equal(
        await text(page.locator('.ov-line')),
        '2 jobs running. Paid for every second of work from escrow, each payment final in 0.3 s.',
      );
      const [earned, rate, jobs] = await figures(page);
      assert.equal(rate, '0.0021ZU/s');
      assert.equal(jobs, '2');
      assert.equal(await page.locator('.ov-fig .stat-value[data-hot]').count(), 1);
      assert.equal(await text(waveRight(page)), 'now');
      assert.equal(await page.locator('.ov-wave svg.wave').count(), 1);
      assert.deepEqual(await jobNames(page), ['cdn-edge', 'whisper-small']);
      const running = () => texts(page.locator('.ov-jobs tbody td:nth-child(5)'));
      const secs = (list) =>
        list.map((t) => {
          const [m, s] = t.split(' ').map((p) => parseInt(p, 10));
          return m * 60 + s;
        });
      const before = await running();
      await page.clock.runFor(10_000);
      // the clock has moved on 10 s; the page draws that on its next render, which a busy
      // machine may keep it from for a moment
      const grown = () => running().then((after) => secs(after).map((s, i) => s - secs(before)[i]));
      let last = await grown();
      for (let i = 0; i < 100 && last.some((d) => d !== 10); i++) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        last = await grown();
      }
      assert.deepEqual(last, [10, 10]);
      assert.ok(parseFloat((await figures(page))[0]) > parseFloat(earned), 'earned today counts up');
      assert.equal(await text(stat(page, 'Blocks').locator('.caption').last()), 'in step');
      assert.match(await text(stat(page, 'Uptime').locator('.stat-value')), /^3d 4h 1\dm$/);
    }));

  test('running on the sim network', () =>
    withPage('/?state=running&network=sim#/overview', {}, async (page) => {
      assert.equal(await text(page.locator('.ov-title')), 'Earning on ZU Sim.');
    }));

  test('paused: resume at 18:00, nothing shared but the disk, no jobs, resume now', () =>
    withPage('/?state=paused#/overview', {}, async (page) => {
      assert.equal(await text(page.locator('.ov-title')), 'Paused.');
      assert.match(await text(page.locator('.ov-line')), /Resumes at 18:00, or start it now\.$/);
      const since = (await stored(page)).since;
      const clock = await page.evaluate(
        (at) => new Intl.DateTimeFormat('en-GB', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(at),
        since,
      );
      assert.equal(await text(waveRight(page)), `paused ${clock}`);
      assert.equal(await text(page.locator('.ov-empty')), 'No jobs while paused.');
      assert.equal(await text(page.locator('.ov-share .cap-row .caption').first()), 'Sharing · nothing right now');
      const cellCounts = async (name) =>
        meter(page, name).evaluate((el) => [
          el.querySelectorAll('.cells > [data-on]').length,
          el.querySelectorAll('.cells > [data-share]').length,
        ]);
      for (const [name, reads] of [
        ['CPU', '0 of 8 cores'],
        ['Memory', '0 of 16 GB'],
        ['Bandwidth', '0 of 100 Mbit/s'],
      ]) {
        assert.equal(await text(meter(page, name).locator('.mono')), reads);
        assert.deepEqual(await cellCounts(name), [0, 0]);
      }
      assert.equal(await text(meter(page, 'Disk').locator('.mono')), '182 of 250 GB');
      assert.deepEqual(await cellCounts('Disk'), [4, 2]);
      await page.getByRole('button', { name: 'Resume now' }).click();
      await page.locator('.ov-hero .tag', { hasText: 'Starting' }).waitFor();
      assert.equal((await stored(page)).phase, 'starting');
    }));

  test('standby: in step with a duration, a dim zero rate, and "Take jobs again"', () =>
    withPage('/?state=standby#/overview', {}, async (page) => {
      assert.equal(await text(page.locator('.ov-title')), 'In step. No jobs.');
      assert.match(await text(stat(page, 'Uptime').locator('.stat-value')), /^\d+d \d+h \d\dm$/);
      assert.equal(await text(stat(page, 'Blocks').locator('.caption').last()), 'in step');
      const rate = page.locator('.ov-fig .stat-value').nth(1);
      assert.equal(await text(rate), '0.0000ZU/s');
      assert.equal(await rate.getAttribute('data-dim'), '');
      assert.equal(await text(page.locator('.ov-empty')), 'Taking no jobs (Settings: stay synced, take no jobs).');
      await page.getByRole('button', { name: 'Take jobs again' }).click();
      await page.locator('.ov-title', { hasText: 'Earning on' }).waitFor();
      const record = await stored(page);
      assert.equal(record.phase, 'running');
      assert.equal(record.prefs.syncOnly, false);
      assert.deepEqual(await jobNames(page), ['cdn-edge', 'whisper-small']);
    }));

  test('syncing at 0.62: 62 %, 18,240 blocks to go, about 23 s left', () =>
    withPage('/?state=syncing#/overview', {}, async (page) => {
      assert.equal(await text(page.locator('.ov-title')), 'Catching up.');
      assert.equal(await text(page.locator('.ov-sync-fig .stat-value')), '62%');
      assert.deepEqual(await texts(page.locator('.ov-sync-track .caption')), [
        '18,240 blocks to go',
        'about 23 s left',
      ]);
      assert.equal(await page.getByRole('progressbar').getAttribute('aria-valuenow'), '62');
      assert.equal(await text(stat(page, 'Blocks').locator('.caption').last()), 'catching up');
      assert.equal(await text(page.locator('.ov-empty')), 'Jobs start once your node is in step.');
    }));

  test('syncing at 0.95 holds the time left at 4 s', () =>
    withRecord('syncing', { progress: 0.95 }, {}, async (page) => {
      assert.equal(await text(page.locator('.ov-sync-fig .stat-value')), '95%');
      assert.deepEqual(await texts(page.locator('.ov-sync-track .caption')), ['2,400 blocks to go', 'about 4 s left']);
    }));

  test('starting at 0.55: hardware done, core nodes working, policy waiting', () =>
    withPage('/?state=starting#/overview', {}, async (page) => {
      assert.equal(await text(page.locator('.ov-title')), 'Starting.');
      const steps = page.locator('.ov-step');
      assert.deepEqual(await texts(steps.locator('.ov-step-label')), ['Hardware checked', 'Core nodes', 'Your policy']);
      assert.deepEqual(await texts(steps.locator('.caption')), [
        'ZU Benchmark · 12 cores · 36 GB',
        'working…',
        'waiting',
      ]);
      assert.equal(await steps.nth(0).getAttribute('data-done'), '');
      assert.equal(await steps.nth(1).getAttribute('data-active'), '');
      const marked = (el) => el.hasAttribute('data-done') || el.hasAttribute('data-active');
      assert.equal(await steps.nth(2).evaluate(marked), false);
      assert.equal(await steps.nth(0).locator('svg').count(), 1);
      assert.equal(await text(steps.nth(1).locator('.badge')), '02');
    }));

  test('disk full: still earning, the disk meter full and red', () =>
    withPage('/?state=diskfull#/overview', {}, async (page) => {
      assert.equal(await text(page.locator('.ov-title')), 'Disk full.');
      assert.deepEqual(await jobNames(page), ['cdn-edge', 'whisper-small']);
      assert.equal((await figures(page))[1], '0.0021ZU/s');
      const disk = meter(page, 'Disk');
      assert.equal(await text(disk.locator('.mono')), '250 of 250 GB');
      assert.equal(await disk.getAttribute('data-full'), '');
      const cell = disk.locator('.cells > [data-on]').first();
      assert.equal(await cell.evaluate((el) => getComputedStyle(el).backgroundColor), 'rgb(255, 90, 79)');
    }));

  test('stopped: a red title, the bad look, no uptime, last seen', () =>
    withPage('/?state=stopped#/overview', {}, async (page) => {
      const title = page.locator('.ov-title .neg');
      assert.equal(await title.textContent(), 'Stopped.');
      assert.equal(await title.evaluate((el) => getComputedStyle(el).color), 'rgb(255, 90, 79)');
      assert.equal(await hero(page).getAttribute('data-tone'), 'bad');
      assert.equal(await hero(page).getAttribute('data-lit'), null);
      assert.equal(await text(waveRight(page)), '');
      assert.equal(await text(stat(page, 'Uptime').locator('.stat-value')), '—');
      assert.equal(await text(stat(page, 'Blocks').locator('.caption').last()), 'last seen');
      assert.equal(await text(page.locator('.ov-empty')), 'No jobs running.');
      assert.equal(await page.getByRole('button', { name: /Resume now|Take jobs again/ }).count(), 0);
    }));
});

describe('the overview controls', () => {
  test('sending is refused below 0.01 ZU and opens the send dialog otherwise', async () => {
    await withRecord('paused', { availBase: 0.0099 }, {}, async (page) => {
      assert.equal(await text(page.locator('.ov-pay-value')), '0.0099ZU');
      assert.equal(await page.getByRole('button', { name: 'Send to VA Zevoru' }).isDisabled(), true);
    });
    await withPage('/?state=running#/overview', {}, async (page) => {
      const send = page.getByRole('button', { name: 'Send to VA Zevoru' });
      assert.equal(await send.isDisabled(), false);
      await send.click();
      await page.getByRole('dialog').waitFor();
    });
  });

  test('"Open wallet" opens the wallet application through the shell', () =>
    withPage('/?state=running#/overview', { shell: true }, async (page) => {
      await page.getByRole('button', { name: 'Open wallet' }).click();
      const calls = await page.evaluate(() => window.__shellCalls.filter((c) => c.op === 'openUrl'));
      assert.deepEqual(calls, [{ op: 'openUrl', url: walletApp }]);
    }));

  test('the whisper-small row opens the job on the Jobs page', () =>
    withPage('/?state=running#/overview', {}, async (page) => {
      await page.locator('.ov-jobs tbody tr', { hasText: 'whisper-small' }).click();
      await page.locator('.page.jobs').waitFor();
      assert.equal(await page.evaluate(() => location.hash), '#/jobs/j_31d0');
      assert.match(await text(page.locator('.page.jobs tr[data-selected]')), /whisper-small/);
    }));

  for (const [name, hash] of [
    ['Edit limits', '#/settings'],
    ['All jobs', '#/jobs'],
    ['Earnings', '#/earnings'],
  ]) {
    test(`"${name}" leads to ${hash}`, () =>
      withPage('/?state=running#/overview', {}, async (page) => {
        await page.locator('.page.ov').getByRole('button', { name, exact: true }).click();
        await page.waitForFunction((h) => window.location.hash === h, hash);
      }));
  }
});

describe('the arrangement', () => {
  const boxes = (page) =>
    page.evaluate(() =>
      Object.fromEntries(
        ['.ov-hero', '.ov-side', '.ov-stats', '.ov-jobs', '.ov-activity', '.ov-pay', '.ov-share'].map((sel) => {
          const r = /** @type {Element} */ (document.querySelector(sel)).getBoundingClientRect();
          return [sel, { x: Math.round(r.x), y: Math.round(r.y), w: Math.round(r.width), h: Math.round(r.height) }];
        }),
      ),
    );

  test('wide: hero beside the side column, jobs beside payments', () =>
    withPage('/?state=running#/overview', { width: 1280, height: 800 }, async (page) => {
      const b = await boxes(page);
      assert.equal(b['.ov-side'].y, b['.ov-hero'].y);
      assert.ok(b['.ov-side'].x > b['.ov-hero'].x + b['.ov-hero'].w);
      assert.ok(b['.ov-hero'].h >= 541);
      assert.ok(Math.abs(b['.ov-hero'].w / b['.ov-side'].w - 827.33 / 408.67) < 0.02);
      assert.equal(b['.ov-jobs'].y, b['.ov-activity'].y);
      assert.equal(b['.ov-stats'].x, b['.ov-hero'].x);
      assert.ok(b['.ov-pay'].y < b['.ov-share'].y);
      // the wave is drawn at the width of its container
      const [wave, box] = await page
        .locator('.ov-wave')
        .evaluate((el) => [Number(el.querySelector('svg').getAttribute('width')), Math.floor(el.clientWidth)]);
      assert.equal(wave, box);
    }));

  // the figures that change every tick and the wave are laid out out of flow, over boxes of
  // their own: they must cover those boxes exactly and leave the layout as it was
  for (const width of [1280, 1100]) {
    test(`the live figures and the wave sit over their boxes, ${width} px wide`, () =>
      withPage('/?state=running#/overview', { width, height: 900 }, async (page) => {
        const placed = await page.evaluate(() => {
          const box = (el) => {
            const r = el.getBoundingClientRect();
            return [r.x, r.y, r.width, r.height].map((v) => Math.round(v * 100) / 100);
          };
          return {
            live: [...document.querySelectorAll('.live')].map((el) => ({
              text: el.textContent,
              own: box(el),
              holder: box(el.parentElement),
              whole: el.scrollWidth <= el.clientWidth,
            })),
            wave: box(document.querySelector('.ov-wave svg')),
            waveBox: box(document.querySelector('.ov-wave .wave-box')),
            waveBlock: box(document.querySelector('.ov-wave')),
          };
        });
        // three hero figures, the payout, five stats and two cells in each of the two job rows
        assert.equal(placed.live.length, 3 + 1 + 5 + 4);
        for (const live of placed.live) {
          assert.deepEqual(live.own, live.holder, live.text);
          assert.ok(live.text.length > 0);
        }
        // the hero figures and the payout show whole
        for (const live of placed.live.slice(0, 4)) assert.ok(live.whole, live.text);
        // at the box's corner and height (its width is the box's, in whole pixels)
        const [x, y, w, h] = placed.wave;
        assert.deepEqual([x, y, h], [placed.waveBox[0], placed.waveBox[1], placed.waveBox[3]]);
        assert.equal(w, Math.floor(placed.waveBox[2]));
        assert.equal(placed.waveBlock[3], 82);
        assert.equal(placed.wave[1] + placed.wave[3], placed.waveBlock[1] + placed.waveBlock[3]);
      }));
  }

  test('narrow: the hero across, the side cards side by side, each card across', () =>
    withPage('/?state=running#/overview', { width: 1100, height: 800 }, async (page) => {
      const b = await boxes(page);
      assert.ok(b['.ov-hero'].h >= 500);
      assert.equal(b['.ov-hero'].w, b['.ov-stats'].w);
      assert.equal(b['.ov-pay'].y, b['.ov-share'].y);
      assert.ok(b['.ov-share'].x > b['.ov-pay'].x);
      assert.equal(b['.ov-jobs'].w, b['.ov-hero'].w);
      assert.ok(b['.ov-activity'].y > b['.ov-jobs'].y);
    }));
});
