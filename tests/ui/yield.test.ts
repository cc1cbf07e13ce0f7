import { describe, expect, it, vi } from 'vitest';
import { selfMessageYield } from '../../ui/core/yield';

const settle = () => new Promise((done) => setTimeout(done, 20));

describe('selfMessageYield', () => {
  it('runs tasks later, in order, each once', async () => {
    const run = selfMessageYield(window);
    const seen: number[] = [];
    run(() => seen.push(1));
    run(() => seen.push(2));
    run(() => seen.push(3));
    expect(seen).toEqual([]);
    await settle();
    expect(seen).toEqual([1, 2, 3]);
  });

  it('keeps its own messages from other listeners and lets theirs pass', async () => {
    const run = selfMessageYield(window);
    const other = vi.fn();
    window.addEventListener('message', other);
    try {
      run(() => {});
      await settle();
      expect(other).not.toHaveBeenCalled();
      window.postMessage({ type: 'fit', height: 10 }, '*');
      await settle();
      expect(other).toHaveBeenCalledTimes(1);
    } finally {
      window.removeEventListener('message', other);
    }
  });

  it('is what React finds when the page has no setImmediate', async () => {
    const scope = globalThis as { setImmediate?: unknown };
    const kept = scope.setImmediate;
    scope.setImmediate = undefined;
    try {
      vi.resetModules();
      await import('../../ui/core/yield');
      expect(typeof scope.setImmediate).toBe('function');
      const seen: number[] = [];
      (scope.setImmediate as (task: () => void) => void)(() => seen.push(1));
      await settle();
      expect(seen).toEqual([1]);
    } finally {
      scope.setImmediate = kept;
    }
  });
});
