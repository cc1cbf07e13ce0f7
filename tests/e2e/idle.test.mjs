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

// each place with the periods of the clocks that change it: the page's own, and where it
// changes anything the top bar's 500 ms (the progress while syncing) or the Logs cursor's
// half-second blink
/** @type {[string, number[]][]} */
const beats = [
  ['/?state=running#/overview', [200]],
  ['/?state=syncing#/overview', [200, 500]],
  ['/?state=starting#/overview', [200]],
  ['/?state=running#/jobs', [250]],
  ['/?state=running#/earnings', [200]],
  ['/?state=running#/explorer', [400]],
  ['/?state=running#/logs', [500, 1400]],
  ['/compact/?state=running', [200]],
  ['/compact/?state=starting', [200]],
  ['/compact/?state=syncing', [200]],
];

/**
 * How many instants in `span` ms are a tick of one of the clocks of `periods` ms, at most.
 * @param {number[]} periods
 * @param {number} span
 */
function tickInstants(periods, span) {
  const instants = new Set();
  for (const period of periods) for (let t = 0; t < 10 * span; t += period) instants.add(t);
  // the most that any window of `span` ms holds
  const sorted = [...instants].sort((a, b) => a - b);
  let most = 0;
  for (const [i, t] of sorted.entries()) most = Math.max(most, sorted.filter((u, j) => j >= i && u < t + span).length);
  return most;
}

for (const [path, periods] of beats) {
  test(`${path}: every change falls on a tick of the ${periods.join(' or ')} ms clock, and no animation runs on its own`, () =>
    withPage(path, {}, async (page) => {
      await page.waitForTimeout(800);
      const { moments, animated } = await page.evaluate(
        (span) =>
          new Promise((done) => {
            // the instants at which the page changed: a mutation observer's callback runs at
            // the end of the task that changed it
            const at = [];
            const observer = new MutationObserver(() => at.push(performance.now()));
            observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
            // every style sheet animation seen running meanwhile, endless or not: each draws
            // frames between the beats while it runs
            const animated = new Set();
            const look = setInterval(() => {
              for (const a of document.getAnimations()) {
                if (a instanceof CSSAnimation && a.playState === 'running') animated.add(a.animationName);
              }
            }, 50);
            setTimeout(() => {
              observer.disconnect();
              clearInterval(look);
              done({ moments: at, animated: [...animated] });
            }, span);
          }),
        3000,
      );
      assert.deepEqual(animated, [], 'style sheet animations running while the page idles');
      // changes less than 30 ms apart are one beat's (a task and the renders it set off)
      const beatsSeen = moments.filter((t, i) => i === 0 || t - /** @type {number} */ (moments[i - 1]) > 30);
      assert.ok(beatsSeen.length > 0, 'the page changed');
      assert.ok(
        beatsSeen.length <= tickInstants(periods, 3000) + 1,
        `${beatsSeen.length} moments of change in 3 s on clocks of ${periods.join(' and ')} ms: ${beatsSeen.map((t) => Math.round(t)).join(' ')}`,
      );
    }));
}
