import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { invoked, stored, useBrowser } from './harness.mjs';

const browser = useBrowser();

const { withPage } = browser;

const currentNav = (page) => page.locator('.xw-nav-item[aria-current="page"]').textContent();

describe('layouts and routes', () => {
  const cases = [
    ['/#/jobs/offers', 'expanded', '.page.jobs', 'Jobs'],
    ['/#jobs', 'expanded', '.page.jobs', 'Jobs'],
    ['/#/nope', 'expanded', '.page.ov', 'Overview'],
    ['/#/explorer/7df1%E2%80%A685aa/extra', 'expanded', '.page.ex', 'Explorer'],
    ['/anything', 'expanded', '.page.ov', 'Overview'],
    ['/compact/', 'compact', '.cx', null],
    ['/compact', 'compact', '.cx', null],
    ['/demo', 'demo', '.dm', null],
  ];
  for (const [path, route, block, nav] of cases) {
    test(`${path} shows the ${route} layout`, () =>
      withPage(path, {}, async (page) => {
        assert.equal(await page.getAttribute('html', 'data-route'), route);
        assert.equal(await page.locator(block).count(), 1);
        if (nav) assert.equal(await currentNav(page), nav);
        // only the shell marks the host system
        assert.equal(await page.getAttribute('html', 'data-hostos'), null);
      }));
  }

  test('the setup route shows the wizard alone, even when set up', () =>
    withPage('/#/setup/wallet', {}, async (page) => {
      assert.equal(await page.locator('.fr').count(), 1);
      assert.equal(await page.locator('.xw').count(), 0);
    }));

  test('before setup every route shows the wizard', () =>
    withPage('/?state=firstrun#/logs', {}, async (page) => {
      assert.equal(await page.locator('.fr').count(), 1);
      // the wizard brings its own header: no page frame, no navigation
      assert.equal(await page.locator('.xw').count(), 0);
      assert.equal(await page.locator('.xw-nav').count(), 0);
    }));

  test('navigation follows the hash and remounts the page', () =>
    withPage('/#/jobs', {}, async (page) => {
      // the page follows the hashchange event, which React renders in a later task
      const navTo = (name) => page.locator('.xw-nav-item[aria-current="page"]', { hasText: name }).waitFor();
      await page.locator('.page.jobs').evaluate((el) => (el.dataset.marked = '1'));
      await page.getByRole('button', { name: 'Earnings', exact: true }).click();
      await navTo('Earnings');
      assert.equal(await currentNav(page), 'Earnings');
      assert.equal(await page.evaluate(() => window.location.hash), '#/earnings');
      await page.getByRole('button', { name: 'Jobs', exact: true }).click();
      await page.locator('.page.jobs').waitFor();
      assert.equal(await page.locator('.page.jobs').getAttribute('data-marked'), null);
      await page.getByRole('button', { name: 'Settings' }).click();
      await page.locator('.page.settings-page').waitFor();
      assert.equal(await page.getByRole('button', { name: 'Settings' }).getAttribute('aria-current'), 'page');
      assert.equal(await page.locator('.xw-nav-item[aria-current]').count(), 0);
      await page.getByRole('button', { name: 'Diri, ZU Rozi overview' }).click();
      await navTo('Overview');
    }));
});

describe('the state pill and the banners', () => {
  /** @type {[string, string, string, string | null, [string, string, RegExp] | null][]} */
  const phases = [
    // phase, tag, pill tone, detail, banner tone, banner role, bold text
    ['running', 'Earning', 'live', '0.0021 ZU/s', null],
    ['syncing', 'Syncing', 'live', '62%', null],
    ['starting', 'Starting', 'live', '…', null],
    ['standby', 'Standby', 'idle', '0 ZU/s', null],
    ['paused', 'Paused', 'idle', 'nothing shared', null],
    ['stopped', 'Stopped', 'bad', null, ['bad', 'alert', /^Your node stopped at \d\d:\d\d\.$/]],
    ['diskfull', 'Disk full', 'warn', null, ['warn', 'alert', /^Disk full: 250 GB of 250 GB shared is used\.$/]],
    ['offline', 'Offline', 'warn', null, ['warn', 'status', /^No internet connection since \d\d:\d\d\.$/]],
  ];
  for (const [phase, tag, tone, detail, banner] of phases) {
    test(`${phase}: ${tag}`, () =>
      withPage(`/?state=${phase}`, {}, async (page) => {
        const pill = page.locator('.xw-state');
        assert.equal(await pill.getAttribute('data-tone'), tone);
        assert.equal(await pill.locator('.xw-state-label').textContent(), tag);
        assert.equal(await pill.locator('.xw-state-net').textContent(), 'TESTNET');
        if (detail) assert.equal(await pill.locator('.xw-state-detail').textContent(), detail);
        else assert.equal(await pill.locator('.xw-state-detail').count(), 0);
        assert.equal(await page.getAttribute('.xw', 'data-phase'), phase);
        const banners = page.locator('.xw-banner');
        if (!banner) {
          assert.equal(await banners.count(), 0);
          return;
        }
        const [bannerTone, role, bold] = banner;
        assert.equal(await banners.getAttribute('data-tone'), bannerTone);
        assert.equal(await banners.getAttribute('role'), role);
        assert.match(await banners.locator('strong').textContent(), bold);
      }));
  }

  test('the switch pauses and restarts the node', () =>
    withPage('/?state=running', {}, async (page) => {
      const off = page.getByRole('switch', { name: 'Turn node off' });
      assert.equal(await off.getAttribute('aria-checked'), 'true');
      await off.click();
      const on = page.getByRole('switch', { name: 'Turn node on' });
      assert.equal(await on.getAttribute('aria-checked'), 'false');
      assert.equal(await page.locator('.xw-state-label').textContent(), 'Paused');
      await on.click();
      assert.equal(await page.locator('.xw-state-label').textContent(), 'Starting');
      assert.equal(await page.locator('.switch[data-busy]').count(), 1);
      await page.locator('.xw-state-label', { hasText: 'Earning' }).waitFor({ timeout: 8000 });
      assert.equal(await page.locator('.switch[data-busy]').count(), 0);
    }));

  test('banner buttons act on the node and the route', () =>
    withPage('/?state=diskfull', {}, async (page) => {
      await page.getByRole('button', { name: 'Storage settings' }).click();
      assert.equal(await page.evaluate(() => location.hash), '#/settings');
      await page.getByRole('button', { name: 'Share 300 GB' }).click();
      assert.equal(await page.locator('.xw-state-label').textContent(), 'Starting');
      assert.equal(await page.locator('.xw-banner').count(), 0);
      assert.equal((await stored(page)).policy.disk, 300);
    }));

  test('the update menu opens, closes on an outside press, and installs', () =>
    withPage('/?update=1', {}, async (page) => {
      const button = page.locator('.xw-update');
      assert.equal((await button.textContent()).trim(), '0.9.4');
      await button.click();
      assert.equal(await button.getAttribute('aria-expanded'), 'true');
      assert.equal(await page.locator('.xw-update-title').textContent(), 'ZU Rozi 0.9.4');
      await page.mouse.click(400, 400);
      assert.equal(await page.locator('.xw-update-pop').count(), 0);
      await button.click();
      await page.getByRole('button', { name: 'Restart and update' }).click();
      assert.equal(await page.locator('.xw-update').count(), 0);
      assert.equal(await page.locator('.xw-state-label').textContent(), 'Starting');
    }));
});

describe('theme', () => {
  const brandText = (page) => page.locator('.xw-brand-text').isVisible();

  test('the narrow layout starts at 1,180 px', async () => {
    await withPage('/', { width: 1181 }, async (page) => {
      assert.equal(await brandText(page), true);
      assert.equal(await page.locator('.xw-state-net').isVisible(), true);
    });
    await withPage('/', { width: 1180 }, async (page) => {
      assert.equal(await brandText(page), false);
      assert.equal(await page.locator('.xw-state-net').isVisible(), false);
    });
  });

  test('both font families load from the served files', () =>
    withPage('/?state=running', {}, async (page) => {
      const loaded = await page.evaluate(async () => {
        await document.fonts.ready;
        await Promise.all([document.fonts.load('14px "Geist Variable"'), document.fonts.load('12px "Geist Mono Variable"')]);
        return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replaceAll('"', ''));
      });
      assert.ok(loaded.includes('Geist Variable'), `loaded: ${loaded}`);
      assert.ok(loaded.includes('Geist Mono Variable'), `loaded: ${loaded}`);
      const body = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
      assert.match(body, /^"Geist Variable"/);
    }));

  test("a pulse moves with the page's beat, and keeps still when the system asks for less motion", async () => {
    // the square's opacity over a pulse's cycle, sampled every 100 ms
    const pulse = (page) =>
      page.locator('.sq[data-pulse]').first().evaluate(
        (el) =>
          new Promise((done) => {
            const seen = [];
            const timer = setInterval(() => {
              seen.push(Number(getComputedStyle(el).opacity));
              if (seen.length === 16) {
                clearInterval(timer);
                done(seen);
              }
            }, 100);
          }),
      );
    await withPage('/?state=syncing', {}, async (page) => {
      const seen = await pulse(page);
      assert.ok(Math.min(...seen) < 0.5 && Math.max(...seen) > 0.9, `opacity over a cycle: ${seen}`);
    });
    await withPage('/?state=syncing', { reducedMotion: 'reduce' }, async (page) => {
      assert.deepEqual([...new Set(await pulse(page))], [1]);
    });
  });
});

describe('inside the shell', () => {
  const deliver = (page, event, payload) => page.evaluate(([e, p]) => window.__deliver(e, p), [event, payload]);
  const rootStyle = (page) =>
    page.locator('#root').evaluate((el) => ({
      style: el.getAttribute('style'),
      transform: getComputedStyle(el).transform,
      width: el.style.width,
      ms: el.style.getPropertyValue('--morph-ms'),
    }));

  test('marks the host and follows the morph of its own window only', () =>
    withPage('/', { width: 600, height: 400, shell: true }, async (page) => {
      assert.equal(await page.getAttribute('html', 'data-hostos'), 'other');
      await deliver(page, 'zu-node:morph', { window: 'tray', kind: 'open', width: 360, height: 560, ms: 200 });
      assert.equal((await rootStyle(page)).style, null);
      assert.equal(await page.getAttribute('html', 'data-morph'), null);

      await deliver(page, 'zu-node:morph', { window: 'main', kind: 'expand', width: 1200, height: 800, ms: 420 });
      const during = await rootStyle(page);
      assert.equal(during.width, '1200px');
      assert.equal(during.ms, '420ms');
      assert.match(during.transform, /^matrix\(0\.5, 0, 0, 0\.5, 0, 0\)$/);
      assert.equal(await page.getAttribute('html', 'data-morph'), 'expand');

      await page.setViewportSize({ width: 900, height: 600 });
      await page.waitForFunction(() => getComputedStyle(/** @type {HTMLElement} */ (document.getElementById('root'))).transform.startsWith('matrix(0.75'));

      await deliver(page, 'zu-node:morph-end', 'tray');
      assert.equal(await page.getAttribute('html', 'data-morph'), 'expand');
      await deliver(page, 'zu-node:morph-end', 'main');
      assert.equal((await rootStyle(page)).style, null);
      assert.equal(await page.getAttribute('html', 'data-morph'), null);
    }));

  test('the popover page follows only the tray window', () =>
    withPage('/compact', { width: 360, height: 560, shell: true }, async (page) => {
      await deliver(page, 'zu-node:morph', { window: 'main', kind: 'expand', width: 1200, height: 800, ms: 420 });
      assert.equal(await page.getAttribute('html', 'data-morph'), null);
      await deliver(page, 'zu-node:morph', { window: 'tray', kind: 'open', width: 360, height: 560, ms: 200 });
      assert.equal(await page.getAttribute('html', 'data-morph'), 'open');
    }));

  test('the popover reports its laid-out height while the morph scales it', () =>
    withPage('/compact?state=running', { width: 360, height: 640, shell: true }, async (page) => {
      const heights = async () => (await invoked(page, 'fit_popover')).map((c) => c.args.height);
      await page.waitForFunction(() => window.__shellCalls.some((c) => c.command === 'fit_popover'));
      const before = await heights();
      // the window opens at 96 % of its width: the page is scaled, not laid out anew
      await page.setViewportSize({ width: 346, height: 538 });
      await deliver(page, 'zu-node:morph', { window: 'tray', kind: 'open', width: 360, height: 560, ms: 200 });
      await page.waitForTimeout(300);
      assert.deepEqual(await heights(), before);
    }));

  test('the tray label is sent once per change of tag', () =>
    withPage('/?state=running', { shell: true }, async (page) => {
      const labels = async () => (await invoked(page, 'set_tray_state')).map((c) => c.args.label);
      assert.deepEqual(await labels(), ['Earning']);
      await deliver(page, 'zu-node:sample-state', 'diskfull');
      await deliver(page, 'zu-node:sample-state', 'update');
      await deliver(page, 'zu-node:sample-state', 'diskfull');
      assert.deepEqual(await labels(), ['Earning', 'Disk full']);
    }));

  test('Control+W collapses on Linux; Command+W and other keys do not', () =>
    withPage('/', { shell: true }, async (page) => {
      await page.keyboard.press('Control+k');
      await page.keyboard.press('w');
      await page.keyboard.press('Meta+w');
      await page.keyboard.press('Control+Shift+w');
      assert.equal((await invoked(page, 'collapse')).length, 0);
      await page.keyboard.press('Control+w');
      assert.equal((await invoked(page, 'collapse')).length, 1);
      await page.getByRole('button', { name: 'Collapse to tray' }).click();
      assert.equal((await invoked(page, 'collapse')).length, 2);
      // on Linux the window manager draws the window controls
      assert.equal(await page.locator('.xw-lights').isVisible(), false);
    }));

  test('in a plain browser the drawn close control loads the popover view', () =>
    withPage('/', {}, async (page) => {
      const close = page.getByRole('button', { name: 'Close window (node keeps running in the tray)' });
      const dot = () => close.evaluate((el) => [getComputedStyle(el).backgroundColor, el.getBoundingClientRect().width]);
      assert.deepEqual(await dot(), ['rgb(58, 58, 58)', 12]);
      await page.locator('.xw-bar').hover({ position: { x: 600, y: 20 } });
      await page.waitForFunction(() => getComputedStyle(/** @type {Element} */ (document.querySelector('.light-close'))).backgroundColor === 'rgb(255, 95, 87)');
      await close.click();
      await page.waitForURL(/\/compact$/);
      assert.equal(await page.getAttribute('html', 'data-route'), 'compact');
    }));

  test('the shell navigates the main window', () =>
    withPage('/', { shell: true }, async (page) => {
      await deliver(page, 'zu-node:navigate', 'logs');
      await page.locator('.page.logs').waitFor();
      assert.equal(await currentNav(page), 'Logs');
    }));
});
