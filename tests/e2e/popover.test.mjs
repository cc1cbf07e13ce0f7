import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { invoked, stored, useBrowser, withRecord as withStored } from './harness.mjs';

const browser = useBrowser();
const size = { width: 360, height: 720 };

/** Opens a path, runs the check, and always closes the context. */
const withPage = (path, options, check) => browser.withPage(path, { ...size, ...options }, check);

/**
 * Opens the popover on a stored record: the phase's sample record with `patch` laid
 * over it, loaded the way a later visit would load it.
 */
function withRecord(phase, patch, options, check) {
  return withStored(browser, `/compact?state=${phase}`, patch, '/compact', { ...size, ...options }, check);
}

/**
 * Opens a path with the page's clock under the test's control. `at` gives the start as
 * [year, month, day, hour] in the browser's own time zone, or as an instant.
 */
function withClock(path, at, options, check) {
  return withPage(path, { ...options, clock: { time: at } }, (page, view) => check(page, view, view.time));
}

const text = (locator) => locator.evaluate((el) => el.textContent);
const deliver = (page, event, payload) => page.evaluate(([e, p]) => window.__deliver(e, p), [event, payload]);
const sampleState = (page, phase) => deliver(page, 'zu-node:sample-state', phase);

/** The figures as [caption, value, suffix or null]. */
const cells = (page) =>
  page.locator('.cx-stat').evaluateAll((els) =>
    els.map((el) => {
      const value = el.querySelector('.cx-stat-v');
      const small = value.querySelector('small');
      const own = [...value.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join('');
      return [el.querySelector('.caption').textContent, own, small ? small.textContent : null];
    }),
  );

describe('the status view in every phase', () => {
  const phases = {
    starting: async (page) => {
      assert.equal(await text(page.locator('.cx-big')), 'Starting');
      assert.equal(await page.locator('.cx-glow').count(), 0);
      assert.equal(await page.locator('.cx-notice').count(), 0);
    },
    syncing: async (page) => {
      assert.equal(await text(page.locator('.cx-big')), '62%');
      assert.equal(await text(page.locator('.cx-row')), 'Catching up23s left');
      assert.equal(await page.getByRole('progressbar').getAttribute('aria-valuenow'), '62');
      const callout = page.locator('.cx-callout');
      assert.equal(await callout.getAttribute('data-tone'), 'live');
      assert.equal(await callout.getAttribute('role'), null);
      assert.match(await text(callout), /^Jobs start once your node is in step with the network\./);
      assert.deepEqual((await cells(page))[0], ['Jobs', '0', null]);
    },
    running: async (page) => {
      assert.match(await text(page.locator('.cx-big')), /^3\.4\d{5}ZU$/);
      assert.equal(await text(page.locator('.cx-earned .orange')), '0.0021 ZU/s');
      assert.equal(await text(page.locator('.cx-wave .cap-row')), 'Seconds of work · last 2 min2 jobs');
      assert.equal(await page.locator('.cx-glow[data-lit]').count(), 1);
      assert.equal(await text(page.locator('.cx-notice-status')), 'Witness');
      assert.deepEqual((await cells(page)).slice(0, 2), [
        ['Jobs', '2', 'running'],
        ['Uptime', '3d 4h', null],
      ]);
    },
    standby: async (page) => {
      assert.equal(await text(page.locator('.cx-earned .cx-row')), 'Earned today0 ZU/s');
      assert.equal(await text(page.locator('.cx-wave .cap-row')), 'Seconds of work · last 2 min0 jobs');
      const notice = page.locator('button.cx-notice');
      assert.equal(await text(notice), 'In steptaking no jobs · Settings');
      assert.equal(await notice.locator('.sq').getAttribute('data-tone'), 'still');
      assert.equal(await page.locator('.cx-glow').getAttribute('data-lit'), null);
    },
    paused: async (page) => {
      assert.equal(await text(page.locator('.cx-notice-detail')), 'nothing shared · resumes 18:00');
      assert.deepEqual((await cells(page)).slice(0, 2), [
        ['Jobs', '0', 'running'],
        ['Uptime', '—', null],
      ]);
    },
    stopped: async (page) => {
      const callout = page.getByRole('alert');
      assert.equal(await callout.getAttribute('data-tone'), 'bad');
      assert.equal(await text(callout.locator('.cx-callout-title')), 'The node quit unexpectedly');
      assert.match(await text(callout.locator('p')), /^At \d\d:\d\d\. Running jobs were handed back;/);
      assert.equal(await page.locator('.cx-notice').count(), 0);
    },
    diskfull: async (page) => {
      assert.equal(await page.locator('.cx-glow[data-lit]').count(), 1);
      assert.equal(await text(page.locator('.cx-earned .orange')), '0.0021 ZU/s');
      assert.equal(await text(page.getByRole('alert').locator('.cx-callout-title')), '250 GB of 250 GB used');
      await page.getByRole('tab', { name: 'Sharing' }).click();
      assert.deepEqual((await cells(page))[2], ['Disk', '250', '/250 GB']);
    },
    offline: async (page) => {
      const callout = page.getByRole('alert');
      assert.equal(await callout.getAttribute('data-tone'), 'warn');
      assert.match(await text(callout.locator('p')), /^Since \d\d:\d\d\. Jobs are held, not lost;/);
      assert.deepEqual((await cells(page)).slice(0, 2), [
        ['Jobs', '0', null],
        ['Uptime', '—', null],
      ]);
    },
  };
  const words = { starting: 'Starting', syncing: 'Syncing', running: 'Running', standby: 'Standby', paused: 'Paused' };
  Object.assign(words, { stopped: 'Stopped', diskfull: 'Disk full', offline: 'Offline' });
  const off = new Set(['paused', 'stopped']);

  for (const [phase, check] of Object.entries(phases)) {
    test(phase, () =>
      withPage(`/compact?state=${phase}`, {}, async (page) => {
        assert.equal(await page.locator('.cx').getAttribute('data-phase'), phase);
        assert.equal(await text(page.locator('.cx-state .tag')), words[phase]);
        assert.equal(await text(page.locator('.cx-net')), 'TESTNET');
        const on = !off.has(phase);
        const toggle = page.getByRole('switch', { name: on ? 'Turn node off' : 'Turn node on' });
        assert.equal(await toggle.getAttribute('aria-checked'), String(on));
        assert.equal(await toggle.getAttribute('data-busy'), phase === 'starting' || phase === 'syncing' ? '' : null);
        await check(page);
      }));
  }

  test('the first-run card replaces the status view', () =>
    withPage('/compact?state=firstrun', {}, async (page) => {
      const card = page.locator('.cx.cx-first');
      assert.equal(await card.getAttribute('data-phase'), 'firstrun');
      assert.equal(await card.getAttribute('data-lit'), null);
      assert.equal(await text(card.locator('h2')), 'Put your machine to work.');
      assert.equal(await text(page.locator('.cx-first-note')), 'Nothing runs until you finish setup');
      assert.equal(await page.locator('.cx-net').count(), 0);
      assert.equal(await page.getByRole('button', { name: 'More' }).count(), 0);
      assert.equal(await page.getByRole('button', { name: 'Open ZU Rozi window' }).count(), 1);
      assert.equal(await page.locator('.cx-stats').count(), 0);
    }));

  test('syncing near its end still has 4 s to go', () =>
    withRecord('syncing', { progress: 0.95 }, {}, async (page) => {
      assert.equal(await text(page.locator('.cx-big')), '95%');
      assert.equal(await text(page.locator('.cx-row')), 'Catching up4s left');
    }));

  test('starting at 0.55 has one step done, one at work and one to come', () =>
    withPage('/compact?state=starting', {}, async (page) => {
      const steps = page.locator('.cx-step');
      assert.deepEqual(await steps.evaluateAll((els) => els.map((el) => [el.textContent, el.dataset.state])), [
        ['Hardware checked', 'done'],
        ['Connecting to core nodes', 'active'],
        ['Loading your policy', 'waiting'],
      ]);
      assert.equal(await steps.nth(0).locator('.cx-step-mark svg').count(), 1);
      assert.equal(await steps.nth(1).locator('.cx-working > *').count(), 4);
      assert.equal(await steps.nth(1).getAttribute('aria-current'), 'step');
      assert.equal(await steps.nth(2).locator('.cx-step-mark > *').count(), 0);
    }));

  test('the agents server row says whether it serves', async () => {
    await withPage('/compact?state=running&mcp=1&network=sim', {}, async (page) => {
      assert.equal(await text(page.locator('.cx-net')), 'SIM');
      const row = page.getByRole('button', { name: /^MCP/ });
      assert.equal(await row.getAttribute('title'), 'Local MCP server for Claude Code, Codex, Cursor');
      assert.equal(await text(row.locator('.cx-mcp-v')), '2 agents connected');
      assert.equal(await text(row.locator('.cx-mcp-url')), '127.0.0.1:7457');
      assert.equal(await row.locator('.sq').getAttribute('data-tone'), null);
    });
    await withPage('/compact?state=paused&mcp=1', {}, async (page) => {
      assert.equal(await text(page.locator('.cx-mcp-v')), 'Waits for the node');
      assert.equal(await page.locator('.cx-mcp .sq').getAttribute('data-tone'), 'off');
      assert.equal(await page.locator('.cx-mcp-url').count(), 0);
    });
    await withPage('/compact?state=running&mcp=0', {}, async (page) => {
      assert.equal(await text(page.locator('.cx-mcp-v')), 'Off');
    });
  });
});

describe('acting on the node', () => {
  test('"Share 300 GB" raises the disk share and restarts the node', () =>
    withPage('/compact?state=diskfull', {}, async (page) => {
      await page.getByRole('button', { name: 'Share 300 GB' }).click();
      assert.equal(await text(page.locator('.cx-state .tag')), 'Starting');
      assert.equal(await page.getByRole('alert').count(), 0);
      assert.equal((await stored(page)).policy.disk, 300);
      await page.getByRole('tab', { name: 'Sharing' }).click();
      assert.deepEqual((await cells(page))[2], ['Disk', '182', '/300 GB']);
    }));

  test('the switch pauses a start-up where it stands', () =>
    withPage('/compact?state=syncing', {}, async (page) => {
      await page.getByRole('switch', { name: 'Turn node off' }).click();
      const toggle = page.getByRole('switch', { name: 'Turn node on' });
      assert.equal(await toggle.getAttribute('aria-checked'), 'false');
      assert.equal(await toggle.getAttribute('data-busy'), null);
      assert.equal(await text(page.locator('.cx-state .tag')), 'Paused');
      assert.equal(await text(page.locator('.cx-notice-detail')), 'nothing shared');
      assert.equal((await stored(page)).progress, 0.62);
    }));

  test('the update notice replaces the ticker and restarts the node', () =>
    withPage('/compact?state=running&update=1', {}, async (page) => {
      const notice = page.locator('.cx-notice');
      assert.equal(await notice.count(), 1);
      assert.equal(await notice.getAttribute('class'), 'cx-notice cx-update');
      assert.equal(await text(notice.locator('.cx-notice-status')), 'Update 0.9.4');
      assert.equal(await text(notice.locator('.cx-notice-detail')), 'Restarts between jobs');
      await notice.getByRole('button', { name: 'Restart' }).click();
      assert.equal(await text(page.locator('.cx-state .tag')), 'Starting');
      assert.equal(await page.locator('.cx-notice').count(), 0);
      assert.equal((await stored(page)).update, false);
    }));

  test('the ticker moves on every 2.6 s with a fresh line', () =>
    withClock('/compact?state=running', Date.UTC(2026, 9, 14, 9), {}, async (page) => {
      const status = () => text(page.locator('.cx-notice-status'));
      const detail = () => text(page.locator('.cx-notice-detail'));
      assert.equal(await status(), 'Witness');
      await page.locator('.cx-notice').evaluate((el) => (el.dataset.seen = '1'));
      // the view looks at the clock every 200 ms, so step a little past the change
      await page.clock.runFor(2800);
      assert.equal(await status(), 'Released');
      assert.equal(await detail(), 'cdn-edge · 0.0240 ZU · final 0.3 s');
      assert.equal(await page.locator('.cx-notice[data-seen]').count(), 0);
      assert.equal(await page.locator('.cx-roll').count(), 1);
      await page.clock.runFor(2 * 2600);
      assert.equal(await status(), 'Declined');
      assert.equal(await page.locator('.cx-notice .sq').getAttribute('data-tone'), 'idle');
      await page.clock.runFor(2 * 2600);
      assert.equal(await status(), 'Witness');
    }));
});

describe('the payout row', () => {
  test('sending opens at 0.01 ZU', async () => {
    await withRecord('paused', { availBase: 0.0099 }, {}, async (page) => {
      assert.equal(await text(page.locator('.cx-pay-amount')), '0.0099 ZU ready');
      assert.equal(await page.getByRole('button', { name: 'Send to wallet' }).isDisabled(), true);
    });
    await withRecord('paused', { availBase: 0.01 }, {}, async (page) => {
      assert.equal(await text(page.locator('.cx-pay-amount')), '0.0100 ZU ready');
      assert.equal(await page.getByRole('button', { name: 'Send to wallet' }).isEnabled(), true);
    });
  });

  test('confirm, send, six seconds of "Sent", then cleared', () =>
    withClock('/compact?state=paused', Date.UTC(2026, 9, 14, 9), {}, async (page) => {
      const amount = () => text(page.locator('.cx-pay-amount'));
      const caption = () => text(page.locator('.cx-pay .caption'));
      assert.equal(await amount(), '12.4031 ZU ready');
      assert.equal(await caption(), 'To 7df1…85aa');
      await page.getByRole('button', { name: 'Send to wallet' }).click();
      assert.equal(await amount(), 'Send 12.40 ZU?');
      assert.equal(await caption(), 'To 7df1…85aa · no fee');
      await page.getByRole('button', { name: 'Cancel' }).click();
      assert.equal(await amount(), '12.4031 ZU ready');

      await page.getByRole('button', { name: 'Send to wallet' }).click();
      await page.getByRole('button', { name: 'Send', exact: true }).click();
      assert.equal(await page.locator('.cx-pay').getAttribute('data-state'), 'sent');
      assert.equal(await amount(), ' Sent 12.40 ZU');
      assert.equal(await caption(), 'Final in 0.3 s · in your VA Zevoru');
      assert.equal(await page.locator('.cx-pay-amount svg.orange').count(), 1);
      assert.deepEqual((await stored(page)).sent.amount, 12.4031);

      await page.clock.runFor(5000);
      assert.equal(await page.locator('.cx-pay').getAttribute('data-state'), 'sent');
      await page.clock.runFor(1200);
      assert.equal(await page.locator('.cx-pay').getAttribute('data-state'), 'ready');
      assert.equal(await amount(), '0.0000 ZU ready');
      assert.equal(await page.getByRole('button', { name: 'Send to wallet' }).isDisabled(), true);
      assert.equal((await stored(page)).sent, null);
    }));
});

describe('the header menu', () => {
  const more = (page) => page.getByRole('button', { name: 'More' });
  const item = (page, name) => page.getByRole('menuitem', { name });

  test('pauses for an hour, until tomorrow at 08:00, and resumes', () =>
    withClock('/compact?state=running', [2026, 9, 14, 1, 0, 0], {}, async (page, _, start) => {
      await more(page).click();
      assert.equal(await more(page).getAttribute('aria-expanded'), 'true');
      await item(page, 'Pause for 1 hour').click();
      assert.equal(await page.getByRole('menu').count(), 0);
      assert.equal(await text(page.locator('.cx-notice-detail')), 'nothing shared · resumes 02:00');
      assert.ok(Math.abs((await stored(page)).pausedUntil - start - 3_600_000) < 5000);

      await more(page).click();
      assert.equal(await item(page, 'Pause for 1 hour').count(), 0);
      await item(page, 'Resume now').click();
      assert.equal(await page.getByRole('menu').count(), 0);
      assert.equal(await text(page.locator('.cx-state .tag')), 'Starting');

      await more(page).click();
      await item(page, 'Pause until tomorrow').click();
      assert.equal(await text(page.locator('.cx-notice-detail')), 'nothing shared · resumes 08:00');
      const until = (await stored(page)).pausedUntil;
      const next = await page.evaluate((at) => {
        const d = new Date(at);
        return [d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds()];
      }, until);
      assert.deepEqual(next, [15, 8, 0, 0, 0]);
      assert.equal(until - start, 31 * 3_600_000);
    }));

  test('opens the main window at the right page, quits, and closes on a press outside', () =>
    withPage('/compact?state=running', { shell: true }, async (page) => {
      const pages = async () => (await invoked(page, 'expand')).map((c) => c.args.page);
      await page.getByRole('button', { name: 'Open ZU Rozi window' }).click();
      await more(page).click();
      await item(page, /^Open ZU Rozi/).click();
      await item(page, /^Settings…/).click();
      await item(page, 'Logs').click();
      await item(page, 'Check for updates').click();
      assert.equal(await page.getByRole('menu').count(), 1);
      assert.deepEqual(await pages(), [null, null, 'settings', 'logs']);
      assert.deepEqual(
        await page.locator('.cx-menu kbd').evaluateAll((els) => els.map((el) => el.textContent)),
        ['Ctrl+O', 'Ctrl+,', 'Ctrl+Q'],
      );
      await item(page, /^Quit ZU Rozi/).click();
      assert.equal((await invoked(page, 'quit')).length, 1);

      // a press on the buttons keeps it; a press anywhere else closes it
      await page.locator('.cx-actions').dispatchEvent('mousedown');
      assert.equal(await page.getByRole('menu').count(), 1);
      await page.mouse.click(180, 400);
      assert.equal(await page.getByRole('menu').count(), 0);
      assert.equal(await more(page).getAttribute('aria-expanded'), 'false');
    }));
});

describe('inside the shell', () => {
  const pages = async (page) => (await invoked(page, 'expand')).map((c) => c.args.page);

  test('rows, notices and callouts open the pages they name', () =>
    withPage('/compact?state=standby&mcp=1', { shell: true }, async (page) => {
      await page.getByRole('button', { name: /^MCP/ }).click();
      await page.getByRole('button', { name: /^In step/ }).click();
      await sampleState(page, 'stopped');
      await page.getByRole('button', { name: 'Logs' }).click();
      await sampleState(page, 'diskfull');
      await page.getByRole('button', { name: 'Storage settings' }).click();
      await sampleState(page, 'firstrun');
      await page.getByRole('button', { name: 'Set up ZU Rozi' }).click();
      await page.getByRole('button', { name: 'Open ZU Rozi window' }).click();
      assert.deepEqual(await pages(page), ['agents', 'settings', 'logs', 'settings', 'setup', null]);
    }));

  test('the figures page survives the first-run card and back', () =>
    withPage('/compact?state=running', { shell: true }, async (page) => {
      await page.getByRole('tab', { name: 'Record' }).click();
      await sampleState(page, 'firstrun');
      await page.locator('.cx-first').waitFor();
      await sampleState(page, 'running');
      const tabs = page.getByRole('tab');
      assert.deepEqual(await tabs.evaluateAll((els) => els.map((el) => el.getAttribute('aria-selected'))), [
        'false',
        'false',
        'true',
      ]);
      assert.equal(await page.locator('.pager > [data-on]').getAttribute('aria-label'), 'Record');
      assert.equal(await text(page.locator('.cx-pager .caption')), 'Record');
      assert.deepEqual((await cells(page))[0], ['This week', '52.7', 'ZU']);
    }));

  test('reports the height of the face shown, once per change', () =>
    withPage('/compact?state=firstrun', { shell: true }, async (page) => {
      const heights = async () => (await invoked(page, 'fit_popover')).map((c) => c.args.height);
      /** Waits until the last report is the face's height, and returns that height. */
      const settled = async () => {
        await page.evaluate(() => document.fonts.ready);
        await page.waitForFunction(() => {
          const calls = window.__shellCalls.filter((c) => c.command === 'fit_popover');
          const height = Math.ceil(/** @type {Element} */ (document.querySelector('.cx-fit')).getBoundingClientRect().height);
          return calls.at(-1)?.args?.height === height;
        });
        return (await heights()).at(-1);
      };
      assert.equal(await settled(), 560);
      assert.deepEqual(await heights(), [560]);

      await sampleState(page, 'running');
      const running = await settled();
      assert.ok(running > 400 && running !== 560, `running: ${running}`);

      // a callout makes the view taller; the new height follows
      await sampleState(page, 'stopped');
      const stopped = await settled();
      assert.ok(stopped > running, `stopped: ${stopped}, running: ${running}`);

      await sampleState(page, 'firstrun');
      assert.equal(await settled(), 560);
      const seen = await heights();
      assert.ok(seen.every((h, i) => i === 0 || h !== seen[i - 1]), `repeated: ${seen}`);
      assert.deepEqual([...new Set(seen)].sort(), [560, running, stopped].sort());
    }));
});

describe('the first-run card', () => {
  test('lit=1 starts it lit; the call to action lights it on hover and focus', () =>
    withPage('/compact?state=firstrun&lit=1', {}, async (page) => {
      const lit = () => page.locator('.cx-first').getAttribute('data-lit');
      const cta = page.getByRole('button', { name: 'Set up ZU Rozi' });
      assert.equal(await lit(), '');
      assert.equal(await page.locator('.iso').getAttribute('width'), '175');
      await cta.hover();
      await page.mouse.move(180, 100);
      assert.equal(await lit(), null);
      assert.equal(await page.locator('.iso').getAttribute('width'), '190');
      await cta.hover();
      assert.equal(await lit(), '');
      await page.mouse.move(180, 100);
      await cta.focus();
      assert.equal(await lit(), '');
      await cta.blur();
      assert.equal(await lit(), null);
    }));
});
