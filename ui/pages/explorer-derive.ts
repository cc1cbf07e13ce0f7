// The explorer's rules, free of React: the block list, the live window, the search, the ages,
// the selection and the detail panel's chain.
import type { Block, BlockType } from '../core/blocks';
import { sample } from '../core/sample';

export const blockCount = 420;
export const pageSize = 16;
/** One block every 1.1 s while the node is in step: the list then scrolls live. */
export const stepMs = 1100;
/** The window start runs from 404 down to 1, then jumps back: 404 steps a cycle. */
export const windowSpan = blockCount - pageSize;

let chain: readonly Block[] | null = null;

/** The explorer's chain: generated once, the first time a page asks for it. */
export function explorerBlocks(): readonly Block[] {
  chain ??= sample.blocks(blockCount);
  return chain;
}

/** The search text as matched: trimmed and in lower case. */
export const searchQuery = (text: string): string => text.trim().toLowerCase();

/** The index of the live window's first (newest) row at `now`; 404 while not live. */
export function windowStart(now: number, live: boolean): number {
  const step = live ? Math.floor(now / stepMs) : 0;
  return windowSpan - (((step % windowSpan) + windowSpan) % windowSpan);
}

/** The first 16 blocks, in list order, whose account or counterpart contains q or whose hash starts with q. */
export function searchBlocks(list: readonly Block[], q: string): Block[] {
  const out: Block[] = [];
  for (const block of list) {
    if (block.account.includes(q) || block.hash.startsWith(q) || block.counterpart.includes(q)) {
      out.push(block);
      if (out.length === pageSize) break;
    }
  }
  return out;
}

export interface ShownRows {
  /** the matched search text; empty for the live window */
  query: string;
  rows: Block[];
  /** the live window's start, or null for search results */
  start: number | null;
}

const searchCache = new Map<string, Block[]>();

/** The rows of the table: the search results when there is a search, else the live window at `now`. */
export function shownRows(list: readonly Block[], text: string, now: number, live: boolean): ShownRows {
  const query = searchQuery(text);
  if (query) {
    let rows = list === explorerBlocks() ? searchCache.get(query) : undefined;
    if (!rows) {
      rows = searchBlocks(list, query);
      if (list === explorerBlocks()) {
        if (searchCache.size > 64) searchCache.clear();
        searchCache.set(query, rows);
      }
    }
    return { query, rows, start: null };
  }
  const start = windowStart(now, live);
  return { query, rows: list.slice(start, start + pageSize), start };
}

/** How long ago the newest block took the top row while the list scrolls live, in ms. */
const sinceStep = (now: number): number => ((now % stepMs) + stepMs) % stepMs;

/**
 * How long the newest row has been on a page that moves on a clock of `period` ms, at `now`:
 * it shows from the first tick at or after its block came, so its wash starts whole there.
 */
export function sinceShown(now: number, period: number): number {
  const came = now - sinceStep(now);
  return Math.max(0, now - Math.ceil(came / period) * period);
}

/** The age of live row `i` (0 the newest): i × 1.1 s plus the time into the current step, one decimal. */
export function liveAge(i: number, now: number): string {
  const into = sinceStep(now);
  const tenths = Math.round((i * stepMs + into) / 100);
  return `${(tenths / 10).toFixed(1)}s`;
}

/**
 * The block of the detail panel: the shown row with the selected hash, else the newest shown row,
 * else the first block of the list.
 */
export function selectedBlock(rows: readonly Block[], selected: string | null, list: readonly Block[]): Block {
  return rows.find((b) => b.hash === selected) ?? rows[0] ?? list[0]!;
}

/** "Account {account}" when a search shows only one account's blocks, else "Latest blocks". */
export function mainCaption(query: string, rows: readonly Block[]): string {
  const first = rows[0];
  if (query && first && rows.every((b) => b.account === first.account)) return `Account ${first.account}`;
  return 'Latest blocks';
}

/** The right-hand caption over the table. */
export function countCaption(query: string, shown: number, live: boolean): string {
  if (query) return `${shown} matching`;
  return live ? 'newest first · live' : 'newest first · paused';
}

/** A hash shortened to its first and last four digits. */
export const shortHash = (hash: string): string => `${hash.slice(0, 4)}…${hash.slice(-4)}`;

/** Sends and receives in the default tone; opens and changes idle. */
export const typeTone = (type: BlockType): 'live' | 'idle' => (type === 'send' || type === 'receive' ? 'live' : 'idle');

/** The other side of a block, "—" for blocks that have none. */
export const counterpartText = (block: Block): string =>
  block.type === 'change' || block.type === 'open' ? '—' : block.counterpart;

export const counterpartKey = (block: Block): 'From' | 'To' => (block.type === 'receive' ? 'From' : 'To');

export interface ChainBox {
  height: number;
  type: BlockType;
  current: boolean;
}

const chainTail: readonly BlockType[] = ['receive', 'send', 'receive'];

/** The block and the three before it in its account's chain. */
export function chainBoxes(block: Block): ChainBox[] {
  return [block.type, ...chainTail].map((type, k) => ({ height: block.height - k, type, current: k === 0 }));
}
