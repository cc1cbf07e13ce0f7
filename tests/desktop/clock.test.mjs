// The real app and a clock that jumps. A suspend is faked by stopping the app and its web
// processes (SIGSTOP) and continuing them: the time passes on every clock the app has, as
// it does for a machine woken after a sleep when it reads the wall clock; the Overview's
// figures then read on from where they were by the time that passed, in one step, with no
// burst of frames drawn for the ticks missed, and the app says nothing. A change of time
// zone between two starts: the time of day the Overview shows follows it. The figures and
// times are read off the page as a screen reader reads them (AT-SPI).
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  accessibleSession,
  benchLines,
  launch,
  monotonicMs,
  poll,
  run,
  sleep,
  stderrLines,
  useDesktop,
  waitPainted,
} from './harness.mjs';

const desktop = useDesktop();

// The texts of the main window's page in document order, one a node that holds text of its
// own (the characters standing for its children taken out), as a screen reader reads them.
const readTexts = String.raw`
import json, sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi

def texts(accessible, depth, out):
    if accessible is None or depth > 60:
        return
    try:
        iface = accessible.get_text_iface()
    except Exception:
        iface = None
    if iface is not None:
        text = Atspi.Text.get_text(accessible, 0, -1).replace('\ufffc', '').strip()
        if text:
            out.append(text)
    for i in range(accessible.get_child_count()):
        texts(accessible.get_child_at_index(i), depth + 1, out)

def pages(accessible, depth, found):
    if accessible is None or depth > 60:
        return
    if accessible.get_role_name() == 'document web':
        found.append(accessible)
        return
    for i in range(accessible.get_child_count()):
        pages(accessible.get_child_at_index(i), depth + 1, found)

desktop = Atspi.get_desktop(0)
result = []
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is None or app.get_name() != sys.argv[1]:
        continue
    found = []
    pages(app, 0, found)
    for page in found:
        out = []
        texts(page, 0, out)
        result.append(out)
print(json.dumps(result))
`;

/** The texts of each of the app's pages, as the AT-SPI client reads them. */
async function pageTexts(session) {
  return JSON.parse(await run('/usr/bin/python3', ['-c', readTexts, 'zu-rozi'], { env: session.env, timeout: 30_000 }));
}

/**
 * The first text after the one equal to `label` (a figure after its caption) that `match` takes, or undefined.
 * @param {string[]} texts
 * @param {string} label
 * @param {(text: string) => boolean} [match]
 */
function after(texts, label, match = () => true) {
  const at = texts.indexOf(label);
  return at < 0 ? undefined : texts.slice(at + 1).find(match);
}

const runningFor = /^(?:(\d+)h )?(\d+)m (\d\d)s$/;

/** The Overview's figures: what was earned today (ZU), and how long the first job has been running (s). */
async function overviewFigures(session) {
  const [texts = []] = await pageTexts(session);
  const earned = after(texts, 'EARNED TODAY');
  const running = after(texts, 'cdn-edge', (text) => runningFor.test(text));
  if (earned === undefined || running === undefined) return null;
  const [, h = '0', m = '0', sec = '0'] = runningFor.exec(running) ?? [];
  return { earned: Number(earned), running: Number(h) * 3600 + Number(m) * 60 + Number(sec), texts: { earned, running } };
}

/** The app and every process under it (its web and network processes), from /proc. */
function processTree(pid) {
  const found = [pid];
  for (let i = 0; i < found.length; i++) {
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${found[i]}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      try {
        const children = readFileSync(`/proc/${found[i]}/task/${task}/children`, 'utf8');
        for (const child of children.split(' ').filter(Boolean).map(Number)) if (!found.includes(child)) found.push(child);
      } catch {
        // ended meanwhile
      }
    }
  }
  return found;
}

/** What ZU_BENCH=draws said the main page drew, at the app's monotonic ms. */
const mainDraws = (app) => benchLines(app, 'draw').filter((line) => line.detail[0] === 'main').map((line) => line.ms);
const within = (times, from, to) => times.filter((ms) => ms > from && ms <= to).length;

/** ZU the node earns a second while it runs. */
const rate = 0.0021;
/** How long the app is held stopped: a hundred ticks of the Overview's clock missed, were they to be caught up. */
const stoppedFor = 20_000;
/** The window frames are counted in, before the stop and after it. */
const frameWindow = 2000;

test('stopped and continued, as in a suspend: the Overview reads on by the time that passed, with no burst of frames and nothing said', async (t) => {
  const session = await accessibleSession(t, desktop);
  const app = launch(session, 'zu-rozi', [], { env: { ZU_BENCH: 'draws' } });
  await waitPainted(app);
  const before = await poll(() => overviewFigures(session), { timeout: 30_000, interval: 250, whileRunning: app, message: "the Overview's figures over AT-SPI" });
  const readBefore = monotonicMs();
  // a whole window of frames drawn on the running page to compare with
  await poll(() => mainDraws(app).some((ms) => ms > readBefore + frameWindow), { whileRunning: app, message: 'the main page to draw' });

  const stopped = processTree(app.pid);
  const stoppedAt = monotonicMs();
  for (const pid of stopped) process.kill(pid, 'SIGSTOP');
  let continued = false;
  const goOn = () => {
    if (continued) return;
    continued = true;
    for (const pid of [...stopped].reverse()) {
      try {
        process.kill(pid, 'SIGCONT');
      } catch {
        // ended
      }
    }
  };
  t.after(goOn);
  const drawnBefore = within(mainDraws(app), stoppedAt - frameWindow, stoppedAt);
  await sleep(stoppedFor);
  const resumedAt = monotonicMs();
  goOn();

  await poll(() => mainDraws(app).some((ms) => ms > resumedAt + frameWindow), {
    timeout: 20_000,
    whileRunning: app,
    message: 'the main page to draw again once continued',
  });
  const drawnAfter = within(mainDraws(app), resumedAt, resumedAt + frameWindow);
  const readAfter = monotonicMs();
  const now = await poll(() => overviewFigures(session), { timeout: 30_000, interval: 250, whileRunning: app, message: "the Overview's figures after the stop" });
  const readDone = monotonicMs();
  t.diagnostic(`before ${JSON.stringify(before.texts)}, after ${JSON.stringify(now.texts)}; frames in ${frameWindow} ms: ${drawnBefore} before the stop, ${drawnAfter} after it`);

  // on by at least the time stopped, and by no more than the time between the two reads
  const passed = (resumedAt - readBefore) / 1000;
  const most = (readDone - readBefore) / 1000 + 2;
  assert.ok(now.running >= before.running + stoppedFor / 1000 - 1, `the job's time read on by the ${stoppedFor / 1000} s stopped (${passed.toFixed(1)} s since it was read): ${before.texts.running} → ${now.texts.running}`);
  assert.ok(now.running <= before.running + most, `the job's time went on by no more than the time that passed: ${before.texts.running} → ${now.texts.running}`);
  assert.ok(now.earned >= before.earned + rate * (stoppedFor / 1000 - 1), `earned today read on: ${before.texts.earned} → ${now.texts.earned}`);
  assert.ok(now.earned <= before.earned + rate * most + 1e-6, `earned today went on by no more than the time allows: ${before.texts.earned} → ${now.texts.earned}`);
  // no catching up: the page drew about as often as it did before the stop
  assert.ok(drawnBefore > 0, 'the running page draws');
  assert.ok(drawnAfter <= 2 * drawnBefore + 4, `${drawnAfter} frames drawn in the ${frameWindow} ms after the stop, ${drawnBefore} before it`);
  assert.ok(readAfter > resumedAt);
  assert.deepEqual(stderrLines(app), [], 'nothing on stderr');
});

/** The time of day `at` in zone `zone`, as the page writes it. */
const clockIn = (at, zone) =>
  new Intl.DateTimeFormat('en-GB', { timeZone: zone, hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(at);

test('the time zone changed between two starts: the time of day the Overview shows follows it', async (t) => {
  const session = await accessibleSession(t, desktop);
  const minute = 60_000;
  const since = Math.floor(Date.now() / minute) * minute - 5 * minute;
  const pausedUntil = since + 3 * 60 * minute;
  const state = join(session.paths.XDG_DATA_HOME, 'zu-rozi', 'state.json');
  mkdirSync(join(state, '..'), { recursive: true });
  writeFileSync(state, JSON.stringify({ phase: 'paused', since, earnAt: since, pausedUntil, progress: 1 }));

  // a zone on the hour, and one on the half hour and far from it
  const shownIn = [];
  for (const zone of ['UTC', 'Asia/Kolkata']) {
    const app = launch(session, 'zu-rozi', [], { env: { ZU_BENCH: '1', TZ: zone } });
    await waitPainted(app);
    let seen = [];
    const shown = await poll(
      async () => {
        const [texts = []] = (seen = await pageTexts(session));
        const resumes = texts.map((text) => /Resumes at (\d\d:\d\d)/.exec(text)?.[1]).find(Boolean);
        return resumes;
      },
      { timeout: 30_000, interval: 250, whileRunning: app, message: `the paused Overview's times in ${zone}` },
    ).catch((error) => {
      throw new Error(`${error.message}\nthe page read: ${JSON.stringify(seen).slice(0, 3000)}\nstderr: ${app.stderr}`);
    });
    t.diagnostic(`${zone}: ${JSON.stringify(shown)}`);
    assert.equal(shown, clockIn(pausedUntil, zone), `the time the node resumes at, in ${zone}`);
    shownIn.push(shown);
    assert.deepEqual(stderrLines(app), [], `nothing on stderr in ${zone}`);
    await app.stop();
  }
  assert.notEqual(shownIn[0], shownIn[1], 'the two zones show different times');
});
