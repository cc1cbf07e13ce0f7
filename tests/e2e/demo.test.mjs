import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useBrowser } from './harness.mjs';

const browser = useBrowser();
const desktop = { width: 1440, height: 900 };

/**
 * Opens a path, runs the check, and always closes the context. `clock` installs a fake
 * clock (timers, performance.now and animation frames) in the page and both frames;
 * `stubCompact` answers /compact with an empty page, so no height of its own arrives.
 */
async function withDemo(path, { clock = false, stubCompact = false, ...options }, check) {
  const view = await browser.open(path, { ...desktop, ...options });
  try {
    if (stubCompact) {
      await view.context.route(
        (url) => url.pathname === '/compact',
        (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>Compact</title>' }),
      );
    }
    if (clock) await view.context.clock.install();
    if (clock || stubCompact) {
      await view.page.reload();
      await view.page.locator('.dm').waitFor();
    }
    // the installed clock follows the real one until it is paused
    if (clock) await view.page.clock.pauseAt(Date.now() + 1000);
    await check(view.page, view);
    assert.deepEqual(view.errors, [], 'the page threw');
  } finally {
    await view.close();
  }
}

/** What the frame shows: its mode, transition, placement and the state of both documents. */
const frameState = (page) =>
  page.locator('.dm-frame').evaluate((frame) => {
    const px = (value) => (value === '' ? null : Number.parseFloat(value));
    const doc = (el) =>
      el && {
        src: el.getAttribute('src'),
        title: el.title,
        opacity: Number(el.style.opacity),
        active: el.hasAttribute('data-active'),
        pointer: getComputedStyle(el).pointerEvents,
        width: el.getBoundingClientRect().width,
        height: el.getBoundingClientRect().height,
        transform: el.style.transform,
      };
    return {
      mode: frame.dataset.mode,
      transition: frame.dataset.transition ?? null,
      left: px(frame.style.left),
      top: px(frame.style.top),
      width: px(frame.style.width),
      height: px(frame.style.height),
      opacity: Number(frame.style.opacity),
      transform: frame.style.transform,
      pointer: getComputedStyle(frame).pointerEvents,
      compact: doc(frame.querySelector('.dm-compact')),
      expanded: doc(frame.querySelector('.dm-expanded')),
      frames: frame.querySelectorAll('iframe').length,
    };
  });

const rectOf = (state) => [state.left, state.top, state.width, state.height];

/** Posts a message to the harness from its own document, as a frame of this origin would. */
const post = (page, message) => page.evaluate((m) => window.postMessage(m, window.location.origin), message);

/**
 * Waits until the compact frame is `height` px high. Messages from one sender arrive in
 * order, so a fit posted last also shows that the messages before it were handled.
 */
const compactHeight = (page, height) => page.locator(`.dm-compact[style*="height: ${height}px"]`).waitFor();

const trayButton = (page) => page.locator('.dm-tray');
const control = (page, name) => page.locator('.dm-panel').getByRole('button', { name, exact: true });

describe('the desktop', () => {
  test('the macOS layout: menu bar, tray icon over its place, popover under it', () =>
    withDemo('/demo?state=running', {}, async (page) => {
      assert.equal(await page.getAttribute('html', 'data-route'), 'demo');
      assert.equal(await page.getAttribute('.dm', 'data-os'), 'mac');
      assert.equal(await page.locator('.dm-taskbar').count(), 0);
      const items = await page
        .locator('.dm-menubar > *')
        .evaluateAll((els) => els.map((el) => [el.className, el.textContent]));
      assert.deepEqual(items, [
        ['dm-apple', ''],
        ['dm-app', 'Finder'],
        ['', 'File'],
        ['', 'Edit'],
        ['', 'View'],
        ['dm-fill', ''],
        ['dm-tray', ''],
        ['dm-icon', '◐'],
        ['dm-icon', '⌁'],
        ['dm-time', 'Mon 12 Oct  09:41'],
      ]);
      assert.equal(await page.locator('.dm-app').evaluate((el) => getComputedStyle(el).fontWeight), '600');

      const tray = trayButton(page);
      assert.equal(await tray.getAttribute('aria-label'), 'ZU Rozi: Earning');
      assert.equal(await tray.getAttribute('data-open'), '');
      const box = await tray.boundingBox();
      assert.deepEqual([box.width, box.height], [28, 22]);
      // the icon sits where the popover and the collapse aim: (W − 236, 13)
      assert.ok(Math.abs(box.x + box.width / 2 - 1204) <= 1, `tray centre x ${box.x + box.width / 2}`);
      assert.equal(box.y + box.height / 2, 13);

      const state = await frameState(page);
      assert.equal(state.mode, 'popover');
      assert.deepEqual(rectOf(state).slice(0, 3), [1024, 32, 360]);
      assert.equal(state.compact.height, state.height);
      assert.equal(state.compact.active, true);
      assert.equal(state.expanded, null, 'no window document before the first expand');
    }));

  test('the Windows layout: taskbar, two-line clock, popover above the tray', () =>
    withDemo('/demo?os=windows&state=stopped', {}, async (page) => {
      assert.equal(await page.getAttribute('.dm', 'data-os'), 'windows');
      assert.equal(await page.locator('.dm-menubar').count(), 0);
      const items = await page
        .locator('.dm-taskbar > *')
        .evaluateAll((els) => els.map((el) => [el.className, el.textContent]));
      assert.deepEqual(items, [
        ['dm-start', '⊞'],
        ['dm-fill', ''],
        ['dm-icon', '⌃'],
        ['dm-tray', ''],
        ['dm-icon', '◐'],
        ['dm-icon', '⌁'],
        ['dm-clock', '09:4112/10/2026'],
      ]);
      assert.deepEqual(await page.locator('.dm-clock > *').allTextContents(), ['09:41', '12/10/2026']);
      const bar = await page.locator('.dm-taskbar').boundingBox();
      assert.deepEqual([bar.y, bar.height], [856, 44]);

      const tray = trayButton(page);
      assert.equal(await tray.getAttribute('aria-label'), 'ZU Rozi: Stopped');
      const badge = tray.locator('.dm-tray-badge');
      assert.equal(await badge.getAttribute('data-tone'), 'bad');
      assert.equal(await badge.getAttribute('data-pulse'), null);
      const box = await tray.boundingBox();
      assert.ok(Math.abs(box.x + box.width / 2 - 1250) <= 1, `tray centre x ${box.x + box.width / 2}`);
      assert.equal(box.y + box.height / 2, 878);

      const state = await frameState(page);
      assert.equal(state.left, 1068);
      // the popover's foot is 12 px above the taskbar whatever height the compact view reports
      assert.equal(state.top + state.height, 900 - 44 - 12);
      const compact = await page.locator('.dm-compact').boundingBox();
      assert.equal(compact.x + compact.width, state.left + 360);
      assert.equal(compact.y + compact.height, 844);
      assert.equal(await page.locator('.dm-panel').evaluate((el) => getComputedStyle(el).bottom), '60px');
    }));

  for (const [path, rect] of [
    ['/demo?open=window', [80, 63, 1280, 800]],
    ['/demo?os=windows&open=window', [80, 32, 1280, 792]],
  ]) {
    test(`${path} starts with the centred window`, () =>
      withDemo(path, {}, async (page) => {
        const state = await frameState(page);
        assert.equal(state.mode, 'window');
        assert.deepEqual(rectOf(state), rect);
        assert.deepEqual([state.expanded.src, state.expanded.title, state.expanded.opacity], ['/', 'Expanded', 1]);
        assert.deepEqual([state.expanded.active, state.expanded.pointer], [true, 'auto']);
        assert.deepEqual([state.compact.title, state.compact.opacity, state.compact.pointer], ['Compact', 0, 'none']);
        assert.equal(await trayButton(page).getAttribute('data-open'), null);
        // the window document is the real main window, sharing the node model
        const inner = page.frameLocator('.dm-expanded');
        await inner.locator('.xw-bar').waitFor();
      }));
  }

  test('open=none shows nothing and lets clicks through', () =>
    withDemo('/demo?open=none', {}, async (page) => {
      const state = await frameState(page);
      assert.deepEqual([state.mode, state.opacity, state.pointer], ['closed', 0, 'none']);
      assert.equal(state.expanded, null);
      assert.equal(state.frames, 1);
    }));

  test('the demo is served with a policy that allows frames of its own origin, and both load', () =>
    withDemo('/demo?open=window', {}, async (page) => {
      const response = await page.request.get(page.url());
      const policy = response.headers()['content-security-policy'];
      assert.match(policy, /frame-src 'self'/);
      assert.match(policy, /frame-ancestors 'self'/);
      await page.frameLocator('.dm-compact').locator('#root > *').first().waitFor({ state: 'attached' });
      await page.frameLocator('.dm-expanded').locator('#root > *').first().waitFor({ state: 'attached' });
      assert.equal(await page.frameLocator('.dm-compact').locator('html').getAttribute('data-route'), 'compact');
    }));
});

describe('transitions', () => {
  test('the tray icon opens and closes the popover, and does nothing while the window shows', () =>
    withDemo('/demo', { clock: true }, async (page) => {
      const tray = trayButton(page);
      await tray.click();
      let state = await frameState(page);
      assert.deepEqual([state.mode, state.transition, state.opacity], ['closed', null, 0]);

      await tray.click();
      await page.clock.runFor(100);
      state = await frameState(page);
      assert.deepEqual([state.mode, state.transition], ['popover', 'open']);
      assert.ok(state.opacity > 0 && state.opacity < 1, `opacity ${state.opacity}`);
      assert.match(state.transform, /^scale\(0\.9\d+\)$/);
      // while it opens the tray icon is not heard
      await tray.click();
      assert.equal((await frameState(page)).transition, 'open');
      await page.clock.runFor(150);
      state = await frameState(page);
      assert.deepEqual([state.mode, state.transition, state.opacity, state.transform], ['popover', null, 1, '']);

      await control(page, 'expand').click();
      await page.clock.runFor(500);
      assert.equal((await frameState(page)).mode, 'window');
      await tray.click();
      await page.clock.runFor(50);
      state = await frameState(page);
      assert.deepEqual([state.mode, state.transition], ['window', null]);
      assert.equal(await tray.getAttribute('data-open'), null);
    }));

  test('expand grows the frame over 420 ms and fades the documents on the linear time', () =>
    withDemo('/demo', { clock: true }, async (page) => {
      await control(page, 'expand').click();
      const state = await frameState(page);
      assert.deepEqual([state.mode, state.transition], ['window', 'expand']);
      assert.equal(state.expanded.src, '/');

      await page.clock.runFor(200);
      const mid = await frameState(page);
      assert.equal(mid.transition, 'expand');
      assert.ok(mid.left < 1024 && mid.left > 80, `left ${mid.left}`);
      assert.ok(mid.width > 360 && mid.width < 1280, `width ${mid.width}`);
      // the window document keeps its full size and is only scaled
      const scale = Number(/^scale\(([\d.]+)\)$/.exec(mid.expanded.transform)?.[1]);
      assert.ok(Math.abs(scale - mid.width / 1280) < 1e-5, `${mid.expanded.transform} at width ${mid.width}`);
      assert.equal(mid.compact.opacity, 0);
      assert.ok(mid.expanded.opacity > 0 && mid.expanded.opacity < 0.3, `window ${mid.expanded.opacity}`);
      assert.deepEqual([mid.compact.active, mid.expanded.active], [false, false]);

      await page.clock.runFor(250);
      const end = await frameState(page);
      assert.deepEqual([end.mode, end.transition], ['window', null]);
      assert.deepEqual(rectOf(end), [80, 63, 1280, 800]);
      assert.deepEqual([end.expanded.opacity, end.expanded.transform, end.expanded.active], [1, '', true]);
    }));

  test('collapse shrinks into the tray icon, then keeps the window document hidden', () =>
    withDemo('/demo?open=window', { clock: true }, async (page) => {
      await page.locator('.dm-expanded').evaluate((el) => (el.dataset.kept = '1'));
      await control(page, 'collapse').click();
      await page.clock.runFor(100);
      let state = await frameState(page);
      assert.deepEqual([state.mode, state.transition, state.opacity], ['window', 'collapse', 1]);
      assert.ok(state.left > 80 && state.width < 1280, `rect ${rectOf(state)}`);
      await page.clock.runFor(140);
      state = await frameState(page);
      assert.ok(state.opacity < 1, `fading at ${state.opacity}`);
      await page.clock.runFor(120);
      state = await frameState(page);
      assert.deepEqual([state.mode, state.transition, state.opacity, state.pointer], ['closed', null, 0, 'none']);
      assert.equal(await page.locator('.dm-expanded').getAttribute('data-kept'), '1');
      assert.deepEqual([state.expanded.opacity, state.expanded.active], [0, false]);

      // "tray popover" from closed opens; "collapse" from the popover closes at once
      await control(page, 'tray popover').click();
      await page.clock.runFor(250);
      assert.equal((await frameState(page)).mode, 'popover');
      await control(page, 'collapse').click();
      state = await frameState(page);
      assert.deepEqual([state.mode, state.transition], ['closed', null]);
      // "expand" from closed shows the window at once, the same document
      await control(page, 'expand').click();
      state = await frameState(page);
      assert.deepEqual([state.mode, state.transition, state.expanded.opacity], ['window', null, 1]);
      assert.equal(await page.locator('.dm-expanded').getAttribute('data-kept'), '1');
    }));

  for (const [name, options] of /** @type {[string, { path: string, reducedMotion?: 'reduce' }][]} */ ([
    ['rm=1', { path: '/demo?rm=1' }],
    ['the system preference', { path: '/demo', reducedMotion: 'reduce' }],
  ])) {
    test(`reduced motion (${name}): 120 ms cross-fades in place`, () =>
      withDemo(options.path, { clock: true, reducedMotion: options.reducedMotion }, async (page) => {
        assert.match(await page.locator('.dm-panel p').first().textContent(), / Reduced motion: cross-fade only\.$/);
        await control(page, 'expand').click();
        await page.clock.runFor(60);
        let state = await frameState(page);
        assert.equal(state.transition, 'expand');
        assert.deepEqual(rectOf(state), [80, 63, 1280, 800]);
        assert.equal(state.compact.opacity, 0);
        assert.ok(state.expanded.opacity > 0.2 && state.expanded.opacity < 0.8, `window ${state.expanded.opacity}`);
        assert.equal(state.expanded.transform, '');
        await page.clock.runFor(80);
        assert.deepEqual([(await frameState(page)).mode, (await frameState(page)).transition], ['window', null]);

        await control(page, 'collapse').click();
        await page.clock.runFor(60);
        state = await frameState(page);
        assert.deepEqual(rectOf(state), [80, 63, 1280, 800]);
        assert.ok(state.opacity > 0.2 && state.opacity < 0.8, `frame ${state.opacity}`);
        await page.clock.runFor(80);
        assert.equal((await frameState(page)).mode, 'closed');

        await trayButton(page).click();
        await page.clock.runFor(60);
        state = await frameState(page);
        assert.deepEqual([state.transition, state.transform], ['open', '']);
        assert.deepEqual(rectOf(state).slice(0, 3), [1024, 32, 360]);
        await page.clock.runFor(80);
        assert.equal((await frameState(page)).mode, 'popover');
      }));
  }

  test('without reduced motion the paragraph says nothing of it', () =>
    withDemo('/demo?os=windows', {}, async (page) => {
      assert.deepEqual(await page.locator('.dm-panel p').allTextContents(), [
        'Click the ZU icon in the tray. In the popover, ⤢ expands to the window; ' +
          'the red light or the collapse button returns to the tray.',
        'This is the browser simulation. Download the app',
      ]);
    }));
});

describe('freeze', () => {
  test('a frozen collapse holds its halfway frame', () =>
    withDemo('/demo?freeze=collapse:0.5', { clock: true }, async (page) => {
      const check = async () => {
        const state = await frameState(page);
        assert.deepEqual([state.mode, state.transition], ['closed', 'collapse']);
        assert.deepEqual(rectOf(state), [636, 34, 652, 408]);
        assert.ok(Math.abs(state.opacity - (1 - 0.05 / 0.55)) < 1e-6, `opacity ${state.opacity}`);
        assert.equal(state.compact.opacity, 0);
        assert.equal(state.expanded.opacity, 1);
        assert.equal(state.expanded.transform, 'scale(0.509375)');
        assert.equal(state.expanded.src, '/');
      };
      await check();
      await page.clock.runFor(2000);
      await check();
      // the tray icon is not heard while the frame is held
      await trayButton(page).click();
      await check();
    }));

  test('a frozen expand ignores expand and collapse messages but takes fits', () =>
    withDemo('/demo?freeze=expand:0.5&os=windows', { stubCompact: true }, async (page) => {
      const before = await frameState(page);
      assert.deepEqual([before.mode, before.transition], ['window', 'expand']);
      assert.equal(before.expanded.transform, 'scale(0.640625)');
      await post(page, { type: 'zu-node:collapse' });
      await post(page, { type: 'zu-node:expand', page: 'logs' });
      await post(page, { type: 'zu-node:fit', height: 400 });
      await compactHeight(page, 400);
      const after = await frameState(page);
      assert.deepEqual([after.mode, after.transition, after.expanded.src], ['window', 'expand', '/']);
      assert.equal(after.compact.height, 400);
      // the halfway frame now starts from the lower popover (top 444) towards the window (top 32)
      assert.equal(after.top, (444 + 32) / 2);
    }));

  test('a transition started from the panel replaces the frozen frame; messages stay unheard', () =>
    withDemo('/demo?freeze=open:0.2', { clock: true, stubCompact: true }, async (page) => {
      let state = await frameState(page);
      assert.deepEqual([state.mode, state.transition], ['popover', 'open']);
      assert.equal(state.expanded.src, '/', 'a frozen start mounts the window document');
      await control(page, 'expand').click();
      await page.clock.runFor(500);
      state = await frameState(page);
      assert.deepEqual([state.mode, state.transition], ['window', null]);
      await post(page, { type: 'zu-node:collapse' });
      await post(page, { type: 'zu-node:fit', height: 333 });
      await compactHeight(page, 333);
      await page.clock.runFor(500);
      state = await frameState(page);
      assert.deepEqual([state.mode, state.transition], ['window', null]);
    }));
});

describe('messages from the frames', () => {
  test('a fit of 560 px moves the Windows popover up and sizes the compact frame', () =>
    withDemo('/demo?os=windows', { stubCompact: true }, async (page) => {
      let state = await frameState(page);
      assert.deepEqual(rectOf(state), [1068, 299, 360, 545]);
      await post(page, { type: 'zu-node:fit', height: '600' });
      await post(page, { type: 'zu-node:fit' });
      await post(page, { type: 'zu-node:fit', height: 560 });
      await compactHeight(page, 560);
      state = await frameState(page);
      assert.deepEqual(rectOf(state), [1068, 284, 360, 560]);
      assert.equal(state.compact.height, 560);
      const compact = await page.locator('.dm-compact').boundingBox();
      assert.deepEqual([compact.y, compact.y + compact.height], [284, 844]);
    }));

  test('the window document asks to collapse, the popover to expand to a page', () =>
    withDemo('/demo?state=running', { clock: true }, async (page) => {
      await page.frameLocator('.dm-compact').locator('#root > *').first().waitFor({ state: 'attached' });
      const compact = page.frame({ url: /\/compact$/ });
      // what the bridge in a frame does for expandToPage('jobs')
      await compact.evaluate(() =>
        window.parent.postMessage({ type: 'zu-node:expand', page: 'jobs' }, location.origin),
      );
      await page.clock.runFor(500);
      let state = await frameState(page);
      assert.deepEqual([state.mode, state.expanded.src], ['window', '/#/jobs']);
      const windowDoc = page.frameLocator('.dm-expanded');
      assert.equal(await windowDoc.locator('.xw-nav-item[aria-current="page"]').textContent(), 'Jobs');

      await windowDoc.getByRole('button', { name: 'Close window (node keeps running in the tray)' }).click();
      // the frame's message travels through the event loop before the collapse begins
      for (let i = 0; i < 50 && (await frameState(page)).transition !== 'collapse'; i++) await page.waitForTimeout(20);
      await page.clock.runFor(400);
      state = await frameState(page);
      assert.deepEqual([state.mode, state.transition], ['closed', null]);

      // a new page creates the window document afresh; the same page keeps it
      await page.locator('.dm-expanded').evaluate((el) => (el.dataset.kept = '1'));
      await post(page, { type: 'zu-node:expand', page: 'jobs' });
      await page.clock.runFor(500);
      assert.equal(await page.locator('.dm-expanded').getAttribute('data-kept'), '1');
      await post(page, { type: 'zu-node:expand' });
      await page.clock.runFor(500);
      assert.equal(await page.locator('.dm-expanded').getAttribute('data-kept'), null);
      assert.equal((await frameState(page)).expanded.src, '/');
    }));

  test('a message from another origin changes nothing', () =>
    withDemo('/demo?os=windows', { stubCompact: true }, async (page, view) => {
      const harnessUrl = page.url();
      const other = harnessUrl.replace('127.0.0.1', 'localhost').replace(/\/demo.*$/, '/elsewhere');
      await view.context.route(
        (url) => url.hostname === 'localhost',
        (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>Elsewhere</title>' }),
      );
      const opener = await view.context.newPage();
      await opener.goto(other);
      const [popup] = await Promise.all([
        view.context.waitForEvent('page'),
        opener.evaluate((url) => void (window.harness = window.open(url)), harnessUrl),
      ]);
      await popup.locator('.dm-frame').waitFor();
      const before = await frameState(popup);
      await opener.evaluate(() => {
        const { harness } = window;
        if (!harness) throw new Error('the demo did not open');
        for (const message of [
          { type: 'zu-node:fit', height: 200 },
          { type: 'zu-node:expand', page: 'logs' },
          { type: 'zu-node:collapse' },
        ])
          harness.postMessage(message, '*');
      });
      await popup.waitForTimeout(200);
      assert.deepEqual(await frameState(popup), before);
      assert.equal(before.mode, 'popover');
      // the same message from the harness's own origin is heard
      await post(popup, { type: 'zu-node:fit', height: 200 });
      await compactHeight(popup, 200);
    }));
});

describe('the panel', () => {
  const phases = ['firstrun', 'starting', 'syncing', 'running', 'standby', 'paused', 'stopped', 'diskfull', 'offline'];

  test('texts, links and rows', () =>
    withDemo('/demo?state=running', {}, async (page) => {
      const panel = page.locator('.dm-panel');
      assert.equal(await panel.locator('.dm-panel-title').textContent(), 'Prototype controls · not part of the app');
      const rows = panel.locator('.dm-phases');
      assert.deepEqual(await rows.nth(0).locator('button').allTextContents(), [...phases, 'update']);
      assert.deepEqual(await rows.nth(1).locator('button, a').allTextContents(), [
        'tray popover',
        'expand',
        'collapse',
        'Windows',
      ]);
      assert.equal(await rows.nth(1).getByRole('link').getAttribute('href'), '/demo?os=windows');
      const download = panel.getByRole('link', { name: 'Download the app' });
      assert.equal(await download.getAttribute('target'), '_blank');
      assert.match(await download.getAttribute('rel'), /\bnoreferrer\b/);
      assert.match(await download.getAttribute('href'), /^https:\/\//);
      assert.equal(await panel.locator('.dm-more').textContent(), 'This is the browser simulation. Download the app');
      assert.deepEqual(await panel.locator('.dm-phases button[aria-pressed="true"]').allTextContents(), ['running']);
      const box = await panel.boundingBox();
      assert.deepEqual([box.x, box.width, box.y + box.height], [16, 330, 900 - 16]);

      await rows.nth(1).getByRole('link', { name: 'Windows' }).click();
      await page.waitForURL(/\/demo\?os=windows$/);
      assert.equal(await page.getAttribute('.dm', 'data-os'), 'windows');
      assert.equal(await page.locator('.dm-phases a').getAttribute('href'), '/demo');
    }));

  test('phase and update buttons drive the node model of both frames, and back', () =>
    withDemo('/demo?state=running&open=window', {}, async (page) => {
      const windowDoc = page.frameLocator('.dm-expanded');
      await windowDoc.locator('.xw[data-phase="running"]').waitFor();

      await control(page, 'diskfull').click();
      assert.equal(await control(page, 'diskfull').getAttribute('aria-pressed'), 'true');
      assert.equal(await control(page, 'running').getAttribute('aria-pressed'), 'false');
      assert.equal(await trayButton(page).getAttribute('aria-label'), 'ZU Rozi: Disk full');
      assert.equal(await page.locator('.dm-tray-badge').getAttribute('data-tone'), 'warn');
      await windowDoc.locator('.xw[data-phase="diskfull"]').waitFor();

      await control(page, 'offline').click();
      assert.equal(await page.locator('.dm-tray-badge').getAttribute('data-pulse'), '');
      await control(page, 'paused').click();
      assert.equal(await page.locator('.dm-tray-badge').getAttribute('data-tone'), 'idle');

      await control(page, 'update').click();
      assert.equal(await control(page, 'update').getAttribute('aria-pressed'), 'true');
      await windowDoc.locator('.xw-update').waitFor();
      await control(page, 'update').click();
      assert.equal(await control(page, 'update').getAttribute('aria-pressed'), 'false');
      await windowDoc.locator('.xw-update').waitFor({ state: 'detached' });

      // a change made inside a frame shows in the panel
      await windowDoc.getByRole('switch', { name: 'Turn node on' }).click();
      await page.locator('.dm-phases button[aria-pressed="true"]', { hasText: 'starting' }).waitFor();
    }));
});
