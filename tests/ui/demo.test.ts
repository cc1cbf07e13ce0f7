import { describe, expect, test } from 'vitest';
import {
  controlEffect,
  initialState,
  readFreeze,
  readMessage,
  readParams,
  windowSrc,
  type DemoControl,
} from '../../ui/demo/controls';
import {
  clamp01,
  cubicInOut,
  cubicOut,
  demoGeometry,
  framePose,
  lerp,
  transitionMs,
  windowScale,
  type DemoMode,
  type FramePose,
  type TransitionKind,
} from '../../ui/demo/geometry';

const mac = demoGeometry('mac', 1440, 900, 545);
const windows = demoGeometry('windows', 1440, 900, 545);

/** A pose with its numbers rounded, so expectations can be written as plain literals. */
const round = (pose: FramePose) => {
  const r = (x: number) => Math.round(x * 1e6) / 1e6;
  return {
    rect: { left: r(pose.rect.left), top: r(pose.rect.top), width: r(pose.rect.width), height: r(pose.rect.height) },
    frameOpacity: r(pose.frameOpacity),
    compactOpacity: r(pose.compactOpacity),
    windowOpacity: r(pose.windowOpacity),
    scale: r(pose.scale),
  };
};

describe('easing', () => {
  test.each([
    [0, 0, 0],
    [0.25, 0.0625, 0.578125],
    [0.5, 0.5, 0.875],
    [0.75, 0.9375, 0.984375],
    [1, 1, 1],
  ])('at %s cubic in-out is %s and cubic out %s', (t, inOut, out) => {
    expect(cubicInOut(t)).toBeCloseTo(inOut, 12);
    expect(cubicOut(t)).toBeCloseTo(out, 12);
  });

  test('lerp and clamp01', () => {
    expect(lerp(0.96, 1, 0.5)).toBeCloseTo(0.98, 12);
    expect(lerp(10, 20, 0)).toBe(10);
    expect([clamp01(-0.2), clamp01(0.3), clamp01(1.7)]).toEqual([0, 0.3, 1]);
  });

  test('durations, and 120 ms for every kind under reduced motion', () => {
    expect((['open', 'expand', 'collapse'] as const).map((k) => transitionMs(k, false))).toEqual([200, 420, 320]);
    expect((['open', 'expand', 'collapse'] as const).map((k) => transitionMs(k, true))).toEqual([120, 120, 120]);
  });
});

describe('geometry of a 1440 × 900 desktop', () => {
  test('macOS', () => {
    expect(mac).toEqual({
      tray: { left: 1192, top: 5, width: 24, height: 16 },
      popover: { left: 1024, top: 32, width: 360, height: 545 },
      window: { left: 80, top: 63, width: 1280, height: 800 },
    });
  });

  test('Windows', () => {
    expect(windows).toEqual({
      tray: { left: 1238, top: 870, width: 24, height: 16 },
      popover: { left: 1068, top: 299, width: 360, height: 545 },
      window: { left: 80, top: 32, width: 1280, height: 792 },
    });
  });

  test('a taller popover grows down under the menu bar and up from the taskbar', () => {
    expect(demoGeometry('mac', 1440, 900, 560).popover).toEqual({ left: 1024, top: 32, width: 360, height: 560 });
    const up = demoGeometry('windows', 1440, 900, 560).popover;
    expect(up).toEqual({ left: 1068, top: 284, width: 360, height: 560 });
    expect(900 - 44 - (up.top + up.height)).toBe(12);
  });

  test('the macOS popover centres under the tray icon, at least 8 px from the left edge', () => {
    expect(demoGeometry('mac', 400, 600, 545).popover.left).toBe(8);
    expect(demoGeometry('mac', 900, 600, 545).popover.left).toBe(484);
  });

  test('a small viewport shrinks the window; a tiny one leaves it empty', () => {
    expect(demoGeometry('mac', 1000, 700, 545).window).toEqual({ left: 60, top: 58, width: 880, height: 610 });
    expect(demoGeometry('windows', 1000, 700, 545).window).toEqual({ left: 60, top: 32, width: 880, height: 592 });
    const tiny = demoGeometry('mac', 100, 80, 545).window;
    expect([tiny.width, tiny.height]).toEqual([0, 0]);
  });
});

describe('poses at rest', () => {
  test.each<[DemoMode, 'popover' | 'window', number, number, number]>([
    ['popover', 'popover', 1, 1, 0],
    ['window', 'window', 1, 0, 1],
    ['closed', 'popover', 0, 0, 0],
  ])('%s: the %s rectangle, frame %s, compact %s, window %s', (mode, rect, frame, compact, win) => {
    for (const reduced of [false, true]) {
      expect(framePose(mac, mode, null, reduced)).toEqual({
        rect: mac[rect],
        frameOpacity: frame,
        compactOpacity: compact,
        windowOpacity: win,
        scale: 1,
      });
    }
  });
});

describe('poses during transitions', () => {
  // [kind, mode during the transition, t, expected]
  const cases: [TransitionKind, DemoMode, number, FramePose][] = [
    ['open', 'popover', 0, { rect: mac.popover, frameOpacity: 0, compactOpacity: 1, windowOpacity: 0, scale: 0.96 }],
    [
      'open',
      'popover',
      0.5,
      { rect: mac.popover, frameOpacity: 0.875, compactOpacity: 1, windowOpacity: 0, scale: 0.995 },
    ],
    ['open', 'popover', 1, { rect: mac.popover, frameOpacity: 1, compactOpacity: 1, windowOpacity: 0, scale: 1 }],
    [
      'expand',
      'window',
      0.5,
      {
        rect: { left: 552, top: 47.5, width: 820, height: 672.5 },
        frameOpacity: 1,
        compactOpacity: 0,
        windowOpacity: 1 / 6,
        scale: 1,
      },
    ],
    [
      'expand',
      'window',
      0.25,
      {
        rect: {
          left: 1024 - 944 * 0.0625,
          top: 32 + 31 * 0.0625,
          width: 360 + 920 * 0.0625,
          height: 545 + 255 * 0.0625,
        },
        frameOpacity: 1,
        compactOpacity: 0.375,
        windowOpacity: 0,
        scale: 1,
      },
    ],
    ['expand', 'window', 1, { rect: mac.window, frameOpacity: 1, compactOpacity: 0, windowOpacity: 1, scale: 1 }],
    // the mode stays "window" until a collapse ends; a frozen collapse holds "closed"
    [
      'collapse',
      'window',
      0.5,
      {
        rect: { left: 636, top: 34, width: 652, height: 408 },
        frameOpacity: 1 - 0.05 / 0.55,
        compactOpacity: 0,
        windowOpacity: 1,
        scale: 1,
      },
    ],
    [
      'collapse',
      'closed',
      0.3,
      {
        rect: { left: 80 + 1112 * 0.108, top: 63 - 58 * 0.108, width: 1280 - 1256 * 0.108, height: 800 - 784 * 0.108 },
        frameOpacity: 1,
        compactOpacity: 0,
        windowOpacity: 1,
        scale: 1,
      },
    ],
    ['collapse', 'closed', 1, { rect: mac.tray, frameOpacity: 0, compactOpacity: 0, windowOpacity: 1, scale: 1 }],
  ];
  test.each(cases)('%s (mode %s) at t = %s', (kind, mode, t, expected) => {
    expect(round(framePose(mac, mode, { kind, t }, false))).toEqual(round(expected));
  });

  test('halfway through expand the window document is scaled by 0.640625', () => {
    const pose = framePose(mac, 'window', { kind: 'expand', t: 0.5 }, false);
    expect(windowScale(pose, mac)).toBe(0.640625);
  });

  test.each([
    [0.2, 0.5, 0],
    [0.4, 0, 0],
    [0.7, 0, 0.5],
  ])('expand at t = %s: compact %s, window %s (linear in t)', (t, compact, win) => {
    const pose = framePose(windows, 'window', { kind: 'expand', t }, false);
    expect(pose.compactOpacity).toBeCloseTo(compact, 12);
    expect(pose.windowOpacity).toBeCloseTo(win, 12);
  });

  test('collapse keeps the frame opaque until 45 % of the time', () => {
    const at = (t: number) => framePose(windows, 'window', { kind: 'collapse', t }, false).frameOpacity;
    expect([at(0), at(0.3), at(0.45)]).toEqual([1, 1, 1]);
    expect(at(0.725)).toBeCloseTo(0.5, 12);
  });
});

describe('poses under reduced motion: fades only, in place', () => {
  const cases: [TransitionKind, DemoMode, number, FramePose][] = [
    ['open', 'popover', 0.25, { rect: mac.popover, frameOpacity: 0.25, compactOpacity: 1, windowOpacity: 0, scale: 1 }],
    ['expand', 'window', 0.25, { rect: mac.window, frameOpacity: 1, compactOpacity: 0, windowOpacity: 0.25, scale: 1 }],
    [
      'collapse',
      'window',
      0.25,
      { rect: mac.window, frameOpacity: 0.75, compactOpacity: 0, windowOpacity: 1, scale: 1 },
    ],
    ['collapse', 'closed', 0.5, { rect: mac.window, frameOpacity: 0.5, compactOpacity: 0, windowOpacity: 1, scale: 1 }],
  ];
  test.each(cases)('%s (mode %s) at t = %s', (kind, mode, t, expected) => {
    expect(framePose(mac, mode, { kind, t }, true)).toEqual(expected);
  });

  test('the frame never moves or scales', () => {
    for (const kind of ['open', 'expand', 'collapse'] as const) {
      for (const t of [0, 0.3, 0.6, 1]) {
        const pose = framePose(windows, 'window', { kind, t }, true);
        expect(pose.scale).toBe(1);
        expect([windows.popover, windows.window]).toContainEqual(pose.rect);
      }
    }
  });
});

describe('the address', () => {
  test.each([
    ['', { os: 'mac', open: 'popover', forceReducedMotion: false, freeze: null }],
    ['?os=windows&open=window&rm=1', { os: 'windows', open: 'window', forceReducedMotion: true, freeze: null }],
    ['?os=Windows&open=none&rm=true', { os: 'mac', open: 'closed', forceReducedMotion: false, freeze: null }],
    ['?open=popup', { os: 'mac', open: 'popover', forceReducedMotion: false, freeze: null }],
    [
      '?freeze=collapse:0.5',
      { os: 'mac', open: 'popover', forceReducedMotion: false, freeze: { kind: 'collapse', t: 0.5 } },
    ],
  ])('%s', (search, params) => {
    expect(readParams(search)).toEqual(params);
  });

  test.each([
    ['open:0', { kind: 'open', t: 0 }],
    ['expand:1', { kind: 'expand', t: 1 }],
    ['expand:.25', { kind: 'expand', t: 0.25 }],
    ['expand', null],
    ['expand:', null],
    ['expand:1.5', null],
    ['expand:-0.1', null],
    ['expand:half', null],
    ['grow:0.5', null],
    [null, null],
  ])('freeze=%s holds %o', (value, freeze) => {
    expect(readFreeze(value)).toEqual(freeze);
  });

  test.each([
    ['', 'popover', null, false],
    ['?open=window', 'window', null, true],
    ['?open=none', 'closed', null, false],
    ['?open=none&freeze=open:0.3', 'popover', { kind: 'open', t: 0.3 }, true],
    ['?open=none&freeze=expand:0.3', 'window', { kind: 'expand', t: 0.3 }, true],
    ['?open=window&freeze=collapse:0.3', 'closed', { kind: 'collapse', t: 0.3 }, true],
  ])('%s starts in %s with %o, window frame mounted: %s', (search, mode, transition, windowMounted) => {
    expect(initialState(readParams(search))).toEqual({ mode, transition, windowMounted });
  });
});

describe('controls', () => {
  const none = { kind: 'none' };
  const set = (mode: DemoMode, mount = false) => ({ kind: 'set', mode, mount });
  const run = (transition: TransitionKind, to: DemoMode, mount = false) => ({ kind: 'run', transition, to, mount });
  // control: [in popover, in window, in closed]
  const table: [DemoControl, unknown, unknown, unknown][] = [
    ['tray', set('closed'), none, run('open', 'popover')],
    ['popover', none, set('popover'), run('open', 'popover')],
    ['expand', run('expand', 'window', true), set('window', true), set('window', true)],
    ['collapse', set('closed'), run('collapse', 'closed'), set('closed')],
  ];
  test.each(table)('%s', (control, popover, window, closed) => {
    expect(controlEffect(control, 'popover', false)).toEqual(popover);
    expect(controlEffect(control, 'window', false)).toEqual(window);
    expect(controlEffect(control, 'closed', false)).toEqual(closed);
  });

  test('the tray button does nothing while a transition runs; the panel still acts', () => {
    for (const mode of ['popover', 'window', 'closed'] as const) {
      expect(controlEffect('tray', mode, true)).toEqual(none);
    }
    expect(controlEffect('popover', 'closed', true)).toEqual(run('open', 'popover'));
    expect(controlEffect('collapse', 'window', true)).toEqual(run('collapse', 'closed'));
  });
});

describe('messages', () => {
  const own = 'http://127.0.0.1:4317';
  const from = (data: unknown, origin = own) => ({ origin, data });

  test.each([
    [{ type: 'zu-node:fit', height: 560 }, { type: 'fit', height: 560 }],
    [{ type: 'zu-node:fit', height: '560' }, null],
    [{ type: 'zu-node:fit' }, null],
    [{ type: 'zu-node:fit', height: Number.NaN }, null],
    [{ type: 'zu-node:fit', height: 0 }, null],
    [{ type: 'zu-node:expand', page: 'jobs' }, { type: 'expand', page: 'jobs' }],
    [{ type: 'zu-node:expand' }, { type: 'expand', page: null }],
    [{ type: 'zu-node:expand', page: 7 }, { type: 'expand', page: null }],
    [{ type: 'zu-node:collapse' }, { type: 'collapse' }],
    [{ type: 'zu-node:quit' }, null],
    ['zu-node:collapse', null],
    [null, null],
  ])('%o reads as %o', (data, message) => {
    expect(readMessage(from(data), own, false)).toEqual(message);
  });

  test('only the harness’s own origin is heard', () => {
    const collapse = { type: 'zu-node:collapse' };
    expect(readMessage(from(collapse, 'http://127.0.0.1:4318'), own, false)).toBeNull();
    expect(readMessage(from(collapse, 'https://127.0.0.1:4317'), own, false)).toBeNull();
    expect(readMessage(from({ type: 'zu-node:fit', height: 500 }, 'http://evil.example'), own, false)).toBeNull();
    expect(readMessage(from(collapse, 'null'), 'null', false)).toBeNull();
  });

  test('a frozen harness hears fits only', () => {
    expect(readMessage(from({ type: 'zu-node:fit', height: 480 }), own, true)).toEqual({ type: 'fit', height: 480 });
    expect(readMessage(from({ type: 'zu-node:expand', page: 'logs' }), own, true)).toBeNull();
    expect(readMessage(from({ type: 'zu-node:collapse' }), own, true)).toBeNull();
  });

  test('the window document’s address', () => {
    expect(windowSrc(null)).toBe('/');
    expect(windowSrc('earnings')).toBe('/#/earnings');
  });
});
