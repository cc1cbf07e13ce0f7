// The one-line notice under the activity: an update, standby, a pause, or the live ticker.
import { expandToPage } from '../core/bridge';
import type { CSSProperties } from 'react';
import { useDiriModel, useNow, usePrefersReducedMotion } from '../core/hooks';
import { riseAt } from '../core/motion';
import { applyUpdate } from '../core/store';
import { StatusSquare } from '../components/primitives';
import { noticeFor } from './derive';
import { statusTick, tickerEpoch } from './state';

/** Where a rising line is at `since` ms: drawn on the status view's clock, in its frames. */
function riseStyle(since: number): CSSProperties | undefined {
  const { opacity, shift } = riseAt(since);
  return opacity >= 1 ? undefined : { opacity, transform: `translateY(${shift}px)` };
}

export function NoticeLine() {
  const notice = noticeFor(useDiriModel(), useNow(statusTick), tickerEpoch);
  const still = usePrefersReducedMotion();
  if (!notice) return null;
  const square = <StatusSquare tone={notice.tone} />;
  const status = <span className="cx-notice-status">{notice.status}</span>;

  switch (notice.kind) {
    case 'update':
      return (
        <div className="cx-notice cx-update">
          {square}
          {status}
          <span className="cx-notice-detail">{notice.detail}</span>
          <button type="button" className="btn btn-sm btn-quiet cx-notice-btn" onClick={applyUpdate}>
            Restart
          </button>
        </div>
      );
    case 'standby':
      return (
        <button type="button" className="cx-notice" onClick={() => expandToPage('settings')}>
          {square}
          {status}
          <span className="cx-notice-detail">{notice.detail}</span>
        </button>
      );
    case 'ticker':
      // A fresh element for every item, so its detail rises in anew.
      return (
        <div className="cx-notice" key={notice.tick}>
          {square}
          {status}
          <span className="cx-notice-detail cx-roll" style={still ? undefined : riseStyle(notice.since)}>
            {notice.detail}
          </span>
        </div>
      );
    default:
      return (
        <div className="cx-notice">
          {square}
          {status}
          <span className="cx-notice-detail">{notice.detail}</span>
        </div>
      );
  }
}
