// The Logs page: the node's log as a live terminal, narrowed by level and text.
import { memo, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type UIEvent } from 'react';
import { desktop } from '../core/desktop';
import { hostWords } from '../core/host';
import { useBeat, useDiriModel, useNow } from '../core/hooks';
import { blinkShown } from '../core/motion';
import { defaultPrefs, type DiriModel } from '../core/model';
import { CopyIcon, DownloadIcon, SearchIcon } from '../components/icons';
import { PageHeader, TermDots } from '../components/primitives';
import { Segmented } from '../components/Segmented';
import {
  barState,
  buildLog,
  levelFilters,
  logsBarName,
  rowWindow,
  streamPeriod,
  type LevelFilter,
  type LogLevel,
  type LogView,
} from './logs-derive';

/** Height of one log row in px: the terminal's 12.5 px type at line height 1.7 (logs.css holds the same). */
export const logRowHeight = 21.25;

const logFields = ({ phase, since, prefs }: DiriModel) => ({
  phase,
  since,
  // a stored preferences record may predate the retention setting
  days: prefs.keepLogsDays ?? defaultPrefs().keepLogsDays,
});

const hostNameOf = () => desktop.get().hostName;

/** The cursor shows for half of each blink. */
const cursorBlinkMs = 1000;

const levelOptions = levelFilters.map(({ id, label }) => ({ value: id, label }));

export function LogsPage() {
  const model = useDiriModel(logFields);
  // read before the clock's first instant, so the page never starts a moment before it opened
  const [openedAt] = useState(Date.now);
  const now = useNow(streamPeriod);
  const [level, setLevel] = useState<LevelFilter>('all');
  const [text, setText] = useState('');
  const [follow, setFollow] = useState(true);
  const hostName = useSyncExternalStore(desktop.subscribe, hostNameOf, hostNameOf);

  const log = useMemo(
    () => buildLog({ phase: model.phase, since: model.since, now, openedAt, level, text }),
    [model.phase, model.since, now, openedAt, level, text],
  );

  return (
    <div className="page logs">
      <PageHeader
        tag="Logs"
        title="What the node is doing."
        actions={
          <>
            <button type="button" className="btn btn-quiet btn-sm">
              <CopyIcon size={13} />
              Copy
            </button>
            <button type="button" className="btn btn-quiet btn-sm">
              <DownloadIcon size={13} />
              Export for support
            </button>
          </>
        }
      >
        Kept for {model.days} days on this computer only, in {hostWords().logsFolder}. Exports leave out addresses unless you
        include them.
      </PageHeader>

      <div className="logs-tools">
        <Segmented label="Level" value={level} options={levelOptions} onChange={setLevel} />
        <label className="input input-sm logs-filter">
          <SearchIcon size={14} />
          <input
            type="text"
            aria-label="Filter"
            placeholder="Filter: escrow, p2p, j_31d0…"
            spellCheck={false}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
        </label>
        <label className="toggle-inline logs-follow">
          Follow
          <button
            type="button"
            className="switch"
            role="switch"
            aria-checked={follow}
            onClick={() => setFollow(!follow)}
          />
        </label>
      </div>

      <section className="term logs-term" aria-label="Log">
        <div className="term-bar">
          <TermDots />
          <span className="logs-bar-name">{logsBarName(hostName)}</span>
          <span className="logs-bar-state">{barState(model.phase)}</span>
        </div>
        <LogBody log={log} follow={follow} cursor={model.phase === 'running'} />
      </section>
    </div>
  );
}

/**
 * The scrolling list. Rows have one fixed height, so only the rows in view (and a few either
 * side) are drawn, placed by their index; the list can grow for hours at the same cost.
 */
/** The blinking cursor under the last line, on the page's beat. */
function Cursor({ top }: { top: number }) {
  const now = useBeat();
  const shown = now === undefined || blinkShown(now, cursorBlinkMs);
  return <span className="logs-cursor" aria-hidden="true" style={{ top, opacity: shown ? undefined : 0 }} />;
}

function LogBody({ log, follow, cursor }: { log: LogView; follow: boolean; cursor: boolean }) {
  const body = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 0 });
  const count = log.count;

  const measure = (element: HTMLElement) => {
    const rows = element.firstElementChild as HTMLElement | null;
    const top = Math.max(0, element.scrollTop - (rows?.offsetTop ?? 0));
    const next = { top, height: element.clientHeight };
    setView((was) => (was.top === next.top && was.height === next.height ? was : next));
  };

  useLayoutEffect(() => {
    const element = body.current;
    if (!element) return;
    measure(element);
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => measure(element));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // following: every change of the shown lines, or turning follow on, lands on the newest line;
  // not following, a shorter list may still have pulled the scroll position up
  useLayoutEffect(() => {
    const element = body.current;
    if (!element) return;
    if (follow) element.scrollTop = element.scrollHeight;
    measure(element);
  }, [count, follow]);

  const { first, last } = rowWindow(count, view.top, view.height, logRowHeight);
  const rows = [];
  for (let i = first; i < last; i++) {
    const line = log.line(i);
    rows.push(<LogRow key={i} n={i + 1} t={line.t} level={line.level} src={line.src} msg={line.msg} />);
  }

  return (
    <div
      className="term-body logs-body"
      ref={body}
      tabIndex={0}
      role="region"
      aria-label="Log lines"
      onScroll={(event: UIEvent<HTMLDivElement>) => measure(event.currentTarget)}
    >
      <div className="logs-rows" style={{ height: (count + (cursor ? 1 : 0)) * logRowHeight }}>
        {rows}
        {cursor && <Cursor top={count * logRowHeight} />}
      </div>
    </div>
  );
}

const LogRow = memo(function LogRow({
  n,
  t,
  level,
  src,
  msg,
}: {
  n: number;
  t: string;
  level: LogLevel;
  src: string;
  msg: string;
}) {
  return (
    <div className="log" data-level={level} style={{ top: (n - 1) * logRowHeight }}>
      <span className="log-n">{n}</span>
      <span className="log-t">{t}</span>
      <span className="log-level">{level}</span>
      <span className="log-src">{src}</span>
      <span className="log-msg selectable">{msg}</span>
    </div>
  );
});
