// The policy as the small configuration file a headless node reads: thirteen lines,
// each a list of styled tokens, built from the policy record alone.
import { machine, type Reach } from './sample';
import type { Policy } from './types';

/** Token styles: key, punctuation, value, string, comment. */
export type TokenKind = 'k' | 'p' | 'v' | 's' | 'c';
export interface Token {
  kind: TokenKind;
  text: string;
}
export interface PolicyLine {
  /** The key a highlight names; absent on blank and comment lines. */
  key?: string;
  tokens: Token[];
  /** A trailing comment, shown after the value where there is room. */
  tail?: string;
}

export const policyTitle = 'diri.policy';
const keyWidth = 9;

const tok = (kind: TokenKind, text: string): Token => ({ kind, text });

/** "[a, b]": brackets and separators as punctuation, items as values; "[]" when empty. */
function list(items: string[]): Token[] {
  const tokens: Token[] = [tok('p', '[')];
  items.forEach((item, i) => {
    if (i > 0) tokens.push(tok('p', ', '));
    tokens.push(tok('v', item));
  });
  tokens.push(tok('p', ']'));
  return tokens;
}

const quoted = (text: string): Token => tok('s', `"${text}"`);

const keyed = (key: string, value: Token[], tail?: string): PolicyLine => ({
  key,
  tokens: [tok('k', key.padEnd(keyWidth, ' ')), tok('p', ' = '), ...value],
  ...(tail ? { tail } : {}),
});

const blank = (): PolicyLine => ({ tokens: [] });

/** The shortest plain decimal for a number: 0.0005, never 5e-4. */
export function plainDecimal(n: number): string {
  if (!Number.isFinite(n)) return '0';
  const text = String(n);
  const match = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!match) return text;
  const [, sign, lead, rest = '', exp] = match;
  const digits = lead + rest;
  const point = 1 + Number(exp);
  if (point <= 0) return `${sign}0.${'0'.repeat(-point)}${digits}`;
  if (point >= digits.length) return sign + digits + '0'.repeat(point - digits.length);
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
}

/** The hours a node may work, as the wizard and the Settings page offer them. */
export const hoursChoices: readonly { value: Policy['hours']; label: string }[] = [
  { value: 'always', label: 'Always' },
  { value: 'night', label: '22:00–08:00' },
  { value: 'idle', label: 'When idle' },
];

/** The hours as the policy file writes them. */
const hoursText: Record<string, string> = { always: 'always', night: '22:00-08:00' };
const reachOrder: readonly Reach[] = ['none', 'gateway', 'verified'];

const cache = new WeakMap<Policy, PolicyLine[]>();

/** The thirteen lines of the policy file. */
export function policyLines(policy: Policy): PolicyLine[] {
  const known = cache.get(policy);
  if (known) return known;
  const accepted = [
    policy.contracts && 'contracts',
    policy.images && 'images',
    policy.rental && 'rental',
  ].filter((kind): kind is string => typeof kind === 'string');
  const reach = reachOrder.filter((r) => policy.reach?.[r]);
  const lines: PolicyLine[] = [
    { tokens: [tok('c', `# ${policyTitle} · takes effect on the next offer`)] },
    blank(),
    keyed('accept', list(accepted)),
    keyed('network', list(reach), 'never direct'),
    blank(),
    keyed('cpu', [tok('v', String(policy.cpu)), tok('p', ' '), tok('c', `of ${machine.cores}`)]),
    keyed('memory', [quoted(`${policy.memory} GB`)]),
    keyed('gpu', [tok('v', String(policy.gpu))]),
    keyed('storage', [quoted(`${policy.disk} GB`)]),
    keyed('bandwidth', [quoted(`${policy.bandwidth} Mbit/s`)]),
    blank(),
    keyed('hours', [quoted(hoursText[policy.hours] ?? 'idle')], policy.hours === 'night' ? 'while you sleep' : undefined),
    keyed('min_pay', [tok('k', plainDecimal(policy.minPay)), tok('p', ' '), tok('c', 'ZU/s')]),
  ];
  cache.set(policy, lines);
  return lines;
}

/** A line as plain text, the way the file on disk would read. */
export const lineText = (line: PolicyLine): string =>
  line.tokens.map((t) => t.text).join('') + (line.tail ? `  # ${line.tail}` : '');
