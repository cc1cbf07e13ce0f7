import type { ReactNode } from 'react';

/**
 * A switch with its text: the whole row is a label, so a click on the text operates the
 * switch too. The change function gets the opposite of the current value.
 */
export function ToggleRow({
  value,
  onChange,
  text,
  hint,
}: {
  value: boolean;
  onChange: (next: boolean) => void;
  text: ReactNode;
  hint?: ReactNode;
}) {
  return (
    <label className="toggle-row">
      <span className="toggle-text">
        {text}
        {hint != null && <span className="muted"> · {hint}</span>}
      </span>
      <button type="button" className="switch" role="switch" aria-checked={value} onClick={() => onChange(!value)} />
    </label>
  );
}
