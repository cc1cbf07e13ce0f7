// What the Agents page says: the agent server's facts (core/node-view) and the sample agent
// server put into words.
import { formatAmount } from '../core/format';
import type { McpCall, McpClient, McpSetup } from '../core/sample';
import type { Tone } from '../core/status';

/** The local server as the page presents it. */
export type ServerState = 'serving' | 'waiting' | 'off';

/** With the switch on, the server serves or, while the node is down, waits. */
export function serverState(mcp: boolean, serving: boolean): ServerState {
  if (!mcp) return 'off';
  return serving ? 'serving' : 'waiting';
}

/** The word beside the server switch. */
export const stateWords: Readonly<Record<ServerState, string>> = {
  serving: 'Serving',
  waiting: 'Waiting for node',
  off: 'Off',
};

/** The endpoint card's right-hand caption. */
export const connectedCaption = (serving: boolean, count: number): string =>
  serving ? `${count} connected` : 'not serving';

/** The first facts caption follows the switch alone, whether or not the node is up. */
export const reachCaption = (mcp: boolean): string =>
  mcp ? '127.0.0.1 only · not reachable from your network' : 'Off · nothing is listening until you switch it on';

export const transportCaption = (tools: readonly string[]): string => `Streamable HTTP · ${tools.length} tools`;

/**
 * The label in a snippet's terminal bar: "terminal" for a shell command, else the last word
 * of its instructions without parentheses ("Add to ~/.cursor/mcp.json" gives "~/.cursor/mcp.json").
 */
export function barLabel(entry: Pick<McpSetup, 'lang' | 'how'>): string {
  if (entry.lang === 'shell') return 'terminal';
  const words = entry.how.trim().split(' ');
  return (words[words.length - 1] ?? '').replace(/[()]/g, '');
}

/** A client's square is lit while it is connected to a serving server. */
export const clientTone = (client: McpClient, serving: boolean): Tone =>
  client.connected && serving ? 'live' : 'idle';

/** The grant without its leading kind, which the chip before it already names. */
export const grantText = (grant: string): string => grant.replace(/^(Allowance|Read only) · /, '');

export const grantChip = (client: McpClient): { label: string; tone: Tone } =>
  client.kind === 'allowance' ? { label: 'Allowance', tone: 'live' } : { label: 'Read only', tone: 'idle' };

export interface SpentCell {
  /** spent today, three fraction digits */
  spent: string;
  /** "/ {daily}" */
  limit: string;
  /** the bar's fill in percent, 0 to 100 */
  fill: number;
}

/** Spent today against the daily limit; null for a client without one. */
export function spentCell(client: McpClient): SpentCell | null {
  const daily = client.daily;
  if (daily === undefined || !Number.isFinite(daily)) return null;
  const share = daily > 0 ? (client.spentToday / daily) * 100 : client.spentToday > 0 ? 100 : 0;
  return {
    spent: formatAmount(client.spentToday, 3),
    limit: `/ ${String(daily)}`,
    fill: Math.min(100, Math.max(0, share)),
  };
}

/** A client not connected to a serving server was not seen "now" but earlier. */
export function lastSeenText(client: McpClient, serving: boolean): string {
  if (client.connected && serving) return client.lastSeen;
  return client.lastSeen === 'now' ? 'earlier' : client.lastSeen;
}

export const callTones: Readonly<Record<McpCall['result'], Tone>> = {
  ok: 'live',
  denied: 'bad',
  approval: 'warn',
};

export const resultWords: Readonly<Record<McpCall['result'], string>> = {
  ok: 'ok',
  denied: 'denied',
  approval: 'asked you',
};
