// Small shared parts: the product mark, status square, tag, a phase's square and tag, kind
// chip, resource cells, caption row, page header, table parts and the live figure. The
// decorative drawings live in decor.tsx.
import type { ReactNode } from 'react';
import { markPath, markViewBox } from '../core/mark';
import { resourceCellStates } from '../core/drawing';
import type { Phase } from '../core/model';
import type { JobKind } from '../core/sample';
import { kindLabels, phaseStatus, toneAttr, type Tone } from '../core/status';
import { usePulse } from '../core/hooks';
import { flag, pulseStyle } from './attrs';

export { Beams, IsoMachine, Lattice, PairingCode, WorkWave } from './decor';
export { useWidth } from './useWidth';


/**
 * A figure that changes with the clock, inside a box of fixed size (the box's own class gives
 * it `position: relative` and a height, and no containment: WebKit repaints the whole page
 * for a change inside a box with `contain: size layout`). The text is laid out out of flow:
 * WebKit repaints at least the whole card around a text that changes in flow, while a change
 * out of flow repaints this box only.
 */
export function Live({ children }: { children: ReactNode }) {
  return <span className="live">{children}</span>;
}

export function LogoMark({
  size = 22,
  color = 'currentColor',
  className,
}: {
  size?: number;
  color?: string;
  className?: string;
}) {
  return (
    <svg
      className={className}
      width={size}
      height={(size * 32) / 30}
      viewBox={markViewBox}
      fill={color}
      role="img"
      aria-label="ZU"
    >
      <path d={markPath} />
    </svg>
  );
}

/** A status square's pulse: one cycle in this many ms. */
export const squarePulseMs = 1600;

function PulsingSquare({ tone }: { tone: Tone }) {
  const opacity = usePulse(squarePulseMs);
  return <span className="sq" data-tone={toneAttr(tone)} data-pulse="" style={pulseStyle(opacity)} />;
}

/**
 * A status square. Only a pulsing one follows the beat; one that keeps still holds no hook at
 * all: with the pulse's hooks in every square, the Overview's web process grew by about
 * 2 MiB a minute, and without them it stays flat (docs/figures.md, "Memory over an hour").
 */
export function StatusSquare({ tone = 'live', pulse }: { tone?: Tone; pulse?: boolean }) {
  if (pulse) return <PulsingSquare tone={tone} />;
  return <span className="sq" data-tone={toneAttr(tone)} />;
}

export function Tag({
  tone = 'live',
  center,
  live,
  children,
}: {
  tone?: Tone;
  center?: boolean;
  /** a screen reader says each change of it (the node's status line) */
  live?: boolean;
  children?: ReactNode;
}) {
  return (
    <span className="tag" data-tone={toneAttr(tone)} data-center={flag(center)} role={live ? 'status' : undefined}>
      {children}
    </span>
  );
}

/** A phase's status square: its mark, else its tone, pulsing where the phase pulses. */
export function PhaseSquare({ phase }: { phase: Phase }) {
  const status = phaseStatus[phase];
  return <StatusSquare tone={status.mark ?? status.tone} pulse={status.pulse} />;
}

/** A phase's tag in its tone: the square and the phase's word, `tag` or the popover's `short`. */
export function PhaseTag({ phase, word = 'tag', live }: { phase: Phase; word?: 'tag' | 'short'; live?: boolean }) {
  return (
    <Tag tone={phaseStatus[phase].tone} live={live}>
      <PhaseSquare phase={phase} />
      {phaseStatus[phase][word]}
    </Tag>
  );
}

export function KindChip({ kind }: { kind: JobKind }) {
  return <span className="chip">{kindLabels[kind]}</span>;
}

/** A row of cells: the used share first, then the lent but idle share. */
export function ResourceCells({
  used,
  share,
  total,
  cells = 24,
}: {
  used: number;
  share: number;
  total: number;
  cells?: number;
}) {
  const states = resourceCellStates(used, share, total, cells);
  return (
    <span className="cells" aria-hidden="true">
      {states.map((state, c) => (
        <span key={c} data-on={flag(state === 'on')} data-share={flag(state === 'share')} />
      ))}
    </span>
  );
}

export function CaptionRow({ children, right }: { children?: ReactNode; right?: ReactNode }) {
  return (
    <div className="cap-row">
      <span className="caption">{children}</span>
      {right != null && right !== false && <span className="caption">{right}</span>}
    </div>
  );
}

export function PageHeader({
  tag,
  tone = 'live',
  title,
  children,
  actions,
}: {
  tag: ReactNode;
  tone?: Tone;
  title: ReactNode;
  children?: ReactNode;
  actions?: ReactNode;
}) {
  return (
    <div className="ph">
      <div className="ph-text">
        <Tag tone={tone}>{tag}</Tag>
        <h1>{title}</h1>
        {children != null && children !== false && <p>{children}</p>}
      </div>
      {actions != null && actions !== false && <div className="ph-actions">{actions}</div>}
    </div>
  );
}

/** The three window dots at the start of a terminal block's title bar. */
export function TermDots() {
  return (
    <span className="term-dots" aria-hidden="true">
      <span />
      <span />
      <span />
    </span>
  );
}

/** A column title: plain text, or right-aligned for a column of numbers. */
export type Column = string | { title: string; numeric: true };

export const numeric = (title: string): Column => ({ title, numeric: true });

/** A table's header row. */
export function TableHead({ columns }: { columns: readonly Column[] }) {
  return (
    <thead>
      <tr>
        {columns.map((column) =>
          typeof column === 'string' ? (
            <th key={column}>{column}</th>
          ) : (
            <th key={column.title} className="num">
              {column.title}
            </th>
          ),
        )}
      </tr>
    </thead>
  );
}

/** The one muted row of a table with nothing to list, across all its columns. */
export function EmptyRow({ span, className, children }: { span: number; className?: string; children: ReactNode }) {
  return (
    <tr className={className}>
      <td className="muted" colSpan={span}>
        {children}
      </td>
    </tr>
  );
}
