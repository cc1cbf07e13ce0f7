// first: React's scheduler looks for it when it loads
import './core/yield';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { inShell, listenEvent, sendDailySummary, setPreferences, setTrayLabel } from './core/bridge';
import { hostIsMac } from './core/host';
import { currentPhase, getModel, subscribe } from './core/store';
import { DemoHarness } from './demo/DemoHarness';
import { attachMorph } from './frame/morph';
import { MainWindow } from './frame/MainWindow';
import { layoutOf } from './core/routes';
import { CompactPopover } from './popover/CompactPopover';
import { dailyAmount, dailySummaryEvent, desktopPrefsSync } from './frame/desktopPrefs';
import { trayLabelSync } from './frame/trayLabel';
import { desktop } from './core/desktop';
import { followContrast, moreContrastQuery } from './frame/contrast';
import './styles/index.css';

const doc = document.documentElement;
const root = document.getElementById('root')!;

followContrast(doc, desktop, window.matchMedia?.(moreContrastQuery) ?? null);

if (inShell) {
  doc.dataset.hostos = hostIsMac ? 'mac' : 'other';
  const syncTrayLabel = trayLabelSync(currentPhase, setTrayLabel);
  syncTrayLabel();
  subscribe(syncTrayLabel);
}

const layout = layoutOf(window.location.pathname);
doc.dataset.route = layout;

// The main window speaks for both: the preferences the shell carries out, and the day's figure.
if (inShell && layout === 'expanded') {
  const syncPrefs = desktopPrefsSync(getModel, (prefs) => setPreferences({ ...prefs }));
  syncPrefs();
  subscribe(syncPrefs);
  listenEvent(dailySummaryEvent, () => sendDailySummary(dailyAmount(getModel(), Date.now())));
}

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
