// The first-run wizard's fixed tables and the rules for where it opens.
import type { Policy } from '../core/model';

export const steps = [
  { id: 'wallet', number: '01', label: 'Wallet', tag: '01 · Payouts', heading: 'Connect your VA Zevoru.' },
  { id: 'network', number: '02', label: 'Network', tag: '02 · Network', heading: 'Choose a network.' },
  { id: 'share', number: '03', label: 'Share', tag: '03 · Your machine', heading: 'Choose what to share.' },
  { id: 'start', number: '04', label: 'Start', tag: '04 · Start', heading: 'Then it runs itself.' },
] as const;

export type StepId = (typeof steps)[number]['id'];
export type StepState = 'done' | 'now' | 'next';

export type PresetPolicy = Pick<Policy, 'cpu' | 'memory' | 'disk' | 'bandwidth' | 'contracts' | 'images' | 'rental'>;

export interface Preset {
  id: 'light' | 'balanced' | 'most';
  title: string;
  stacks: number;
  line: string;
  disk: string;
  jobs: string;
  estimate: string;
  policy: PresetPolicy;
}

export const presets: readonly Preset[] = [
  {
    id: 'light',
    title: 'Light',
    stacks: 1,
    line: '2 cores · 4 GB',
    disk: '50 GB disk',
    jobs: 'Contracts only',
    estimate: '≈ 1–3 ZU a day',
    policy: { cpu: 2, memory: 4, disk: 50, bandwidth: 25, contracts: true, images: false, rental: false },
  },
  {
    id: 'balanced',
    title: 'Balanced',
    stacks: 2,
    line: '8 cores · 16 GB',
    disk: '250 GB disk',
    jobs: 'Contracts and images',
    estimate: '≈ 6–12 ZU a day',
    policy: { cpu: 8, memory: 16, disk: 250, bandwidth: 100, contracts: true, images: true, rental: false },
  },
  {
    id: 'most',
    title: 'Most of it',
    stacks: 3,
    line: '10 cores · 28 GB',
    disk: '600 GB disk',
    jobs: 'Everything, rental too',
    estimate: '≈ 10–20 ZU a day',
    policy: { cpu: 10, memory: 28, disk: 600, bandwidth: 300, contracts: true, images: true, rental: true },
  },
];

export const isStepId = (value: unknown): value is StepId => steps.some((s) => s.id === value);

export const stepIndex = (id: StepId): number => steps.findIndex((s) => s.id === id);

/** The step the wizard opens on: the argument when it names a step, the wallet otherwise. */
export const openingStep = (arg: string | null | undefined): StepId => (isStepId(arg) ? arg : 'wallet');

/**
 * Whether the wallet shows as paired when the wizard opens: a linked wallet counts unless the
 * wallet step itself was asked for; the URL's `paired=1` always counts.
 */
export function openingPaired(walletConnected: boolean, arg: string | null | undefined, search: string): boolean {
  if (walletConnected && arg !== 'wallet') return true;
  return new URLSearchParams(search).get('paired') === '1';
}

export const stepState = (index: number, current: number): StepState =>
  index < current ? 'done' : index === current ? 'now' : 'next';
