// The face shown before setup: one invitation whose only action opens the setup wizard.
import { useState } from 'react';
import { expandToPage } from '../core/bridge';
import { flag } from '../components/attrs';
import { Beams, IsoMachine } from '../components/primitives';
import { ChevronIcon } from '../components/ChevronIcon';
import { CompactHeader } from './Header';

/** Whether the card starts lit: the page's `lit` parameter equal to "1". */
export function litFromSearch(search: string): boolean {
  return new URLSearchParams(search).get('lit') === '1';
}

export function FirstRunCard() {
  const [lit, setLit] = useState(() => litFromSearch(window.location.search));
  const light = () => setLit(true);
  const dim = () => setLit(false);
  return (
    <div className="cx cx-first" data-phase="firstrun" data-lit={flag(lit)}>
      <CompactHeader />
      <div className="cx-first-body">
        <div className="cx-first-art">
          <Beams lit count={11} seed={4} className="cx-first-beams" />
          {lit ? <IsoMachine state="live" size={175} stacks={2} /> : <IsoMachine state="idle" size={190} stacks={1} />}
        </div>
        <div className="cx-first-text">
          <h2>Put your machine to work.</h2>
          <p>Get paid in ZU for every second it works. You choose the jobs it takes and how much of it they use.</p>
        </div>
        <div className="cx-first-foot">
          <button
            type="button"
            className="btn btn-lg btn-primary cx-first-cta"
            onClick={() => expandToPage('setup')}
            onPointerEnter={light}
            onPointerLeave={dim}
            onFocus={light}
            onBlur={dim}
          >
            Set up ZU Rozi
            <ChevronIcon size={16} />
          </button>
          <div className="cx-first-note">Nothing runs until you finish setup</div>
        </div>
      </div>
    </div>
  );
}
