import { useState } from 'react';
import { CheckIcon, CopyIcon, ExternalIcon } from '../components/icons';
import { flag } from '../components/attrs';
import { choiceTab, chooseByArrows } from '../components/roving';
import { CaptionRow, numeric, PageHeader, StatusSquare, TableHead, TermDots } from '../components/primitives';
import { openUrl } from '../core/bridge';
import { useCopy, useDiriModel } from '../core/hooks';
import type { DiriModel } from '../core/model';
import { nodeFacts } from '../core/node-view';
import { walletAppUrl } from '../core/links';
import { sample } from '../core/sample';
import { toneAttr } from '../core/status';
import { setMcp } from '../core/store';
import {
  barLabel,
  callTones,
  clientTone,
  connectedCaption,
  grantChip,
  grantText,
  lastSeenText,
  reachCaption,
  resultWords,
  serverState,
  spentCell,
  stateWords,
  transportCaption,
} from './agents-derive';

/** The label of a copy button: the orange tick and "Copied" for a while after its text was copied. */
function CopyLabel({ done }: { done: boolean }) {
  return done ? (
    <>
      <CheckIcon size={14} className="orange" />
      Copied
    </>
  ) : (
    <>
      <CopyIcon size={14} />
      Copy
    </>
  );
}

const server = (model: DiriModel) => {
  const { serving, agentsConnected } = nodeFacts(model);
  return { mcp: model.mcp, serving, connected: agentsConnected };
};

export function AgentsPage() {
  const { mcp, serving, connected } = useDiriModel(server);
  // one clipboard for the page: copying one text ends the "Copied" of the other
  const { copied, copy } = useCopy();
  const [entryId, setEntryId] = useState(sample.mcpSetup[0]?.id ?? '');

  const state = serverState(mcp, serving);
  const entry = sample.mcpSetup.find((item) => item.id === entryId) ?? sample.mcpSetup[0];
  const url = sample.mcp.url;

  return (
    <div className="page ag" data-state={state}>
      <PageHeader
        tag="Agents · MCP"
        tone={serving ? 'live' : 'idle'}
        title="Use ZU from your AI."
        actions={
          <>
            <span className="ag-state mono">{stateWords[state]}</span>
            <button
              type="button"
              className="switch"
              role="switch"
              aria-label="Local MCP server"
              aria-checked={mcp}
              onClick={() => setMcp(!mcp)}
            />
          </>
        }
      >
        Your node runs an MCP server for the AI tools on this computer: balances, history, blocks, and payments within
        the allowances you grant in your VA Zevoru. It listens on this computer only.
      </PageHeader>

      <div className="ag-grid">
        <section className="ag-endpoint card" data-off={flag(!serving)} aria-label="Local server">
          <CaptionRow
            right={
              <>
                <StatusSquare tone={serving ? 'live' : 'idle'} /> {connectedCaption(serving, connected)}
              </>
            }
          >
            Local server
          </CaptionRow>
          <div className="ag-url">
            <span className="ag-url-text mono selectable">{url}</span>
            <button type="button" className="btn btn-quiet btn-sm ag-copy" onClick={() => copy(url)}>
              <CopyLabel done={copied === url} />
            </button>
          </div>
          <div className="ag-facts">
            <span className="caption">{reachCaption(mcp)}</span>
            <span className="caption">{transportCaption(sample.mcp.tools)}</span>
          </div>
          {sample.sample && (
            <p className="ag-sim caption">Simulation · this switch changes the display only, no server is started</p>
          )}
          <div className="ag-tools">
            {sample.mcp.tools.map((tool) => (
              <span key={tool} className="chip" data-tone="idle" data-plain="">
                {tool}
              </span>
            ))}
          </div>
        </section>

        {entry && (
          <section className="ag-setup card" aria-label="Setup">
            <CaptionRow right={entry.how}>Add it to</CaptionRow>
            <div className="ag-tabs" role="tablist" aria-label="AI tool" onKeyDown={chooseByArrows}>
              {sample.mcpSetup.map((item) => (
                <button
                  key={item.id}
                  type="button"
                  role="tab"
                  id={`ag-tab-${item.id}`}
                  aria-selected={item.id === entry.id}
                  aria-controls="ag-snippet"
                  tabIndex={choiceTab(item.id === entry.id)}
                  onClick={() => setEntryId(item.id)}
                >
                  {item.label}
                </button>
              ))}
            </div>
            <div className="term ag-snippet" id="ag-snippet" role="tabpanel" aria-labelledby={`ag-tab-${entry.id}`}>
              <div className="term-bar">
                <TermDots />
                <span className="ag-bar-label">{barLabel(entry)}</span>
                <button type="button" className="ag-copy ag-snippet-copy" onClick={() => copy(entry.snippet)}>
                  <CopyLabel done={copied === entry.snippet} />
                </button>
              </div>
              <pre className="term-body selectable" data-lang={entry.lang}>
                {entry.lang === 'shell' && <span className="ag-prompt">$ </span>}
                {entry.snippet}
              </pre>
            </div>
          </section>
        )}

        <section className="ag-clients" aria-label="Agents on this computer">
          <CaptionRow
            right={
              <button type="button" className="link" onClick={() => openUrl(walletAppUrl)}>
                Manage in VA Zevoru
                <ExternalIcon size={12} />
              </button>
            }
          >
            Agents on this computer
          </CaptionRow>
          <table className="table">
            <TableHead
              columns={[
                'Agent',
                'Allowed by your VA Zevoru',
                numeric('Spent today'),
                numeric('Calls'),
                numeric('Last seen'),
              ]}
            />
            <tbody>
              {sample.mcpClients.map((client) => {
                const chip = grantChip(client);
                const spent = spentCell(client);
                return (
                  <tr key={client.id} data-client={client.id}>
                    <td>
                      <span className="row-name">
                        <StatusSquare tone={clientTone(client, serving)} />
                        {client.name}
                      </span>
                    </td>
                    <td className="ag-grant">
                      <span className="chip" data-tone={toneAttr(chip.tone)}>
                        {chip.label}
                      </span>
                      <span className="muted">{grantText(client.grant)}</span>
                    </td>
                    <td className="num ag-spent">
                      {spent ? (
                        <>
                          <span className="mono">
                            {spent.spent} <span className="muted">{spent.limit}</span>
                          </span>
                          <span className="bar ag-spent-bar" aria-hidden="true">
                            <span style={{ width: `${spent.fill}%` }} />
                          </span>
                        </>
                      ) : (
                        <span className="muted">—</span>
                      )}
                    </td>
                    <td className="num muted">{client.calls}</td>
                    <td className="num ag-seen">{lastSeenText(client, serving)}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </section>

        <section className="ag-calls card" aria-label="Recent tool calls">
          <CaptionRow right="sample">Recent tool calls</CaptionRow>
          <ul className="ag-call-list">
            {sample.mcpCalls.map((call, i) => (
              <li key={i}>
                <StatusSquare tone={callTones[call.result]} />
                <span className="mono ag-call-tool">{call.tool}</span>
                <span className="ag-call-client">{call.client}</span>
                <span className="mono muted ag-call-detail">{call.detail}</span>
                <span className="mono ag-call-result" data-r={call.result}>
                  {resultWords[call.result]}
                </span>
                <span className="muted ag-call-when">{call.when}</span>
              </li>
            ))}
          </ul>
        </section>
      </div>
    </div>
  );
}
