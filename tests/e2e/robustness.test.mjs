// Bad data must never break the interface: unreadable or ill-shaped stored records and
// malformed state messages leave every view rendering, fall back to the defaults field
// by field, and never overwrite a good record.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { storageKey, useBrowser } from './harness.mjs';

const browser = useBrowser();

const defaultPolicy = {
  contracts: true,
  images: true,
  rental: false,
  reach: { none: true, gateway: true, verified: true },
  cpu: 8,
  memory: 16,
  disk: 250,
  bandwidth: 100,
  gpu: 'none',
  hours: 'always',
  minPay: 0.0005,
};
const defaultPrefs = {
  startAtLogin: true,
  keepRunningWhenClosed: true,
  autoUpdate: true,
  channel: 'stable',
  logLevel: 'info',
  keepLogsDays: 14,
  autoSend: false,
  autoSendAt: 25,
  notifyEarnings: false,
  syncOnly: false,
};

/** A good record that differs from the defaults in every field a test looks at. */
const good = {
  phase: 'stopped',
  since: 1_790_000_000_000,
  progress: 1,
  update: true,
  network: 'sim',
  walletConnected: true,
  earnBase: 5.5,
  earnAt: 1_790_000_000_000,
  availBase: 7.25,
  sent: { amount: 1.5, at: 1_790_000_000_000 },
  policy: { ...defaultPolicy, cpu: 4, images: false, reach: { none: true, gateway: false, verified: true } },
  prefs: { ...defaultPrefs, logLevel: 'debug', keepLogsDays: 30 },
  pausedUntil: null,
  mcp: true,
};

const main = [
  ['overview', '.page.ov'],
  ['jobs', '.page.jobs'],
  ['earnings', '.page.earn'],
  ['explorer', '.page.ex'],
  ['playground', '.page.pg'],
  ['agents', '.page.ag'],
  ['logs', '.page.logs'],
  ['settings', '.page.settings-page'],
];

const nested = (depth) => {
  /** @type {object} */
  let value = { leaf: true };
  for (let i = 0; i < depth; i++) value = { inner: value };
  return value;
};

const json = (value) => JSON.stringify(value);

/** Opens a path, then loads it again with `stored` in local storage before any script of a page runs. */
async function openWith(stored, path, options = {}) {
  const view = await browser.open(path, options);
  await view.context.addInitScript(
    ([key, text]) => {
      try {
        window.localStorage.setItem(key, text);
      } catch {
        // a record too big to store: the page finds none
      }
    },
    [storageKey, stored],
  );
  await view.page.reload();
  await view.page.locator('#root > *').first().waitFor({ state: 'attached' });
  return view;
}

/**
 * The record the page last saved, parsed here: a deeply nested one cannot cross as a value.
 * Inside a shell (the stand-in) the page hands it to the shell to keep; elsewhere it is in
 * local storage.
 */
const storedRecord = async (page) =>
  JSON.parse(
    await page.evaluate((key) => {
      const kept = (window.__shellCalls ?? []).filter((c) => c.op === 'invoke' && c.command === 'store_state');
      return kept.length > 0 ? kept[kept.length - 1]?.args?.text : (window.localStorage.getItem(key) ?? 'null');
    }, storageKey),
  );

/** Walks every main page by its hash, then the popover and the demo, failing on any throw. */
async function visitAll(page, errors) {
  for (const [name, block] of main) {
    await page.evaluate((hash) => (window.location.hash = hash), `#/${name}`);
    await page.locator(block).waitFor({ state: 'attached' });
    assert.equal(await page.locator('.xw-bar').count(), 1, `${name}: the top bar`);
    assert.deepEqual(errors, [], `${name} threw`);
  }
  await page.goto(browser.url + '/compact/');
  await page.locator('.cx').waitFor({ state: 'attached' });
  assert.deepEqual(errors, [], 'the popover threw');
  await page.goto(browser.url + '/demo?open=window');
  await page.locator('.dm').waitFor({ state: 'attached' });
  await page.frameLocator('.dm-compact').locator('.cx').waitFor({ state: 'attached' });
  await page.frameLocator('.dm-expanded').locator('.xw .page.ov').waitFor({ state: 'attached' });
  assert.deepEqual(errors, [], 'the demo threw');
}

describe('stored records', () => {
  // one page walks all the cases in turn; each case writes its record before the page loads
  let view;
  before(async () => (view = await browser.open('/compact/')));
  after(() => view?.close());
  const seed = (text) =>
    view.page.evaluate(
      ([key, value]) => {
        try {
          window.localStorage.setItem(key, value);
        } catch {
          window.localStorage.removeItem(key); // too big to store: the page finds none
        }
      },
      [storageKey, text],
    );

  const defaults = (record) => {
    assert.equal(record.phase, 'running');
    assert.equal(record.network, 'testnet');
    assert.deepEqual(record.policy, defaultPolicy);
    assert.deepEqual(record.prefs, defaultPrefs);
    assert.equal(record.sent, null);
  };
  const keepsGood = (record, except = []) => {
    for (const key of ['phase', 'network', 'earnBase', 'availBase', 'sent', 'mcp', 'walletConnected']) {
      if (!except.includes(key)) assert.deepEqual(record[key], good[key], key);
    }
  };

  const defaultPolicyKept = (record) => {
    keepsGood(record);
    assert.deepEqual(record.policy, defaultPolicy);
  };

  // [case, stored text, what the completed record must hold]
  const cases = [
    ['cut off', json(good).slice(0, 40), defaults],
    ['a lone brace', '{', defaults],
    ['empty', '', defaults],
    ['null', 'null', defaults],
    ['a list', '[]', defaults],
    ['a number', '42', defaults],
    ['a text', '"running"', defaults],
    [
      'wrongly typed at the top',
      json({ ...good, phase: 'bogus', since: 'yesterday', progress: 'half', earnAt: null, network: 7, mcp: 'yes' }),
      (record) => {
        keepsGood(record, ['phase', 'network', 'mcp']);
        assert.equal(record.phase, 'running');
        assert.equal(record.network, 'testnet');
        assert.equal(record.mcp, false);
        assert.equal(typeof record.since, 'number');
        assert.equal(record.progress, 1);
        assert.equal(typeof record.earnAt, 'number');
      },
    ],
    ['a null policy', json({ ...good, policy: null }), defaultPolicyKept],
    ['a policy list', json({ ...good, policy: [1] }), defaultPolicyKept],
    [
      'bad policy fields',
      json({ ...good, policy: { ...good.policy, cpu: 'lots', reach: 'all', hours: 3, minPay: 'NaN', gpu: null } }),
      (record) => {
        keepsGood(record);
        assert.deepEqual(record.policy, { ...defaultPolicy, cpu: 8, images: false });
      },
    ],
    [
      'a partial policy and reach',
      json({ ...good, policy: { cpu: 2, reach: { gateway: false, verified: 'no' } } }),
      (record) => {
        keepsGood(record);
        const reach = { none: true, gateway: false, verified: true };
        assert.deepEqual(record.policy, { ...defaultPolicy, cpu: 2, reach });
      },
    ],
    [
      'bad prefs fields',
      json({
        ...good,
        prefs: { ...good.prefs, keepLogsDays: 'NaN', autoSendAt: '25', channel: 'nightly', syncOnly: 1 },
      }),
      (record) => {
        keepsGood(record);
        assert.deepEqual(record.prefs, { ...defaultPrefs, logLevel: 'debug' });
      },
    ],
    [
      'out-of-range numbers',
      json({
        ...good,
        prefs: { ...good.prefs, keepLogsDays: -5, autoSendAt: 1e308 },
        policy: { ...good.policy, cpu: 1e308 },
      }),
      (record) => keepsGood(record),
    ],
    [
      'an unreadable transfer',
      json({ ...good, sent: { amount: 'x' } }),
      (record) => (keepsGood(record, ['sent']), assert.equal(record.sent, null)),
    ],
    [
      'a 4 MB field',
      json({ ...good, notes: 'x'.repeat(4_000_000), network: 'n'.repeat(100_000) }),
      (record) => {
        keepsGood(record, ['network']);
        assert.equal(record.network, 'testnet');
      },
    ],
    [
      'deep nesting',
      json({ ...good, extra: nested(2000), policy: { ...good.policy, reach: nested(2000) } }),
      (record) => {
        keepsGood(record);
        assert.deepEqual(record.policy.reach, defaultPolicy.reach);
      },
    ],
    [
      '__proto__ keys',
      '{"__proto__":{"phase":"offline","polluted":true},"phase":"stopped","policy":{"__proto__":{"cpu":99},"cpu":3}}',
      (record) => {
        assert.equal(record.phase, 'stopped');
        assert.equal(record.policy.cpu, 3);
        assert.equal(record.polluted, undefined);
      },
    ],
  ];

  for (const [name, text, check] of /** @type {[string, string, (record: any) => void][]} */ (cases)) {
    test(`a record that is ${name}: every view renders, bad fields fall back`, async () => {
      const { page, errors } = view;
      errors.length = 0;
      await seed(text);
      await page.goto(browser.url + '/#/overview');
      await page.locator('.xw-bar').waitFor({ state: 'attached' });
      const updateShown = (await page.locator('.xw-update').count()) > 0;
      await visitAll(page, errors);
      // loading alone writes nothing back
      const seeded = await page.evaluate((key) => window.localStorage.getItem(key), storageKey);
      assert.equal(seeded === null || seeded === text, true, 'the stored text was rewritten');
      // a load that changes the record (a commit that changes nothing writes nothing) stores
      // the completed record; the page around it still renders
      await page.goto(browser.url + `/?update=${updateShown ? 0 : 1}#/settings`);
      await page.locator('.page.settings-page').waitFor({ state: 'attached' });
      const record = await storedRecord(page);
      assert.equal(record.update, !updateShown);
      check(record);
      assert.equal(await page.evaluate(() => /** @type {any} */ ({}).polluted ?? /** @type {any} */ (Object.prototype).phase), undefined);
      assert.deepEqual(errors, [], 'the committing load threw');
    });
  }
});

describe('state messages', () => {
  /** Registers a listener of our own on the stand-in shell, collecting what the store sends. */
  const collect = (page) =>
    page.evaluate(() => {
      window.__sent = [];
      const shell = window.__ZU_SHELL__;
      if (!shell) throw new Error('no shell to listen on');
      return shell.listen('zu-node:state', (payload) => window.__sent.push(/** @type {Window['__sent'][number]} */ (payload)));
    });
  /** Makes the store commit once (the tray's update toggle) and returns what it saved. */
  const commitOnce = async (page) => {
    const before = await page.evaluate(() => window.__sent.length);
    await page.evaluate(() => window.__deliver('zu-node:sample-state', 'update'));
    await page.waitForFunction((n) => window.__sent.length > n, before);
    return storedRecord(page);
  };
  const instanceOf = (page) => page.evaluate(() => window.__sent.at(-1)?.from);

  // [case, payload or a function of the page's own instance id]
  const ignored = [
    ['null', null],
    ['a text', 'running'],
    ['a number', 42],
    ['a list', [good]],
    ['no sender', { model: { ...good, phase: 'offline' } }],
    ['a numeric sender', { from: 7, model: { ...good, phase: 'offline' } }],
    ['no model', { from: 'other' }],
    ['a null model', { from: 'other', model: null }],
    ['a text model', { from: 'other', model: 'offline' }],
    ['a list model', { from: 'other', model: [good] }],
    ['a huge text model', { from: 'other', model: 'x'.repeat(4_000_000) }],
    ['its own sender', (me) => ({ from: me, model: { ...good, phase: 'offline' } })],
  ];

  test('malformed messages from the shell leave a good record alone', async () => {
    const { page, context, errors } = await openWith(json(good), '/#/settings', { shell: true });
    try {
      await collect(page);
      const first = await commitOnce(page);
      assert.deepEqual(first, { ...good, update: false });
      const me = await instanceOf(page);
      for (const [name, payload] of ignored) {
        const sent = typeof payload === 'function' ? payload(me) : payload;
        await page.evaluate((p) => window.__deliver('zu-node:state', p), sent);
        assert.deepEqual(errors, [], `${name} threw`);
      }
      // nothing replaced the record: the next commit saves the good one, only the toggle changed
      assert.deepEqual(await commitOnce(page), good);
      await visitAll(page, errors);
    } finally {
      await context.close();
    }
  });

  // [case, model received from the other window, what the store then holds]
  const accepted = [
    [
      'wrongly typed fields',
      { ...good, phase: 'offline', since: 'yesterday', network: null, sent: { amount: 'x' }, mcp: 'on' },
      (record) => {
        assert.equal(record.phase, 'offline');
        assert.equal(typeof record.since, 'number');
        assert.equal(record.network, 'testnet');
        assert.equal(record.sent, null);
        assert.equal(record.mcp, false);
        assert.equal(record.earnBase, good.earnBase);
      },
    ],
    [
      'a bad policy and prefs',
      {
        ...good,
        phase: 'paused',
        policy: { cpu: 'lots', reach: 'all', memory: 8 },
        prefs: { keepLogsDays: 'NaN', autoSendAt: null },
      },
      (record) => {
        assert.equal(record.phase, 'paused');
        assert.deepEqual(record.policy, { ...defaultPolicy, memory: 8 });
        assert.deepEqual(record.prefs, defaultPrefs);
      },
    ],
    [
      'a huge extra field',
      { ...good, phase: 'offline', notes: 'x'.repeat(4_000_000) },
      (record) => {
        assert.equal(record.phase, 'offline');
        assert.deepEqual(record.policy, good.policy);
      },
    ],
    [
      'missing fields',
      { phase: 'diskfull' },
      (record) => (assert.equal(record.phase, 'diskfull'), assert.deepEqual(record.policy, defaultPolicy)),
    ],
  ];

  for (const [name, model, check] of /** @type {[string, unknown, (record: any) => void][]} */ (accepted)) {
    test(`a record with ${name} from the other window is completed and every view renders`, async () => {
      const { page, context, errors } = await openWith(json(good), '/#/settings', { shell: true });
      try {
        await collect(page);
        await page.evaluate((m) => window.__deliver('zu-node:state', { from: 'other', model: m }), model);
        // received, not saved: the stored record is the good one until the store commits
        assert.deepEqual(await storedRecord(page), good);
        for (const [page_, block] of main) {
          await page.evaluate((hash) => (window.location.hash = hash), `#/${page_}`);
          await page.locator(block).waitFor({ state: 'attached' });
        }
        assert.deepEqual(errors, [], 'a view threw');
        check(await commitOnce(page));
      } finally {
        await context.close();
      }
    });
  }

  test('storage events with bad values change nothing; a good one from another tab is taken', async () => {
    const { page, context, errors } = await openWith(json(good), '/#/settings', { shell: true });
    try {
      await collect(page);
      const bad = ['{', '', 'null', '[]', '42', '"offline"', 'x'.repeat(4_000_000)];
      for (const value of bad) {
        await page.evaluate(
          ([key, newValue]) => window.dispatchEvent(new StorageEvent('storage', { key, newValue })),
          [storageKey, value],
        );
      }
      await page.evaluate(() =>
        window.dispatchEvent(new StorageEvent('storage', { key: 'other', newValue: '{"phase":"offline"}' })),
      );
      assert.deepEqual(await commitOnce(page), { ...good, update: false });
      assert.deepEqual(errors, []);

      // a real write from a second tab of the same origin, with a bad policy inside
      const other = await context.newPage();
      await other.goto(browser.url + '/compact/');
      await other.evaluate(
        ([key, text]) => window.localStorage.setItem(key, text),
        [storageKey, json({ ...good, phase: 'offline', policy: { cpu: 'lots', disk: 300 } })],
      );
      await page.locator('.xw[data-phase="offline"]').waitFor({ state: 'attached' });
      for (const [name, block] of main) {
        await page.evaluate((hash) => (window.location.hash = hash), `#/${name}`);
        await page.locator(block).waitFor({ state: 'attached' });
      }
      assert.deepEqual(errors, [], 'a view threw');
      assert.deepEqual((await commitOnce(page)).policy, { ...defaultPolicy, disk: 300 });
    } finally {
      await context.close();
    }
  });
});
