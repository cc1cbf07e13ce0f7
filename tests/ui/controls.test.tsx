// The controls more than one view shows: the segmented control, the node's switch and the window's bar.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { NodeSwitch } from '../../ui/components/NodeSwitch';
import { Segmented } from '../../ui/components/Segmented';
import { SampleBadge, WindowBar } from '../../ui/components/WindowBar';
import type { Phase } from '../../ui/core/model';
import { getModel, setPhase } from '../../ui/core/store';

afterEach(cleanup);

const hours = [
  { value: 'always', label: 'Always' },
  { value: 'night', label: 'Nights' },
  { value: 'idle', label: 'When idle' },
] as const;

describe('segmented control', () => {
  test.each([
    ['a group of pressed buttons', false, 'group', null, 'aria-pressed'],
    ['a list of tabs', true, 'tablist', 'tab', 'aria-selected'],
  ] as const)('as %s', (_, tabs, role, itemRole, state) => {
    const onChange = vi.fn();
    const { container } = render(<Segmented tabs={tabs} label="Hours" value="night" options={hours} onChange={onChange} />);
    const row = container.querySelector('.seg')!;
    expect([row.getAttribute('role'), row.getAttribute('aria-label')]).toEqual([role, 'Hours']);
    const buttons = [...row.querySelectorAll('button')];
    expect(buttons.map((b) => b.textContent)).toEqual(['Always', 'Nights', 'When idle']);
    expect(buttons.map((b) => b.getAttribute('role'))).toEqual([itemRole, itemRole, itemRole]);
    expect(buttons.map((b) => b.getAttribute(state))).toEqual(['false', 'true', 'false']);
    const other = state === 'aria-pressed' ? 'aria-selected' : 'aria-pressed';
    expect(buttons.some((b) => b.hasAttribute(other))).toBe(false);
    // the chosen one is the only Tab stop
    expect(buttons.map((b) => b.tabIndex)).toEqual([-1, 0, -1]);
    fireEvent.click(buttons[2]!);
    expect(onChange).toHaveBeenLastCalledWith('idle');
    // an arrow chooses the next one
    buttons[1]!.focus();
    fireEvent.keyDown(buttons[1]!, { key: 'ArrowLeft' });
    expect(onChange).toHaveBeenLastCalledWith('always');
  });
});

describe("the node's switch", () => {
  test.each<[Phase, boolean, boolean]>([
    ['firstrun', false, false],
    ['starting', true, true],
    ['syncing', true, true],
    ['running', true, false],
    ['standby', true, false],
    ['paused', false, false],
    ['stopped', false, false],
    ['diskfull', true, false],
    ['offline', true, false],
  ])('in %s: on %s, busy %s', (phase, on, busy) => {
    render(<NodeSwitch phase={phase} />);
    const button = screen.getByRole('switch');
    expect(button.getAttribute('aria-checked')).toBe(String(on));
    expect(button.getAttribute('aria-label')).toBe(on ? 'Turn node off' : 'Turn node on');
    expect(button.getAttribute('data-busy')).toBe(busy ? '' : null);
  });

  test('comes large in the popover, and a press turns the node off and on', () => {
    const { rerender } = render(<NodeSwitch phase="running" />);
    expect(screen.getByRole('switch').hasAttribute('data-size')).toBe(false);
    rerender(<NodeSwitch phase="running" large />);
    expect(screen.getByRole('switch').getAttribute('data-size')).toBe('lg');
    act(() => setPhase('running'));
    fireEvent.click(screen.getByRole('switch'));
    expect(getModel().phase).toBe('paused');
    fireEvent.click(screen.getByRole('switch'));
    expect(getModel().phase).toBe('starting');
    act(() => setPhase('running'));
  });
});

describe("the window's bar", () => {
  test('holds the lights, the name and what the view puts there', () => {
    const { container } = render(
      <WindowBar className="fr-bar" closeTitle="Close">
        <SampleBadge className="fr-sample" />
      </WindowBar>,
    );
    const bar = container.querySelector('header')!;
    expect(bar.className).toBe('xw-bar fr-bar');
    const lights = screen.getByRole('group', { name: 'Window controls' });
    expect([...lights.querySelectorAll('button')].map((b) => b.title)).toEqual(['Close', 'Minimise', 'Zoom']);
    expect(bar.querySelector('div.xw-brand')!.textContent).toBe('Diri');
    expect(bar.lastElementChild!.className).toBe('xw-sample fr-sample');
    expect(bar.lastElementChild!.textContent).toBe('Sample');
  });

  test('its name is a button where the view asks for one', () => {
    const onBrand = vi.fn();
    render(<WindowBar closeTitle="Close window (node keeps running in the tray)" onBrand={onBrand} />);
    expect(document.querySelector('header')!.className).toBe('xw-bar');
    fireEvent.click(screen.getByRole('button', { name: 'Diri, ZU Rozi overview' }));
    expect(onBrand).toHaveBeenCalledTimes(1);
  });
});
