// The segmented control (`seg`): a row of choices of which one is chosen. As buttons in a
// group each is pressed or not; as tabs each is selected or not. The chosen one is the
// row's only Tab stop, and the arrows choose another (see roving.ts).
import type { ReactNode } from 'react';
import { choiceTab, chooseByArrows } from './roving';

export interface SegmentedChoice<T extends string> {
  value: T;
  label: ReactNode;
}

export function Segmented<T extends string>({
  label,
  value,
  options,
  onChange,
  tabs = false,
}: {
  /** the row's accessible name */
  label: string;
  value: T;
  options: readonly SegmentedChoice<T>[];
  onChange: (value: T) => void;
  /** the choices are tabs of a tab list, not pressed buttons of a group */
  tabs?: boolean;
}) {
  return (
    <div className="seg" role={tabs ? 'tablist' : 'group'} aria-label={label} onKeyDown={chooseByArrows}>
      {options.map((option) => {
        const chosen = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            role={tabs ? 'tab' : undefined}
            aria-selected={tabs ? chosen : undefined}
            aria-pressed={tabs ? undefined : chosen}
            tabIndex={choiceTab(chosen)}
            onClick={() => onChange(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
