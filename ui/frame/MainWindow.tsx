import { useEffect, useState } from 'react';
import { collapseToTray, quitApp } from '../core/bridge';
import { shortcutOf } from '../core/host';
import { usePhase, useShellEvent } from '../core/hooks';
import { AgentsPage } from '../pages/Agents';
import { JobsPage } from '../pages/Jobs';
import { LogsPage } from '../pages/Logs';
import { EarningsPage } from '../pages/Earnings';
import { ExplorerPage } from '../pages/Explorer';
import { OverviewPage } from '../pages/Overview';
import { PlaygroundPage } from '../pages/Playground';
import { SendDialog } from '../send/SendDialog';
import { SettingsPage } from '../pages/Settings';
import { Setup } from '../setup/Setup';
import { navigate, readRoute } from '../core/routes';
import { StatusBanner } from './StatusBanner';
import { TopBar } from './TopBar';

// The window's shortcuts, as the top bar's titles show them; the Explorer binds its own search key.
const mainShortcuts = {
  w: collapseToTray,
  ',': () => navigate('settings'),
  q: quitApp,
};
const mainKeys = Object.keys(mainShortcuts) as (keyof typeof mainShortcuts)[];

const asksForSend = () => new URLSearchParams(window.location.search).get('modal') === 'send';

/** The shell's word to show a page, from its menu or a notification. */
function onNavigate(page: unknown): void {
  if (typeof page === 'string' && page) navigate(page);
}

export function MainWindow() {
  const phase = usePhase();
  const [route, setRoute] = useState(readRoute);
  const [sendOpen, setSendOpen] = useState(asksForSend);
  useShellEvent('zu-node:navigate', onNavigate);

  useEffect(() => {
    const onHash = () => setRoute(readRoute());
    const onSend = () => setSendOpen(true);
    const onKey = (event: KeyboardEvent) => {
      const key = shortcutOf(event, mainKeys);
      if (!key) return;
      event.preventDefault();
      mainShortcuts[key]();
    };
    window.addEventListener('hashchange', onHash);
    window.addEventListener('zu-node:send', onSend);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('hashchange', onHash);
      window.removeEventListener('zu-node:send', onSend);
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  if (phase === 'firstrun' || route.page === 'setup') {
    return <Setup arg={route.page === 'setup' ? route.arg : null} />;
  }

  return (
    <div className="xw" data-phase={phase}>
      <TopBar page={route.page} />
      <StatusBanner />
      <main className="xw-main" key={route.page}>
        {route.page === 'jobs' ? (
          <JobsPage arg={route.arg} />
        ) : route.page === 'earnings' ? (
          <EarningsPage />
        ) : route.page === 'overview' ? (
          <OverviewPage />
        ) : route.page === 'agents' ? (
          <AgentsPage />
        ) : route.page === 'explorer' ? (
          <ExplorerPage arg={route.arg} />
        ) : route.page === 'playground' ? (
          <PlaygroundPage />
        ) : route.page === 'logs' ? (
          <LogsPage />
        ) : (
          <SettingsPage />
        )}
      </main>
      {sendOpen && <SendDialog onClose={() => setSendOpen(false)} />}
    </div>
  );
}
