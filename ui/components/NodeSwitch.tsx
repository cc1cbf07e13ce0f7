// The node's on/off switch, in the main window's bar and in the popover: on where the phase
// table says so, busy while the start sequence runs; a press starts or pauses the node.
import type { Phase } from '../core/model';
import { phaseStatus } from '../core/status';
import { toggleDiri } from '../core/store';
import { flag } from './attrs';

export function NodeSwitch({ phase, large }: { phase: Phase; large?: boolean }) {
  const { on, busy } = phaseStatus[phase];
  return (
    <button
      type="button"
      className="switch"
      data-size={large ? 'lg' : undefined}
      role="switch"
      aria-checked={on}
      aria-label={on ? 'Turn node off' : 'Turn node on'}
      data-busy={flag(busy)}
      onClick={toggleDiri}
    />
  );
}
