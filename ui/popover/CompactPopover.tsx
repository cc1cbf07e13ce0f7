// The compact view of the tray popover: the node at a glance, or the first-run card
// before setup. Its height is reported to the shell, which sizes the popover to fit.
import { useEffect } from 'react';
import { expandToPage, hidePopover, quitApp } from '../core/bridge';
import { shortcutOf } from '../core/host';
import { usePopoverFit, useDiriModel, useShellEvent } from '../core/hooks';
import { networkOf, type DiriModel } from '../core/model';
import { Activity, Glow, Headline, StateLine } from './Activity';
import { FirstRunCard } from './FirstRun';
import { CompactHeader } from './Header';
import { Figures, McpRow, PayoutRow } from './Lower';
import { NoticeLine } from './Notice';

const phaseAndNet = (model: DiriModel) => ({ phase: model.phase, net: networkOf(model.network).short });
const isFirstRun = (model: DiriModel) => model.phase === 'firstrun';

/** The status view's frame; each part inside reads what it shows, the clock included. */
function StatusView() {
  const { phase, net } = useDiriModel(phaseAndNet);
  return (
    <div className="cx" data-phase={phase}>
      <CompactHeader net={net} phase={phase} />
      <div className="cx-body">
        <Glow />
        <StateLine />
        <Headline />
        <Activity />
        <NoticeLine />
        <div className="cx-low">
          <Figures />
          <McpRow />
          <PayoutRow />
        </div>
      </div>
    </div>
  );
}

// The menu's shortcuts, bound in both faces of the popover.
const popoverShortcuts = {
  o: () => expandToPage(),
  ',': () => expandToPage('settings'),
  q: quitApp,
};
const popoverKeys = Object.keys(popoverShortcuts) as (keyof typeof popoverShortcuts)[];

// Escape hides the popover, unless something in it (an open menu) took the key first.
function onPopoverKey(event: KeyboardEvent): void {
  if (event.defaultPrevented) return;
  const key = shortcutOf(event, popoverKeys);
  if (key) {
    event.preventDefault();
    popoverShortcuts[key]();
  } else if (event.key === 'Escape' && !event.ctrlKey && !event.metaKey && !event.altKey) {
    event.preventDefault();
    hidePopover();
  }
}

export function CompactPopover() {
  const firstRun = useDiriModel(isFirstRun);
  const fit = usePopoverFit();
  useEffect(() => {
    window.addEventListener('keydown', onPopoverKey);
    return () => window.removeEventListener('keydown', onPopoverKey);
  }, []);
  // shown, the popover takes the keyboard: the next Tab lands on its first control
  useShellEvent('zu-node:visibility', (shown) => {
    if (shown === true) fit.current?.focus();
  });
  return (
    <div className="cx-fit" ref={fit} tabIndex={-1}>
      {firstRun ? <FirstRunCard /> : <StatusView />}
    </div>
  );
}
