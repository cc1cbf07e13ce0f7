import { describe, expect, test } from 'vitest';
import type { Block } from '../../ui/core/blocks';
import { sample } from '../../ui/core/sample';
import {
  chainBoxes,
  counterpartKey,
  counterpartText,
  countCaption,
  explorerBlocks,
  liveAge,
  mainCaption,
  searchBlocks,
  selectedBlock,
  shortHash,
  shownRows,
  sinceShown,
  windowStart,
} from '../../ui/pages/explorer-derive';

const wallet = sample.wallet.address;
const node = sample.diri.address;
const at = (step: number, into = 0) => step * 1100 + into;
const block = (over: Partial<Block>): Block => ({
  hash: 'ab'.repeat(32),
  account: '7df1…85aa',
  height: 100,
  type: 'send',
  amount: 1,
  counterpart: 'a41f…0c2e',
  age: '1m',
  ...over,
});

describe('the block list', () => {
  test('holds the 420 blocks of seed 19, the same on every load', () => {
    expect(explorerBlocks()).toHaveLength(420);
    expect(explorerBlocks()).toEqual(sample.blocks(420));
  });

  test('position 404, the top of the standing window, is the change block of 9be2…7713 at 4,473', () => {
    const top = explorerBlocks()[404]!;
    expect([top.type, top.account, top.height, top.amount, shortHash(top.hash)]).toEqual([
      'change',
      '9be2…7713',
      4473,
      0,
      '79da…7334',
    ]);
    expect(counterpartText(top)).toBe('—');
  });
});

describe('the live window', () => {
  test.each<[string, number, boolean, number]>([
    ['not live, any time', at(12_345, 700), false, 404],
    ['not live, at the epoch', 0, false, 404],
    ['live, step 0', at(0, 1099), true, 404],
    ['live, step 1', at(1), true, 403],
    ['live, step 2 late in the step', at(2, 1099), true, 402],
    ['live, step 403: the oldest window', at(403), true, 1],
    ['live, step 404: the cycle starts again', at(404), true, 404],
    ['live, a full cycle later', at(404 * 3 + 5), true, 399],
  ])('%s starts at %i', (_, now, live, start) => {
    expect(windowStart(now, live)).toBe(start);
    const shown = shownRows(explorerBlocks(), '', now, live);
    expect(shown.start).toBe(start);
    expect(shown.rows).toEqual(explorerBlocks().slice(start, start + 16));
  });

  test('moving one step pushes every row down one and brings a new block to the top', () => {
    const before = shownRows(explorerBlocks(), '', at(100), true).rows;
    const after = shownRows(explorerBlocks(), '', at(101), true).rows;
    expect(after.slice(1)).toEqual(before.slice(0, 15));
    expect(before).not.toContain(after[0]);
  });

  test('white space alone is no search', () => {
    expect(shownRows(explorerBlocks(), '   ', at(7), true)).toMatchObject({ query: '', start: 397 });
  });

});

describe('the search', () => {
  const matches = (q: string) =>
    explorerBlocks().filter((b) => b.account.includes(q) || b.hash.startsWith(q) || b.counterpart.includes(q));
  const uniquePrefix = (b: Block) => {
    for (let n = 2; n <= 64; n++) {
      const prefix = b.hash.slice(0, n);
      if (matches(prefix).length === 1) return prefix;
    }
    throw new Error('no unique prefix');
  };

  test.each([
    ['your wallet', wallet, 16],
    ['this node', node, 16],
    ['a short account piece', '52e0', 16],
    ['nothing', 'zzzz', 0],
    ['hex digits nowhere', 'ffffffffff', 0],
  ])('%s (%s) shows the first %i matches in list order', (_, text, count) => {
    const { rows, start, query } = shownRows(explorerBlocks(), text, at(50), true);
    expect(start).toBeNull();
    expect(query).toBe(text);
    expect(rows).toHaveLength(count);
    expect(rows).toEqual(matches(text).slice(0, 16));
  });

  test('the wallet is found as the account and as the counterpart, and more than 16 times', () => {
    const rows = searchBlocks(explorerBlocks(), wallet);
    expect(matches(wallet).length).toBeGreaterThan(16);
    expect(rows.some((b) => b.account === wallet)).toBe(true);
    expect(rows.some((b) => b.counterpart === wallet && b.account !== wallet)).toBe(true);
  });

  test('the text is trimmed and lower-cased; a hash matches only from its start', () => {
    const top = explorerBlocks()[404]!;
    const prefix = uniquePrefix(top);
    expect(shownRows(explorerBlocks(), `  ${prefix.toUpperCase()} `, 0, false).rows).toEqual([top]);
    // the same digits from the middle of the hash match nothing
    const middle = top.hash.slice(20, 30);
    expect(searchBlocks(explorerBlocks(), middle).filter((b) => b === top)).toEqual([]);
  });

  test.each([
    ['a unique hash prefix', () => [uniquePrefix(explorerBlocks()[404]!)], 'Account 9be2…7713'],
    ['the wallet, as account and counterpart', () => [wallet], 'Latest blocks'],
    ['nothing', () => ['zzzz'], 'Latest blocks'],
  ])('%s: main caption %s', (_, text, caption) => {
    const [q] = text() as [string];
    const { query, rows } = shownRows(explorerBlocks(), q, 0, true);
    expect(mainCaption(query, rows)).toBe(caption);
  });

  test('the live window never reads as one account, even when its rows share one', () => {
    const same = [block({}), block({ hash: 'cd'.repeat(32) })];
    expect(mainCaption('', same)).toBe('Latest blocks');
    expect(mainCaption('7df1', same)).toBe('Account 7df1…85aa');
  });

  test.each<[string, number, boolean, string]>([
    ['7df1', 16, true, '16 matching'],
    ['zzzz', 0, false, '0 matching'],
    ['', 16, true, 'newest first · live'],
    ['', 16, false, 'newest first · paused'],
  ])('count caption for %j (%i shown, live %s): %s', (query, shown, live, caption) => {
    expect(countCaption(query, shown, live)).toBe(caption);
  });
});

describe('ages of the live window', () => {
  test.each<[number, number, string]>([
    [0, at(9), '0.0s'],
    [0, at(9, 449), '0.4s'],
    [0, at(9, 1099), '1.1s'],
    [1, at(9, 550), '1.7s'],
    [2, at(9), '2.2s'],
    [15, at(9, 1000), '17.5s'],
  ])('row %i at %i ms reads %s', (i, now, age) => {
    expect(liveAge(i, now)).toBe(age);
  });
});

describe('how long the newest row has shown, on a 400 ms clock', () => {
  // blocks come every 1.1 s and the page moves every 0.4 s: a block shows from the tick after it came
  test.each<[number, number]>([
    [at(4), 0], // 4400: a block and a tick at once
    [at(4, 400), 400],
    [at(4, 800), 800],
    [at(1, 100), 0], // block at 1100, shown from the tick at 1200
    [at(1, 500), 400],
    [at(1, 900), 800],
    [at(2, 200), 0], // block at 2200, shown from 2400
    [at(2, 1000), 800],
    [at(1, 99), 0], // 1199: the block has come, the page's tick has not
  ])('at %i ms: %i ms', (now, shown) => {
    expect(sinceShown(now, 400)).toBe(shown);
  });

  test('on a clock that is a multiple of the block time every block shows at once', () => {
    for (const step of [3, 7, 12]) expect(sinceShown(at(step, 300), 1100)).toBe(300);
  });
});

describe('the selected block', () => {
  const rows = explorerBlocks().slice(404, 420);

  test.each([
    ['nothing chosen: the newest row', null, 404],
    ['a shown row', explorerBlocks()[410]!.hash, 410],
    ['a row that left the window: the newest row', explorerBlocks()[3]!.hash, 404],
  ])('%s', (_, hash, index) => {
    expect(selectedBlock(rows, hash, explorerBlocks())).toBe(explorerBlocks()[index]);
  });

  test('a chosen block is chosen again when the window brings it back', () => {
    const hash = explorerBlocks()[400]!.hash;
    const away = shownRows(explorerBlocks(), '', at(0), true).rows;
    const back = shownRows(explorerBlocks(), '', at(10), true).rows;
    expect(selectedBlock(away, hash, explorerBlocks())).toBe(explorerBlocks()[404]);
    expect(selectedBlock(back, hash, explorerBlocks())).toBe(explorerBlocks()[400]);
  });

  test('with no row shown the detail shows the first generated block', () => {
    const first = selectedBlock([], 'x', explorerBlocks());
    expect(first).toBe(explorerBlocks()[0]);
    const seen = [first.type, first.amount, first.account, first.height, counterpartKey(first), counterpartText(first)];
    expect(seen).toEqual(['receive', 0.6979, '7df1…85aa', 7944, 'From', '31aa…9c04']);
  });
});

describe('the detail panel', () => {
  test.each([
    ['send', 'To', 'a41f…0c2e'],
    ['receive', 'From', 'a41f…0c2e'],
    ['open', 'To', '—'],
    ['change', 'To', '—'],
  ] as const)('a %s block: %s %s', (type, key, other) => {
    const b = block({ type });
    expect(counterpartKey(b)).toBe(key);
    expect(counterpartText(b)).toBe(other);
  });

  test.each([
    [40, 'open', [40, 39, 38, 37], ['open', 'receive', 'send', 'receive']],
    [4473, 'change', [4473, 4472, 4471, 4470], ['change', 'receive', 'send', 'receive']],
  ] as const)('height %i (%s) links to the three blocks before it', (height, type, heights, types) => {
    const boxes = chainBoxes(block({ height, type }));
    expect(boxes.map((b) => b.height)).toEqual(heights);
    expect(boxes.map((b) => b.type)).toEqual(types);
    expect(boxes.map((b) => b.current)).toEqual([true, false, false, false]);
  });
});
