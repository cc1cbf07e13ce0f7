import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useBrowser } from './harness.mjs';

const browser = useBrowser();

const { withPage } = browser;

const dialog = (page) => page.getByRole('dialog', { name: 'Send to your VA Zevoru' });
const field = (page) => dialog(page).getByRole('textbox', { name: 'Amount' });
const sendButton = (page) => dialog(page).locator('.modal-foot .btn-primary');
const readyToSend = (page) => page.locator('.earn-stats .stat-cell').first().locator('.stat-value');

// a paused node holds its balance still at 12.4031
const pausedSend = '/?state=paused&modal=send#/earnings';

describe('the send form', () => {
  test('opens with the whole balance, focused, and a button that names it', () =>
    withPage(pausedSend, {}, async (page) => {
      assert.equal(await field(page).inputValue(), '12.4031');
      assert.equal(await field(page).evaluate((el) => el === document.activeElement), true);
      assert.equal(await sendButton(page).textContent(), 'Send 12.40 ZU');
      assert.equal(await sendButton(page).isEnabled(), true);
      assert.equal(await dialog(page).locator('.send-avail .mono').textContent(), '12.4031');
      assert.equal(await dialog(page).locator('.send-to .mono').textContent(), '7df1a0c94e2b…85aa');
    }));

  test('the amount is filtered, and only a sendable amount enables the button', () =>
    withPage(pausedSend, {}, async (page) => {
      /** @type {[string, string, string, boolean][]} */
      const cases = [
        ['1a2, 3.5x', '123.5', 'Send 123.50 ZU', false],
        ['1.2.3', '1.2.3', 'Send ZU', false],
        ['12.4032', '12.4032', 'Send ZU', false],
        ['12.4031', '12.4031', 'Send 12.40 ZU', true],
        ['0.004', '0.004', 'Send 0.00 ZU', true],
        ['0', '0', 'Send ZU', false],
        ['', '', 'Send ZU', false],
      ];
      for (const [typed, kept, label, enabled] of cases) {
        await field(page).fill(typed);
        assert.equal(await field(page).inputValue(), kept, typed);
        if (enabled) assert.equal(await sendButton(page).textContent(), label, typed);
        else assert.match(await sendButton(page).textContent(), /^Send (ZU|\d)/, typed);
        assert.equal(await sendButton(page).isEnabled(), enabled, typed);
      }
      await dialog(page).getByRole('button', { name: 'Max' }).click();
      assert.equal(await field(page).inputValue(), '12.4031');
    }));

  test('a disabled button carries no amount', () =>
    withPage(pausedSend, {}, async (page) => {
      await field(page).fill('99');
      assert.equal(await sendButton(page).textContent(), 'Send ZU');
    }));

  test('while the node earns, the amount opens rounded down to four digits and stays put', async () => {
    const start = Date.now();
    // stopped before the load: a slow load cannot carry the clock past the pause
    const view = await browser.open('/?state=running&modal=send#/earnings', { clock: { time: start, pauseAt: start + 2_000 } });
    try {
      const text = await field(view.page).inputValue();
      assert.match(text, /^\d+\.\d{4}$/);
      assert.equal(await sendButton(view.page).isEnabled(), true);
      const before = await dialog(view.page).locator('.send-avail .mono').textContent();
      await view.page.clock.runFor(10_000);
      const after = await dialog(view.page).locator('.send-avail .mono').textContent();
      assert.ok(Number(after) > Number(before), `${after} should exceed ${before}`);
      assert.equal(await field(view.page).inputValue(), text);
      await dialog(view.page).getByRole('button', { name: 'Max' }).click();
      // "Max" rounds down where the figure beside it rounds to the nearest
      const max = await field(view.page).inputValue();
      assert.match(max, /^\d+\.\d{4}$/);
      assert.ok(Number(max) > Number(text) && Number(after) - Number(max) <= 0.0001 + 1e-9, `${max} against ${after}`);
    } finally {
      await view.close();
    }
  });
});

describe('sending', () => {
  test('the receipt shows what was taken and the page shows what is left', () =>
    withPage(pausedSend, {}, async (page) => {
      await field(page).fill('5');
      await sendButton(page).click();
      assert.equal(await dialog(page).locator('.modal-head .caption').textContent(), 'Sent');
      assert.equal(await dialog(page).locator('.send-done-v').textContent(), '5.0000 ZU');
      assert.equal(await readyToSend(page).textContent(), '7.4031ZU');
      await dialog(page).getByRole('button', { name: 'Done' }).click();
      assert.equal(await dialog(page).count(), 0);
    }));

  test('sending everything empties the balance and disables the header button', () =>
    withPage(pausedSend, {}, async (page) => {
      await sendButton(page).click();
      assert.equal(await dialog(page).locator('.send-done-v').textContent(), '12.4031 ZU');
      await dialog(page).getByRole('button', { name: 'Done' }).click();
      const header = page.getByRole('button', { name: 'Send 0.00 ZU to wallet' });
      assert.equal(await header.isDisabled(), true);
    }));

  test('"See it in Explorer" closes and searches the wallet address', () =>
    withPage(pausedSend, {}, async (page) => {
      await sendButton(page).click();
      await dialog(page).getByRole('button', { name: 'See it in Explorer' }).click();
      assert.equal(await dialog(page).count(), 0);
      assert.equal(decodeURIComponent(await page.evaluate(() => location.hash)), '#/explorer/7df1…85aa');
    }));

  test('opening again starts a fresh form', () =>
    withPage(pausedSend, {}, async (page) => {
      await field(page).fill('2');
      await sendButton(page).click();
      await dialog(page).getByRole('button', { name: 'Done' }).click();
      await page.getByRole('button', { name: 'Send 10.40 ZU to wallet' }).click();
      assert.equal(await field(page).inputValue(), '10.4031');
    }));
});

describe('closing', () => {
  /** @type {[string, (page: import('playwright-core').Page) => Promise<void>][]} */
  const paths = [
    ['the close button', (page) => dialog(page).getByRole('button', { name: 'Close' }).click()],
    ['Cancel', (page) => dialog(page).getByRole('button', { name: 'Cancel' }).click()],
    ['a press on the scrim', (page) => page.mouse.click(20, 780)],
  ];
  for (const [name, close] of paths) {
    test(`${name} closes without sending`, () =>
      withPage(pausedSend, {}, async (page) => {
        await close(page);
        assert.equal(await dialog(page).count(), 0);
        assert.equal(await readyToSend(page).textContent(), '12.4031ZU');
      }));
  }

  // Escape closes it (tests/e2e/keyboard.test.mjs)
  test('presses inside and Enter leave it open and unsent', () =>
    withPage(pausedSend, {}, async (page) => {
      await dialog(page).locator('.send-facts').click();
      await field(page).press('Enter');
      assert.equal(await dialog(page).count(), 1);
      assert.equal(await field(page).isVisible(), true);
      assert.equal(await readyToSend(page).textContent(), '12.4031ZU');
    }));

  test('the send event opens it over any page, and the open flag survives a page change', () =>
    withPage('/?state=paused#/jobs', {}, async (page) => {
      assert.equal(await dialog(page).count(), 0);
      await page.evaluate(() => window.dispatchEvent(new Event('zu-node:send')));
      assert.equal(await field(page).inputValue(), '12.4031');
      await page.evaluate(() => (window.location.hash = '/earnings'));
      await page.locator('.page.earn').waitFor();
      assert.equal(await dialog(page).count(), 1);
    }));
});
