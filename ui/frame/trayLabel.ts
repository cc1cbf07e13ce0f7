// Keeps the tray's tooltip in step with the node: the phase's tag, sent once per change.
import { phaseStatus } from '../core/status';
import type { Phase } from '../core/model';

export function trayLabelSync(currentPhase: () => Phase, send: (label: string) => void): () => void {
  let last = '';
  return () => {
    const tag = phaseStatus[currentPhase()].tag;
    if (tag === last) return;
    last = tag;
    send(tag);
  };
}
