import { useState, type CSSProperties, type ReactNode } from 'react';
import { hostWords } from '../core/host';
import { useDiriModel } from '../core/hooks';
import type { Policy, Prefs } from '../core/model';
import { hoursChoices, plainDecimal } from '../core/policy';
import { machine, sample, type NetworkId, type Reach } from '../core/sample';
import { setNetwork, updatePolicy, updatePrefs } from '../core/store';
import { flag } from '../components/attrs';
import { PageHeader, StatusSquare } from '../components/primitives';
import { PolicyListing } from '../components/PolicyListing';
import { Segmented } from '../components/Segmented';
import { ToggleRow } from '../components/ToggleRow';
import { draftMatches, readMinPay } from './settings-rules';

export function RuleRow({
  id,
  label,
  desc,
  active,
  onActive,
  children,
}: {
  id: string;
  label: string;
  desc?: ReactNode;
  active: boolean;
  onActive: (id: string) => void;
  children: ReactNode;
}) {
  return (
    <div
      className="rule"
      data-rule={id}
      data-active={flag(active)}
      onPointerEnter={() => onActive(id)}
      onFocus={() => onActive(id)}
    >
      <div className="rule-label">{label}</div>
      <div className="rule-body">
        {desc != null && <p className="rule-desc">{desc}</p>}
        <div className="rule-ctl">{children}</div>
      </div>
    </div>
  );
}

export function SliderRow({
  name,
  value,
  min,
  max,
  step = 1,
  unit,
  onChange,
}: {
  name: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  unit: string;
  onChange: (value: number) => void;
}) {
  const fill = max > min ? ((value - min) / (max - min)) * 100 : 0;
  return (
    <div className="slider">
      <div className="slider-head">
        <span>{name}</span>
        <span className="mono">
          {value} <span className="muted">{unit}</span>
        </span>
      </div>
      <input
        type="range"
        aria-label={name}
        min={min}
        max={max}
        step={step}
        value={value}
        style={{ '--fill': `${Math.max(0, Math.min(100, fill))}%` } as CSSProperties}
        onChange={(event) => onChange(Number(event.currentTarget.value))}
      />
    </div>
  );
}

const reachChecks: readonly { key: Reach; name: string; hint: string }[] = [
  { key: 'none', name: 'Nothing', hint: 'sealed, offline' },
  { key: 'gateway', name: 'ZU gateway', hint: 'the internet, on ZU addresses' },
  { key: 'verified', name: 'Verified only', hint: 'listed addresses' },
];

const resourceSliders: readonly {
  name: string;
  field: 'cpu' | 'memory' | 'disk' | 'bandwidth';
  min: number;
  max: number;
  step: number;
  unit: string;
}[] = [
  { name: 'CPU', field: 'cpu', min: 1, max: machine.cores, step: 1, unit: `of ${machine.cores} cores` },
  { name: 'Memory', field: 'memory', min: 2, max: 32, step: 2, unit: `of ${machine.memory} GB` },
  { name: 'Disk', field: 'disk', min: 25, max: 800, step: 25, unit: `GB of ${machine.diskFree} GB free` },
  { name: 'Bandwidth', field: 'bandwidth', min: 10, max: 500, step: 10, unit: 'Mbit/s' },
];

const networkOptions = (Object.keys(sample.networks) as NetworkId[]).map((id) => ({
  value: id,
  label: sample.networks[id].label,
}));
const channelOptions = [
  { value: 'stable', label: 'stable' },
  { value: 'beta', label: 'beta' },
] as const;
const logLevelOptions = [
  { value: 'info', label: 'info' },
  { value: 'debug', label: 'debug' },
] as const;

/**
 * The minimum pay as typed. While the field has focus it keeps the text being typed as long as
 * that text still reads as the stored number ("0." while 0 is stored, "0.00" on the way to
 * 0.0005); otherwise, and once focus leaves, it shows the stored value.
 */
function MinPayField({ value }: { value: number }) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = draft !== null && draftMatches(draft, value) ? draft : plainDecimal(value);
  return (
    <span className="settings-pay">
      <input
        className="settings-pay-field mono"
        type="text"
        inputMode="decimal"
        aria-label="Minimum pay"
        spellCheck={false}
        value={shown}
        onChange={(event) => {
          const text = event.currentTarget.value;
          const read = readMinPay(text);
          if (!read.accept) return;
          setDraft(text);
          if (read.store !== null && read.store !== value) updatePolicy({ minPay: read.store });
        }}
        onBlur={() => setDraft(null)}
      />
      <span className="muted mono">ZU/s</span>
    </span>
  );
}

export function SettingsPage() {
  const model = useDiriModel();
  const [activeRule, setActiveRule] = useState('accept');
  const { policy, prefs } = model;
  const setPolicy = (patch: Partial<Policy>) => updatePolicy(patch);
  const setPrefs = (patch: Partial<Prefs>) => updatePrefs(patch);
  const row = (id: string, label: string, desc: ReactNode, controls: ReactNode) => (
    <RuleRow id={id} label={label} desc={desc} active={activeRule === id} onActive={setActiveRule}>
      {controls}
    </RuleRow>
  );

  return (
    <div className="page settings-page">
      <PageHeader tag="Settings" title="Your machine. Your rules.">
        A node only takes work its owner allows. Change anything here and it applies to the next offer; running jobs
        keep what they agreed.
      </PageHeader>
      <div className="settings">
        <div className="settings-rules">
          <h2 className="settings-group caption">What to share</h2>
          {row(
            'accept',
            'Job types',
            'Contracts, images, renting out the whole machine, or any mix.',
            <>
              <ToggleRow
                value={policy.contracts}
                onChange={(contracts) => setPolicy({ contracts })}
                text="Contracts"
                hint="services run across many machines: CDN edge, uptime checks"
              />
              <ToggleRow
                value={policy.images}
                onChange={(images) => setPolicy({ images })}
                text="Images"
                hint="one-click apps: AI inference, transcoding"
              />
              <ToggleRow
                value={policy.rental}
                onChange={(rental) => setPolicy({ rental })}
                text="Rental"
                hint="the whole machine, by the second"
              />
            </>,
          )}
          {row(
            'standby',
            'No jobs',
            'Keep the node in step with the network without lending anything. The main switch is different: off stops the node and shares nothing.',
            <ToggleRow
              value={prefs.syncOnly}
              onChange={(syncOnly) => setPrefs({ syncOnly })}
              text="Stay synced, take no jobs"
              hint="follows and checks blocks only"
            />,
          )}
          {row(
            'network',
            'Network',
            'What a job may reach. Anything asking for more is declined; direct access to your network is never offered.',
            <div className="checks">
              {reachChecks.map((check) => (
                <button
                  key={check.key}
                  type="button"
                  className="check"
                  aria-pressed={policy.reach[check.key]}
                  onClick={() => setPolicy({ reach: { ...policy.reach, [check.key]: !policy.reach[check.key] } })}
                >
                  <span className="check-box" aria-hidden="true" />
                  <span>
                    {check.name}
                    <span className="muted"> · {check.hint}</span>
                  </span>
                </button>
              ))}
            </div>,
          )}
          {row(
            'cpu',
            'Resources',
            'How much of the machine you lend. The rest is always yours.',
            <div className="sliders">
              {resourceSliders.map((s) => (
                <SliderRow
                  key={s.field}
                  name={s.name}
                  value={policy[s.field]}
                  min={s.min}
                  max={s.max}
                  step={s.step}
                  unit={s.unit}
                  onChange={(value) => setPolicy({ [s.field]: value } as Partial<Policy>)}
                />
              ))}
            </div>,
          )}
          {row(
            'hours',
            'Hours',
            "Always on, or only while you're asleep or away.",
            <Segmented
              label="Hours"
              value={policy.hours}
              options={hoursChoices}
              onChange={(hours) => setPolicy({ hours })}
            />,
          )}
          {row(
            'min_pay',
            'Minimum pay',
            'Offers below the rate you set never reach you.',
            <MinPayField value={policy.minPay} />,
          )}

          <h2 className="settings-group caption">Payouts</h2>
          {row(
            'payout',
            'VA Zevoru',
            'Earnings can only go to the wallet you connected with DA Dozuvuz.',
            <>
              <div className="settings-wallet">
                <div>
                  <div>
                    <StatusSquare /> Connected · <span className="mono">{sample.wallet.address}</span>
                  </div>
                  <div className="caption">{sample.wallet.device}</div>
                </div>
                <button type="button" className="btn btn-sm btn-ghost">
                  Change wallet
                </button>
              </div>
              <ToggleRow
                value={prefs.autoSend}
                onChange={(autoSend) => setPrefs({ autoSend })}
                text="Auto-send"
                hint={`when ready to send reaches ${prefs.autoSendAt.toFixed(0)} ZU`}
              />
            </>,
          )}

          <h2 className="settings-group caption">This computer</h2>
          {row(
            'net',
            'ZU network',
            'Switching restarts the node. Each network has its own ledger.',
            <Segmented label="ZU network" value={model.network} options={networkOptions} onChange={setNetwork} />,
          )}
          {row(
            'app',
            'App',
            undefined,
            <>
              <ToggleRow
                value={prefs.startAtLogin}
                onChange={(startAtLogin) => setPrefs({ startAtLogin })}
                text="Start at login"
                hint={`${hostWords().iconPlace}, quietly`}
              />
              <ToggleRow
                value={prefs.keepRunningWhenClosed}
                onChange={(keepRunningWhenClosed) => setPrefs({ keepRunningWhenClosed })}
                text="Keep running when closed"
                hint="closing this window keeps the node in the tray"
              />
              <ToggleRow
                value={prefs.notifyEarnings}
                onChange={(notifyEarnings) => setPrefs({ notifyEarnings })}
                text="Notifications"
                hint="a daily summary, never per payment"
              />
            </>,
          )}
          {row(
            'updates',
            'Updates',
            <>
              Version <span className="mono">{sample.diri.version}</span>
              {model.update ? (
                <>
                  {' · '}
                  <span className="orange">{sample.diri.update} ready</span>
                </>
              ) : (
                ' · up to date'
              )}
            </>,
            <>
              <ToggleRow
                value={prefs.autoUpdate}
                onChange={(autoUpdate) => setPrefs({ autoUpdate })}
                text="Update automatically"
                hint="installs between jobs, never mid-second"
              />
              <Segmented
                label="Update channel"
                value={prefs.channel}
                options={channelOptions}
                onChange={(channel) => setPrefs({ channel })}
              />
            </>,
          )}
          {row(
            'logs',
            'Logs',
            'Logs stay on this computer.',
            <>
              <Segmented
                label="Log level"
                value={prefs.logLevel}
                options={logLevelOptions}
                onChange={(logLevel) => setPrefs({ logLevel })}
              />
              <SliderRow
                name="Keep"
                value={prefs.keepLogsDays}
                min={1}
                max={90}
                unit="days"
                onChange={(keepLogsDays) => setPrefs({ keepLogsDays })}
              />
            </>,
          )}
        </div>
        <aside className="settings-code">
          <PolicyListing policy={policy} highlight={activeRule} />
          <p className="settings-code-cap small muted">
            The same file a headless node reads: <span className="mono settings-cmd">zu rozi start --policy diri.policy</span>
          </p>
        </aside>
      </div>
    </div>
  );
}
