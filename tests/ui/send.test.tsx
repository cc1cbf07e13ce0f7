import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { defaultModel } from '../../ui/core/model';
import { commitModel, getModel } from '../../ui/core/store';
import {
  amountText,
  amountValue,
  cutAddress,
  filterAmount,
  isSendable,
  sendLabel,
} from '../../ui/send/derive';
import { SendDialog } from '../../ui/send/SendDialog';

describe('the amount at opening', () => {
  test.each([
    [12.4031, '12.4031'],
    [12.40318, '12.4031'],
    [12.40319999, '12.4031'],
    [0.1 + 0.2, '0.3000'],
    [1.0001, '1.0001'],
    [5, '5.0000'],
    [0.00009, '0.0000'],
    [1e-7, '0.0000'],
    [123456.9999, '123456.9999'],
    [1318.42, '1318.4200'],
    [0, '0.0000'],
    [-3, '0.0000'],
    [Number.NaN, '0.0000'],
  ])('%f is written %s', (available, text) => {
    expect(amountText(available)).toBe(text);
  });

  test('the text never reads more than the balance, and is sendable whenever the balance is', () => {
    for (let i = 1; i < 2000; i++) {
      const available = i * 0.00037 + i / 7;
      const text = amountText(available);
      expect(Number(text)).toBeLessThanOrEqual(available);
      expect(available - Number(text)).toBeLessThan(0.0001);
      expect(isSendable(amountValue(text), available)).toBe(true);
    }
  });
});

describe('the amount entry', () => {
  test.each([
    ['12.5', '12.5'],
    ['1a2b', '12'],
    ['1,234.5', '1234.5'],
    [' 7 ', '7'],
    ['-3e2', '32'],
    ['1.2.3', '1.2.3'],
  ])('%j is kept as %j', (typed, kept) => {
    expect(filterAmount(typed)).toBe(kept);
  });

  test.each([
    ['', 0],
    ['0', 0],
    ['12.4031', 12.4031],
    ['.5', 0.5],
    ['5.', 5],
    ['1.2.3', Number.NaN],
    ['.', Number.NaN],
  ])('%j reads as %f', (text, value) => {
    expect(amountValue(text)).toBe(value);
  });

  test.each([
    [12.4031, 12.4031, true],
    [12.4031 + 5e-10, 12.4031, true],
    [12.4031 + 2e-9, 12.4031, false],
    [12.4032, 12.4031, false],
    [0.0001, 12.4031, true],
    [0, 12.4031, false],
    [Number.NaN, 12.4031, false],
    [0, 0, false],
    [1, 0, false],
  ])('%f from a balance of %f is sendable: %s', (value, available, ok) => {
    expect(isSendable(value, available)).toBe(ok);
  });

  test.each([
    [12.4031, true, 'Send 12.40 ZU'],
    [1234.567, true, 'Send 1,234.57 ZU'],
    [0.004, true, 'Send 0.00 ZU'],
    [99, false, 'Send ZU'],
    [Number.NaN, false, 'Send ZU'],
  ])('the button for %f (valid %s) reads %j', (value, valid, label) => {
    expect(sendLabel(value, valid)).toBe(label);
  });

  test('a long address keeps its first twelve and last four characters', () => {
    expect(cutAddress('7df1a0c94e2b8d3f6a1c5e9b07d4f28a3c6e1b9d85aa')).toBe('7df1a0c94e2b…85aa');
    expect(cutAddress('short')).toBe('short');
  });
});

describe('the dialog', () => {
  afterEach(cleanup);

  const paused = (availBase: number) => {
    act(() => commitModel({ ...defaultModel(), phase: 'paused', availBase }));
  };

  test('an empty balance opens with 0.0000 and a disabled button without an amount', () => {
    paused(0);
    render(<SendDialog onClose={() => {}} />);
    expect(screen.getByRole('textbox', { name: 'Amount' })).toHaveProperty('value', '0.0000');
    const button = screen.getByRole('button', { name: 'Send ZU' });
    expect(button).toHaveProperty('disabled', true);
  });

  test('a send takes no more than the balance and the receipt shows what was taken', () => {
    paused(3.25);
    const onClose = vi.fn();
    render(<SendDialog onClose={onClose} />);
    fireEvent.change(screen.getByRole('textbox', { name: 'Amount' }), { target: { value: '3.25' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send 3.25 ZU' }));
    expect(screen.getByText('3.2500 ZU')).toBeTruthy();
    expect(getModel().availBase).toBe(0);
    expect(getModel().sent?.amount).toBe(3.25);
    expect(onClose).not.toHaveBeenCalled();
  });

  test('a press inside never closes; a press on the scrim does', () => {
    paused(1);
    const onClose = vi.fn();
    render(<SendDialog onClose={onClose} />);
    fireEvent.mouseDown(screen.getByRole('dialog'));
    fireEvent.mouseDown(screen.getByText('The only destination'));
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Enter' });
    expect(onClose).not.toHaveBeenCalled();
    expect(getModel().sent).toBeNull();
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test('Escape closes it, as a keyboard user expects of a dialog; Enter sends nothing', () => {
    paused(1);
    const onClose = vi.fn();
    render(<SendDialog onClose={onClose} />);
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Amount' }), { key: 'Enter' });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Amount' }), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(getModel().sent).toBeNull();
  });
});
