// Starts what the browser tests need, Debian's Chromium and the built interface on a
// free loopback port, and stops both when the tests are done.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';
import { startServer } from '../../tools/serve.mjs';

export const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

/**
 * Registers before/after hooks for the calling test file and returns the live handles.
 * Each `open` gets a fresh context, so local storage never leaks between tests.
 */
export function useBrowser() {
  /** @type {{ browser: import('playwright-core').Browser | null, server: import('node:http').Server | null, url: string }} */
  const env = { browser: null, server: null, url: '' };

  before(async () => {
    const served = await startServer({ root: 'dist', port: 0 });
    env.server = served.server;
    env.url = served.url;
    // playwright gives every launch a fresh, temporary user-data directory
    env.browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: chromiumArgs });
  });

  after(async () => {
    await env.browser?.close();
    await /** @type {Promise<void>} */ (new Promise((resolve) => (env.server ? env.server.close(() => resolve()) : resolve())));
  });

  const api = {
    get url() {
      return env.url;
    },
    /**
     * Opens a path, runs the check, fails on any error the page threw or logged and any
     * request that failed, and always closes.
     * @param {string} path
     * @param {OpenOptions} options
     * @param {(page: import('playwright-core').Page, view: Awaited<ReturnType<typeof api.open>>) => Promise<unknown>} check
     */
    async withPage(path, options, check) {
      const view = await api.open(path, options);
      try {
        await check(view.page, view);
        assert.deepEqual(view.errors, [], 'the page threw, logged an error or lost a request');
      } finally {
        await view.close();
      }
    },
    /**
     * Opens a path in a new context. `shell: true` injects a stand-in for the desktop
     * shell's bridge before the page runs, recording what the page asks of it; `desktop`
     * is what that shell tells the page of its desktop; `userAgent` poses as another browser.
     * @param {string} path
     * @param {OpenOptions} [options]
     */
    async open(
      path,
      { width = 1280, height = 800, shell = false, desktop, userAgent, reducedMotion = 'no-preference', clock } = {},
    ) {
      if (!env.browser) throw new Error('the browser is not started: open pages inside a test');
      const context = await env.browser.newContext({ viewport: { width, height }, reducedMotion, userAgent });
      context.setDefaultTimeout(5000);
      const page = await context.newPage();
      // what went wrong on the page: an error it threw, one it logged (a refused load under
      // the content-security policy is logged so, as is a React warning), a request that failed
      /** @type {Error[]} */
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      page.on('console', (message) => {
        if (message.type() !== 'error') return;
        const { url, lineNumber } = message.location();
        errors.push(new Error(`console error: ${message.text()}${url ? ` (${url}:${lineNumber})` : ''}`));
      });
      page.on('requestfailed', (request) => {
        // a navigation away cuts the requests of the page it leaves short: that is no fault
        if (request.failure()?.errorText === 'net::ERR_ABORTED') return;
        errors.push(new Error(`request failed: ${request.url()}: ${request.failure()?.errorText}`));
      });
      if (shell) await page.addInitScript(fakeShell);
      if (desktop) await page.addInitScript((facts) => (window.__ZU_SHELL_DESKTOP__ = facts), desktop);
      /** @type {number | undefined} */
      let time;
      if (clock) {
        // a time of day is read in the browser's own time zone, on the blank page it opens on
        time = Array.isArray(clock.time)
          ? await page.evaluate((parts) => new Date(.../** @type {[number, number]} */ (parts)).getTime(), clock.time)
          : clock.time;
        await page.clock.install({ time });
        if (clock.pauseAt !== undefined) await page.clock.pauseAt(clock.pauseAt);
      }
      await page.goto(env.url + path);
      await page.locator('#root > *').first().waitFor({ state: 'attached' });
      return { page, context, errors, time, close: () => context.close() };
    },
  };
  return api;
}

/**
 * @typedef {object} OpenOptions
 * @property {number} [width]
 * @property {number} [height]
 * @property {boolean} [shell]
 * @property {Record<string, unknown>} [desktop] what the stand-in shell tells the page of its desktop
 * @property {string} [userAgent]
 * @property {'reduce' | 'no-preference'} [reducedMotion]
 * @property {{ time: number | number[], pauseAt?: number }} [clock] the page's clock, installed
 *   before the page loads: it starts at `time` (an instant, or [year, month, day, hour…] in the
 *   browser's time zone) and follows the real one, or stands still from `pauseAt` on
 *   but for the test's own `runFor` and `fastForward`
 */

/** Where the page keeps the node's record in local storage. */
export const storageKey = 'zu-node-prototype:v1';

/**
 * The record the page keeps in local storage, parsed, once it keeps one: a page writes its
 * record as the store loads, before it renders, and at every change.
 * @param {import('playwright-core').Page} page
 */
export async function stored(page) {
  await page.waitForFunction((key) => localStorage.getItem(key) !== null, storageKey);
  return peekStored(page);
}

/**
 * The record in local storage as it is now, parsed; null where there is none (inside the
 * stand-in shell, say, which keeps the record itself).
 * @param {import('playwright-core').Page} page
 */
export const peekStored = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), storageKey);

/**
 * Lays `patch` over the record the page keeps, field by field at the top, as the next
 * load will find it.
 * @param {import('playwright-core').Page} page
 * @param {Record<string, unknown>} patch
 */
export async function layOver(page, patch) {
  const record = { ...(await stored(page)), ...patch };
  const text = JSON.stringify(record);
  await page.evaluate(([key, value]) => localStorage.setItem(key, value), /** @type {[string, string]} */ ([storageKey, text]));
  return record;
}

/**
 * Opens `from` (a page in a sample state), lays `patch` over the record it keeps, then loads
 * `path` on that record the way a later visit would, runs the check and always closes.
 * @param {ReturnType<typeof useBrowser>} browser
 * @param {string} from
 * @param {Record<string, unknown>} patch
 * @param {string} path
 * @param {OpenOptions} options
 * @param {(page: import('playwright-core').Page, view: Awaited<ReturnType<ReturnType<typeof useBrowser>['open']>>) => Promise<unknown>} check
 */
export function withRecord(browser, from, patch, path, options, check) {
  return browser.withPage(from, options, async (page, view) => {
    await layOver(page, patch);
    await page.goto(browser.url + path);
    await page.locator('#root > *').first().waitFor({ state: 'attached' });
    await check(page, view);
  });
}

/** Runs in the page: a shell bridge that records calls and lets a test deliver events. */
function fakeShell() {
  const handlers = new Map();
  let nextId = 1;
  const calls = [];
  window.__shellCalls = calls;
  window.__deliver = (event, payload) => {
    for (const handler of handlers.get(event)?.values() ?? []) handler(payload);
  };
  window.__ZU_SHELL__ = {
    invoke: async (command, args) => {
      calls.push({ op: 'invoke', command, args });
      return null;
    },
    listen: async (event, handler) => {
      const id = nextId++;
      if (!handlers.has(event)) handlers.set(event, new Map());
      handlers.get(event).set(id, handler);
      return id;
    },
    unlisten: async (event, id) => void handlers.get(event)?.delete(id),
    emit: async (event, payload) => {
      calls.push({ op: 'emit', event });
      window.__deliver(event, payload);
    },
    openUrl: async (url) => void calls.push({ op: 'openUrl', url }),
  };
}

/** The commands a page has invoked on the stand-in shell. */
export async function invoked(page, command) {
  const calls = await page.evaluate(() => window.__shellCalls);
  return calls.filter((c) => c.op === 'invoke' && (!command || c.command === command));
}
