import { describe, expect, test } from 'vitest';
import { blocks, generateBlocks, lcg } from '../../ui/core/blocks';
import { sample } from '../../ui/core/sample';

describe('explorer block generator', () => {
  const chain = blocks(420);

  test('seed 19 opens with the known blocks', () => {
    expect(chain[0]).toMatchObject({
      type: 'receive',
      amount: 0.6979,
      account: '7df1…85aa',
      counterpart: '31aa…9c04',
      height: 7944,
      age: '0.2s',
    });
    expect(chain[0]!.hash.startsWith('d802a6b2')).toBe(true);
    expect(chain[1]).toMatchObject({ type: 'receive', amount: 19.0498, account: 'e08d…6b2f', counterpart: '7df1…85aa', height: 207 });
    // a change draws nothing for its amount; getting that wrong shifts everything after it
    expect(chain[3]).toMatchObject({ type: 'change', amount: 0, account: '7df1…85aa', height: 203, age: '5s' });
  });

  test('seed 19 gives the known mix of types and ages', () => {
    const counts = Object.fromEntries(['receive', 'send', 'open', 'change'].map((t) => [t, chain.filter((b) => b.type === t).length]));
    expect(counts).toEqual({ receive: 154, send: 128, open: 72, change: 66 });
    expect(chain.map((b) => b.age).slice(0, 4)).toEqual(['0.2s', '0.5s', '0.8s', '5s']);
    expect(chain[19]!.age).toBe('32s');
    expect(chain[20]!.age).toBe('1m');
    expect(chain[24]!.age).toBe('2m');
    expect(chain[419]!.age).toBe('34m');
  });

  test('every block is well formed', () => {
    for (const block of chain) {
      expect(block.hash).toMatch(/^[0-9a-f]{64}$/);
      expect(block.counterpart).not.toBe(block.account);
      expect(block.height).toBeGreaterThanOrEqual(40);
      expect(block.height).toBeLessThanOrEqual(9039);
      expect(Math.round(block.amount * 10000) / 10000).toBe(block.amount);
      if (block.type === 'change') expect(block.amount).toBe(0);
    }
  });

  test('is the same on every call and depends on the seed', () => {
    expect(blocks(420)).toEqual(chain);
    expect(sample.blocks(5)).toEqual(chain.slice(0, 5));
    expect(generateBlocks(5)).toEqual(generateBlocks(5, 7));
    expect(generateBlocks(5)).not.toEqual(chain.slice(0, 5));
  });

  test('the sequence stays exact past 2^53 products', () => {
    const draw = lcg(4294967295);
    // (2^32 - 1) * 1664525 + 1013904223 mod 2^32, computed with big integers
    const expected = Number((4294967295n * 1664525n + 1013904223n) % 4294967296n) / 4294967296;
    expect(draw()).toBe(expected);
  });
});

describe('sample set', () => {
  test('the agent-server snippets are the exact texts', () => {
    const url = 'http://127.0.0.1:7457/mcp';
    expect(sample.mcp.url).toBe(url);
    const byId = Object.fromEntries(sample.mcpSetup.map((s) => [s.id, s.snippet]));
    expect(byId['claude-code']).toBe(`claude mcp add --transport http zu ${url}`);
    expect(byId['codex']).toBe(`[mcp_servers.zu]\nurl = "${url}"`);
    expect(byId['cursor']).toBe(`{\n  "mcpServers": {\n    "zu": { "url": "${url}" }\n  }\n}`);
    expect(byId['claude-desktop']).toBe(
      `{\n  "mcpServers": {\n    "zu": {\n      "command": "npx",\n      "args": ["mcp-remote", "${url}"]\n    }\n  }\n}`,
    );
  });

  test('scenario agents are labelled by their ids and steps name known agents', () => {
    for (const scenario of sample.scenarios) {
      const ids = new Set(scenario.agents.map((a) => a.id));
      for (const a of scenario.agents) expect(a.label).toBe(a.id);
      for (const s of scenario.steps) {
        expect(ids.has(s.from) && ids.has(s.to)).toBe(true);
        expect(s.amount === undefined).toBe(s.status !== 'send');
      }
    }
    expect(sample.scenarios.map((s) => s.steps.length)).toEqual([7, 5, 5, 3, 4]);
  });
});
