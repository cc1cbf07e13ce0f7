import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { inShell, listenEvent, setTrayLabel } from './core/bridge';
import { currentPhase, subscribe } from './core/store';
import { DemoHarness } from './demo/DemoHarness';
import { attachMorph } from './frame/morph';
import { MainWindow } from './frame/MainWindow';
import { layoutOf } from './core/routes';
import { CompactPopover } from './popover/CompactPopover';
import { trayLabelSync } from './frame/trayLabel';
import './styles/index.css';

import { desktop } from './core/desktop';
import { followContrast, moreContrastQuery } from './frame/contrast';
const doc = document.documentElement;
const root = document.getElementById('root')!;

if (inShell) {
  doc.dataset.hostos = navigator.userAgent.includes('Mac') ? 'mac' : 'other';
followContrast(doc, desktop, window.matchMedia?.(moreContrastQuery) ?? null);

  const syncTrayLabel = trayLabelSync(currentPhase, setTrayLabel);
  syncTrayLabel();
  subscribe(syncTrayLabel);
}

const layout = layoutOf(window.location.pathname);
doc.dataset.route = layout;

if (inShell && layout !== 'demo') {
  attachMorph(layout === 'compact' ? 'tray' : 'main', { root, doc, win: window, listen: listenEvent });
}

// The popover and the demo harness take these places as they arrive.
const views = {
  compact: () => <CompactPopover />,
  demo: DemoHarness,
  expanded: () => <MainWindow />,
};
const View = views[layout];

createRoot(root).render(
  <StrictMode>
    <View />
  </StrictMode>,
);
