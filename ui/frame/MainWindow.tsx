import { useEffect, useState } from 'react';
import { collapseToTray, listenEvent } from '../core/bridge';
import { useDiriModel } from '../core/hooks';
import { JobsPage } from '../pages/Jobs';
import { EarningsPage } from '../pages/Earnings';
import { OverviewPage } from '../pages/Overview';
import { SendDialog } from '../send/SendDialog';
import { navigate, readRoute, type PageId } from './routes';
import { StatusBanner } from './StatusBanner';
import { TopBar } from './TopBar';

/** The place of a view that is not built yet: an empty block of its class, nothing more. */
const Slot = ({ className }: { className: string }) => <div className={className} />;

const pageClass: Record<PageId, string> = {
  overview: 'page ov',
  jobs: 'page jobs',
  earnings: 'page earn',
  explorer: 'page ex',
  playground: 'page pg',
  agents: 'page ag',
  logs: 'page logs',
  settings: 'page settings',
};

// The shell's navigate event is heard for the whole life of the page.
let navigationHeard = false;
function hearNavigation(): void {
  if (navigationHeard) return;
  navigationHeard = true;
  listenEvent('zu-node:navigate', (page) => {
    if (typeof page === 'string' && page) navigate(page);
  });
}

const asksForSend = () => new URLSearchParams(window.location.search).get('modal') === 'send';

export function MainWindow() {
  const model = useDiriModel();
  const [route, setRoute] = useState(readRoute);
  const [sendOpen, setSendOpen] = useState(asksForSend);

  useEffect(() => {
    hearNavigation();
    const onHash = () => setRoute(readRoute());
    const onSend = () => setSendOpen(true);
    const onKey = (event: KeyboardEvent) => {
      if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === 'w') {
        event.preventDefault();
        collapseToTray();
      }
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

  if (model.phase === 'firstrun' || route.page === 'setup') return <Slot className="fr" />;

  return (
    <div className="xw" data-phase={model.phase}>
      <TopBar page={route.page} />
      <StatusBanner />
      <main className="xw-main" key={route.page}>
        {route.page === 'jobs' ? (
          <JobsPage arg={route.arg} />
        ) : route.page === 'earnings' ? (
          <EarningsPage />
        ) : route.page === 'overview' ? (
          <OverviewPage />
        ) : (
          <Slot className={pageClass[route.page]} />
        )}
      </main>
      {sendOpen && <SendDialog onClose={() => setSendOpen(false)} />}
    </div>
  );
}
