import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { layOver, stored, useBrowser } from './harness.mjs';

const browser = useBrowser();
const start = Date.UTC(2026, 9, 14, 9, 30);

/**
 * Opens a path on a controlled clock that stands still at `start` + 1 s while the page loads;
 * only `page.clock.runFor` and `fastForward` move it on. `keepDays` stores that log retention
 * in the preferences before the page loads, as the Settings page would.
 * @param {string} path
 * @param {{ keepDays?: number } & import('./harness.mjs').OpenOptions} options
 * @param {(page: import('playwright-core').Page, view: Awaited<ReturnType<typeof browser.open>>) => Promise<void>} check
 */
async function withLogs(path, { keepDays, ...options }, check) {
  const view = await browser.open('/compact?state=running', { ...options, clock: { time: start, pauseAt: start + 1000 } });
  try {
    if (keepDays !== undefined) {
      const { prefs } = await stored(view.page);
      await layOver(view.page, { prefs: { ...prefs, keepLogsDays: keepDays } });
    }
    await view.page.goto(`${browser.url}${path}`);
    await view.page.locator('.page.logs').waitFor();
    await check(view.page, view);
    assert.deepEqual(view.errors, [], 'the page threw');
  } finally {
    await view.close();
  }
}

/** Polls, in real time, until a check run in the page holds (the page's own timers are stopped). */
async function until(page, check, arg) {
  for (let i = 0; i < 100; i++) {
    if (await page.evaluate(check, arg)) return;
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
  assert.fail(`never came true: ${check}`);
}
const rows = (page) => page.locator('.logs-body .log');
/** The rows drawn, as "number time level src msg". */
const drawn = (page) =>
  rows(page).evaluateAll((els) =>
    els.map((el) => [...el.children].map((cell) => cell.textContent).join(' ')),
  );
const lastNumber = async (page) => Number(await rows(page).last().locator('.log-n').textContent());
const atBottom = (page) =>
  page.locator('.logs-body').evaluate((el) => Math.abs(el.scrollHeight - el.clientHeight - el.scrollTop) < 2);
const barText = (page) => page.locator('.logs-term .term-bar').textContent();
/** The node model's `since`, and an instant written as the log writes it, both in the page. */
const since = async (page) => (await stored(page)).since;
const logTime = (page, at) =>
  page.evaluate((t) => {
    const d = new Date(t);
    const p = (n, w = 2) => String(n).padStart(w, '0');
    return `${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}.${p(d.getMilliseconds(), 3)}`;
  }, at);

describe('the live log while running', () => {
  test('twenty lines at opening and thirty about 14 s later, followed to the bottom with the cursor', () =>
    withLogs('/?state=running#/logs', {}, async (page) => {
      assert.equal(await rows(page).count(), 20);
      assert.equal(await lastNumber(page), 20);
      const first = await drawn(page);
      assert.equal(first[0], '1 09:41:02.118 info diri ZU rozi 0.9.3 starting (testnet)');
      assert.match(first[14], /^15 \d\d:\d\d:\d\d\.\d{3} debug timekeeper witness: j_31d0 \+30 s delivered$/);
      assert.equal(await barText(page), 'DIRI · THIS COMPUTER' + 'Live');
      assert.equal(await page.locator('.logs-cursor').count(), 1);
      assert.equal(await page.locator('.logs-follow [role="switch"]').getAttribute('aria-checked'), 'true');

      await page.clock.runFor(14_000);
      await until(page, () => [...document.querySelectorAll('.logs-body .log-n')].at(-1)?.textContent === '30');
      // earlier stream lines keep their stamps as the list grows
      assert.deepEqual((await drawn(page)).filter((row) => row.startsWith('15 ')), [first[14]]);
      assert.ok(await atBottom(page), 'follow keeps the newest line in view');
    }));

  test('"Warnings" keeps warnings and errors, "Errors" errors only, and the text filter ignores case', () =>
    withLogs('/?state=running#/logs', {}, async (page) => {
      const level = (name) => page.getByRole('button', { name, exact: true });
      await level('Warnings').click();
      assert.equal(await level('Warnings').getAttribute('aria-pressed'), 'true');
      assert.equal(await level('All').getAttribute('aria-pressed'), 'false');
      assert.deepEqual(await drawn(page), [
        '1 09:52:44.017 warn market offer o_e402 crawler-eu asks network=direct · declined by policy',
      ]);
      await page.clock.runFor(1400);
      await until(page, () => document.querySelectorAll('.logs-body .log').length === 2);
      const [, stream] = await drawn(page);
      assert.match(stream, /^2 \S+ warn market offer o_2b8e sdxl-render pays below min_pay · declined$/);

      await level('Errors').click();
      assert.equal(await rows(page).count(), 0);

      await level('All').click();
      const filter = page.getByPlaceholder('Filter: escrow, p2p, j_31d0…');
      assert.equal(await filter.getAttribute('spellcheck'), 'false');
      await filter.fill('ESCROW');
      const escrow = await drawn(page);
      assert.equal(escrow.length, 4);
      assert.deepEqual(escrow.map((row) => row.split(' ')[0]), ['1', '2', '3', '4']);
      for (const row of escrow) assert.match(row.toLowerCase(), /escrow/);
      await filter.fill('j_31d0');
      assert.equal(await rows(page).count(), 4);
      for (const row of await drawn(page)) assert.match(row, /j_31d0/);
    }));

  test('after an hour only the rows in view are drawn, numbered on, and follow can be let go', () =>
    withLogs('/?state=running#/logs', {}, async (page) => {
      await page.clock.fastForward(3_600_000);
      await until(page, () => Number([...document.querySelectorAll('.logs-body .log-n')].at(-1)?.textContent) > 2000);
      const last = await lastNumber(page);
      assert.ok(last >= 14 + 2575 && last <= 14 + 2578, `last line ${last}`);
      assert.ok((await rows(page).count()) < 60, 'rows out of view are not drawn');
      assert.ok(await atBottom(page));

      await page.locator('.logs-follow [role="switch"]').click();
      await page.locator('.logs-body').evaluate((el) => (el.scrollTop = 2000));
      await page.clock.runFor(2800);
      // two more lines and the cursor's row
      await until(page, (h) => /** @type {HTMLElement} */ (document.querySelector('.logs-rows')).style.height === h, `${(last + 3) * 21.25}px`);
      assert.equal(await page.locator('.logs-body').evaluate((el) => el.scrollTop), 2000);
      // the rows in view are those of the scroll position
      const top = Number(await rows(page).first().locator('.log-n').textContent());
      assert.ok(top > 80 && top < 95, `first drawn row ${top}`);

      await page.locator('.logs-follow [role="switch"]').click();
      assert.ok(await atBottom(page));
      assert.equal(await lastNumber(page), last + 2);
    }));
});

describe('the lines of a troubled node', () => {
  test('a crash ends the list with four lines 540 to 0 ms before the stop; Errors keeps the two diri errors', () =>
    withLogs('/?state=stopped#/logs', {}, async (page) => {
      const stop = await since(page);
      const times = await Promise.all([540, 360, 180, 0].map((ms) => logTime(page, stop - ms)));
      const shown = await drawn(page);
      assert.equal(shown.length, 18);
      assert.deepEqual(shown.slice(14), [
        `15 ${times[0]} warn vm j_31d0 memory 11.9/12 GB · near limit`,
        `16 ${times[1]} error diri worker exited: signal 9 (out of memory) · exit 137`,
        `17 ${times[2]} info escrow handed back j_31d0, j_8f2c · paid for 3 255 s delivered`,
        `18 ${times[3]} error diri diri stopped · restart from the app or \`zu rozi start\``,
      ]);
      await page.clock.runFor(14_000);
      assert.equal(await rows(page).count(), 18, 'no stream while stopped');
      assert.equal(await page.locator('.logs-cursor').count(), 0);
      assert.match(await barText(page), /stopped$/);

      await page.getByRole('button', { name: 'Errors', exact: true }).click();
      assert.deepEqual(
        (await drawn(page)).map((row) => row.split(' ').slice(2, 4).join(' ')),
        ['error diri', 'error diri'],
      );
    }));

  test('a full disk keeps its storage line last, stamped four seconds before now, with no cursor', () =>
    withLogs('/?state=diskfull#/logs', {}, async (page) => {
      const storage = (row) =>
        /^\d+ (\S+) error storage shared disk full: 250\/250 GB · new disk jobs paused$/.exec(row);
      let shown = await drawn(page);
      assert.equal(shown.length, 21);
      assert.ok(storage(shown.at(-1)), shown.at(-1));
      await page.clock.runFor(14_000);
      await until(page, () => [...document.querySelectorAll('.logs-body .log-n')].at(-1)?.textContent === '31');
      shown = await drawn(page);
      const now = await page.evaluate(() => Date.now());
      assert.equal(storage(shown.at(-1))?.[1], await logTime(page, now - 4000));
      assert.equal(await page.locator('.logs-cursor').count(), 0);
      assert.match(await barText(page), /diskfull$/);
    }));

  test('going offline adds the lost-peers warning at the phase start', () =>
    withLogs('/?state=offline#/logs', {}, async (page) => {
      const shown = await drawn(page);
      assert.equal(shown.length, 15);
      assert.equal(
        shown.at(-1),
        `15 ${await logTime(page, await since(page))} warn p2p lost all peers · no route to host · retrying in 5 s`,
      );
    }));
});

describe('the header', () => {
  for (const [days, expected] of /** @type {[number | undefined, string][]} */ ([
    [undefined, 'Kept for 14 days'],
    [30, 'Kept for 30 days'],
    [7, 'Kept for 7 days'],
  ])) {
    test(`reads the kept days from the stored preferences: ${expected}`, () =>
      withLogs(
        '/?state=running#/logs',
        { keepDays: days },
        async (page) => {
          const text = await page.locator('.page.logs .ph p').textContent();
          assert.equal(
            text,
            `${expected} on this computer only, in ~/.local/state/zu-rozi/logs. ` +
              'Exports leave out addresses unless you include them.',
          );
          assert.equal(await page.locator('.page.logs h1').textContent(), 'What the node is doing.');
        },
      ));
  }
});
