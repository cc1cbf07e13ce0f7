import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { peekStored, stored, useBrowser } from './harness.mjs';

const { withPage } = useBrowser();

const stepStates = (page) => page.locator('.fr-steps > li').evaluateAll((items) => items.map((li) => li.dataset.state));
const currentStep = (page) => page.getAttribute('.fr', 'data-step');
const listingLine = (page, n) => page.locator('.pc-line').nth(n - 1).locator('.pc-code').textContent();
const button = (page, name) => page.getByRole('button', { name, exact: true });

describe('where the wizard opens', () => {
  test('#/setup/share opens on the third step with the first two done; Back goes to network', () =>
    withPage('/#/setup/share', {}, async (page) => {
      assert.deepEqual(await stepStates(page), ['done', 'done', 'now', 'next']);
      assert.equal(await page.locator('.fr-head h1').textContent(), 'Choose what to share.');
      assert.equal(await page.locator('.fr-foot .caption').textContent(), 'Step 3 of 4');
      assert.equal(await page.locator('.fr-steps [data-state="next"] button').isDisabled(), true);
      await button(page, 'Back').click();
      assert.equal(await currentStep(page), 'network');
      assert.match(page.url(), /#\/setup\/share$/, 'moving between steps leaves the address alone');
      // a done step in the list is a way back, the step after the current one is not
      await page.locator('.fr-steps li').first().locator('button').click();
      assert.equal(await currentStep(page), 'wallet');
    }));

  for (const path of ['/#/setup/bogus', '/#/setup', '/?state=firstrun#/jobs/offers', '/?state=firstrun#/jobs/share']) {
    test(`${path} opens on the wallet step`, () =>
      withPage(path, {}, async (page) => {
        assert.equal(await currentStep(page), 'wallet');
        assert.equal(await page.locator('.xw').count(), 0);
      }));
  }

  test('a changed step in the address moves the open wizard', () =>
    withPage('/#/setup/network', {}, async (page) => {
      await page.evaluate(() => (window.location.hash = '/setup/start'));
      await page.locator('.fr[data-step="start"]').waitFor();
      await page.evaluate(() => (window.location.hash = '/setup/nothing'));
      await page.waitForTimeout(50);
      assert.equal(await currentStep(page), 'start');
    }));

  const pairedCases = [
    ['/#/setup', true],
    ['/#/setup/network', true],
    ['/#/setup/wallet', false],
    ['/?paired=1#/setup/wallet', true],
    ['/?state=firstrun#/setup', false],
    ['/?state=firstrun&paired=1#/setup', true],
  ];
  for (const [path, paired] of pairedCases) {
    test(`${path} shows the wallet ${paired ? 'paired' : 'not paired'}`, () =>
      withPage(path, {}, async (page) => {
        await page.locator('.fr-steps li').first().locator('button').click();
        assert.equal(await page.locator('.fr-connect[data-paired]').count(), paired ? 1 : 0);
        assert.equal(await button(page, 'Continue').isEnabled(), paired);
        assert.equal(await button(page, 'Change wallet').count(), paired ? 1 : 0);
      }));
  }
});

describe('the steps', () => {
  test('pairing is the wizard’s own: simulate, change, and only Start node links the wallet', () =>
    withPage('/?state=firstrun', { shell: true }, async (page) => {
      assert.equal(await page.locator('.fr-end[data-wallet] .fr-end-addr').textContent(), 'not linked');
      await button(page, 'Open VA Zevoru').click();
      const opened = await page.evaluate(() => window.__shellCalls.filter((c) => c.op === 'openUrl'));
      assert.equal(opened.length, 1);
      await button(page, 'Simulate approval (prototype)').click();
      assert.equal(await page.locator('.fr-paired-title').textContent(), 'Connected');
      assert.match(await page.locator('.fr-paired .caption').textContent(), /Approved on iPhone · VA Zevoru app · just now/);
      assert.equal(await page.locator('.fr-end[data-wallet] .fr-end-addr').textContent(), '7df1…85aa');
      assert.equal((await peekStored(page))?.walletConnected ?? false, false);
      await button(page, 'Change wallet').click();
      assert.equal(await button(page, 'Continue').isDisabled(), true);
    }));

  test('"Light" writes its seven fields only; night hours change line 12', () =>
    withPage('/#/setup/share', {}, async (page) => {
      await page.getByRole('group', { name: 'Hours' }).getByRole('button', { name: '22:00–08:00' }).click();
      const before = (await stored(page)).policy;
      assert.equal(await page.locator('.preset[aria-pressed="true"] .preset-title').textContent(), 'Balanced');
      await page.locator('.preset', { hasText: 'Light' }).click();
      const after = (await stored(page)).policy;
      assert.deepEqual(after, {
        ...before,
        cpu: 2,
        memory: 4,
        disk: 50,
        bandwidth: 25,
        contracts: true,
        images: false,
        rental: false,
      });
      assert.equal(after.hours, 'night');
      await button(page, 'Continue').click();
      assert.equal(await listingLine(page, 3), 'accept    = [contracts]');
      assert.equal(await listingLine(page, 12), 'hours     = "22:00-08:00"  # while you sleep');
      assert.equal(await page.locator('.pc-line[data-hl]').count(), 0);
    }));

  test('a new owner goes from first run to a starting node', () =>
    withPage('/?state=firstrun', {}, async (page) => {
      await button(page, 'Simulate approval (prototype)').click();
      await button(page, 'Continue').click();
      assert.equal(await page.locator('.choice[aria-pressed="true"] .choice-title').textContent(), 'Testnet');
      await page.locator('.choice', { hasText: 'ZU Sim' }).click();
      assert.equal((await stored(page)).network, 'sim');
      await button(page, 'Continue').click();
      await page.locator('.preset', { hasText: 'Most of it' }).click();
      await button(page, 'Continue').click();
      assert.equal(await page.locator('.fr-opts .caption').textContent(), 'ZU Sim · payouts to 7df1…85aa');
      // the row's text operates its switch
      await page.getByText('Keep running when the window is closed').click();
      assert.equal((await stored(page)).prefs.keepRunningWhenClosed, false);
      await button(page, 'Start node').click();
      await page.locator('.xw .page.ov').waitFor();
      assert.match(page.url(), /#\/overview$/);
      const model = await stored(page);
      assert.equal(model.walletConnected, true);
      assert.equal(model.phase, 'starting');
      assert.equal(model.policy.rental, true);
      assert.equal(await page.getAttribute('.xw', 'data-phase'), 'starting');
    }));
});

describe('narrow', () => {
  test('the wizard keeps its two columns and drops the listing comments', () =>
    withPage('/?state=firstrun&paired=1#/setup/start', { width: 1000, height: 760 }, async (page) => {
      const padding = await page.locator('.fr-main').evaluate((el) => getComputedStyle(el).paddingLeft);
      assert.equal(padding, '25px');
      assert.equal(await page.locator('.pc-tail').first().isVisible(), false);
    }));
});
