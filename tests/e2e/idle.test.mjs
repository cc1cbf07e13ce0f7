// A page left alone redraws only when its clock ticks: no transition may be restarted by
// every tick, which would keep the page drawing frames without a pause.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { useBrowser } from './harness.mjs';

const { withPage } = useBrowser();

const paths = [
  '/?state=running#/overview',
  '/?state=syncing#/overview',
  '/?state=running#/jobs',
  '/?state=running#/earnings',
  '/?state=running#/explorer',
  '/?state=running#/logs',
  '/?state=running#/agents',
  '/?state=running#/playground',
  '/?state=running#/settings',
  '/compact/?state=running',
  '/compact/?state=syncing',
];

for (const path of paths) {
  test(`${path}: no transition runs on and on`, () =>
    withPage(path, {}, async (page) => {
      await page.waitForTimeout(800);
      const running = await page.evaluate(
        () =>
          new Promise((done) => {
            const seen = new Map();
            let samples = 0;
            const timer = setInterval(() => {
              for (const animation of document.getAnimations()) {
                if (!(animation instanceof CSSTransition) || animation.playState !== 'running') continue;
                const el = /** @type {KeyframeEffect | null} */ (animation.effect)?.target;
                const key = `${animation.transitionProperty} on ${el?.tagName.toLowerCase()}.${el?.getAttribute('class') ?? ''}`;
                seen.set(key, (seen.get(key) ?? 0) + 1);
              }
              if (++samples === 40) {
                clearInterval(timer);
                done([...seen].filter(([, count]) => count > samples / 2).map(([key]) => key));
              }
            }, 50);
          }),
      );
      assert.deepEqual(running, [], 'transitions running through most of two seconds');
    }));
}
