import { describe, expect, test } from 'vitest';
import { defaultModel, phases, type Phase } from '../../ui/core/model';
import { nodeFacts } from '../../ui/core/node-view';
import { sample, type McpClient } from '../../ui/core/sample';
import {
  barLabel,
  callTones,
  clientTone,
  connectedCaption,
  grantChip,
  grantText,
  lastSeenText,
  reachCaption,
  resultWords,
  serverState,
  spentCell,
  stateWords,
  transportCaption,
} from '../../ui/pages/agents-derive';

const client = (id: string): McpClient => {
  const found = sample.mcpClients.find((item) => item.id === id);
  if (!found) throw new Error(`no sample client ${id}`);
  return found;
};

describe('the server state', () => {
  const down: Phase[] = ['paused', 'stopped'];
  const server = (mcp: boolean, phase: Phase) => {
    const facts = nodeFacts({ ...defaultModel(0), mcp, phase });
    return { state: serverState(mcp, facts.serving), connected: facts.agentsConnected };
  };

  test.each(phases.map((phase) => [phase, !down.includes(phase)] as const))('%s: node up %s', (phase, up) => {
    expect(server(true, phase).state).toBe(up ? 'serving' : 'waiting');
    expect(server(false, phase).state).toBe('off');
  });

  test.each([
    ['serving', 'Serving'],
    ['waiting', 'Waiting for node'],
    ['off', 'Off'],
  ] as const)('%s reads "%s"', (state, word) => {
    expect(stateWords[state]).toBe(word);
  });

  test.each([
    [true, 'running', 2, '2 connected', '127.0.0.1 only · not reachable from your network'],
    [true, 'paused', 0, 'not serving', '127.0.0.1 only · not reachable from your network'],
    [true, 'stopped', 0, 'not serving', '127.0.0.1 only · not reachable from your network'],
    [false, 'running', 0, 'not serving', 'Off · nothing is listening until you switch it on'],
    [false, 'stopped', 0, 'not serving', 'Off · nothing is listening until you switch it on'],
  ] as const)('mcp %s in %s: %i connected, "%s", "%s"', (mcp, phase, count, right, reach) => {
    const { state, connected } = server(mcp, phase);
    expect(connected).toBe(count);
    expect(connectedCaption(state === 'serving', connected)).toBe(right);
    expect(reachCaption(mcp)).toBe(reach);
  });

  test('the tool count follows the list', () => {
    expect(transportCaption(sample.mcp.tools)).toBe('Streamable HTTP · 9 tools');
    expect(transportCaption(['zu_whoami'])).toBe('Streamable HTTP · 1 tools');
  });
});

describe('setup snippets', () => {
  test.each([
    ['claude-code', 'terminal'],
    ['codex', '~/.codex/config.toml'],
    ['cursor', '~/.cursor/mcp.json'],
    ['claude-desktop', 'mcp-remote'],
  ])('%s: bar label %s', (id, label) => {
    const entry = sample.mcpSetup.find((item) => item.id === id);
    expect(entry && barLabel(entry)).toBe(label);
  });

  test('a shell entry reads "terminal" whatever its instructions say', () => {
    expect(barLabel({ lang: 'shell', how: 'Add to (x)' })).toBe('terminal');
    expect(barLabel({ lang: 'json', how: 'Paste (into settings.json)' })).toBe('settings.json');
  });

  test('every snippet carries the endpoint URL', () => {
    for (const entry of sample.mcpSetup) expect(entry.snippet).toContain('http://127.0.0.1:7457/mcp');
  });
});

describe('the clients table', () => {
  test.each([
    ['claude-code', true, 'live', 'now'],
    ['claude-code', false, 'idle', 'earlier'],
    ['codex', true, 'live', '2 min ago'],
    ['codex', false, 'idle', '2 min ago'],
    ['cursor', true, 'idle', 'Yesterday'],
    ['cursor', false, 'idle', 'Yesterday'],
  ] as const)('%s while serving %s: square %s, last seen "%s"', (id, serving, tone, seen) => {
    expect(clientTone(client(id), serving)).toBe(tone);
    expect(lastSeenText(client(id), serving)).toBe(seen);
  });

  test('a disconnected client last seen "now" reads "earlier" even while serving', () => {
    expect(lastSeenText({ ...client('cursor'), lastSeen: 'now' }, true)).toBe('earlier');
  });

  test.each([
    ['claude-code', 'Allowance', 'live', '0.50 ZU per payment · 5 ZU a day · any payee · until 31 Oct'],
    ['codex', 'Allowance', 'live', '0.05 ZU per payment · 1 ZU a day · payees: weather-api, maps-api'],
    ['cursor', 'Read only', 'idle', 'balances, history, blocks'],
  ] as const)('%s: chip %s (%s), grant "%s"', (id, label, tone, text) => {
    expect(grantChip(client(id))).toEqual({ label, tone });
    expect(grantText(client(id).grant)).toBe(text);
  });

  test('only a leading kind is removed from the grant', () => {
    expect(grantText('Daily · Allowance · 1 ZU')).toBe('Daily · Allowance · 1 ZU');
  });

  test.each([
    ['claude-code', { spent: '1.242', limit: '/ 5', fill: 24.84 }],
    ['codex', { spent: '0.310', limit: '/ 1', fill: 31 }],
  ])('%s spent today', (id, cell) => {
    const got = spentCell(client(id));
    expect(got).toMatchObject({ spent: cell.spent, limit: cell.limit });
    expect(got?.fill).toBeCloseTo(cell.fill, 9);
  });

  test('no daily limit, no figure; an overspent or zero limit keeps the bar within its track', () => {
    expect(spentCell(client('cursor'))).toBeNull();
    expect(spentCell({ ...client('codex'), spentToday: 1.5 })?.fill).toBe(100);
    expect(spentCell({ ...client('codex'), daily: 0, spentToday: 0 })?.fill).toBe(0);
    expect(spentCell({ ...client('codex'), daily: 0, spentToday: 0.2 })?.fill).toBe(100);
  });
});

test.each([
  ['ok', 'live', 'ok'],
  ['denied', 'bad', 'denied'],
  ['approval', 'warn', 'asked you'],
] as const)('a call that is %s: square %s, word "%s"', (result, tone, word) => {
  expect(callTones[result]).toBe(tone);
  expect(resultWords[result]).toBe(word);
});
