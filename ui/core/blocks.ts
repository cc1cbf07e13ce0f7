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
const hexCodes = Array.from('0123456789abcdef', (c) => c.charCodeAt(0));
const modulus = 4294967296; // 2^32

/** The next state of the sequence: (s × 1664525 + 1013904223) mod 2^32, in 32-bit integer steps. */
const nextState = (s: number): number => (Math.imul(s, 1664525) + 1013904223) >>> 0;

/** A linear congruential sequence in [0, 1). */
export function lcg(seed: number): () => number {
  let s = seed % modulus;
  return () => {
    s = nextState(s);
    return s / modulus;
  };
}

function blockAge(i: number): string {
  if (i < 3) return `${Math.round((i * 0.3 + 0.2) * 10) / 10}s`;
  if (i < 20) return `${Math.floor(i * 1.7)}s`;
  return `${Math.floor(i / 12)}m`;
}

export function generateBlocks(count: number, seed = 7): Block[] {
  // the sequence's state is kept here so that the 64 digits of each hash can be drawn in
  // integer steps: a draw times 16, floored, is the state's top four bits
  let s = seed % modulus;
  const draw = () => {
    s = nextState(s);
    return s / modulus;
  };
  const pick = <T>(list: readonly T[]): T => list[Math.floor(draw() * list.length)]!;
  const digits: number[] = new Array<number>(64);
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
    for (let d = 0; d < 64; d++) {
      s = nextState(s);
      digits[d] = hexCodes[s >>> 28]!;
    }
    const hash = String.fromCharCode(...digits);
    const height = 40 + Math.floor(draw() * 9000);
    out.push({ hash, account, height, type, amount, counterpart, age: blockAge(i) });
  }
  return out;
}

/** The explorer's chain: `count` blocks of seed 19. */
export function blocks(count: number): Block[] {
  return generateBlocks(count, 19);
}
