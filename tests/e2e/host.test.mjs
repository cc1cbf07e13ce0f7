// The interface on a Linux host: no words or keys of another platform, and the keys it
// shows work. A Mac host keeps its own.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { invoked, useBrowser } from './harness.mjs';

const browser = useBrowser();
const macAgent =
  'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36';
// a Mac's own words and keys, and the sample's Mac in any case (the terminal's title is in capitals)
const otherPlatform = /⌘|\bMac\b|macOS|menu bar|~\/Library|macbook/i;

/** Every text a user can meet on the page: its text, and its titles, labels and placeholders. */
const everyText = (page) =>
  page.evaluate(() => {
    const attrs = [...document.querySelectorAll('[title], [aria-label], [placeholder]')].flatMap((el) =>
      ['title', 'aria-label', 'placeholder'].map((name) => el.getAttribute(name) ?? ''),
    );
    return [document.title, document.body.textContent, ...attrs].join('\n');
  });

const offending = (text) => text.split('\n').filter((line) => otherPlatform.test(line));

// Each phase's views, in one page each; a Jobs tab follows another page, so that the
// page opens anew on it.
const mainViews = {
  running: [
    'overview',
    'jobs',
    'earnings',
    'jobs/offers',
    'explorer',
    'jobs/history',
    'playground',
    'agents',
    'logs',
    'settings',
  ],
  diskfull: ['overview'],
  stopped: ['overview'],
  offline: ['overview'],
  firstrun: ['setup/wallet', 'setup/network', 'setup/share', 'setup/start'],
};
const painted = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const phases = ['firstrun', 'starting', 'syncing', 'running', 'standby', 'paused', 'stopped', 'diskfull', 'offline'];

describe('on a Linux host', () => {
  test('no view of the main window speaks of a Mac, its menu bar or its keys', async () => {
    for (const shell of [false, true]) {
      for (const [phase, views] of Object.entries(mainViews)) {
        await browser.withPage(`/?state=${phase}#/${views[0]}`, { shell }, async (page) => {
          for (const view of views) {
            await page.evaluate((hash) => (window.location.hash = hash), `/${view}`);
            await painted(page);
            await page.locator('.xw .page, .fr').first().waitFor();
            if (view.startsWith('jobs/'))
              assert.equal(await page.getAttribute('.page.jobs', 'data-tab'), view.slice(5));
            assert.deepEqual(offending(await everyText(page)), [], `${phase} ${view}${shell ? ' in the shell' : ''}`);
          }
        });
      }
    }
  });

  test('no phase of the popover does, its menu open', async () => {
    for (const phase of phases) {
      await browser.withPage(`/compact?state=${phase}`, { width: 360, height: 720, shell: true }, async (page) => {
        const more = page.getByRole('button', { name: 'More' });
        if (phase !== 'firstrun') await more.click();
        assert.deepEqual(offending(await everyText(page)), [], phase);
      });
    }
  });

  test('the texts that name the computer, the tray and the logs folder say so for this one', () =>
    browser.withPage('/?state=diskfull#/logs', { shell: true }, async (page) => {
      assert.match(await page.locator('.xw-banner').textContent(), /This computer has 412 GB free\./);
      assert.match(await page.locator('.page.logs .ph p').textContent(), /in ~\/\.local\/state\/zu-rozi\/logs\./);
      await page.evaluate(() => (window.location.hash = '/settings'));
      assert.equal(
        await page.locator('.toggle-row', { hasText: 'Start at login' }).textContent(),
        'Start at login · in the tray, quietly',
      );
      await page.evaluate(() => (window.location.hash = '/setup/share'));
      assert.equal(await page.locator('.fr-mac').textContent(), 'This computer: 12 cores · 36 GB · 412 GB free');
      await page.getByRole('button', { name: 'Continue' }).click();
      assert.match(await page.locator('.fr-opts').textContent(), /Start at login · in the tray/);
    }));

  test('the labels show Ctrl', () =>
    browser.withPage('/?state=running#/explorer', {}, async (page) => {
      assert.equal(await page.getByRole('button', { name: 'Settings', exact: true }).getAttribute('title'), 'Settings  Ctrl+,');
      assert.equal(
        await page.getByRole('button', { name: 'Collapse to tray' }).getAttribute('title'),
        'Collapse to tray  Ctrl+W',
      );
      assert.equal(await page.locator('.ex-search kbd').textContent(), 'Ctrl+K');
    }));

  test('the log terminal is titled with the desktop’s name for this computer; a plain browser says this computer, a Mac keeps the sample’s', async () => {
    await browser.withPage('/?state=running#/logs', { shell: true, desktop: { hostName: 'work-station 7', highContrast: false } }, async (page) => {
      assert.equal(await page.locator('.logs-bar-name').textContent(), 'DIRI · WORK-STATION 7');
    });
    await browser.withPage('/?state=running#/logs', {}, async (page) => {
      assert.equal(await page.locator('.logs-bar-name').textContent(), 'DIRI · THIS COMPUTER');
    });
    await browser.withPage('/?state=running#/logs', { userAgent: macAgent }, async (page) => {
      assert.equal(await page.locator('.logs-bar-name').textContent(), 'DIRI · MACBOOK-PRO');
    });
  });
});

describe('the keys shown work', () => {
  test('main window: Ctrl+, opens Settings, Ctrl+Q quits, Ctrl+K finds the Explorer’s search there only', () =>
    browser.withPage('/?state=running#/overview', { shell: true }, async (page) => {
      const search = page.getByRole('textbox', { name: 'Search an account or a block hash' });
      await page.keyboard.press('Control+k');
      assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'BODY');
      await page.keyboard.press('Control+,');
      await page.locator('.page.settings-page').waitFor();
      assert.match(await page.evaluate(() => location.hash), /#\/settings$/);
      await page.evaluate(() => (window.location.hash = '/explorer'));
      await search.waitFor();
      await search.fill('c93b');
      await page.locator('.xw-brand').focus();
      await page.keyboard.press('Control+k');
      assert.equal(await search.evaluate((el) => el === document.activeElement), true);
      assert.deepEqual(await search.evaluate((el) => [el.selectionStart, el.selectionEnd]), [0, 4]);
      assert.equal((await invoked(page, 'quit')).length, 0);
      await page.keyboard.press('Control+q');
      assert.equal((await invoked(page, 'quit')).length, 1);
    }));

  test('popover: Ctrl+O, Ctrl+, and Ctrl+Q do what their menu items do; Escape hides it', () =>
    browser.withPage('/compact?state=running', { width: 360, height: 720, shell: true }, async (page) => {
      await page.keyboard.press('Control+o');
      await page.keyboard.press('Control+,');
      assert.deepEqual(
        (await invoked(page, 'expand')).map((c) => c.args.page),
        [null, 'settings'],
      );
      await page.keyboard.press('Control+q');
      assert.equal((await invoked(page, 'quit')).length, 1);
      // with its menu open, Escape closes the menu first
      await page.getByRole('button', { name: 'More' }).click();
      await page.keyboard.press('Escape');
      assert.equal(await page.getByRole('menu').count(), 0);
      assert.equal((await invoked(page, 'hide_popover')).length, 0);
      await page.keyboard.press('Escape');
      assert.deepEqual(await invoked(page, 'hide_popover'), [{ op: 'invoke', command: 'hide_popover', args: {} }]);
    }));

  test('the first-run card takes the same keys', () =>
    browser.withPage('/compact?state=firstrun', { width: 360, height: 720, shell: true }, async (page) => {
      await page.keyboard.press('Control+o');
      await page.keyboard.press('Escape');
      assert.equal((await invoked(page, 'expand')).length, 1);
      assert.equal((await invoked(page, 'hide_popover')).length, 1);
    }));
});

describe('on a Mac host', () => {
  test('the labels, the words and the keys are the Mac’s', () =>
    browser.withPage('/?state=diskfull#/overview', { shell: true, userAgent: macAgent }, async (page) => {
      assert.equal(await page.getAttribute('html', 'data-hostos'), 'mac');
      assert.equal(await page.getByRole('button', { name: 'Settings', exact: true }).getAttribute('title'), 'Settings  ⌘,');
      assert.match(await page.locator('.xw-banner').textContent(), /Your Mac has 412 GB free\./);
      await page.keyboard.press('Control+w');
      assert.equal((await invoked(page, 'collapse')).length, 0);
      await page.keyboard.press('Meta+w');
      assert.equal((await invoked(page, 'collapse')).length, 1);
    }));
});

describe('the preferences the shell carries out', () => {
  const prefsSent = async (page) => (await invoked(page, 'set_preferences')).map((c) => c.args);

  test('sent at load and at each change of the three, from the main window only', async () => {
    await browser.withPage('/compact?state=running', { width: 360, height: 720, shell: true }, async (page) => {
      assert.deepEqual(await prefsSent(page), []);
    });
    await browser.withPage('/?state=running#/settings', { shell: true }, async (page) => {
      assert.deepEqual(await prefsSent(page), [
        { start_at_login: true, keep_running_when_closed: true, notify_earnings: false },
      ]);
      const toggle = (text) => page.locator('.toggle-row', { hasText: text }).getByRole('switch').click();
      await toggle('Notifications');
      await toggle('Start at login');
      await toggle('Auto-send');
      await toggle('Keep running when closed');
      assert.deepEqual((await prefsSent(page)).slice(1), [
        { start_at_login: true, keep_running_when_closed: true, notify_earnings: true },
        { start_at_login: false, keep_running_when_closed: true, notify_earnings: true },
        { start_at_login: false, keep_running_when_closed: false, notify_earnings: true },
      ]);
    });
  });

  test('in first run nothing is sent until Start node', () =>
    browser.withPage('/?state=firstrun', { shell: true }, async (page) => {
      const button = (name) => page.getByRole('button', { name, exact: true });
      await button('Simulate approval (prototype)').click();
      await button('Continue').click();
      await button('Continue').click();
      await button('Continue').click();
      await page.locator('.toggle-row', { hasText: 'Start at login' }).getByRole('switch').click();
      assert.deepEqual(await prefsSent(page), []);
      await button('Start node').click();
      await page.locator('.xw .page.ov').waitFor();
      assert.deepEqual(await prefsSent(page), [
        { start_at_login: false, keep_running_when_closed: true, notify_earnings: false },
      ]);
    }));

  test('asked for the daily summary, the main window answers with the figure it shows', () =>
    browser.withPage('/?state=paused#/earnings', { shell: true }, async (page) => {
      await page.evaluate(() => window.__deliver('zu-node:daily-summary', null));
      const answers = await invoked(page, 'daily_summary');
      assert.equal(answers.length, 1);
      assert.match(answers[0].args.amount, /^\d[\d,]*\.\d{4}$/);
      const today = await page.locator('.stat-cell', { hasText: 'Today' }).locator('.stat-value').textContent();
      assert.ok(today.includes(answers[0].args.amount), `${today} shows ${answers[0].args.amount}`);
    }));
});
