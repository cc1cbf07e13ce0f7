import { describe, expect, test, vi } from 'vitest';
import { createBridge, windowHost, type BridgeHost, type ShellHost } from '../../ui/core/bridge';

function fakeShell(fail = false): ShellHost & { calls: unknown[][] } {
  const calls: unknown[][] = [];
  const answer = (call: unknown[]) => {
    calls.push(call);
    return fail ? Promise.reject(new Error('refused')) : Promise.resolve(null);
  };
  return {
    calls,
    invoke: (command, args) => answer(['invoke', command, args]) as Promise<unknown>,
    listen: (event) => answer(['listen', event]).then(() => 1),
    unlisten: (event, id) => answer(['unlisten', event, id]).then(() => {}),
    emit: (event, payload) => answer(['emit', event, payload]).then(() => {}),
    openUrl: (url) => answer(['openUrl', url]).then(() => {}),
  };
}

function host(setting: 'shell' | 'frame' | 'browser', shell = fakeShell()) {
  const log: unknown[][] = [];
  const value: BridgeHost = {
    shell: setting === 'shell' ? shell : undefined,
    framed: setting !== 'browser',
    origin: 'http://127.0.0.1:5317',
    postToParent: (message, origin) => void log.push(['post', message, origin]),
    go: (url) => void log.push(['go', url]),
    openWindow: (url) => void log.push(['open', url]),
  };
  return { value, log, shell };
}

describe('in the shell', () => {
  test('operations become commands and shell calls', () => {
    const { value, shell, log } = host('shell');
    const bridge = createBridge(value);
    expect([bridge.setting, bridge.inShell, bridge.inFrame]).toEqual(['shell', true, false]);
    bridge.expandToPage('jobs');
    bridge.expandToPage();
    bridge.collapseToTray();
    bridge.quitApp();
    bridge.openUrl('https://wallet.example/x');
    bridge.setTrayLabel('Earning');
    bridge.emitEvent('zu-node:state', { from: 'a' });
    const handler = () => {};
    bridge.listenEvent('zu-node:navigate', handler);
    expect(shell.calls).toEqual([
      ['invoke', 'expand', { page: 'jobs' }],
      ['invoke', 'expand', { page: null }],
      ['invoke', 'collapse', {}],
      ['invoke', 'quit', {}],
      ['openUrl', 'https://wallet.example/x'],
      ['invoke', 'set_tray_state', { label: 'Earning' }],
      ['emit', 'zu-node:state', { from: 'a' }],
      ['listen', 'zu-node:navigate'],
    ]);
    expect(log).toEqual([]);
  });

  test('popover heights are sent once per change, never zero', () => {
    const { value, shell } = host('shell');
    const bridge = createBridge(value);
    for (const h of [400, 400, 0, -5, Number.NaN, 420]) bridge.fitPopover(h);
    expect(shell.calls).toEqual([
      ['invoke', 'fit_popover', { height: 400 }],
      ['invoke', 'fit_popover', { height: 420 }],
    ]);
  });

  test('a shell that refuses or throws never reaches the caller', async () => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    const { value } = host('shell', fakeShell(true));
    const bridge = createBridge(value);
    bridge.fitPopover(400);
    bridge.openUrl('https://elsewhere.example');
    bridge.emitEvent('e', null);
    bridge.listenEvent('e', () => {})();
    bridge.expandToPage('logs');
    const throwing = host('shell');
    throwing.value.shell!.invoke = () => {
      throw new Error('gone');
    };
    expect(() => createBridge(throwing.value).quitApp()).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off('unhandledRejection', unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });
});

describe('hearing shell events', () => {
  /** A shell that keeps its registrations and answers `listen` when the test says. */
  function heldShell() {
    const shell = fakeShell();
    const handlers = new Map<number, (payload: unknown) => void>();
    const answers: (() => void)[] = [];
    let next = 7;
    shell.listen = (event, handler) => {
      const id = next++;
      handlers.set(id, handler);
      shell.calls.push(['listen', event]);
      return new Promise((resolve) => answers.push(() => resolve(id)));
    };
    const deliver = (payload: unknown) => [...handlers.values()].forEach((handler) => handler(payload));
    const answer = async () => {
      answers.splice(0).forEach((resolve) => resolve());
      await new Promise((resolve) => setTimeout(resolve, 0));
    };
    return { shell, deliver, answer };
  }

  test('ending a registration stops its handler and ends it with the shell', async () => {
    const { shell, deliver, answer } = heldShell();
    const bridge = createBridge(host('shell', shell).value);
    const heard: unknown[] = [];
    const stop = bridge.listenEvent('zu-node:visibility', (payload) => heard.push(payload));
    await answer();
    deliver(true);
    stop();
    deliver(false);
    stop();
    await answer();
    expect(heard).toEqual([true]);
    expect(shell.calls).toEqual([
      ['listen', 'zu-node:visibility'],
      ['unlisten', 'zu-node:visibility', 7],
    ]);
  });

  test('one ended before the shell names it hears nothing, and is ended once named', async () => {
    const { shell, deliver, answer } = heldShell();
    const bridge = createBridge(host('shell', shell).value);
    const handler = vi.fn();
    const stop = bridge.listenEvent('zu-node:navigate', handler);
    stop();
    deliver('logs');
    expect(shell.calls).toEqual([['listen', 'zu-node:navigate']]);
    await answer();
    expect(shell.calls).toEqual([
      ['listen', 'zu-node:navigate'],
      ['unlisten', 'zu-node:navigate', 7],
    ]);
    expect(handler).not.toHaveBeenCalled();
  });

  test('outside the shell there is nothing to hear, and ending it does nothing', () => {
    for (const setting of ['frame', 'browser'] as const) {
      const { value, log } = host(setting);
      const stop = createBridge(value).listenEvent('zu-node:navigate', () => {});
      expect(() => stop()).not.toThrow();
      expect(log).toEqual([]);
    }
  });
});

describe('in a frame', () => {
  test('posts to the parent with its own origin as target', () => {
    const { value, log } = host('frame');
    const bridge = createBridge(value);
    expect(bridge.setting).toBe('frame');
    bridge.expandToPage('earnings');
    bridge.expandToPage(null);
    bridge.collapseToTray();
    bridge.fitPopover(512);
    bridge.fitPopover(512);
    bridge.quitApp();
    bridge.setTrayLabel('Paused');
    bridge.emitEvent('zu-node:state', {});
    bridge.openUrl('https://wallet.example');
    const origin = 'http://127.0.0.1:5317';
    expect(log).toEqual([
      ['post', { type: 'zu-node:expand', page: 'earnings' }, origin],
      ['post', { type: 'zu-node:expand' }, origin],
      ['post', { type: 'zu-node:collapse' }, origin],
      ['post', { type: 'zu-node:fit', height: 512 }, origin],
      ['open', 'https://wallet.example'],
    ]);
    expect(Object.keys(log[1]![1] as object)).toEqual(['type']);
  });

  test('the shell wins over a frame', () => {
    const { value } = host('shell');
    expect(createBridge({ ...value, framed: true }).setting).toBe('shell');
  });
});

describe('in a plain browser', () => {
  test('navigates where the shell would move windows, and does nothing else', () => {
    const { value, log } = host('browser');
    const bridge = createBridge(value);
    bridge.expandToPage('logs');
    bridge.expandToPage();
    bridge.collapseToTray();
    bridge.quitApp();
    bridge.fitPopover(300);
    bridge.setTrayLabel('Paused');
    bridge.listenEvent('zu-node:state', () => {});
    bridge.openUrl('https://wallet.example');
    expect(log).toEqual([
      ['go', '/#/logs'],
      ['go', '/'],
      ['go', '/compact'],
      ['open', 'https://wallet.example'],
    ]);
  });
});

test('a real window is read as its setting', () => {
  const opened = vi.spyOn(window, 'open').mockReturnValue(null);
  const bridge = createBridge(windowHost(window));
  expect(bridge.setting).toBe('browser');
  bridge.openUrl('https://wallet.example/a');
  expect(opened).toHaveBeenCalledWith('https://wallet.example/a', '_blank', 'noopener');
  (window as Window).__ZU_SHELL__ = fakeShell();
  try {
    expect(createBridge(windowHost(window)).setting).toBe('shell');
  } finally {
    delete (window as Window).__ZU_SHELL__;
  }
});
