// The interface with the keyboard alone: Tab reaches every control of a view in reading
// order, each with a visible focus ring, and never lands on something unseen or stops; the
// arrows choose inside tab lists and segmented controls; Escape closes what is open and the
// focus goes back to what opened it.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { invoked, useBrowser } from './harness.mjs';

const browser = useBrowser();
const wide = { width: 1280, height: 800 };
const popover = { width: 360, height: 720 };

/**
 * Runs in the page: numbers every element Tab should stop at (inside `scope`), in document
 * order, and notes how each one looks unfocused, so that the walk can tell its focus ring.
 */
function markStops(scope) {
  const selector =
    'button, input, select, textarea, a[href], [tabindex], summary, [contenteditable="true"], iframe';
  // what fades in is counted as it will stand
  for (const animation of document.getAnimations()) {
    if (animation.effect?.getComputedTiming().iterations !== Infinity) animation.finish();
  }
  const root = scope ? document.querySelector(scope) : document.body;
  const look = (el) => {
    const own = getComputedStyle(el);
    const parent = el.parentElement ? getComputedStyle(el.parentElement) : own;
    return [own.outlineStyle, own.outlineColor, own.boxShadow, own.borderColor, own.backgroundColor, parent.boxShadow, parent.borderColor]
      .join('|');
  };
  const stops = [...root.querySelectorAll(selector)].filter(
    (el) =>
      el.tabIndex >= 0 &&
      !el.disabled &&
      !el.closest('[inert], [aria-hidden="true"]') &&
      el.checkVisibility({ opacityProperty: true, visibilityProperty: true }),
  );
  window.__unfocused = new Map();
  const had = /** @type {HTMLElement | null} */ (document.activeElement);
  had?.blur();
  stops.forEach((el, index) => {
    el.dataset.stop = String(index);
    window.__unfocused.set(el, look(el));
  });
  if (scope && had instanceof HTMLElement) had.focus();
  window.__look = look;
  return stops.length;
}

/** Runs in the page: what the focused element is and how it shows. */
function focusState() {
  const el = /** @type {HTMLElement | null} */ (document.activeElement);
  if (!el || el === document.body || el === document.documentElement) return null;
  const rect = el.getBoundingClientRect();
  const x = Math.min(Math.max(rect.left + rect.width / 2, 0), innerWidth - 1);
  const y = Math.min(Math.max(rect.top + rect.height / 2, 0), innerHeight - 1);
  const hit = document.elementFromPoint(x, y);
  const style = getComputedStyle(el);
  const outline = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 1 && style.outlineColor !== 'rgba(0, 0, 0, 0)';
  return {
    stop: el.dataset.stop ?? null,
    name: `${el.tagName.toLowerCase()}.${el.className} "${(el.getAttribute('aria-label') ?? el.textContent ?? '').trim().slice(0, 40)}"`,
    shown:
      el.checkVisibility({ opacityProperty: true, visibilityProperty: true }) &&
      rect.width > 0 &&
      rect.height > 0 &&
      rect.bottom > 0 &&
      rect.right > 0 &&
      rect.top < innerHeight &&
      rect.left < innerWidth,
    // nothing lies over it: the point at its middle is the element or inside it
    onTop: hit !== null && (el === hit || el.contains(hit) || hit.contains(el)),
    // inside a frame the focus is on the frame's own control, whose page has its own walk
    frame: el.tagName === 'IFRAME',
    ring: el.tagName === 'IFRAME' || outline || window.__look(el) !== window.__unfocused.get(el),
  };
}

/**
 * Presses Tab from the top of the page until the focus leaves the page or comes round to
 * where it started; answers every stop on the way.
 */
async function walk(page, limit) {
  const seen = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const state = await page.evaluate(focusState);
    if (state === null || (seen.length > 0 && state.stop === seen[0].stop)) return { seen, ended: true };
    // Tab going on through the controls inside a frame
    if (state.frame && seen.at(-1)?.stop === state.stop) continue;
    seen.push(state);
  }
  return { seen, ended: false };
}

/** [name, path, size, the dialog the walk keeps to, whether the page's clock holds still] */
const walks = /** @type {[string, string, { width: number, height: number }, (string | null)?, boolean?][]} */ ([
  ...['overview', 'jobs', 'earnings', 'playground', 'agents', 'logs', 'settings'].map((page) => [
    page,
    `/?state=running#/${page}`,
    wide,
  ]),
  ['jobs, offers', '/?state=running#/jobs/offers', wide],
  // the live list of blocks holds still while the walk goes through it
  ['explorer, held still', '/?state=running#/explorer', wide, null, true],
  ['the update ready', '/?state=running&update=1#/overview', wide],
  ['setup: wallet', '/?state=firstrun#/setup/wallet', wide],
  ['setup: network', '/?state=firstrun&paired=1#/setup/network', wide],
  ['setup: share', '/?state=firstrun&paired=1#/setup/share', wide],
  ['setup: start', '/?state=firstrun&paired=1#/setup/start', wide],
  ['the send dialog', '/?state=paused&modal=send#/earnings', wide, '.modal'],
  ['the demo, menu bar', '/demo?state=running', { width: 1440, height: 900 }],
  ['the demo, taskbar and window', '/demo?os=windows&open=window', { width: 1440, height: 900 }],
  ...['firstrun', 'syncing', 'running', 'paused', 'stopped', 'diskfull'].map((phase) => [
    `popover: ${phase}`,
    `/compact?state=${phase}&update=${phase === 'running' ? 1 : 0}`,
    popover,
  ]),
]);

describe('Tab walks every view', () => {
  for (const [name, path, size, scope, still] of walks) {
    test(name, () =>
      browser.withPage(path, size, async (page) => {
        if (still) {
          await page.clock.install();
          await page.reload();
          await page.locator('#root > *').first().waitFor();
          await page.clock.pauseAt(Date.now() + 1000);
        }
        const count = await page.evaluate(markStops, scope ?? null);
        assert.ok(count > 0, 'the view has controls');
        // a dialog already holds the focus; elsewhere the walk starts from the top
        if (!scope) await page.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
        // Tab also goes through every control inside a frame
        const presses = count + 5 + (await page.locator('iframe').count()) * 120;
        const { seen, ended } = await walk(page, presses);
        assert.ok(ended, `the focus came round or left the page within ${presses} presses`);
        const unseen = seen.filter((s) => !s.shown || !s.onTop).map((s) => s.name);
        assert.deepEqual(unseen, [], 'stops that cannot be seen');
        const ringless = seen.filter((s) => !s.ring).map((s) => s.name);
        assert.deepEqual(ringless, [], 'stops that show no focus');
        const order = seen.map((s) => s.stop);
        const expected = [...Array(count).keys()].map(String);
        if (scope) {
          // inside a dialog the walk starts at the focused field and goes round
          const from = expected.indexOf(order[0]);
          assert.ok(from >= 0, `the dialog's first stop is one of its own: ${seen[0]?.name}`);
          assert.deepEqual(order, [...expected.slice(from), ...expected.slice(0, from)]);
        } else {
          assert.deepEqual(order, expected, `in reading order: ${seen.map((s) => s.name).join(', ')}`);
        }
      }),
    );
  }
});

const focused = (page) =>
  page.evaluate(() => {
    const el = /** @type {Element} */ (document.activeElement);
    return el === document.body ? null : (el.getAttribute('aria-label') ?? el.textContent?.trim());
  });
const selectedIn = (page, selector, attr) =>
  page.locator(`${selector} [${attr}="true"]`).evaluateAll((els) => els.map((el) => el.getAttribute('aria-label') ?? el.textContent));

describe('the arrows choose inside a set of choices', () => {
  /** @type {[string, string, string, string, string[] | null][]} */
  const sets = [
    ['the Jobs tabs', '/?state=running#/jobs', '[role="tablist"][aria-label="Jobs"]', 'aria-selected', ['Running 2', 'Offers 4', 'History']],
    ['the Agents tools', '/?state=running#/agents', '[role="tablist"][aria-label="AI tool"]', 'aria-selected', null],
    ['the log level', '/?state=running#/logs', '[aria-label="Level"]', 'aria-pressed', null],
    ['the figures pager', '/compact?state=running', '[role="tablist"][aria-label="Figures"]', 'aria-selected', ['Now', 'Sharing', 'Record']],
  ];
  for (const [name, path, selector, attr, labels] of sets) {
    test(name, () =>
      browser.withPage(path, path.startsWith('/compact') ? popover : wide, async (page) => {
        const choices = page.locator(`${selector} button`);
        const all = await choices.evaluateAll((els) => els.map((el) => el.getAttribute('aria-label') ?? el.textContent));
        if (labels) assert.deepEqual(all, labels);
        // one Tab stop for the whole set: the chosen one
        const stops = await choices.evaluateAll((els) => els.filter((el) => el.tabIndex === 0).length);
        assert.equal(stops, 1);
        await page.locator(`${selector} [${attr}="true"]`).focus();
        const first = (await selectedIn(page, selector, attr))[0];
        assert.equal(first, all[0]);
        const cases = [
          ['ArrowRight', all[1]],
          ['ArrowDown', all[2 % all.length]],
          ['End', all.at(-1)],
          ['ArrowRight', all[0]],
          ['ArrowLeft', all.at(-1)],
          ['Home', all[0]],
        ];
        for (const [key, chosen] of cases) {
          await page.keyboard.press(key);
          assert.deepEqual(await selectedIn(page, selector, attr), [chosen], `after ${key}`);
          assert.equal(await focused(page), chosen, `the focus after ${key}`);
          assert.equal(await choices.evaluateAll((els) => els.filter((el) => el.tabIndex === 0).length), 1);
        }
      }),
    );
  }

  test('a segmented control in Settings', () =>
    browser.withPage('/?state=running#/settings', wide, async (page) => {
      const group = page.locator('.seg[role="group"]').first();
      const before = await group.locator('[aria-pressed="true"]').textContent();
      await group.locator('[aria-pressed="true"]').focus();
      await page.keyboard.press('ArrowRight');
      const after = await group.locator('[aria-pressed="true"]').textContent();
      assert.notEqual(after, before);
      assert.equal(await focused(page), after);
    }));
});

describe('Escape closes, and the focus goes back', () => {
  test('the send dialog: opened from its button, it keeps the focus inside and gives it back', () =>
    browser.withPage('/?state=paused#/earnings', wide, async (page) => {
      const opener = page.locator('.earn-hero .btn-primary, .page .btn-primary', { hasText: 'Send' }).first();
      await opener.focus();
      const openerName = await focused(page);
      await page.keyboard.press('Enter');
      const dialog = page.getByRole('dialog');
      await dialog.waitFor();
      assert.equal(await focused(page), 'Amount');
      // round the dialog: Tab never leaves it
      for (let i = 0; i < 12; i++) {
        await page.keyboard.press(i % 3 === 2 ? 'Shift+Tab' : 'Tab');
        assert.equal(await page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]')), true, `press ${i}`);
      }
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      assert.equal(await focused(page), openerName);
    }));

  test('the update menu gives the focus back to its button', () =>
    browser.withPage('/?state=running&update=1#/overview', wide, async (page) => {
      const button = page.locator('.xw-update');
      await button.focus();
      await page.keyboard.press('Enter');
      await page.locator('.xw-update-pop').waitFor();
      assert.equal(await button.getAttribute('aria-expanded'), 'true');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => !!document.activeElement?.closest('.xw-update-pop')), true);
      await page.keyboard.press('Escape');
      await page.locator('.xw-update-pop').waitFor({ state: 'detached' });
      assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('xw-update')), true);
    }));

  test('the popover: the menu first, then the popover itself', () =>
    browser.withPage('/compact?state=running', { ...popover, shell: true }, async (page) => {
      const more = page.locator('.cx-head [aria-label="More"]');
      await more.focus();
      await page.keyboard.press('Enter');
      await page.getByRole('menu').waitFor();
      assert.equal(await focused(page), 'Open ZU Rozi' + (await page.locator('[role="menuitem"] kbd').first().textContent()));
      await page.keyboard.press('ArrowDown');
      assert.match(await focused(page), /^Pause for 1 hour/);
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('ArrowUp');
      assert.match(await focused(page), /^Quit ZU Rozi/);
      await page.keyboard.press('Escape');
      await page.getByRole('menu').waitFor({ state: 'detached' });
      assert.equal(await focused(page), 'More');
      assert.deepEqual(await invoked(page, 'hide_popover'), []);
      await page.keyboard.press('Escape');
      assert.equal((await invoked(page, 'hide_popover')).length, 1);
    }));

  test('the popover takes the focus when its window shows', () =>
    browser.withPage('/compact?state=running', { ...popover, shell: true }, async (page) => {
      await page.locator('.cx-head [aria-label="More"]').focus();
      await page.evaluate(() => window.__deliver('zu-node:visibility', false));
      await page.evaluate(() => window.__deliver('zu-node:visibility', true));
      assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('cx-fit')), true);
      await page.keyboard.press('Tab');
      assert.equal(await focused(page), 'Open ZU Rozi window');
    }));
});
