// The popover's header: the brand with its badges, the open-window button and the menu.
import { useEffect, useRef } from 'react';
import { expandToPage, quitApp } from '../core/bridge';
import { keyLabel } from '../core/host';
import type { Phase } from '../core/model';
import { pauseDiri, startDiri } from '../core/store';
import { ExpandIcon, MoreIcon } from '../components/icons';
import { LogoMark } from '../components/primitives';
import { moveByArrows } from '../components/roving';
import { useOutsideClose } from '../components/useOutsideClose';
import { inAnHour, tomorrowAtEight } from './derive';

function Brand({ net }: { net: string | null }) {
  return (
    <div className="cx-brand">
      <LogoMark size={18} />
      <span className="cx-name">ZU Rozi</span>
      {net && <span className="cx-net">{net}</span>}
      <span className="cx-sample" title="Every figure here is illustrative: this app runs no node">
        Sample
      </span>
    </div>
  );
}

function OpenButton() {
  return (
    <button
      type="button"
      className="cx-icon"
      title="Open ZU Rozi"
      aria-label="Open ZU Rozi window"
      onClick={() => expandToPage()}
    >
      <ExpandIcon size={13} />
    </button>
  );
}

interface ItemProps {
  onClick: () => void;
  keys?: string;
  danger?: boolean;
  children: string;
}

function Item({ onClick, keys, danger, children }: ItemProps) {
  return (
    <button type="button" role="menuitem" tabIndex={-1} className={danger ? 'danger' : undefined} onClick={onClick}>
      <span>{children}</span>
      {keys && <kbd>{keys}</kbd>}
    </button>
  );
}

const Rule = () => <div role="separator" />;

function Menu({ phase, close }: { phase: Phase; close: () => void }) {
  const pauseUntil = (until: number) => {
    pauseDiri(until);
    close();
  };
  const menu = useRef<HTMLDivElement>(null);
  // an open menu takes the focus on its first item
  useEffect(() => menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus(), []);
  return (
    <div className="menu cx-menu" role="menu" aria-label="More" ref={menu} onKeyDown={(event) => moveByArrows(event)}>
      <Item keys={keyLabel('O')} onClick={() => expandToPage()}>
        Open ZU Rozi
      </Item>
      <Rule />
      {phase === 'paused' ? (
        <Item
          onClick={() => {
            startDiri();
            close();
          }}
        >
          Resume now
        </Item>
      ) : (
        <>
          <Item onClick={() => pauseUntil(inAnHour(Date.now()))}>Pause for 1 hour</Item>
          <Item onClick={() => pauseUntil(tomorrowAtEight(Date.now()))}>Pause until tomorrow</Item>
        </>
      )}
      <Rule />
      <Item keys={keyLabel(',')} onClick={() => expandToPage('settings')}>
        Settings…
      </Item>
      <Item onClick={() => expandToPage('logs')}>Logs</Item>
      {/* Updates arrive with the sample states; there is nothing to check against. */}
      <Item onClick={() => {}}>Check for updates</Item>
      <Rule />
      <Item keys={keyLabel('Q')} danger onClick={quitApp}>
        Quit ZU Rozi
      </Item>
    </div>
  );
}

/**
 * The header of both faces. The status view passes its phase and network badge and gets
 * the "More" menu; the first-run card passes neither.
 */
export function CompactHeader({ net = null, phase }: { net?: string | null; phase?: Phase }) {
  const { open, setOpen, ref: actions } = useOutsideClose();

  return (
    <header className="cx-head">
      <Brand net={net} />
      <div className="cx-actions" ref={actions}>
        <OpenButton />
        {phase && (
          <button
            type="button"
            className="cx-icon"
            aria-label="More"
            aria-haspopup="menu"
            aria-expanded={open}
            onClick={() => setOpen((was) => !was)}
          >
            <MoreIcon size={16} />
          </button>
        )}
        {phase && open && <Menu phase={phase} close={() => setOpen(false)} />}
      </div>
    </header>
  );
}
