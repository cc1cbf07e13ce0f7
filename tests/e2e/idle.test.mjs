// A page left alone redraws only when its clock ticks: no transition may be restarted by
// every tick, which would keep the page drawing frames without a pause; no CSS animation runs
// on and on; and everything that changes, changes on the page's beat, in one task a beat.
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

// each place with the period of its page's beat
const beats = [
  ['/?state=running#/overview', 200],
  ['/?state=syncing#/overview', 200],
  ['/?state=starting#/overview', 200],
  ['/?state=running#/jobs', 250],
  ['/?state=running#/earnings', 200],
  ['/?state=running#/logs', 500],
  ['/compact/?state=running', 200],
  ['/compact/?state=starting', 200],
  ['/compact/?state=syncing', 200],
];

for (const [path, period] of beats) {
  test(`${path}: every change falls on the ${period} ms beat, and no animation runs on its own`, () =>
    withPage(path, {}, async (page) => {
      await page.waitForTimeout(800);
      const { moments, endless } = await page.evaluate(
        (span) =>
          new Promise((done) => {
            // the instants at which the page changed: a mutation observer's callback runs at
            // the end of the task that changed it
            const at = [];
            const observer = new MutationObserver(() => at.push(performance.now()));
            observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
            setTimeout(() => {
              observer.disconnect();
              const endless = document
                .getAnimations()
                .filter((a) => a instanceof CSSAnimation && a.effect?.getTiming().iterations === Infinity)
                .map((a) => /** @type {CSSAnimation} */ (a).animationName);
              done({ moments: at, endless });
            }, span);
          }),
        3000,
      );
      assert.deepEqual(endless, []);
      // changes less than 30 ms apart are one beat's (a task and the renders it set off)
      const beatsSeen = moments.filter((t, i) => i === 0 || t - /** @type {number} */ (moments[i - 1]) > 30);
      assert.ok(beatsSeen.length > 0, 'the page changed');
      assert.ok(
        beatsSeen.length <= 3000 / period + 1,
        `${beatsSeen.length} moments of change in 3 s on a ${period} ms beat: ${beatsSeen.map((t) => Math.round(t)).join(' ')}`,
      );
    }));
}
