import { useEffect, useState } from 'react';
import { openUrl } from '../core/bridge';
import { hostWords } from '../core/host';
import { useDiriModel } from '../core/hooks';
import { walletAppHost, walletAppUrl } from '../core/links';
import { machine, sample } from '../core/sample';
import { connectWallet, setNetwork, updatePolicy, updatePrefs } from '../core/store';
import { networkOf, type DiriModel } from '../core/model';
import { hoursChoices } from '../core/policy';
import { navigate } from '../core/routes';
import { flag } from '../components/attrs';
import { ChevronIcon } from '../components/ChevronIcon';
import { CheckIcon, ExternalIcon, LockIcon, PhoneIcon, WalletIcon } from '../components/icons';
import { IsoMachine, LogoMark, PairingCode, StatusSquare, Tag } from '../components/primitives';
import { PolicyListing } from '../components/PolicyListing';
import { Segmented } from '../components/Segmented';
import { ToggleRow } from '../components/ToggleRow';
import { SampleBadge, WindowBar } from '../components/WindowBar';
import {
  openingPaired,
  openingStep,
  presets,
  stepIndex,
  stepState,
  steps,
  isStepId,
  type Preset,
  type StepId,
} from './steps';

const networkMeta: Record<string, string> = {
  sim: 'Free faucet · simulated jobs',
  testnet: '3 core nodes · real offers on test ZU',
};

function Header({ current, onStep }: { current: number; onStep: (index: number) => void }) {
  return (
    <WindowBar className="fr-bar" closeTitle="Close">
      <ol className="fr-steps" aria-label="Setup steps">
        {steps.map((step, i) => {
          const state = stepState(i, current);
          return (
            <li key={step.id} data-state={state}>
              <button
                type="button"
                className="fr-step mono"
                disabled={state === 'next'}
                aria-current={state === 'now' ? 'step' : undefined}
                onClick={() => onStep(i)}
              >
                <span className="fr-step-n">{state === 'done' ? <CheckIcon size={12} /> : step.number}</span>
                {step.label}
              </button>
            </li>
          );
        })}
      </ol>
      <SampleBadge className="fr-sample" />
    </WindowBar>
  );
}

function WalletStage({ paired, onPair }: { paired: boolean; onPair: () => void }) {
  return (
    <div className="fr-connect" data-paired={flag(paired)}>
      <div className="fr-link">
        <div className="fr-end">
          <span className="fr-end-box">
            <LogoMark size={18} />
          </span>
          <span className="caption">This node</span>
          <span className="fr-end-addr mono">{sample.diri.address}</span>
        </div>
        <div className="fr-wire" aria-hidden="true">
          <span className="fr-lock">
            <LockIcon size={12} />
          </span>
        </div>
        <div className="fr-end" data-wallet="">
          <span className="fr-end-box">
            <WalletIcon size={18} />
          </span>
          <span className="caption">VA Zevoru</span>
          <span className="fr-end-addr mono">{paired ? sample.wallet.address : 'not linked'}</span>
        </div>
      </div>
      {paired ? (
        <div className="fr-paired" role="status">
          <span className="fr-paired-mark">
            <CheckIcon size={16} />
          </span>
          <div>
            <div className="fr-paired-title">Connected</div>
            <div className="caption">Approved on {sample.wallet.device} · just now</div>
          </div>
        </div>
      ) : (
        <div className="fr-pair">
          <span className="fr-pair-code">
            <PairingCode size={112} />
          </span>
          <div className="fr-pair-or">
            <span className="caption">Scan with the VA Zevoru app, or enter</span>
            <span className="fr-code mono">UJ-1624-QY</span>
            <div className="fr-pair-actions">
              <button type="button" className="btn btn-sm btn-quiet" onClick={() => openUrl(walletAppUrl)}>
                Open VA Zevoru
                <ExternalIcon size={13} />
              </button>
              <span className="fr-wait">
                <StatusSquare pulse />
                <span className="caption">Waiting for approval</span>
              </span>
            </div>
            <button type="button" className="link fr-sim" onClick={onPair}>
              <PhoneIcon size={12} />
              Simulate approval (prototype)
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

function NetworkStage({ network }: { network: DiriModel['network'] }) {
  return (
    <div className="fr-choices">
      {Object.values(sample.networks).map((net) => (
        <button
          key={net.id}
          type="button"
          className="choice"
          aria-pressed={network === net.id}
          onClick={() => setNetwork(net.id)}
        >
          <span className="choice-head">
            <span className="choice-tag mono">{net.short}</span>
            <span className="radio" aria-hidden="true" />
          </span>
          <span className="choice-title">{net.label}</span>
          <span className="choice-blurb">{net.blurb}</span>
          <span className="choice-meta caption">{networkMeta[net.id]}</span>
        </button>
      ))}
    </div>
  );
}

function ShareStage({ selected, onSelect }: { selected: Preset['id']; onSelect: (preset: Preset) => void }) {
  return (
    <div className="fr-presets">
      {presets.map((preset) => {
        const on = preset.id === selected;
        return (
          <button key={preset.id} type="button" className="preset" aria-pressed={on} onClick={() => onSelect(preset)}>
            <span className="radio" aria-hidden="true" />
            <span className="preset-art">
              <IsoMachine size={120} stacks={preset.stacks} state={on ? 'live' : 'idle'} />
            </span>
            <span className="preset-text">
              <span className="preset-title">{preset.title}</span>
              <span className="preset-jobs">{preset.jobs}</span>
              <span className="preset-line mono">
                {preset.line} · {preset.disk}
                <br />
                {`${preset.estimate} `}
                <span className="preset-sample">sample estimate</span>
              </span>
            </span>
          </button>
        );
      })}
    </div>
  );
}

function StepText({ step, model }: { step: StepId; model: DiriModel }) {
  const meta = steps.find((s) => s.id === step) ?? steps[0];
  return (
    <div className="fr-text">
      <div className="fr-head">
        <Tag>{meta.tag}</Tag>
        <h1>{meta.heading}</h1>
        {step === 'wallet' && (
          <>
            <p className="fr-copy">
              What your node earns goes to your own wallet. DA Dozuvuz links the two without sharing a key: you approve
              on your phone or in the browser, and you can change it later.
            </p>
            <ul className="fr-points">
              <li>
                <StatusSquare />
                The node keeps no spending key of yours
              </li>
              <li>
                <StatusSquare />
                Earnings can only be sent to this wallet
              </li>
              <li>
                <StatusSquare />
                <span>
                  No wallet yet? Make one at <span className="mono">{walletAppHost}</span>
                </span>
              </li>
            </ul>
          </>
        )}
        {step === 'network' && (
          <p className="fr-copy">
            ZU is pre-1.0. Both networks use test ZU with no monetary value; you can switch later in Settings.
          </p>
        )}
        {step === 'share' && (
          <>
            <p className="fr-copy">
              Every job runs sealed in its own virtual machine, with only the access it declared. Pick a starting
              point; every limit can be changed in Settings.
            </p>
            <div className="fr-hours">
              <span className="caption">Hours</span>
              <Segmented
                label="Hours"
                value={model.policy.hours}
                options={hoursChoices}
                onChange={(hours) => updatePolicy({ hours })}
              />
              <span className="caption fr-mac">
                {hostWords().machine}
                {`: ${machine.cores} cores · ${machine.memory} GB · ${machine.diskFree} GB free`}
              </span>
            </div>
          </>
        )}
        {step === 'start' && (
          <p className="fr-copy">
            These are your rules. The node finds the jobs that fit, takes the ones you allow, and is paid as it works.
          </p>
        )}
      </div>
      {step === 'start' && (
        <div className="fr-opts">
          <ToggleRow
            value={model.prefs.startAtLogin}
            onChange={(startAtLogin) => updatePrefs({ startAtLogin })}
            text="Start at login"
            hint={hostWords().iconPlace}
          />
          <ToggleRow
            value={model.prefs.keepRunningWhenClosed}
            onChange={(keepRunningWhenClosed) => updatePrefs({ keepRunningWhenClosed })}
            text="Keep running when the window is closed"
          />
          <p className="caption fr-opts-cap">
            {networkOf(model.network).label} · payouts to {sample.wallet.address}
          </p>
        </div>
      )}
    </div>
  );
}

/** The four-step first-run wizard; `arg` is the step the route asks for, if any. */
export function Setup({ arg }: { arg: string | null }) {
  const model = useDiriModel();
  const [step, setStep] = useState<StepId>(() => openingStep(arg));
  const [paired, setPaired] = useState(() => openingPaired(model.walletConnected, arg, window.location.search));
  const [preset, setPreset] = useState<Preset['id']>('balanced');

  useEffect(() => {
    if (isStepId(arg)) setStep(arg);
  }, [arg]);

  const index = stepIndex(step);
  const goTo = (i: number) => setStep((steps[Math.max(0, Math.min(steps.length - 1, i))] ?? steps[0]).id);
  const choose = (chosen: Preset) => {
    setPreset(chosen.id);
    updatePolicy(chosen.policy);
  };
  const start = () => {
    connectWallet();
    navigate('overview');
  };

  return (
    <div className="fr" data-step={step}>
      <Header current={index} onStep={(i) => i <= index && goTo(i)} />
      <div className="fr-main" key={step}>
        <StepText step={step} model={model} />
        <div className="fr-side">
          <div className="fr-stage">
            {step === 'wallet' && <WalletStage paired={paired} onPair={() => setPaired(true)} />}
            {step === 'network' && <NetworkStage network={model.network} />}
            {step === 'share' && <ShareStage selected={preset} onSelect={choose} />}
            {step === 'start' && <PolicyListing policy={model.policy} />}
          </div>
          <footer className="fr-foot">
            <span className="caption">
              Step {index + 1} of {steps.length}
            </span>
            <div className="fr-foot-actions">
              {step === 'wallet'
                ? paired && (
                    <button type="button" className="btn btn-ghost fr-back" onClick={() => setPaired(false)}>
                      Change wallet
                    </button>
                  )
                : (
                    <button type="button" className="btn btn-ghost fr-back" onClick={() => goTo(index - 1)}>
                      Back
                    </button>
                  )}
              {step === 'start' ? (
                <button type="button" className="btn btn-primary fr-next" onClick={start}>
                  Start node
                  <ChevronIcon size={14} />
                </button>
              ) : (
                <button
                  type="button"
                  className="btn btn-primary fr-next"
                  disabled={step === 'wallet' && !paired}
                  onClick={() => goTo(index + 1)}
                >
                  Continue
                </button>
              )}
            </div>
          </footer>
        </div>
      </div>
    </div>
  );
}
