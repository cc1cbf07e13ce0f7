// The lower section of the status view: the figures with their pager, the agents server
// row and the payout row.
import { useState, type ReactNode } from 'react';
import { expandToPage } from '../core/bridge';
import { formatAmount } from '../core/format';
import { useDiriModel, useLive } from '../core/hooks';
import { nodeFacts } from '../core/node-view';
import type { DiriModel } from '../core/model';
import { sample } from '../core/sample';
import { clearSent, sendToWallet } from '../core/store';
import { flag } from '../components/attrs';
import { choiceTab, chooseByArrows } from '../components/roving';
import { CheckIcon, CloseIcon, WalletIcon } from '../components/icons';
import { Live, StatusSquare } from '../components/primitives';
import { ChevronIcon } from '../components/ChevronIcon';
import { figureCells, figurePages, mcpRow, payoutState } from './derive';
import { setFiguresPage, statusTick, useFiguresPage, useSentExpiry } from './state';

const panelId = 'cx-figures';

export function Figures() {
  const { model, view } = useLive(statusTick);
  const page = useFiguresPage();
  const name = figurePages[page] ?? figurePages[0];
  return (
    <>
      <div className="cx-stats" id={panelId} role="tabpanel" aria-label={name}>
        {figureCells(page, model, view).map((cell) => (
          <div key={cell.caption} className="cx-stat">
            <div className="cx-stat-v num">
              {cell.value}
              {cell.suffix && <small>{cell.suffix}</small>}
            </div>
            <div className="caption">{cell.caption}</div>
          </div>
        ))}
      </div>
      <div className="cx-rules dash-y">
        <div className="cx-pager" role="tablist" aria-label="Figures" onKeyDown={chooseByArrows}>
          <span className="caption" aria-hidden="true">
            {name}
          </span>
          <div className="pager">
            {figurePages.map((label, index) => (
              <button
                key={label}
                type="button"
                role="tab"
                aria-label={label}
                aria-selected={index === page}
                aria-controls={panelId}
                tabIndex={choiceTab(index === page)}
                data-on={flag(index === page)}
                onClick={() => setFiguresPage(index)}
              />
            ))}
          </div>
        </div>
      </div>
    </>
  );
}

const mcpRowOf = (model: DiriModel) => mcpRow(model.mcp, nodeFacts(model));

export function McpRow() {
  const row = useDiriModel(mcpRowOf);
  return (
    <button
      type="button"
      className="cx-mcp"
      title="Local MCP server for Claude Code, Codex, Cursor"
      onClick={() => expandToPage('agents')}
    >
      {row.serving ? <StatusSquare /> : <span className="sq" data-tone="off" />}
      <span className="cx-mcp-k mono">MCP</span>
      <span className="cx-mcp-v">{row.value}</span>
      {row.url && <span className="cx-mcp-url mono">{row.url}</span>}
      <ChevronIcon size={12} className="cx-mcp-chev" />
    </button>
  );
}

export function PayoutRow() {
  const { model, now, view } = useLive(statusTick);
  const available = view.figures.available;
  const [confirming, setConfirming] = useState(false);
  useSentExpiry(model.sent, clearSent);
  const state = payoutState(model.sent, now, confirming);
  const address = sample.wallet.address;

  let amount: ReactNode;
  let caption: string;
  let action: ReactNode = null;
  if (state === 'sent') {
    amount = (
      <>
        <CheckIcon size={13} className="orange" /> Sent {formatAmount(model.sent?.amount ?? 0, 2)} ZU
      </>
    );
    caption = 'Final in 0.3 s · in your VA Zevoru';
  } else if (state === 'confirming') {
    amount = <>Send {formatAmount(available, 2)} ZU?</>;
    caption = `To ${address} · no fee`;
    action = (
      <div className="cx-pay-confirm">
        <button type="button" className="icon-btn" aria-label="Cancel" onClick={() => setConfirming(false)}>
          <CloseIcon size={14} />
        </button>
        <button
          type="button"
          className="btn btn-sm btn-primary"
          disabled={!view.canSend}
          onClick={() => {
            sendToWallet();
            setConfirming(false);
          }}
        >
          Send
        </button>
      </div>
    );
  } else {
    amount = (
      <>
        {formatAmount(available, 4)} <span className="muted">ZU ready</span>
      </>
    );
    caption = `To ${address}`;
    action = (
      <button
        type="button"
        className="btn btn-sm btn-quiet"
        disabled={!view.canSend}
        onClick={() => setConfirming(true)}
      >
        Send to wallet
      </button>
    );
  }

  return (
    <div className="cx-pay" data-state={state}>
      <span className="cx-pay-icon" aria-hidden="true">
        <WalletIcon size={16} />
      </span>
      <div className="cx-pay-text">
        <div className="cx-pay-amount num">
          <Live>{amount}</Live>
        </div>
        <div className="caption">{caption}</div>
      </div>
      {action}
    </div>
  );
}
