import { describe, expect, test } from 'vitest';
import { defaultModel, type DiriModel, type Phase } from '../../ui/core/model';
import { jobSeconds, nodeFacts, nodeView, syncFacts } from '../../ui/core/node-view';
import { sample } from '../../ui/core/sample';

const t0 = new Date(2026, 9, 14, 10, 30).getTime();
const model = (patch: Partial<DiriModel> = {}): DiriModel => ({ ...defaultModel(t0), ...patch });

describe("the node's facts", () => {
  // One row a phase, with the agent server switched on: what every view reads of the node.
  test.each<[Phase, number, boolean, number, number, number, number, boolean]>([
    // phase      jobs  serving agents cpu memory disk bandwidth diskFull
    ['firstrun', 0, true, 2, 0, 0, 182, false],
    ['starting', 0, true, 2, 0, 0, 182, false],
    ['syncing', 0, true, 2, 0, 0, 182, false],
    ['running', 2, true, 2, 8, 16, 182, false],
    ['standby', 0, true, 2, 0, 0, 182, false],
    ['paused', 0, false, 0, 0, 0, 182, false],
    ['stopped', 0, false, 0, 0, 0, 182, false],
    ['diskfull', 2, true, 2, 8, 16, 250, true],
    ['offline', 0, true, 2, 0, 0, 182, false],
  ])('%s: %i jobs, serving %s to %i agents, %i cores, %i GB, %i GB of disk', (phase, ...row) => {
    const [jobs, serving, agents, cpu, memory, disk, diskFull] = row;
    const facts = nodeFacts(model({ phase, mcp: true }));
    expect(facts).toMatchObject({ jobsRunning: jobs, serving, agentsConnected: agents, diskFull });
    expect(facts.use).toEqual({ cpu, memory, disk, bandwidth: cpu > 0 ? 38 : 0 });
    expect(facts.status.tag.length).toBeGreaterThan(0);
  });

  test('the agent server switched off serves nobody in any phase', () => {
    for (const phase of ['running', 'offline', 'paused'] as const) {
      expect(nodeFacts(model({ phase, mcp: false }))).toMatchObject({ serving: false, agentsConnected: 0 });
    }
  });

  test("the computer's size is the sample's", () => {
    expect(nodeFacts(model()).machine).toEqual({ cores: 12, memory: 36, disk: 1000, bandwidth: 100, diskFree: 412 });
    expect(sample.diri.hardware).toContain(`${nodeFacts(model()).machine.cores} cores`);
  });

  test.each([
    [0.62, 62, 23],
    [0.95, 95, 4],
    [0.99, 99, 4],
    [0.08, 8, 55],
    [0, 0, 60],
    [0.005, 1, 60],
    // out of range, as a received record may have it: held to the bar's ends
    [1.4, 100, 4],
    [-0.2, 0, 60],
  ])('catching up at %f: %i percent, %i s left', (progress, percent, secondsLeft) => {
    const sync = syncFacts(progress);
    expect(sync).toMatchObject({ percent, secondsLeft });
    expect(sync.fill).toBeCloseTo(Math.min(1, Math.max(0, progress)) * 100, 9);
    expect(nodeFacts(model({ phase: 'syncing', progress })).sync).toEqual(sync);
  });
});

describe('the view at an instant', () => {
  test('while earning, each job counts on from its sample time at the last settlement', () => {
    const view = nodeView(model({ earnAt: t0 }), t0 + 10_000);
    expect(view.jobs.map(({ job, seconds }) => [job.id, seconds])).toEqual([
      ['j_8f2c', 2541],
      ['j_31d0', 734],
    ]);
    expect(jobSeconds(sample.runningJobs[0]!, t0 - 1_000, t0)).toBe(2530);
    expect(view.jobs).toHaveLength(view.jobsRunning);
  });

  test.each<Phase>(['paused', 'standby', 'syncing', 'stopped', 'offline'])('in %s no job is at work', (phase) => {
    expect(nodeView(model({ phase }), t0).jobs).toEqual([]);
  });

  test.each([
    ['the default balance', {}, true],
    ['a hundredth', { availBase: 0.01 }, true],
    ['less than a hundredth', { availBase: 0.0099 }, false],
    ['nothing', { availBase: 0 }, false],
  ])('%s can be sent: %s', (_, patch, ok) => {
    // paused, so nothing accrues between the record and the instant
    const view = nodeView(model({ phase: 'paused', ...patch }), t0 + 60_000);
    expect(view.canSend).toBe(ok);
  });

  test('its figures are the derived figures at that instant', () => {
    const view = nodeView(model({ earnAt: t0 }), t0 + 100_000);
    expect(view.figures.earned).toBeCloseTo(3.4182 + 0.21, 9);
    expect(view.canSend).toBe(true);
  });
});
