// The node's on/off switch, in the main window's bar and in the popover: on where the phase
// table says so, busy while the start sequence runs; a press starts or pauses the node.
import { memo } from 'react';
import type { Phase } from '../core/model';
import { phaseStatus } from '../core/status';
import { toggleDiri } from '../core/store';
import { usePulse } from '../core/hooks';
import { flag, pulseStyle } from './attrs';

/** The busy knob's pulse: one cycle in this many ms. */
const busyPulseMs = 1200;

/** Memoised: the top bar's clock redraws the pill around it, and the switch changes only with the phase. */
export const NodeSwitch = memo(function NodeSwitch({ phase, large }: { phase: Phase; large?: boolean }) {
  const { on, busy } = phaseStatus[phase];
  const knob = usePulse(busyPulseMs, busy);
  return (
    <button
      type="button"
      className="switch"
      data-size={large ? 'lg' : undefined}
      role="switch"
      aria-checked={on}
      aria-label={on ? 'Turn node off' : 'Turn node on'}
      data-busy={flag(busy)}
      style={pulseStyle(knob)}
      onClick={toggleDiri}
    />
  );
});
