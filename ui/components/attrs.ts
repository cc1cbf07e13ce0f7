// Props that many views give their elements: presence-only data attributes, and table rows
// that act as buttons.
import type { CSSProperties, KeyboardEvent } from 'react';

/** A presence-only data attribute: written empty when set, left out otherwise. */
export const flag = (on: boolean | undefined): '' | undefined => (on ? '' : undefined);

/**
 * The style of an element that pulses (usePulse): its opacity as `--pulse`, which the style
 * sheet of its family applies; none while it keeps still.
 */
export const pulseStyle = (opacity: number | undefined): CSSProperties | undefined =>
  opacity === undefined ? undefined : ({ '--pulse': opacity } as CSSProperties);

/** The props of a table row that acts as a button: a click, Enter or Space activates it. */
export function clickableRow(activate: () => void) {
  return {
    'data-clickable': '',
    tabIndex: 0,
    onClick: activate,
    onKeyDown(event: KeyboardEvent) {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        activate();
      }
    },
  };
}
