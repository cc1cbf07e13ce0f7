import { afterEach, describe, expect, test, vi } from 'vitest';
import { defaultModel, type Phase } from '../../ui/core/model';
import { attachMorph } from '../../ui/frame/morph';
import { layoutOf, navigate, readRoute } from '../../ui/core/routes';
import { stateDetail } from '../../ui/frame/TopBar';
import { trayLabelSync } from '../../ui/frame/trayLabel';

describe('routes', () => {
  test.each([
    ['#/jobs/offers', 'jobs', 'offers'],
    ['#jobs', 'jobs', null],
    ['#/nope', 'overview', null],
    ['', 'overview', null],
    ['#/', 'overview', null],
    ['#/setup/wallet', 'setup', 'wallet'],
    ['#/explorer/7df1%E2%80%A685aa/more/pieces', 'explorer', '7df1…85aa'],
    ['#/explorer/%E0%A4%A', 'explorer', '%E0%A4%A'],
    ['#/logs/', 'logs', null],
    ['#//jobs', 'overview', 'jobs'],
  ])('%s reads as %s %s', (hash, page, arg) => {
    expect(readRoute(hash)).toEqual({ page, arg });
  });

  test('navigating writes the hash', () => {
    navigate('jobs', 'j_8f2c');
    expect(window.location.hash).toBe('#/jobs/j_8f2c');
    navigate('overview');
    expect(window.location.hash).toBe('#/overview');
  });

  test.each([
    ['/compact', 'compact'],
    ['/compact/', 'compact'],
    ['/compact//', 'compact'],
    ['/demo', 'demo'],
    ['/', 'expanded'],
    ['/index.html', 'expanded'],
    ['/anything', 'expanded'],
    ['/compact/x', 'expanded'],
  ])('the path %s picks the %s layout', (path, layout) => {
    expect(layoutOf(path)).toBe(layout);
  });
});

test('the tray label goes out once per change of tag', () => {
  let phase: Phase = 'running';
  const send = vi.fn();
  const sync = trayLabelSync(() => phase, send);
  sync();
  sync();
  phase = 'diskfull';
  sync();
  phase = 'diskfull';
  sync();
  phase = 'firstrun';
  sync();
  expect(send.mock.calls.map(([label]) => label)).toEqual(['Earning', 'Disk full', 'Not set up']);
});

test.each([
  ['running', '0.0021 ZU/s'],
  ['syncing', '62%'],
  ['paused', 'nothing shared'],
  ['standby', '0 ZU/s'],
  ['starting', '…'],
  ['stopped', ''],
  ['diskfull', ''],
  ['offline', ''],
  ['firstrun', ''],
] as const)('the state pill details %s as "%s"', (phase, detail) => {
  const model = { ...defaultModel(0), phase, progress: phase === 'syncing' ? 0.62 : 1 };
  expect(stateDetail(model, 10_000)).toBe(detail);
});

describe('morph handling', () => {
  afterEach(() => {
    document.documentElement.removeAttribute('data-morph');
  });

  function setup(label: 'tray' | 'main', width = 600) {
    const handlers = new Map<string, (payload: unknown) => void>();
    const root = document.createElement('div');
    const resize: (() => void)[] = [];
    const win = { innerWidth: width, addEventListener: (_: string, fn: () => void) => void resize.push(fn) };
    attachMorph(label, {
      root,
      doc: document.documentElement,
      win: win as unknown as Window,
      listen: (event, handler) => void handlers.set(event, handler),
    });
    return {
      root,
      win,
      send: (event: string, payload: unknown) => handlers.get(event)!(payload),
      resize: () => resize.forEach((fn) => fn()),
    };
  }

  test('lays the page out at the target size, scaled to the window, until the end', () => {
    const { root, win, send, resize } = setup('main');
    send('zu-node:morph', { window: 'main', kind: 'expand', width: 1200, height: 800, ms: 420 });
    expect(root.style.width).toBe('1200px');
    expect(root.style.height).toBe('800px');
    expect(root.style.transform).toBe('scale(0.5)');
    expect(root.style.getPropertyValue('--morph-ms')).toBe('420ms');
    expect(document.documentElement.dataset.morph).toBe('expand');
    win.innerWidth = 900;
    resize();
    expect(root.style.transform).toBe('scale(0.75)');
    send('zu-node:morph-end', 'main');
    expect(root.getAttribute('style')).toBeNull();
    expect(document.documentElement.dataset.morph).toBeUndefined();
    // a resize with no morph leaves the page alone
    resize();
    expect(root.getAttribute('style')).toBeNull();
  });

  test.each([
    ['another window', { window: 'tray', kind: 'open', width: 360, height: 560, ms: 200 }],
    ['no payload', null],
    ['a zero width', { window: 'main', kind: 'expand', width: 0, height: 800, ms: 420 }],
    ['a text width', { window: 'main', kind: 'expand', width: '1200', height: 800, ms: 420 }],
  ])('ignores a morph for %s', (_, payload) => {
    const { root, send } = setup('main');
    send('zu-node:morph', payload);
    expect(root.getAttribute('style')).toBeNull();
    expect(document.documentElement.dataset.morph).toBeUndefined();
  });

  test('ignores the end of another window\'s morph', () => {
    const { root, send } = setup('tray', 360);
    send('zu-node:morph', { window: 'tray', kind: 'open', width: 360, height: 480, ms: 200 });
    send('zu-node:morph-end', 'main');
    expect(root.style.transform).toBe('scale(1)');
    expect(document.documentElement.dataset.morph).toBe('open');
  });
});
