import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useBrowser } from './harness.mjs';

const browser = useBrowser();

/** Opens the Agents page with the given URL parameters and runs the check on it. */
const withAgents = (query, check, options = {}) =>
  browser.withPage(`/?${query}#/agents`, options, async (page, view) => {
    await page.locator('.page.ag').waitFor();
    await check(page, view);
  });

const text = (locator) => locator.evaluate((el) => el.textContent);
const row = (page, id) => page.locator(`.ag-clients tr[data-client="${id}"]`);
const squareTone = (locator) => locator.locator('.sq').first().evaluate((el) => el.getAttribute('data-tone'));

/** What the user sees of the server's state, the endpoint card and the clients' presence. */
async function readState(page) {
  const card = page.locator('.ag-endpoint');
  return {
    word: await text(page.locator('.ag-state')),
    switchOn: await page.getByRole('switch', { name: 'Local MCP server' }).getAttribute('aria-checked'),
    tagTone: await page.locator('.ph .tag').getAttribute('data-tone'),
    dimmed: await card.evaluate((el) => el.hasAttribute('data-off') && getComputedStyle(el).opacity === '0.6'),
    right: (await text(card.locator('.cap-row .caption').last())).trim(),
    reach: await text(card.locator('.ag-facts .caption').first()),
    squares: {
      'claude-code': await squareTone(row(page, 'claude-code')),
      codex: await squareTone(row(page, 'codex')),
      cursor: await squareTone(row(page, 'cursor')),
    },
    seen: {
      'claude-code': await text(row(page, 'claude-code').locator('.ag-seen')),
      cursor: await text(row(page, 'cursor').locator('.ag-seen')),
    },
  };
}

describe('the server state from the switch and the phase', () => {
  test('switch off: idle, "Off", dimmed, nothing listening, Claude Code seen earlier', () =>
    withAgents('state=running&mcp=0', async (page) => {
      assert.deepEqual(await readState(page), {
        word: 'Off',
        switchOn: 'false',
        tagTone: 'idle',
        dimmed: true,
        right: 'not serving',
        reach: 'Off · nothing is listening until you switch it on',
        squares: { 'claude-code': 'idle', codex: 'idle', cursor: 'idle' },
        seen: { 'claude-code': 'earlier', cursor: 'Yesterday' },
      });
    }));

  for (const phase of ['paused', 'stopped']) {
    test(`switch on, node ${phase}: waiting, still dimmed, but loopback only`, () =>
      withAgents(`state=${phase}&mcp=1`, async (page) => {
        assert.deepEqual(await readState(page), {
          word: 'Waiting for node',
          switchOn: 'true',
          tagTone: 'idle',
          dimmed: true,
          right: 'not serving',
          reach: '127.0.0.1 only · not reachable from your network',
          squares: { 'claude-code': 'idle', codex: 'idle', cursor: 'idle' },
          seen: { 'claude-code': 'earlier', cursor: 'Yesterday' },
        });
      }));
  }

  test('switch on, node running: serving, two connected, their squares lit', () =>
    withAgents('state=running&mcp=1', async (page) => {
      assert.deepEqual(await readState(page), {
        word: 'Serving',
        switchOn: 'true',
        tagTone: null,
        dimmed: false,
        right: '2 connected',
        reach: '127.0.0.1 only · not reachable from your network',
        squares: { 'claude-code': null, codex: null, cursor: 'idle' },
        seen: { 'claude-code': 'now', cursor: 'Yesterday' },
      });
      assert.equal(await page.locator('.ag-endpoint').getAttribute('data-off'), null);
    }));

  test('the switch turns the server off and on again, and the choice outlives a reload', () =>
    withAgents('state=running&mcp=1', async (page) => {
      const toggle = page.getByRole('switch', { name: 'Local MCP server' });
      await toggle.click();
      assert.equal(await text(page.locator('.ag-state')), 'Off');
      assert.equal(await toggle.getAttribute('aria-checked'), 'false');
      await page.goto(page.url().replace(/\?[^#]*/, ''));
      await page.locator('.page.ag').waitFor();
      assert.equal(await text(page.locator('.ag-state')), 'Off');
      await page.getByRole('switch', { name: 'Local MCP server' }).click();
      assert.equal(await text(page.locator('.ag-state')), 'Serving');
    }));
});

describe('the endpoint card', () => {
  test('URL, facts, the simulation note and the nine tools in order', () =>
    withAgents('state=running&mcp=1', async (page) => {
      assert.equal(await text(page.locator('.ag-url .ag-url-text')), 'http://127.0.0.1:7457/mcp');
      assert.deepEqual(await page.locator('.ag-facts .caption').allTextContents(), [
        '127.0.0.1 only · not reachable from your network',
        'Streamable HTTP · 9 tools',
      ]);
      assert.equal(
        await text(page.locator('.ag-sim')),
        'Simulation · this switch changes the display only, no server is started',
      );
      assert.deepEqual(await page.locator('.ag-tools .chip').allTextContents(), [
        'zu_whoami',
        'zu_balance',
        'zu_history',
        'zu_send',
        'zu_request_payment',
        'zu_verify_payment',
        'zu_block',
        'zu_networks',
        'zu_playground_run',
      ]);
    }));
});

describe('setup', () => {
  test('four tabs, each with its bar label and snippet; Claude Desktop reads mcp-remote', () =>
    withAgents('state=running&mcp=1', async (page) => {
      const tabs = page.locator('.ag-tabs [role="tab"]');
      assert.deepEqual(await tabs.allTextContents(), ['Claude Code', 'Codex', 'Cursor', 'Claude Desktop']);
      assert.equal(await page.locator('[role="tab"][aria-selected="true"]').textContent(), 'Claude Code');
      const label = page.locator('.ag-snippet .ag-bar-label');
      const body = page.locator('.ag-snippet .term-body');
      const how = page.locator('.ag-setup > .cap-row .caption').last();
      assert.equal(await text(label), 'terminal');
      assert.equal(await text(body), '$ claude mcp add --transport http zu http://127.0.0.1:7457/mcp');
      assert.equal(await text(how), 'Run in a terminal');

      await page.getByRole('tab', { name: 'Codex' }).click();
      assert.equal(await text(label), '~/.codex/config.toml');
      assert.equal(await text(body), '[mcp_servers.zu]\nurl = "http://127.0.0.1:7457/mcp"');

      await page.getByRole('tab', { name: 'Cursor' }).click();
      assert.equal(await text(label), '~/.cursor/mcp.json');
      assert.equal(
        await text(body),
        '{\n  "mcpServers": {\n    "zu": { "url": "http://127.0.0.1:7457/mcp" }\n  }\n}',
      );

      await page.getByRole('tab', { name: 'Claude Desktop' }).click();
      assert.equal(await page.getByRole('tab', { name: 'Claude Desktop' }).getAttribute('aria-selected'), 'true');
      assert.equal(await page.getByRole('tab', { name: 'Claude Code' }).getAttribute('aria-selected'), 'false');
      assert.equal(await text(label), 'mcp-remote');
      assert.equal(await label.evaluate((el) => el.innerText), 'MCP-REMOTE');
      assert.equal(await text(how), 'Add to claude_desktop_config.json (via npx mcp-remote)');
      assert.equal(
        await text(body),
        '{\n  "mcpServers": {\n    "zu": {\n      "command": "npx",\n      "args": ["mcp-remote", "http://127.0.0.1:7457/mcp"]\n    }\n  }\n}',
      );
    }));

  test('one "Copied" at a time: copying the snippet ends the URL\'s, and both end after 1.4 s', async () => {
    // the clock stands still but for the test's own steps: a busy machine's real time
    // must not end a "Copied" early
    const start = Date.UTC(2026, 9, 14, 9, 30);
    const view = await browser.open('/?state=running&mcp=1#/agents', { clock: { time: start, pauseAt: start + 1000 } });
    try {
      const { page } = view;
      await page.locator('.page.ag').waitFor();
      const urlButton = page.locator('.ag-url button');
      const snippetButton = page.locator('.ag-snippet .term-bar button');
      const copiedCount = () => page.getByText('Copied', { exact: true }).count();

      assert.equal((await urlButton.textContent()).trim(), 'Copy');
      await urlButton.click();
      assert.equal((await urlButton.textContent()).trim(), 'Copied');
      assert.equal(await urlButton.locator('svg.orange').count(), 1);
      assert.equal(await copiedCount(), 1);

      await page.clock.runFor(500);
      await snippetButton.click();
      assert.equal((await snippetButton.textContent()).trim(), 'Copied');
      assert.equal((await urlButton.textContent()).trim(), 'Copy');
      assert.equal(await copiedCount(), 1);

      await page.clock.runFor(1_300);
      assert.equal((await snippetButton.textContent()).trim(), 'Copied');
      await page.clock.runFor(200);
      assert.equal((await snippetButton.textContent()).trim(), 'Copy');
      assert.equal(await copiedCount(), 0);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

describe('clients and calls', () => {
  test('allowances and spent bars: 1.242 / 5 a quarter full, 0.310 / 1 at 31 %, none for Cursor', () =>
    withAgents('state=running&mcp=1', async (page) => {
      assert.deepEqual(await page.locator('.ag-clients th').allTextContents(), [
        'Agent',
        'Allowed by your VA Zevoru',
        'Spent today',
        'Calls',
        'Last seen',
      ]);
      const spent = async (id) => {
        const cell = row(page, id).locator('.ag-spent');
        const bar = cell.locator('.bar');
        return {
          text: (await text(cell)).trim(),
          fill:
            (await bar.count()) === 0
              ? null
              : await bar.evaluate((el) => el.firstElementChild.getBoundingClientRect().width / el.clientWidth),
          width: (await bar.count()) === 0 ? null : await bar.evaluate((el) => [el.clientWidth, el.clientHeight]),
        };
      };
      const claude = await spent('claude-code');
      assert.equal(claude.text, '1.242 / 5');
      assert.deepEqual(claude.width, [96, 3]);
      assert.ok(Math.abs(claude.fill - 0.2484) < 0.01, `Claude Code's bar is ${claude.fill} full`);
      const codex = await spent('codex');
      assert.equal(codex.text, '0.310 / 1');
      assert.ok(Math.abs(codex.fill - 0.31) < 0.01, `Codex's bar is ${codex.fill} full`);
      assert.deepEqual(await spent('cursor'), { text: '—', fill: null, width: null });

      assert.deepEqual(await row(page, 'cursor').locator('td').allTextContents(), [
        'Cursor',
        'Read onlybalances, history, blocks',
        '—',
        '12',
        'Yesterday',
      ]);
      assert.equal(
        await text(row(page, 'claude-code').locator('.ag-grant')),
        'Allowance0.50 ZU per payment · 5 ZU a day · any payee · until 31 Oct',
      );
    }));

  test('"Manage in VA Zevoru" asks the shell to open the wallet application', () =>
    withAgents(
      'state=running&mcp=1',
      async (page) => {
        await page.getByRole('button', { name: 'Manage in VA Zevoru' }).click();
        const calls = await page.evaluate(() => window.__shellCalls.filter((call) => call.op === 'openUrl'));
        assert.equal(calls.length, 1);
        assert.match(calls[0].url, /^https?:\/\//);
      },
      { shell: true },
    ));

  test('recent calls in sample order with their outcome words', () =>
    withAgents('state=running&mcp=1', async (page) => {
      const lines = await page.locator('.ag-call-list > li').evaluateAll((items) =>
        items.map((li) => ({
          tone: li.querySelector('.sq').getAttribute('data-tone'),
          tool: li.querySelector('.ag-call-tool').textContent,
          result: li.querySelector('.ag-call-result').getAttribute('data-r'),
          word: li.querySelector('.ag-call-result').textContent,
          color: getComputedStyle(li.querySelector('.ag-call-result')).color,
          when: li.querySelector('.ag-call-when').textContent,
        })),
      );
      assert.equal(lines.length, 7);
      assert.deepEqual(
        lines.map((line) => [line.tone, line.tool, line.result, line.word, line.when]),
        [
          [null, 'zu_send', 'ok', 'ok', '4 s ago'],
          [null, 'zu_balance', 'ok', 'ok', '9 s ago'],
          [null, 'zu_send', 'ok', 'ok', '2 min ago'],
          ['bad', 'zu_send', 'denied', 'denied', '3 min ago'],
          ['warn', 'zu_send', 'approval', 'asked you', '11 min ago'],
          [null, 'zu_history', 'ok', 'ok', '12 min ago'],
          [null, 'zu_block', 'ok', 'ok', 'Yesterday'],
        ],
      );
      assert.equal(lines[0].color, 'rgb(255, 105, 0)');
      assert.equal(lines[3].color, 'rgb(255, 90, 79)');
      assert.equal(lines[4].color, 'rgb(255, 178, 122)');
    }));
});
