// The explorer's block list: generated from a seeded sequence, so every load shows the same chain.

export type BlockType = 'send' | 'receive' | 'open' | 'change';

export interface Block {
  /** 64 lower-case hex digits */
  hash: string;
  account: string;
  /** height in the account's own chain */
  height: number;
  type: BlockType;
  /** ZU, four decimals at most; 0 for "change" */
  amount: number;
  counterpart: string;
  age: string;
}

/** The short account texts; the first is the owner's wallet, the fourth this node. */
export const blockAccounts = [
  '7df1…85aa',
  'a41f…0c2e',
  '9be2…7713',
  'c93b…41d0',
  '52e0…a1c9',
  'e08d…6b2f',
  '31aa…9c04',
  'f6c2…d7e1',
] as const;

// Sends and receives are listed twice, so they come up twice as often.
const typeTable: readonly BlockType[] = ['send', 'receive', 'send', 'receive', 'open', 'change'];
const hexDigits = '0123456789abcdef';
const modulus = 4294967296; // 2^32

/**
 * A linear congruential sequence in [0, 1). The product stays below 2^53, so plain
 * numbers keep the arithmetic exact.
 */
export function lcg(seed: number): () => number {
  let s = seed % modulus;
  return () => {
    s = (s * 1664525 + 1013904223) % modulus;
    return s / modulus;
  };
}

function blockAge(i: number): string {
  if (i < 3) return `${Math.round((i * 0.3 + 0.2) * 10) / 10}s`;
  if (i < 20) return `${Math.floor(i * 1.7)}s`;
  return `${Math.floor(i / 12)}m`;
}

export function generateBlocks(count: number, seed = 7): Block[] {
  const draw = lcg(seed);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(draw() * list.length)]!;
  const out: Block[] = [];
  for (let i = 0; i < count; i++) {
    const type = pick(typeTable);
    const account = pick(blockAccounts);
    let counterpart = pick(blockAccounts);
    if (counterpart === account) {
      counterpart = blockAccounts[(blockAccounts.indexOf(account) + 3) % blockAccounts.length]!;
    }
    let amount = 0;
    if (type !== 'change') {
      const a = draw();
      const b = draw();
      amount = Math.round((a * b * 40 + 0.001) * 10000) / 10000;
    }
    let hash = '';
    for (let d = 0; d < 64; d++) hash += hexDigits[Math.floor(draw() * 16)];
    const height = 40 + Math.floor(draw() * 9000);
    out.push({ hash, account, height, type, amount, counterpart, age: blockAge(i) });
  }
  return out;
}

/** The explorer's chain: `count` blocks of seed 19. */
export function blocks(count: number): Block[] {
  return generateBlocks(count, 19);
}
