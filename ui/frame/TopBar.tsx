import { collapseToTray } from '../core/bridge';
import { formatAmount } from '../core/format';
import { keyLabel } from '../core/host';
import { useDiriModel, useNow } from '../core/hooks';
import { networkOf, type DiriModel } from '../core/model';
import { nodeView } from '../core/node-view';
import { navigate, pageList, type RoutePage } from '../core/routes';
import { sample } from '../core/sample';
import { phaseStatus } from '../core/status';
import { applyUpdate } from '../core/store';
import { CollapseIcon, DownloadIcon, SettingsIcon } from '../components/icons';
import { NodeSwitch } from '../components/NodeSwitch';
import { PhaseSquare } from '../components/primitives';
import { useOutsideClose } from '../components/useOutsideClose';
import { SampleBadge, WindowBar } from '../components/WindowBar';

/** The short text after the phase's tag in the state pill. */
export function stateDetail(model: DiriModel, now: number): string {
  const view = nodeView(model, now);
  switch (model.phase) {
    case 'running':
      return `${formatAmount(view.figures.rate, 4)} ZU/s`;
    case 'syncing':
      return `${view.sync.percent}%`;
    case 'paused':
      return 'nothing shared';
    case 'standby':
      return '0 ZU/s';
    case 'starting':
      return '…';
    default:
      return '';
  }
}

function UpdateMenu({ onClose }: { onClose: () => void }) {
  return (
    <div className="menu xw-update-pop" role="dialog" aria-label="Update ready">
      <div className="caption">Update ready</div>
      <div className="xw-update-title">ZU Rozi {sample.diri.update}</div>
      <ul className="xw-update-list">
        <li>Catches up with the network twice as fast</li>
        <li>Shows each offer's reason for being declined</li>
        <li>Fixes a disk-full check on external drives</li>
      </ul>
      <p className="muted small">The node restarts between seconds of work. Running jobs pause for about 5 s and carry on.</p>
      <div className="xw-update-actions">
        <button
          type="button"
          className="btn btn-sm btn-primary"
          onClick={() => {
            applyUpdate();
            onClose();
          }}
        >
          Restart and update
        </button>
        <button type="button" className="btn btn-sm btn-ghost" onClick={onClose}>
          Tonight
        </button>
      </div>
    </div>
  );
}

/** The node's state with its detail, on the bar's own clock. */
function StatePill() {
  const model = useDiriModel();
  const now = useNow(500);
  const status = phaseStatus[model.phase];
  const detail = stateDetail(model, now);
  return (
    <div className="xw-state" data-tone={status.tone}>
      <span className="xw-state-net mono">{networkOf(model.network).short}</span>
      <span className="xw-state-sep" aria-hidden="true" />
      <PhaseSquare phase={model.phase} />
      <span className="xw-state-label mono" role="status">
        {status.tag}
      </span>
      {detail && <span className="xw-state-detail mono">{detail}</span>}
      <NodeSwitch phase={model.phase} />
    </div>
  );
}

const hasUpdate = (model: DiriModel) => model.update;

export function TopBar({ page }: { page: RoutePage }) {
  const update = useDiriModel(hasUpdate);
  const { open: menuOpen, setOpen: setMenuOpen, ref: right } = useOutsideClose();

  return (
    <WindowBar closeTitle="Close window (node keeps running in the tray)" onBrand={() => navigate('overview')}>
      <nav className="xw-nav" aria-label="Sections">
        {pageList
          .filter((p) => p.id !== 'settings')
          .map((p) => (
            <button
              key={p.id}
              type="button"
              className="xw-nav-item"
              aria-current={p.id === page ? 'page' : undefined}
              onClick={() => navigate(p.id)}
            >
              {p.label}
            </button>
          ))}
      </nav>
      <div className="xw-right" ref={right}>
        <SampleBadge />
        {update && (
          <button
            type="button"
            className="xw-update mono"
            aria-expanded={menuOpen}
            onClick={() => setMenuOpen((open) => !open)}
          >
            <DownloadIcon size={13} /> {sample.diri.update}
          </button>
        )}
        {update && menuOpen && <UpdateMenu onClose={() => setMenuOpen(false)} />}
        <StatePill />
        <button
          type="button"
          className="xw-icon"
          aria-label="Settings"
          title={`Settings  ${keyLabel(',')}`}
          aria-current={page === 'settings' ? 'page' : undefined}
          onClick={() => navigate('settings')}
        >
          <SettingsIcon size={15} />
        </button>
        <button
          type="button"
          className="xw-icon"
          aria-label="Collapse to tray"
          title={`Collapse to tray  ${keyLabel('W')}`}
          onClick={collapseToTray}
        >
          <CollapseIcon size={15} />
        </button>
      </div>
    </WindowBar>
  );
}
