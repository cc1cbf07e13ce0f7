// The built-in sample data set. The app runs no node: every figure that the node
// model does not derive comes from this one constant record.
import { blocks, type Block } from './blocks';

export type JobKind = 'contract' | 'image' | 'rental';
export type Reach = 'none' | 'gateway' | 'verified';
export type NetworkId = 'sim' | 'testnet';
export type LogLevel = 'info' | 'warn' | 'debug';

export interface Network {
  id: NetworkId;
  label: string;
  short: string;
  blurb: string;
  peers: number;
}

export interface RunningJob {
  id: string;
  name: string;
  kind: JobKind;
  customer: string;
  /** ZU per second */
  rate: number;
  reach: Reach;
  /** seconds of work as of the model's earnAt */
  elapsed: number;
  cpu: number;
  memGb: number;
  where: string;
}

export interface Offer {
  id: string;
  name: string;
  kind: JobKind;
  rate: number;
  reach: Reach;
  asks: string;
  verdict: 'accepted' | 'declined';
  why: string;
  age: string;
}

export interface PastJob {
  id: string;
  name: string;
  kind: JobKind;
  ran: string;
  earned: number;
  ended: string;
}

export interface Movement {
  id: string;
  what: 'earned' | 'sent';
  label: string;
  amount: number;
  when: string;
  block: string;
}

export interface ShareLine {
  used: number;
  share: number;
  total: number;
  unit: string;
}

export type ResourceKey = 'cpu' | 'memory' | 'disk' | 'bandwidth';

export interface LogSeedLine {
  t: string;
  level: LogLevel;
  src: string;
  msg: string;
}

export type LogStreamLine = Omit<LogSeedLine, 't'>;

export interface Agent {
  id: string;
  label: string;
  /** position on the stage, fractions 0..1 of its width and height */
  x: number;
  y: number;
}

export interface ScenarioStep {
  from: string;
  to: string;
  status: string;
  detail: string;
  /** ZU, on payments only */
  amount?: number;
}

export interface Scenario {
  id: string;
  title: string;
  blurb: string;
  agents: Agent[];
  steps: ScenarioStep[];
}

export interface McpSetup {
  id: string;
  label: string;
  how: string;
  lang: 'shell' | 'toml' | 'json';
  snippet: string;
}

export interface McpClient {
  id: string;
  name: string;
  grant: string;
  kind: 'allowance' | 'read';
  perPayment?: number;
  daily?: number;
  spentToday: number;
  lastSeen: string;
  calls: number;
  connected: boolean;
}

export interface McpCall {
  client: string;
  tool: string;
  detail: string;
  result: 'ok' | 'denied' | 'approval';
  when: string;
}

const agent = (id: string, x: number, y: number): Agent => ({ id, label: id, x, y });
const step = (from: string, to: string, status: string, detail: string, amount?: number): ScenarioStep =>
  amount === undefined ? { from, to, status, detail } : { from, to, status, detail, amount };

const mcpPort = 7457;
const mcpUrl = `http://127.0.0.1:${mcpPort}/mcp`;

/** Lines given as [indent, text], joined by line feeds; {url} stands for the server's address. */
const snippet = (lines: [number, string][]): string =>
  lines.map(([indent, text]) => ' '.repeat(indent) + text.replaceAll('{url}', mcpUrl)).join('\n');

export const sample = Object.freeze({
  id: 'sample',
  sample: true,
  diri: {
    name: 'macbook-pro',
    id: '4c1e8b0f…e29a07',
    idFull: 'zu_diri_4c1e8b0f62d14a7bb3c9e5d10f8a21c6e29a07',
    address: 'c93b…41d0',
    addressFull: 'c93b2f7a5e8d01c4b6a9f3e27d58c0b1e4a6f9d241d0',
    version: '0.9.3',
    update: '0.9.4',
    hardware: 'Apple M3 Pro · 12 cores · 36 GB · 1 TB',
    /** GB free on this computer's disk */
    diskFree: 412,
    location: 'Lisbon, PT',
  },
  wallet: {
    label: 'VA Zevoru',
    address: '7df1…85aa',
    addressFull: '7df1a0c94e2b8d3f6a1c5e9b07d4f28a3c6e1b9d85aa',
    device: 'iPhone · VA Zevoru app',
  },
  networks: {
    sim: {
      id: 'sim',
      label: 'ZU Sim',
      short: 'SIM',
      blurb: "The platform's own devnet. Free test ZU from the faucet, jobs are simulated.",
      peers: 6,
    },
    testnet: {
      id: 'testnet',
      label: 'Testnet',
      short: 'TESTNET',
      blurb: 'The public ZU testnet: core nodes in London, Frankfurt and New York. Test ZU has no value.',
      peers: 14,
    },
  } as Record<NetworkId, Network>,
  runningJobs: [
    {
      id: 'j_8f2c',
      name: 'cdn-edge',
      kind: 'contract',
      customer: 'a41f…0c2e',
      rate: 0.0008,
      reach: 'gateway',
      elapsed: 2531,
      cpu: 2,
      memGb: 4,
      where: 'Serving files for users near Lisbon',
    },
    {
      id: 'j_31d0',
      name: 'whisper-small',
      kind: 'image',
      customer: '9be2…7713',
      rate: 0.0013,
      reach: 'none',
      elapsed: 724,
      cpu: 6,
      memGb: 12,
      where: 'Transcribing audio, sealed, no network',
    },
  ] as RunningJob[],
  offers: [
    {
      id: 'o_77a1',
      name: 'uptime-probe',
      kind: 'contract',
      rate: 0.0002,
      reach: 'verified',
      asks: '1 core · 256 MB',
      verdict: 'accepted',
      why: 'Fits your policy',
      age: 'now',
    },
    {
      id: 'o_5c19',
      name: 'gpu-finetune',
      kind: 'rental',
      rate: 0.0091,
      reach: 'gateway',
      asks: 'Whole GPU · 8 h',
      verdict: 'declined',
      why: 'Asks for the whole machine; you share up to 8 cores',
      age: '2 min ago',
    },
    {
      id: 'o_e402',
      name: 'crawler-eu',
      kind: 'contract',
      rate: 0.0011,
      reach: 'verified',
      asks: '2 cores · direct internet',
      verdict: 'declined',
      why: 'Asks for direct network; you allow gateway or verified only',
      age: '6 min ago',
    },
    {
      id: 'o_2b8e',
      name: 'sdxl-render',
      kind: 'image',
      rate: 0.0004,
      reach: 'none',
      asks: '4 cores · 16 GB',
      verdict: 'declined',
      why: 'Pays 0.0004 ZU/s; your minimum is 0.0005',
      age: '11 min ago',
    },
  ] as Offer[],
  pastJobs: [
    { id: 'j_c4a0', name: 'uptime-probe', kind: 'contract', ran: '6h 00m', earned: 4.32, ended: 'Today 09:12' },
    { id: 'j_9e11', name: 'whisper-small', kind: 'image', ran: '41m 10s', earned: 3.211, ended: 'Today 08:40' },
    { id: 'j_0b72', name: 'cdn-edge', kind: 'contract', ran: '3h 12m', earned: 9.216, ended: 'Yesterday' },
    { id: 'j_6f3d', name: 'llama-3b-serve', kind: 'image', ran: '1h 05m', earned: 5.85, ended: 'Yesterday' },
    { id: 'j_a9c5', name: 'geo-check', kind: 'contract', ran: '22m 40s', earned: 0.408, ended: '2 days ago' },
  ] as PastJob[],
  movements: [
    {
      id: 'm1',
      what: 'earned',
      label: 'cdn-edge · released from escrow',
      amount: 0.4802,
      when: 'Just now',
      block: 'e71c…09ab',
    },
    {
      id: 'm2',
      what: 'earned',
      label: 'whisper-small · released from escrow',
      amount: 0.7801,
      when: '2 min ago',
      block: '41fa…cc10',
    },
    { id: 'm3', what: 'sent', label: 'To your VA Zevoru 7df1…85aa', amount: -20, when: 'Yesterday 21:04', block: '9d02…7e31' },
    {
      id: 'm4',
      what: 'earned',
      label: 'uptime-probe · released from escrow',
      amount: 4.32,
      when: 'Yesterday 09:12',
      block: 'a3b8…1f44',
    },
    {
      id: 'm5',
      what: 'earned',
      label: 'llama-3b-serve · released from escrow',
      amount: 5.85,
      when: '2 days ago',
      block: '07cd…e5b2',
    },
    { id: 'm6', what: 'sent', label: 'To your VA Zevoru 7df1…85aa', amount: -15, when: '5 days ago', block: 'c2e9…3d70' },
  ] as Movement[],
  /** ZU per day for the last 14 days, oldest first; the last stands for today. */
  daily: [6.2, 7.8, 5.1, 0, 0, 8.4, 9.7, 10.2, 7.3, 11.6, 12.1, 9.4, 13, 3.42],
  share: {
    cpu: { used: 8, share: 8, total: 12, unit: 'cores' },
    memory: { used: 16, share: 16, total: 36, unit: 'GB' },
    disk: { used: 182, share: 250, total: 1000, unit: 'GB' },
    bandwidth: { used: 38, share: 100, total: 100, unit: 'Mbit/s' },
  } as Record<ResourceKey, ShareLine>,
  blocks,
  logSeed: [
    { t: '09:41:02.118', level: 'info', src: 'diri', msg: 'ZU rozi 0.9.3 starting (testnet)' },
    {
      t: '09:41:02.204',
      level: 'info',
      src: 'policy',
      msg: 'loaded diri.policy · accept=[contracts, images] network=[none, gateway, verified]',
    },
    { t: '09:41:02.390', level: 'info', src: 'bench', msg: 'ZU Benchmark: cpu 12c score 18 420 · mem 36 GB · disk 1 TB nvme' },
    { t: '09:41:03.011', level: 'info', src: 'p2p', msg: 'connected to core node london-1 (41 ms)' },
    { t: '09:41:03.022', level: 'info', src: 'p2p', msg: 'connected to core node frankfurt-1 (52 ms)' },
    { t: '09:41:03.140', level: 'info', src: 'p2p', msg: 'connected to core node newyork-1 (96 ms)' },
    { t: '09:41:04.770', level: 'info', src: 'ledger', msg: 'sync complete · 1 284 102 blocks · 52 accounts' },
    { t: '09:41:05.002', level: 'info', src: 'market', msg: 'advertising: 8 cores, 16 GB, 250 GB disk, gateway reach' },
    { t: '09:43:18.415', level: 'info', src: 'market', msg: 'offer o_31d0 whisper-small · 0.0013 ZU/s · fits policy · accepted' },
    { t: '09:43:18.902', level: 'info', src: 'escrow', msg: 'escrow funded for j_31d0 · 4.68 ZU held' },
    { t: '09:43:19.330', level: 'info', src: 'vm', msg: 'j_31d0 sealed vm up · 6 cores 12 GB · network none' },
    { t: '09:52:44.017', level: 'warn', src: 'market', msg: 'offer o_e402 crawler-eu asks network=direct · declined by policy' },
    { t: '09:58:02.511', level: 'debug', src: 'timekeeper', msg: 'witness: j_8f2c 2400 s delivered' },
    { t: '10:01:09.640', level: 'info', src: 'escrow', msg: 'released 0.4802 ZU for j_8f2c · final in 0.3 s' },
  ] as LogSeedLine[],
  logStream: [
    { level: 'debug', src: 'timekeeper', msg: 'witness: j_31d0 +30 s delivered' },
    { level: 'info', src: 'escrow', msg: 'released 0.0390 ZU for j_31d0 · final in 0.3 s' },
    { level: 'info', src: 'ledger', msg: '+214 blocks · in step with core nodes' },
    { level: 'debug', src: 'p2p', msg: 'peer 31aa…9c04 latency 64 ms' },
    { level: 'info', src: 'escrow', msg: 'released 0.0240 ZU for j_8f2c · final in 0.3 s' },
    { level: 'info', src: 'market', msg: 'offer o_77a1 uptime-probe · 0.0002 ZU/s · fits policy · accepted' },
    { level: 'warn', src: 'market', msg: 'offer o_2b8e sdxl-render pays below min_pay · declined' },
    { level: 'debug', src: 'vm', msg: 'j_8f2c cpu 31% mem 2.9/4 GB net 4.1 Mbit/s' },
  ] as LogStreamLine[],
  scenarios: [
    {
      id: 'pay-per-call',
      title: 'Pay per call',
      blurb: 'An agent calls a paid API. The API answers 402 with a price, the agent pays, the API serves.',
      agents: [agent('scout-1', 0.2, 0.55), agent('weather-api', 0.78, 0.35), agent('maps-api', 0.72, 0.78)],
      steps: [
        step('scout-1', 'weather-api', 'GET', '/forecast?lat=38.7&lon=-9.1'),
        step('weather-api', 'scout-1', '402', 'payTo 3f0e…a2c1 · 0.01 ZU'),
        step('scout-1', 'weather-api', 'send', '0.01 ZU · memo n_8f2c', 0.01),
        step('weather-api', 'scout-1', '200', 'served · final in 0.3 s'),
        step('maps-api', 'scout-1', '402', 'payTo 61bd…07fe · 0.002 ZU'),
        step('scout-1', 'maps-api', 'send', '0.002 ZU · memo n_8f2d', 0.002),
        step('maps-api', 'scout-1', '200', 'served · final in 0.3 s'),
      ],
    },
    {
      id: 'data-market',
      title: 'Data market',
      blurb: 'Three sensors sell readings; an aggregator buys them by the second and resells a feed.',
      agents: [
        agent('sensor:ldn', 0.15, 0.25),
        agent('sensor:ffm', 0.15, 0.55),
        agent('sensor:nyc', 0.15, 0.85),
        agent('aggregator', 0.52, 0.55),
        agent('publisher', 0.85, 0.55),
      ],
      steps: [
        step('aggregator', 'sensor:ldn', 'send', '0.004 ZU · 10 s of readings', 0.004),
        step('aggregator', 'sensor:ffm', 'send', '0.004 ZU · 10 s of readings', 0.004),
        step('aggregator', 'sensor:nyc', 'send', '0.004 ZU · 10 s of readings', 0.004),
        step('publisher', 'aggregator', 'send', '0.02 ZU · merged feed', 0.02),
        step('aggregator', 'publisher', '200', 'feed delivered · final in 0.3 s'),
      ],
    },
    {
      id: 'negotiation',
      title: 'Negotiation',
      blurb: 'A buyer and a supplier agree a price in three rounds, then settle in one payment.',
      agents: [agent('buyer', 0.22, 0.5), agent('supplier', 0.78, 0.5)],
      steps: [
        step('buyer', 'supplier', 'offer', '1.20 ZU for 500 units'),
        step('supplier', 'buyer', 'counter', '1.60 ZU'),
        step('buyer', 'supplier', 'offer', '1.40 ZU'),
        step('supplier', 'buyer', 'accept', '1.40 ZU'),
        step('buyer', 'supplier', 'send', '1.40 ZU · order #4410', 1.4),
      ],
    },
    {
      id: 'supply-chain',
      title: 'Supply chain',
      blurb: "A retailer's order pays a warehouse, which pays a carrier, each on delivery.",
      agents: [agent('retailer', 0.15, 0.5), agent('warehouse', 0.5, 0.3), agent('carrier', 0.85, 0.6)],
      steps: [
        step('retailer', 'warehouse', 'send', '3.00 ZU · pick 40 items', 3),
        step('warehouse', 'carrier', 'send', '0.80 ZU · deliver to LIS-2', 0.8),
        step('carrier', 'retailer', '200', 'delivered · proof 09ae…'),
      ],
    },
    {
      id: 'swarm-treasury',
      title: 'Swarm treasury',
      blurb: 'A treasury tops up a swarm of robots within a daily budget; each pays for its own compute.',
      agents: [agent('treasury', 0.5, 0.2), agent('robot-7', 0.2, 0.75), agent('scout-2', 0.5, 0.85), agent('builder', 0.8, 0.75)],
      steps: [
        step('treasury', 'robot-7', 'send', '0.50 ZU · daily budget', 0.5),
        step('treasury', 'scout-2', 'send', '0.50 ZU · daily budget', 0.5),
        step('treasury', 'builder', 'send', '0.50 ZU · daily budget', 0.5),
        step('robot-7', 'builder', 'send', '0.05 ZU · path plan', 0.05),
      ],
    },
  ] as Scenario[],
  mcp: {
    port: mcpPort,
    url: mcpUrl,
    tools: [
      'zu_whoami',
      'zu_balance',
      'zu_history',
      'zu_send',
      'zu_request_payment',
      'zu_verify_payment',
      'zu_block',
      'zu_networks',
      'zu_playground_run',
    ],
  },
  mcpSetup: [
    {
      id: 'claude-code',
      label: 'Claude Code',
      how: 'Run in a terminal',
      lang: 'shell',
      snippet: snippet([[0, 'claude mcp add --transport http zu {url}']]),
    },
    {
      id: 'codex',
      label: 'Codex',
      how: 'Add to ~/.codex/config.toml',
      lang: 'toml',
      snippet: snippet([
        [0, '[mcp_servers.zu]'],
        [0, 'url = "{url}"'],
      ]),
    },
    {
      id: 'cursor',
      label: 'Cursor',
      how: 'Add to ~/.cursor/mcp.json',
      lang: 'json',
      snippet: snippet([
        [0, '{'],
        [2, '"mcpServers": {'],
        [4, '"zu": { "url": "{url}" }'],
        [2, '}'],
        [0, '}'],
      ]),
    },
    {
      id: 'claude-desktop',
      label: 'Claude Desktop',
      how: 'Add to claude_desktop_config.json (via npx mcp-remote)',
      lang: 'json',
      snippet: snippet([
        [0, '{'],
        [2, '"mcpServers": {'],
        [4, '"zu": {'],
        [6, '"command": "npx",'],
        [6, '"args": ["mcp-remote", "{url}"]'],
        [4, '}'],
        [2, '}'],
        [0, '}'],
      ]),
    },
  ] as McpSetup[],
  mcpClients: [
    {
      id: 'claude-code',
      name: 'Claude Code',
      grant: 'Allowance · 0.50 ZU per payment · 5 ZU a day · any payee · until 31 Oct',
      kind: 'allowance',
      perPayment: 0.5,
      daily: 5,
      spentToday: 1.242,
      lastSeen: 'now',
      calls: 214,
      connected: true,
    },
    {
      id: 'codex',
      name: 'Codex',
      grant: 'Allowance · 0.05 ZU per payment · 1 ZU a day · payees: weather-api, maps-api',
      kind: 'allowance',
      perPayment: 0.05,
      daily: 1,
      spentToday: 0.31,
      lastSeen: '2 min ago',
      calls: 58,
      connected: true,
    },
    {
      id: 'cursor',
      name: 'Cursor',
      grant: 'Read only · balances, history, blocks',
      kind: 'read',
      spentToday: 0,
      lastSeen: 'Yesterday',
      calls: 12,
      connected: false,
    },
  ] as McpClient[],
  mcpCalls: [
    { client: 'Claude Code', tool: 'zu_send', detail: '0.01 ZU → weather-api 3f0e…a2c1', result: 'ok', when: '4 s ago' },
    { client: 'Claude Code', tool: 'zu_balance', detail: 'allowance · 3.758 ZU left today', result: 'ok', when: '9 s ago' },
    { client: 'Codex', tool: 'zu_send', detail: '0.002 ZU → maps-api 61bd…07fe', result: 'ok', when: '2 min ago' },
    {
      client: 'Codex',
      tool: 'zu_send',
      detail: '0.20 ZU → 52e0…a1c9 · payee not allowed',
      result: 'denied',
      when: '3 min ago',
    },
    {
      client: 'Claude Code',
      tool: 'zu_send',
      detail: '2.00 ZU → a41f…0c2e · over 0.50 per payment',
      result: 'approval',
      when: '11 min ago',
    },
    { client: 'Claude Code', tool: 'zu_history', detail: 'last 20 blocks of 7df1…85aa', result: 'ok', when: '12 min ago' },
    { client: 'Cursor', tool: 'zu_block', detail: 'e71c…09ab', result: 'ok', when: 'Yesterday' },
  ] as McpCall[],
});

export type SampleSet = typeof sample;

/** This computer's size as the sample gives it: the totals of its share lines and the disk left free. */
export interface Machine {
  cores: number;
  /** GB */
  memory: number;
  /** GB */
  disk: number;
  /** Mbit/s */
  bandwidth: number;
  /** GB */
  diskFree: number;
}

export const machine: Readonly<Machine> = Object.freeze({
  cores: sample.share.cpu.total,
  memory: sample.share.memory.total,
  disk: sample.share.disk.total,
  bandwidth: sample.share.bandwidth.total,
  diskFree: sample.diri.diskFree,
});
export type { Block };
