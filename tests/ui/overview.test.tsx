import { describe, expect, test } from 'vitest';
import { formatClock } from '../../ui/core/format';
import { defaultModel, deriveFigures, defaultPolicy, type DiriModel, type Phase } from '../../ui/core/model';
import { nodeFacts, nodeView, syncFacts } from '../../ui/core/node-view';
import {
  autoSendText,
  emptyJobsText,
  heroFigures,
  jobRows,
  paymentRows,
  phaseHeadline,
  shareMeters,
  startupSteps,
  statCells,
  syncFigure,
  visualState,
  waveCaption,
  waveOffset,
  waveSegments,
} from '../../ui/pages/overview-derive';

const t0 = new Date(2026, 9, 14, 10, 30).getTime();
const model = (patch: Partial<DiriModel> = {}): DiriModel => ({ ...defaultModel(t0), ...patch });

describe('look', () => {
  test.each<[Phase, string]>([
    ['running', 'live'],
    ['diskfull', 'live'],
    ['standby', 'idle'],
    ['paused', 'idle'],
    ['stopped', 'bad'],
    ['syncing', 'idle'],
    ['starting', 'idle'],
    ['offline', 'idle'],
  ])('%s: look %s', (phase, look) => {
    expect(visualState(phase)).toBe(look);
  });
});

describe('headline', () => {
  const headlineOf = (m: DiriModel) => phaseHeadline(m, nodeFacts(m));
  const pausedAt18 = new Date(2026, 9, 14, 18, 0).getTime();

  test.each<[Partial<DiriModel>, string, string | RegExp]>([
    [{ phase: 'running' }, 'Earning on Testnet.', /^2 jobs running\. Paid for every second/],
    [{ phase: 'running', network: 'sim' }, 'Earning on ZU Sim.', /^2 jobs running/],
    [{ phase: 'paused', pausedUntil: pausedAt18 }, 'Paused.', /Resumes at 18:00, or start it now\.$/],
    [{ phase: 'paused', pausedUntil: null }, 'Paused.', /Resumes when you turn it on, or start it now\.$/],
    [{ phase: 'standby' }, 'In step. No jobs.', /takes no jobs: nothing of this computer is lent out\.$/],
    [{ phase: 'syncing' }, 'Catching up.', /^Your node is downloading the ledger\./],
    [{ phase: 'starting' }, 'Starting.', /London, Frankfurt and New York\.$/],
    [{ phase: 'stopped' }, 'Stopped.', 'Nothing is running and nothing is shared until you restart it.'],
    [{ phase: 'diskfull' }, 'Disk full.', /^Running jobs carry on\./],
    [{ phase: 'offline' }, 'Offline.', /^No internet connection\./],
  ])('%o reads "%s"', (patch, title, line) => {
    const headline = headlineOf(model(patch));
    expect(headline.accent + headline.rest).toBe(title);
    if (typeof line === 'string') expect(headline.line).toBe(line);
    else expect(headline.line).toMatch(line);
  });

  test('only "Earning" is orange and only "Stopped." is red', () => {
    expect(headlineOf(model({ phase: 'running' }))).toMatchObject({ accent: 'Earning', accentTone: 'orange' });
    expect(headlineOf(model({ phase: 'stopped' }))).toMatchObject({ accent: 'Stopped.', accentTone: 'neg' });
    expect(headlineOf(model({ phase: 'paused' })).accentTone).toBeNull();
  });
});

describe('low block', () => {
  test.each([
    [0.62, 18_240, 62, '18,240 blocks to go', 'about 23 s left'],
    [0.95, 2_400, 95, '2,400 blocks to go', 'about 4 s left'],
    [0, 48_000, 0, '48,000 blocks to go', 'about 60 s left'],
    [0.005, 47_760, 1, '47,760 blocks to go', 'about 60 s left'],
  ])('syncing at %f', (progress, behind, percent, blocksLeft, timeLeft) => {
    expect(syncFigure(syncFacts(progress), behind)).toMatchObject({ percent, blocksLeft, timeLeft });
    expect(syncFigure(syncFacts(progress), behind).fill).toBeCloseTo(progress * 100);
  });

  test('the syncing model at 0.62 is 18,240 blocks behind', () => {
    const m = model({ phase: 'syncing', progress: 0.62 });
    expect(syncFigure(syncFacts(0.62), deriveFigures(m, t0).blocksBehind).blocksLeft).toBe('18,240 blocks to go');
  });

  test.each([
    [0, ['active', 'waiting', 'waiting'], ['working…', 'waiting', 'waiting']],
    [0.55, ['done', 'active', 'waiting'], ['ZU Benchmark · 12 cores · 36 GB', 'working…', 'waiting']],
    [0.75, ['done', 'done', 'active'], ['ZU Benchmark · 12 cores · 36 GB', '3 of 3 connected', 'working…']],
    [1, ['done', 'done', 'done'], ['ZU Benchmark · 12 cores · 36 GB', '3 of 3 connected', 'diri.policy loaded']],
  ])('start-up at %f', (progress, states, captions) => {
    const steps = startupSteps(progress);
    expect(steps.map((s) => s.state)).toEqual(states);
    expect(steps.map((s) => s.caption)).toEqual(captions);
    expect(steps.map((s) => s.label)).toEqual(['Hardware checked', 'Core nodes', 'Your policy']);
  });

  test('the three figures count while earning and rest otherwise', () => {
    const running = model({ phase: 'running', earnAt: t0 });
    const live = heroFigures(nodeView(running, t0 + 10_000));
    expect(live.map((f) => f.value)).toEqual(['3.439200', '0.0021', '2']);
    expect(live[1]).toMatchObject({ hot: true, dim: false });
    const paused = heroFigures(nodeView(model({ phase: 'paused', earnAt: t0 }), t0 + 10_000));
    expect(paused.map((f) => f.value)).toEqual(['3.418200', '0.0000', '0']);
    expect(paused.slice(0, 2).every((f) => f.dim && !f.hot)).toBe(true);
  });
});

describe('work wave', () => {
  test.each<[Partial<DiriModel>, string]>([
    [{ phase: 'running' }, 'now'],
    [{ phase: 'diskfull' }, 'now'],
    [{ phase: 'paused', since: t0 - 60_000 }, `paused ${formatClock(t0 - 60_000)}`],
    [{ phase: 'stopped' }, ''],
  ])('%o is captioned "%s"', (patch, caption) => {
    expect(waveCaption(model(patch))).toBe(caption);
  });

  test.each([
    [0, 60],
    [299, 60],
    [304, 60],
    [400, 80],
    [763, 152],
  ])('%i px wide has %i segments', (width, segments) => {
    expect(waveSegments(width)).toBe(segments);
  });

  test('the wave moves one segment per second', () => {
    expect(waveOffset(t0 + 999) - waveOffset(t0)).toBeLessThanOrEqual(1);
    expect(waveOffset(t0 + 1000) - waveOffset(t0)).toBe(1);
    expect(waveOffset(t0 + 5000) - waveOffset(t0)).toBe(5);
  });
});

describe('side column', () => {
  test('auto-send caption', () => {
    expect(autoSendText({ autoSend: false, autoSendAt: 25 })).toBe('Auto-send off · no fee');
    expect(autoSendText({ autoSend: true, autoSendAt: 25 })).toBe('Auto-send at 25 ZU · no fee');
    expect(autoSendText({ autoSend: true, autoSendAt: 12.5 })).toBe('Auto-send at 12.5 ZU · no fee');
  });

  const policy = defaultPolicy();
  const meters = (phase: Phase, lent = policy) => shareMeters(nodeFacts(model({ phase })), lent);
  const row = (phase: Phase) => meters(phase).map((m) => [m.text, m.used, m.shared, m.total, m.full]);

  test.each<[Phase, unknown[][]]>([
    [
      'running',
      [
        ['8 of 8 cores', 8, 8, 12, false],
        ['16 of 16 GB', 16, 16, 36, false],
        ['182 of 250 GB', 182, 250, 1000, false],
        ['38 of 100 Mbit/s', 38, 100, 100, false],
      ],
    ],
    [
      'paused',
      [
        ['0 of 8 cores', 0, 0, 12, false],
        ['0 of 16 GB', 0, 0, 36, false],
        ['182 of 250 GB', 182, 250, 1000, false],
        ['0 of 100 Mbit/s', 0, 0, 100, false],
      ],
    ],
    [
      'syncing',
      [
        ['0 of 8 cores', 0, 8, 12, false],
        ['0 of 16 GB', 0, 16, 36, false],
        ['182 of 250 GB', 182, 250, 1000, false],
        ['0 of 100 Mbit/s', 0, 100, 100, false],
      ],
    ],
    [
      'diskfull',
      [
        ['8 of 8 cores', 8, 8, 12, false],
        ['16 of 16 GB', 16, 16, 36, false],
        ['250 of 250 GB', 250, 250, 1000, true],
        ['38 of 100 Mbit/s', 38, 100, 100, false],
      ],
    ],
  ])('meters in %s', (phase, rows) => {
    expect(row(phase)).toEqual(rows);
    expect(meters(phase).map((m) => m.name)).toEqual(['CPU', 'Memory', 'Disk', 'Bandwidth']);
  });

  test('the texts follow the policy', () => {
    const lent = meters('running', { ...policy, cpu: 4, memory: 8, disk: 500, bandwidth: 20 });
    expect(lent.map((m) => m.text)).toEqual(['8 of 4 cores', '16 of 8 GB', '182 of 500 GB', '38 of 20 Mbit/s']);
    expect(lent.map((m) => m.shared)).toEqual([4, 8, 500, 20]);
  });
});

describe('stats strip', () => {
  test.each<[Phase, string, string]>([
    ['running', '3d 4h 12m', 'in step'],
    ['standby', '3d 4h 12m', 'in step'],
    ['syncing', '—', 'catching up'],
    ['stopped', '—', 'last seen'],
    ['paused', '—', 'last seen'],
  ])('%s: uptime %s, blocks %s', (phase, uptime, blocksSub) => {
    const m = model({ phase, since: t0 - 274_320_000 });
    const cells = statCells(phase, deriveFigures(m, t0));
    expect(cells.map((c) => c.caption)).toEqual(['Uptime', 'Blocks', 'Peers', 'Jobs today', 'This week']);
    expect(cells[0]?.value).toBe(uptime);
    expect(cells[1]?.sub).toBe(blocksSub);
    expect(cells[1]?.value).toMatch(/^\d{1,3}(,\d{3})+$/);
    expect(cells.slice(3).map((c) => [c.value, c.sub])).toEqual([
      ['37', '4 declined'],
      ['52.70', 'ZU earned'],
    ]);
  });
});

describe('running jobs and payments', () => {
  test('running times and earnings grow with the clock', () => {
    const at = (s: number) => jobRows(nodeView(model({ earnAt: t0 }), t0 + s * 1000).jobs);
    expect(at(0).map((r) => [r.name, r.reach, r.rate, r.running, r.earned])).toEqual([
      ['cdn-edge', 'ZU gateway', '0.0008', '42m 11s', '2.0248'],
      ['whisper-small', 'No network', '0.0013', '12m 04s', '0.9412'],
    ]);
    expect(at(1).map((r) => r.running)).toEqual(['42m 12s', '12m 05s']);
    expect(at(60).map((r) => r.earned)).toEqual(['2.0728', '1.0192']);
    expect(at(0).map((r) => r.id)).toEqual(['j_8f2c', 'j_31d0']);
  });

  test.each<[Phase, string]>([
    ['paused', 'No jobs while paused.'],
    ['standby', 'Taking no jobs (Settings: stay synced, take no jobs).'],
    ['syncing', 'Jobs start once your node is in step.'],
    ['starting', 'Jobs start once your node is in step.'],
    ['stopped', 'No jobs running.'],
    ['offline', 'No jobs running.'],
  ])('%s: "%s"', (phase, text) => {
    expect(emptyJobsText(phase)).toBe(text);
  });

  test('the latest four payments, sent ones with a true minus', () => {
    expect(paymentRows().map((r) => [r.amount, r.sent])).toEqual([
      ['+0.4802', false],
      ['+0.7801', false],
      ['\u221220.0000', true],
      ['+4.3200', false],
    ]);
  });
});
