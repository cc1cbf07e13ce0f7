import { describe, expect, test } from 'vitest';
import { render } from '@testing-library/react';
import { createElement } from 'react';
import { defaultPolicy, type Policy } from '../../ui/core/model';
import { lineText, plainDecimal, policyLines } from '../../ui/core/policy';
import { PolicyListing } from '../../ui/components/PolicyListing';

const withPolicy = (patch: Partial<Policy>): Policy => ({ ...defaultPolicy(), ...patch });
const texts = (policy: Policy) => policyLines(policy).map(lineText);

describe('the policy file', () => {
  test('reads the default policy line by line', () => {
    expect(texts(defaultPolicy())).toEqual([
      '# diri.policy · takes effect on the next offer',
      '',
      'accept    = [contracts, images]',
      'network   = [none, gateway, verified]  # never direct',
      '',
      'cpu       = 8 of 12',
      'memory    = "16 GB"',
      'gpu       = none',
      'storage   = "250 GB"',
      'bandwidth = "100 Mbit/s"',
      '',
      'hours     = "always"',
      'min_pay   = 0.0005 ZU/s',
    ]);
  });

  test.each([
    ['no kinds accepted', { contracts: false, images: false, rental: false }, 2, 'accept    = []'],
    ['rental alone', { contracts: false, images: false, rental: true }, 2, 'accept    = [rental]'],
    ['every kind, in order', { rental: true }, 2, 'accept    = [contracts, images, rental]'],
    [
      'no reach',
      { reach: { none: false, gateway: false, verified: false } },
      3,
      'network   = []  # never direct',
    ],
    ['verified alone', { reach: { none: false, gateway: false, verified: true } }, 3, 'network   = [verified]  # never direct'],
    ['night hours, ASCII hyphen', { hours: 'night' }, 11, 'hours     = "22:00-08:00"  # while you sleep'],
    ['idle hours', { hours: 'idle' }, 11, 'hours     = "idle"'],
    ['an unknown hours value reads idle', { hours: 'sometimes' as Policy['hours'] }, 11, 'hours     = "idle"'],
    ['a tiny minimum pay stays plain', { minPay: 0.0000005 }, 12, 'min_pay   = 0.0000005 ZU/s'],
    ['no minimum pay', { minPay: 0 }, 12, 'min_pay   = 0 ZU/s'],
    ['resources', { cpu: 2, memory: 4, disk: 50, bandwidth: 25 }, 5, 'cpu       = 2 of 12'],
  ])('%s', (_, patch, index, text) => {
    expect(texts(withPolicy(patch as Partial<Policy>))[index]).toBe(text);
  });

  test('styles each token by its kind', () => {
    const [, , accept, , , cpu, memory, , , , , , minPay] = policyLines(defaultPolicy());
    expect(accept?.tokens.map((t) => t.kind)).toEqual(['k', 'p', 'p', 'v', 'p', 'v', 'p']);
    expect(cpu?.tokens.map((t) => t.kind)).toEqual(['k', 'p', 'v', 'p', 'c']);
    expect(memory?.tokens.at(-1)).toEqual({ kind: 's', text: '"16 GB"' });
    expect(minPay?.tokens.slice(2).map((t) => t.kind)).toEqual(['k', 'p', 'c']);
  });

  test.each([
    [0.0005, '0.0005'],
    [5e-7, '0.0000005'],
    [1.25e-7, '0.000000125'],
    [1e21, '1000000000000000000000'],
    [12, '12'],
    [Number.NaN, '0'],
  ])('plainDecimal(%s) is %s', (n, text) => expect(plainDecimal(n)).toBe(text));
});

describe('the listing', () => {
  const highlighted = (highlight?: string) =>
    [...render(createElement(PolicyListing, { policy: defaultPolicy(), highlight })).container.querySelectorAll('[data-hl]')].map(
      (line) => line.querySelector('.pc-n')?.textContent,
    );

  test.each([
    ['hours', ['12']],
    ['min_pay', ['13']],
    ['storage', ['9']],
    ['app', []],
    [undefined, []],
  ])('highlight %s marks lines %j', (key, lines) => expect(highlighted(key)).toEqual(lines));

  test('has thirteen numbered lines under its title', () => {
    const { container } = render(createElement(PolicyListing, { policy: defaultPolicy() }));
    expect(container.querySelectorAll('.pc-line')).toHaveLength(13);
    expect(container.querySelector('.term-bar')?.textContent).toBe('diri.policyYour rules');
  });
});
