import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { CheckIcon, CloseIcon, WalletIcon } from '../components/icons';
import { formatAmount } from '../core/format';
import { useDiriModel, useNow } from '../core/hooks';
import { nodeView } from '../core/node-view';
import { sample } from '../core/sample';
import { sendToWallet } from '../core/store';
import { navigate } from '../core/routes';
import { useModal } from '../components/useModal';
import { amountText, amountValue, cutAddress, filterAmount, isSendable, sendLabel } from './derive';

const title = 'Send to your VA Zevoru';

/** The send-to-wallet dialog over the main window; `onClose` removes it. */
export function SendDialog({ onClose }: { onClose: () => void }) {
  const model = useDiriModel();
  const now = useNow(500);
  const { available } = nodeView(model, now).figures;
  const [text, setText] = useState(() => amountText(nodeView(model, Date.now()).figures.available));
  const [sent, setSent] = useState<number | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const done = useRef<HTMLButtonElement>(null);

  useModal(dialog, onClose);
  useEffect(() => field.current?.focus(), []);
  // the form's buttons go when the transfer is made: the focus goes on to "Done"
  useEffect(() => {
    if (sent !== null) done.current?.focus();
  }, [sent]);

  const value = amountValue(text);
  const valid = isSendable(value, available);

  const onScrimDown = (event: MouseEvent) => {
    if (event.target === event.currentTarget) onClose();
  };
  const send = () => {
    if (valid) setSent(sendToWallet(value));
  };
  const toExplorer = () => {
    onClose();
    navigate('explorer', sample.wallet.address);
  };

  return (
    <div className="scrim" onMouseDown={onScrimDown}>
      <div className="modal" role="dialog" aria-modal="true" aria-label={title} ref={dialog}>
        <div className="modal-head">
          <span className="caption">{sent === null ? title : 'Sent'}</span>
          <button type="button" className="icon-btn" aria-label="Close" onClick={onClose}>
            <CloseIcon size={14} />
          </button>
        </div>
        {sent === null ? (
          <>
            <div className="modal-body">
              <div className="send-amount">
                <input
                  ref={field}
                  className="num"
                  inputMode="decimal"
                  aria-label="Amount"
                  value={text}
                  onChange={(event) => setText(filterAmount(event.target.value))}
                />
                <span className="send-unit">ZU</span>
              </div>
              <div className="send-avail">
                <span className="muted">
                  Ready to send <span className="mono num">{formatAmount(available, 4)}</span>
                </span>
                <button type="button" className="send-max" onClick={() => setText(amountText(available))}>
                  Max
                </button>
              </div>
              <div className="send-to">
                <span className="cx-pay-icon">
                  <WalletIcon size={16} />
                </span>
                <span className="send-to-text">
                  <span>Your VA Zevoru</span>
                  <span className="mono muted">{cutAddress(sample.wallet.addressFull)}</span>
                </span>
                <span className="send-lock caption">The only destination</span>
              </div>
              <p className="send-facts caption">No fee · final in about a second · test ZU</p>
            </div>
            <div className="modal-foot">
              <button type="button" className="btn btn-ghost" onClick={onClose}>
                Cancel
              </button>
              <button type="button" className="btn btn-primary" disabled={!valid} onClick={send}>
                {sendLabel(value, valid)}
              </button>
            </div>
          </>
        ) : (
          <>
            <div className="modal-body send-done">
              <span className="badge" data-tone="done">
                <CheckIcon size={16} />
              </span>
              <span className="send-done-v num">{formatAmount(sent, 4)} ZU</span>
              <span className="muted">is in your VA Zevoru. Final in 0.3 s.</span>
              <dl className="kv send-kv">
                <dt>Send block</dt>
                <dd className="mono">c93b…41d0 · #8 214</dd>
                <dt>Receive block</dt>
                <dd className="mono">7df1…85aa · #1 902</dd>
              </dl>
            </div>
            <div className="modal-foot">
              <button type="button" className="btn btn-ghost" onClick={toExplorer}>
                See it in Explorer
              </button>
              <button type="button" className="btn btn-primary" ref={done} onClick={onClose}>
                Done
              </button>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
