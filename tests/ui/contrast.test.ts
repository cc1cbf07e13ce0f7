// The palette with more contrast, checked from its tokens: every text colour on every
// background the interface paints, and the focus ring, meet WCAG's ratios.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';

// the suite runs from the repository's root
const styles = join(process.cwd(), 'ui/styles');
const css = readFileSync(join(styles, 'tokens.css'), 'utf8');

/** The custom properties set in the first block that opens with `selector`. */
function tokens(selector: string): Record<string, string> {
  const start = css.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no block ${selector}`);
  const body = css.slice(start, css.indexOf('\n}', start));
  return Object.fromEntries([...body.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2]!.trim()]));
}

type Rgba = [number, number, number, number];

function parse(hex: string): Rgba {
  const digits = hex.replace('#', '');
  const full = digits.length <= 4 ? [...digits].map((d) => d + d).join('') : digits;
  const [r, g, b, a = 255] = full.match(/../g)!.map((pair) => Number.parseInt(pair, 16));
  return [r!, g!, b!, a / 255];
}

/** A colour laid over an opaque background. */
const over = ([r, g, b, a]: Rgba, [br, bg, bb]: Rgba): Rgba => [
  r * a + br * (1 - a),
  g * a + bg * (1 - a),
  b * a + bb * (1 - a),
  1,
];

const luminance = ([r, g, b]: Rgba) =>
  [r, g, b]
    .map((c) => c / 255)
    .map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
    .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i]!, 0);

function ratio(fore: string, back: string): number {
  const b = parse(back);
  const [l1, l2] = [luminance(over(parse(fore), b)), luminance(b)].sort((x, y) => y - x);
  return (l1! + 0.05) / (l2! + 0.05);
}

/** A palette with each token that names another, `var(--other)`, resolved to its value. */
function resolved(palette: Record<string, string>): Record<string, string> {
  const value = (text: string): string => {
    const named = /^var\((--[\w-]+)\)$/.exec(text);
    return named ? value(palette[named[1]!]!) : text;
  };
  return Object.fromEntries(Object.entries(palette).map(([name, text]) => [name, value(text)]));
}

const more = resolved({ ...tokens(':root'), ...tokens(":root[data-contrast='more']") });
const backgrounds = ['--bg', '--bg-0', '--bg-ink', '--bg-2', '--bg-3', '--bg-4', '--bg-term'];
const texts = [
  '--text-high',
  '--text-nav',
  '--text-medium',
  '--text-low',
  '--text-caption',
  '--text-faint',
  '--text-placeholder',
  '--text-waiting',
  '--orange',
  '--negative',
  '--caution',
];

describe('the palette with more contrast', () => {
  test('sets only colours the default palette has', () => {
    const defaults = tokens(':root');
    for (const name of Object.keys(tokens(":root[data-contrast='more']"))) expect(defaults).toHaveProperty(name);
  });

  test.each(texts)('%s is 4.5:1 or more on every background', (text) => {
    const worst = Math.min(...backgrounds.map((back) => ratio(more[text]!, more[back]!)));
    expect(worst).toBeGreaterThanOrEqual(4.5);
  });

  test('text on orange is 4.5:1 or more', () => {
    expect(ratio(more['--on-orange']!, more['--orange']!)).toBeGreaterThanOrEqual(4.5);
    expect(ratio(more['--on-orange']!, more['--orange-high']!)).toBeGreaterThanOrEqual(4.5);
  });

  test('the focus ring and the edges are 3:1 or more on every background', () => {
    for (const back of backgrounds) {
      expect(ratio(more['--orange']!, more[back]!)).toBeGreaterThanOrEqual(3);
      expect(ratio(more['--stroke-strong']!, more[back]!)).toBeGreaterThanOrEqual(3);
    }
  });

  test('the default palette is what the design gives: white on orange is under 4.5:1 there', () => {
    // the variant exists because of this; should the default change, so may the variant
    const defaults = tokens(':root');
    expect(ratio(defaults['--on-orange']!, defaults['--orange']!)).toBeLessThan(4.5);
  });
});

describe('colours through tokens', () => {
  const units = readdirSync(styles).filter((name) => name.endsWith('.css') && name !== 'tokens.css');
  const sheet = (name: string) => readFileSync(join(styles, name), 'utf8');

  test('the palette with more contrast is the one block of tokens.css', () => {
    expect(units.length).toBeGreaterThan(10);
    expect(units.filter((name) => sheet(name).includes('data-contrast'))).toEqual([]);
    expect(css.match(/data-contrast/g)).toHaveLength(1);
  });

  test('no style unit writes an orange of its own', () => {
    const orange = /#ff6900|#ff7300|#ff8a33|#ffb27a|255 105 0|255 178 122/i;
    expect(units.filter((name) => orange.test(sheet(name)))).toEqual([]);
  });
});
