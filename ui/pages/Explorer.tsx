// The Explorer page: the network as the node sees it — a search, network facts, the latest blocks
// scrolling live while the node is in step, and one block with its place in its account's chain.
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import type { Block } from '../core/blocks';
import { formatAmount, formatCount } from '../core/format';
import { isShortcut, keyLabel } from '../core/host';
import { useDiriModel, useNow, usePrefersReducedMotion } from '../core/hooks';
import { rowInAt } from '../core/motion';
import { networkOf } from '../core/model';
import { nodeView } from '../core/node-view';
import { sample } from '../core/sample';
import { phaseStatus, toneAttr } from '../core/status';
import { clickableRow, flag } from '../components/attrs';
import { CheckIcon, SearchIcon } from '../components/icons';
import { CaptionRow, numeric, PageHeader, StatusSquare, TableHead } from '../components/primitives';
import {
  chainBoxes,
  counterpartKey,
  counterpartText,
  countCaption,
  explorerBlocks,
  liveAge,
  mainCaption,
  selectedBlock,
  shortHash,
  shownRows,
  sinceShown,
  typeTone,
} from './explorer-derive';

const LiveMarker = () => (
  <>
    <StatusSquare /> <span className="orange">live</span>
  </>
);

/** The page's clock, ms. */
const clockMs = 400;

/** The newest row's wash at `now`, drawn on the page's clock, in the frames it draws anyway. */
const washStyle = (now: number): CSSProperties => ({ '--row-in': rowInAt(sinceShown(now, clockMs)) }) as CSSProperties;

export function ExplorerPage({ arg }: { arg: string | null }) {
  const model = useDiriModel();
  const now = useNow(clockMs);
  const still = usePrefersReducedMotion();
  // the argument is the opening search, read once when the page mounts
  const [search, setSearch] = useState(() => arg ?? '');
  const [selected, setSelected] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    // the key the field's hint shows
    const onKey = (event: KeyboardEvent) => {
      if (!isShortcut(event, 'k')) return;
      event.preventDefault();
      field.current?.focus();
      field.current?.select();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
  // the list scrolls live while the node is in step with the network
  const live = phaseStatus[model.phase].inStep;
  const { query, rows } = shownRows(explorerBlocks(), search, now, live);
  const block = selectedBlock(rows, selected, explorerBlocks());
  const network = networkOf(model.network).label;
  const blocks = nodeView(model, now).figures.blocks;

  const stats: { name: string; value: string; top: ReactNode; hot?: boolean }[] = [
    { name: 'Blocks', value: formatCount(blocks), top: live ? <LiveMarker /> : network },
    { name: 'Accounts', value: '52', top: network },
    { name: 'Finality', value: '0.3 s', top: network },
    { name: 'Fees', value: '0', top: network },
    { name: 'Core nodes', value: '3/3', top: live ? <LiveMarker /> : network, hot: live },
  ];

  return (
    <div className="page ex">
      <PageHeader tag="Explorer" title="The network, as your node sees it.">
        Read straight from your node, not a website. Every account is its own chain; a payment is a send on one and a
        receive on the other.
      </PageHeader>

      <div className="panel ex-search">
        <label className="input ex-field">
          <SearchIcon size={16} />
          <input
            ref={field}
            type="text"
            value={search}
            placeholder="Search an account, a block hash…"
            spellCheck={false}
            autoComplete="off"
            aria-label="Search an account or a block hash"
            onChange={(event) => setSearch(event.target.value)}
          />
          {search ? (
            <button type="button" className="caption ex-clear" onClick={() => setSearch('')}>
              Clear
            </button>
          ) : (
            <kbd>{keyLabel('K')}</kbd>
          )}
        </label>
        <div className="ex-picks">
          <span className="caption">Try</span>
          <button type="button" className="chip" data-plain="" onClick={() => setSearch(sample.wallet.address)}>
            your wallet
          </button>
          <button type="button" className="chip" data-plain="" onClick={() => setSearch(sample.diri.address)}>
            this node
          </button>
        </div>
      </div>

      <div className="stat-strip ex-stats">
        {stats.map((stat) => (
          <div key={stat.name} className="stat-cell" data-hot={flag(!!stat.hot)}>
            <div className="caption">{stat.top}</div>
            <div className="stat-value num">{stat.value}</div>
            <div className="caption muted">{stat.name}</div>
          </div>
        ))}
      </div>

      <div className="split">
        <div className="split-main">
          <CaptionRow right={countCaption(query, rows.length, live)}>{mainCaption(query, rows)}</CaptionRow>
          <table className="table ex-table">
            <TableHead
              columns={['Block', 'Type', 'Account', numeric('Height'), 'With', numeric('Amount'), numeric('Age')]}
            />
            <tbody>
              {rows.map((row, i) => {
                const fresh = live && !query && i === 0;
                return (
                  <tr
                    key={row.hash}
                    {...clickableRow(() => setSelected(row.hash))}
                    data-selected={flag(row === block)}
                    data-new={flag(fresh)}
                    style={fresh && !still ? washStyle(now) : undefined}
                  >
                    <td className="mono">{shortHash(row.hash)}</td>
                    <td>
                      <span className="chip" data-tone={toneAttr(typeTone(row.type))}>
                        {row.type}
                      </span>
                    </td>
                    <td className="mono">{row.account}</td>
                    <td className="num muted">{formatCount(row.height)}</td>
                    <td className="mono muted">{counterpartText(row)}</td>
                    <td className="num">{row.amount === 0 ? '—' : formatAmount(row.amount, 4)}</td>
                    <td className="num muted">{query ? row.age : liveAge(i, now)}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
        <BlockDetail block={block} />
      </div>
    </div>
  );
}

function BlockDetail({ block }: { block: Block }) {
  return (
    <aside className="card split-side ex-detail" aria-label={`Block ${shortHash(block.hash)}`}>
      <CaptionRow right={<span className="mono">{block.type}</span>}>Block</CaptionRow>
      <p className="mono selectable ex-hash">{block.hash}</p>
      <dl className="kv ex-kv dash-top">
        <dt>Account</dt>
        <dd className="mono">{block.account}</dd>
        <dt>Height</dt>
        <dd>{formatCount(block.height)} in its chain</dd>
        <dt>Amount</dt>
        <dd className="num">{block.amount === 0 ? '—' : `${formatAmount(block.amount, 6)} ZU`}</dd>
        <dt>{counterpartKey(block)}</dt>
        <dd className="mono">{counterpartText(block)}</dd>
        <dt>Fee</dt>
        <dd className="num">0</dd>
      </dl>
      <ul className="ex-checks dash-top">
        {["Signed by the account's key", 'Checked by your node', 'Final in 0.3 s'].map((line) => (
          <li key={line}>
            <CheckIcon size={13} className="orange" />
            {line}
          </li>
        ))}
      </ul>
      <div className="ex-chain dash-top">
        <CaptionRow>Its account's chain</CaptionRow>
        <ol className="chain">
          {chainBoxes(block).map((box) => (
            <li key={box.height} data-cur={flag(box.current)}>
              <span className="mono num">#{formatCount(box.height)}</span>
              <span className="mono muted">{box.type}</span>
            </li>
          ))}
        </ol>
      </div>
    </aside>
  );
}
