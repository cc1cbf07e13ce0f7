import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { useDiriModel } from './core/hooks';
import './styles/index.css';

type Layout = 'compact' | 'demo' | 'expanded';

function layoutOf(path: string): Layout {
  const trimmed = path.replace(/\/+$/, '');
  return trimmed === '/compact' ? 'compact' : trimmed === '/demo' ? 'demo' : 'expanded';
}

// Each layout's place; the views themselves arrive one by one.
function MainWindow() {
  const model = useDiriModel();
  return <div className="xw" data-phase={model.phase} />;
}

const layout = layoutOf(window.location.pathname);
document.documentElement.dataset.route = layout;

createRoot(document.getElementById('root')!).render(
  <StrictMode>{layout === 'compact' ? <div className="cx" /> : layout === 'demo' ? <div className="dm" /> : <MainWindow />}</StrictMode>,
);
