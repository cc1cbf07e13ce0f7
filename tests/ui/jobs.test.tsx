import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { formatDuration } from '../../ui/core/format';
import { defaultModel, type Phase } from '../../ui/core/model';
import { jobSeconds, nodeFacts } from '../../ui/core/node-view';
import { sample, type RunningJob } from '../../ui/core/sample';
import { getModel, setPhase } from '../../ui/core/store';
import { JobsPage } from '../../ui/pages/Jobs';
import {
  escrowFigures,
  idleLine,
  openingJob,
  openingTab,
  tabLabels,
  weighedReason,
  zu,
} from '../../ui/pages/jobs-derive';

const [cdn, whisper] = sample.runningJobs as [RunningJob, RunningJob];

describe('what the route argument opens', () => {
  test.each([
    [null, 'running', 'j_8f2c'],
    ['offers', 'offers', 'j_8f2c'],
    ['history', 'history', 'j_8f2c'],
    ['j_31d0', 'running', 'j_31d0'],
    ['j_8f2c', 'running', 'j_8f2c'],
    ['whisper-small', 'running', 'j_8f2c'],
    ['Offers', 'running', 'j_8f2c'],
    ['', 'running', 'j_8f2c'],
  ])('%j opens %s with %s selected', (arg, tab, job) => {
    expect(openingTab(arg)).toBe(tab);
    expect(openingJob(arg)).toBe(job);
  });
});

describe('tab labels and the idle row', () => {
  test.each<[Phase, string, string]>([
    ['running', 'Running 2', 'Nothing running while the node is not in step.'],
    ['diskfull', 'Running 2', 'Nothing running while the node is not in step.'],
    ['paused', 'Running 0', 'Nothing running while the node is paused.'],
    ['standby', 'Running 0', 'Nothing running while the node is not in step.'],
    ['offline', 'Running 0', 'Nothing running while the node is not in step.'],
    ['stopped', 'Running 0', 'Nothing running while the node is not in step.'],
    ['syncing', 'Running 0', 'Nothing running while the node is not in step.'],
  ])('in %s the running tab reads %j', (phase, running, idle) => {
    expect(tabLabels(nodeFacts({ ...defaultModel(0), phase }).jobsRunning)).toEqual({
      running,
      offers: 'Offers 4',
      history: 'History',
    });
    expect(idleLine(phase)).toBe(idle);
  });
});

describe('escrow of a running job', () => {
  const t = 1_800_000_000_000;
  const escrow = (job: RunningJob, now: number, earnAt: number) =>
    escrowFigures({ job, seconds: jobSeconds(job, now, earnAt) });

  test('cdn-edge starts at its sample time', () => {
    const e = escrow(cdn, t, t);
    expect(formatDuration(e.seconds)).toBe('42m 11s');
    expect(zu(e.released)).toBe('2.0248');
    expect(zu(e.held)).toBe('2.8800');
    expect(e.fill).toBeCloseTo((2531 / 6131) * 100, 6);
    expect(Math.round(e.fill)).toBe(41);
  });

  test('releases the rate every second while the held part stays', () => {
    const a = escrow(whisper, t, t);
    const b = escrow(whisper, t + 10_000, t);
    expect(b.seconds - a.seconds).toBe(10);
    expect(b.released - a.released).toBeCloseTo(0.013, 10);
    expect(b.held).toBe(a.held);
    expect(b.fill).toBeGreaterThan(a.fill);
  });

  test('the bar never passes full and never goes below empty', () => {
    expect(escrow(cdn, t + 1e12, t).fill).toBeLessThanOrEqual(100);
    // a clock far behind the record
    expect(escrow(cdn, t - 1e9, t).fill).toBe(0);
  });

  test('weighed offers read their verdict', () => {
    expect(sample.offers.map(weighedReason)).toEqual([
      'Accepted · fits your policy',
      'Declined · Asks for the whole machine; you share up to 8 cores',
      'Declined · Asks for direct network; you allow gateway or verified only',
      'Declined · Pays 0.0004 ZU/s; your minimum is 0.0005',
    ]);
  });
});

describe('the page', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
    vi.setSystemTime(new Date(2026, 9, 14, 10, 30));
    act(() => setPhase('running'));
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  const tab = (name: RegExp) => screen.getByRole('tab', { name });
  const selectedTab = () => screen.getAllByRole('tab').find((b) => b.getAttribute('aria-selected') === 'true')?.textContent;
  const detail = () => document.querySelector('.job-detail') as HTMLElement | null;
  const legend = () => detail()?.querySelector('.escrow-legend')?.textContent;

  test.each([
    [null, 'Running 2', 'cdn-edge'],
    ['offers', 'Offers 4', null],
    ['history', 'History', null],
    ['j_31d0', 'Running 2', 'whisper-small'],
    ['nonsense', 'Running 2', 'cdn-edge'],
  ])('argument %j opens %s', (arg, label, job) => {
    render(<JobsPage arg={arg} />);
    expect(selectedTab()).toBe(label);
    if (job) expect(within(detail()!).getByRole('heading', { level: 2 }).textContent).toBe(job);
    else expect(detail()).toBeNull();
  });

  test('the detail panel and the running table follow the clock', () => {
    render(<JobsPage arg={null} />);
    expect(legend()).toBe('2.0248 released to you2.8800 still held');
    const row = screen.getByText('cdn-edge', { selector: 'td .mono' }).closest('tr')!;
    expect(row.hasAttribute('data-selected')).toBe(true);
    expect(within(row).getByText('42m 11s')).toBeTruthy();
    act(() => vi.advanceTimersByTime(10_000));
    expect(legend()).toBe('2.0328 released to you2.8800 still held');
    expect(within(row).getByText('42m 21s')).toBeTruthy();
    expect(detail()!.querySelector('.escrow-bar')!.getAttribute('aria-valuenow')).toBe('41');
  });

  test('a row selects its job; the buttons of the panel change nothing', () => {
    render(<JobsPage arg={null} />);
    fireEvent.click(screen.getByText('whisper-small', { selector: 'td .mono' }));
    expect(within(detail()!).getByRole('heading', { level: 2 }).textContent).toBe('whisper-small');
    expect(detail()!.textContent).toContain('6 cores');
    const before = { html: document.body.innerHTML, model: getModel(), hash: window.location.hash };
    fireEvent.click(screen.getByRole('button', { name: 'Stop this job' }));
    fireEvent.click(screen.getByRole('button', { name: 'Block customer' }));
    expect(document.body.innerHTML).toBe(before.html);
    expect(getModel()).toBe(before.model);
    expect(window.location.hash).toBe(before.hash);
  });

  test('tab and selection survive a phase change and a new argument', () => {
    const view = render(<JobsPage arg="j_31d0" />);
    act(() => setPhase('paused'));
    expect(selectedTab()).toBe('Running 0');
    expect(detail()).toBeNull();
    expect(screen.getByText('Nothing running while the node is paused.')).toBeTruthy();
    act(() => setPhase('standby'));
    expect(screen.getByText('Nothing running while the node is not in step.')).toBeTruthy();
    act(() => setPhase('running'));
    expect(within(detail()!).getByRole('heading', { level: 2 }).textContent).toBe('whisper-small');
    // earnAt moved to the present: the job's running time starts again from its sample value
    expect(legend()).toBe('0.9412 released to you4.6800 still held');
    fireEvent.click(tab(/^History/));
    view.rerender(<JobsPage arg="offers" />);
    expect(selectedTab()).toBe('History');
    fireEvent.click(tab(/^Running/));
    expect(within(detail()!).getByRole('heading', { level: 2 }).textContent).toBe('whisper-small');
  });

  test('"All offers" opens the offers tab, whose call to action goes to settings', () => {
    render(<JobsPage arg={null} />);
    fireEvent.click(screen.getByRole('button', { name: 'All offers' }));
    expect(selectedTab()).toBe('Offers 4');
    const verdicts = [...document.querySelectorAll('.verdict')].map((c) => [c.getAttribute('data-v'), c.textContent]);
    expect(verdicts[0]).toEqual(['accepted', 'AcceptedFits your policy']);
    expect(verdicts.slice(1).map(([v]) => v)).toEqual(['declined', 'declined', 'declined']);
    fireEvent.click(screen.getByRole('button', { name: /Edit your policy/ }));
    expect(window.location.hash).toBe('#/settings');
  });

  test('the history tab lists past jobs with their earnings', () => {
    render(<JobsPage arg="history" />);
    const rows = screen.getAllByRole('row').slice(1);
    expect(rows.map((r) => r.textContent)).toEqual([
      'uptime-probeContract6h 00m4.3200 ZUToday 09:12',
      'whisper-smallImage41m 10s3.2110 ZUToday 08:40',
      'cdn-edgeContract3h 12m9.2160 ZUYesterday',
      'llama-3b-serveImage1h 05m5.8500 ZUYesterday',
      'geo-checkContract22m 40s0.4080 ZU2 days ago',
    ]);
  });
});
