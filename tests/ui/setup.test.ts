import { describe, expect, test } from 'vitest';
import { openingPaired, openingStep, presets, stepState } from '../../ui/setup/steps';
import { readMinPay, draftMatches } from '../../ui/pages/settings-rules';

describe('where the wizard opens', () => {
  test.each([
    [null, 'wallet'],
    ['share', 'share'],
    ['start', 'start'],
    ['bogus', 'wallet'],
    ['', 'wallet'],
  ])('argument %j opens on %s', (arg, step) => expect(openingStep(arg)).toBe(step));

  test.each([
    [true, null, '', true],
    [true, 'share', '', true],
    [true, 'wallet', '', false],
    [true, 'wallet', '?paired=1', true],
    [false, null, '', false],
    [false, 'network', '?paired=1', true],
    [false, null, '?paired=true', false],
  ])('linked %s, argument %j, search %j: paired %s', (linked, arg, search, paired) =>
    expect(openingPaired(linked, arg, search)).toBe(paired),
  );

  test('steps before the current one are done, after it next', () => {
    expect([0, 1, 2, 3].map((i) => stepState(i, 2))).toEqual(['done', 'done', 'now', 'next']);
  });

  test('each preset writes the same seven fields and nothing else', () => {
    for (const preset of presets) {
      expect(Object.keys(preset.policy).sort()).toEqual(
        ['bandwidth', 'contracts', 'cpu', 'disk', 'images', 'memory', 'rental'].sort(),
      );
    }
  });
});

describe('the minimum pay field', () => {
  test.each([
    ['0.001', true, 0.001],
    ['', true, 0],
    ['  ', true, 0],
    ['0.', true, 0],
    ['.', true, null],
    ['.5', true, 0.5],
    ['12', true, 12],
    ['a', false, null],
    ['0.0a', false, null],
    ['-1', false, null],
    ['1e-3', false, null],
    ['Infinity', false, null],
    ['1.2.3', false, null],
  ])('%j: accepted %s, stores %s', (text, accept, store) => expect(readMinPay(text)).toEqual({ accept, store }));

  test.each([
    ['0.', 0, true],
    ['0.000', 0, true],
    ['.', 0.0005, true],
    ['0.001', 0.0005, false],
    ['', 0, true],
  ])('typed %j still reads as %s: %s', (draft, stored, keeps) => expect(draftMatches(draft, stored)).toBe(keeps));
});
