import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { stored, useBrowser } from './harness.mjs';

const { withPage, open } = useBrowser();

const highlighted = (page) => page.locator('.pc-line[data-hl] .pc-n').allTextContents();
const rule = (page, id) => page.locator(`.rule[data-rule="${id}"]`);
const switchOf = (page, text) => page.locator('.toggle-row', { hasText: text }).getByRole('switch');

describe('the policy panel follows the active rule', () => {
  test('hover and focus move the highlight; leaving the column keeps it', () =>
    withPage('/#/settings', {}, async (page) => {
      assert.deepEqual(await highlighted(page), ['3']);
      await rule(page, 'hours').hover();
      assert.deepEqual(await highlighted(page), ['12']);
      await rule(page, 'app').hover();
      assert.equal(await page.locator('.rule[data-active]').getAttribute('data-rule'), 'app');
      assert.deepEqual(await highlighted(page), []);
      await rule(page, 'cpu').hover();
      assert.deepEqual(await highlighted(page), ['6']);
      await page.mouse.move(1270, 790);
      assert.deepEqual(await highlighted(page), ['6']);
      await rule(page, 'min_pay').getByRole('textbox').focus();
      assert.deepEqual(await highlighted(page), ['13']);
      assert.equal(await page.locator('.settings-code .pc-tail').first().isVisible(), false);
    }));
});

describe('controls write the model', () => {
  test('Memory 16 → 18 shows in the head row and on the Overview', () =>
    withPage('/?state=running#/settings', {}, async (page) => {
      const memory = page.getByRole('slider', { name: 'Memory' });
      await memory.focus();
      await page.keyboard.press('ArrowRight');
      assert.equal((await stored(page)).policy.memory, 18);
      assert.equal(
        await page.locator('.slider', { hasText: 'Memory' }).locator('.slider-head .mono').textContent(),
        '18 of 36 GB',
      );
      assert.match(await page.locator('.pc-line').nth(6).textContent(), /"18 GB"/);
      await page.evaluate(() => (window.location.hash = '/overview'));
      const meter = page.locator('.ov-meter', { hasText: 'Memory' });
      assert.match(await meter.locator('.ov-meter-head .mono').textContent(), / of 18 GB$/);
    }));

  const standbyCases = [
    ['running', 'standby', 'In step. No jobs.'],
    ['standby', 'running', null],
    ['paused', 'paused', null],
  ];
  for (const [from, to, headline] of standbyCases) {
    test(`the standby switch in ${from} leaves the node ${to}`, () =>
      withPage(`/?state=${from}#/settings`, {}, async (page) => {
        const toggle = switchOf(page, 'Stay synced, take no jobs');
        const was = (await toggle.getAttribute('aria-checked')) === 'true';
        await toggle.click();
        const model = await stored(page);
        assert.equal(model.prefs.syncOnly, !was);
        assert.equal(model.phase, to);
        if (headline) {
          await page.evaluate(() => (window.location.hash = '/overview'));
          assert.equal(await page.locator('.ov-title').textContent(), headline);
        }
      }));
  }

  test('Minimum pay: typing keeps a number in the making, clearing stores 0, a letter changes nothing', () =>
    withPage('/#/settings', {}, async (page) => {
      const field = page.getByRole('textbox', { name: 'Minimum pay' });
      assert.equal(await field.inputValue(), '0.0005');
      await field.fill('');
      assert.equal((await stored(page)).policy.minPay, 0);
      await field.pressSequentially('0.00');
      assert.equal(await field.inputValue(), '0.00');
      await field.pressSequentially('2');
      assert.equal((await stored(page)).policy.minPay, 0.002);
      await field.pressSequentially('x');
      assert.equal(await field.inputValue(), '0.002');
      assert.equal((await stored(page)).policy.minPay, 0.002);
      assert.match(await page.locator('.pc-line').nth(12).textContent(), /0\.002 ZU\/s/);
      await field.fill('0.');
      await field.blur();
      assert.equal(await field.inputValue(), '0');
    }));

  for (const [update, ending] of [
    ['1', '0.9.4 ready'],
    ['0', 'up to date'],
  ]) {
    test(`with update=${update} the Updates line ends in "${ending}"`, () =>
      withPage(`/?update=${update}#/settings`, {}, async (page) => {
        const desc = await rule(page, 'updates').locator('.rule-desc').textContent();
        assert.ok(desc.startsWith('Version 0.9.3 · '));
        assert.ok(desc.endsWith(ending), desc);
        if (update === '1') assert.equal(await rule(page, 'updates').locator('.rule-desc .orange').textContent(), '0.9.4 ready');
      }));
  }

  test('"ZU Sim" changes the tag, the headline and the peers, without a restart', () =>
    withPage('/?state=running#/settings', {}, async (page) => {
      const since = (await stored(page)).since;
      await page.getByRole('group', { name: 'ZU network' }).getByRole('button', { name: 'ZU Sim' }).click();
      assert.equal(await page.locator('.xw-state-net').textContent(), 'SIM');
      const model = await stored(page);
      assert.equal(model.network, 'sim');
      assert.equal(model.phase, 'running');
      assert.equal(model.since, since);
      await page.evaluate(() => (window.location.hash = '/overview'));
      assert.equal(await page.locator('.ov-title').textContent(), 'Earning on ZU Sim.');
      const peers = page.locator('.stat-cell', { hasText: 'Peers' }).locator('.stat-value');
      assert.equal(await peers.textContent(), '6');
    }));

  test('checks, toggles and the kept days', () =>
    withPage('/#/settings', {}, async (page) => {
      await page.locator('.check', { hasText: 'ZU gateway' }).click();
      assert.deepEqual((await stored(page)).policy.reach, { none: true, gateway: false, verified: true });
      assert.match(await page.locator('.pc-line').nth(3).textContent(), /\[none, verified\]/);
      await page.locator('.toggle-text', { hasText: /^Rental/ }).click();
      assert.equal((await stored(page)).policy.rental, true);
      await page.getByRole('group', { name: 'Update channel' }).getByRole('button', { name: 'beta' }).click();
      assert.equal((await stored(page)).prefs.channel, 'beta');
      const keep = page.getByRole('slider', { name: 'Keep' });
      await keep.focus();
      await page.keyboard.press('End');
      assert.equal((await stored(page)).prefs.keepLogsDays, 90);
      assert.match(await page.locator('.toggle-row', { hasText: 'Auto-send' }).textContent(), /reaches 25 ZU/);
    }));
});

describe('across windows', () => {
  test('a setting made in one window shows in the other at once', async () => {
    const first = await open('/#/settings');
    try {
      const second = await first.context.newPage();
      await second.goto(first.page.url().replace('#/settings', '#/overview'));
      await first.page.locator('.toggle-row', { hasText: 'Stay synced' }).getByRole('switch').click();
      await second.locator('.ov-title', { hasText: 'In step. No jobs.' }).waitFor();
    } finally {
      await first.close();
    }
  });
});

describe('narrow', () => {
  test('the panel column is 380 px and the labels 112 px', () =>
    withPage('/#/settings', { width: 1000, height: 760 }, async (page) => {
      const panel = await page.locator('.settings-code').evaluate((el) => el.getBoundingClientRect().width);
      assert.equal(Math.round(panel), 380);
      const label = await page.locator('.rule-label').first().evaluate((el) => el.getBoundingClientRect().width);
      assert.equal(Math.round(label), 112);
    }));
});
