// The page's beat: one timer under every clock a view asks for and every pulse it draws.
// WebKit draws a frame for each task that changes the page, and without a GPU a frame has a
// fixed cost before the first pixel; clocks on timers of their own (the page's 200 ms, the
// top bar's 500 ms, a pulse's steps) each drew their own frames. On the beat they all move in
// one task, so the page draws one frame a tick and none between.
//
// The beat falls on whole multiples of every period a clock asks for (their greatest common
// divisor: 200 and 500 ms beat every 100 ms), so each clock moves exactly on its own ticks
// (a 200 ms clock at :00.000, :00.200, …) and clocks whose ticks meet move in the same task.
// A beat at which no clock is due changes nothing, and WebKit draws nothing for it. A
// follower (a pulse, a blink) moves with the page's shortest clock, in its frames, and alone
// it moves every `followerBeat`. While the page is hidden the beat stops; when it shows,
// every clock reads the present at once, so the first frame back is exact.
import { onShownChange, pageShown } from './visibility';

/** The beat of a page whose only moving parts follow it (a pulse on a page without a clock). */
export const followerBeat = 200;

/** A follower's period: it moves with the page's shortest clock, whatever that is. */
export const follow = 0;

export interface Clock {
  readonly period: number;
  /** the instant the clock last moved to */
  read(): number;
  subscribe(listener: () => void): () => void;
}

interface State extends Clock {
  now: number;
  /** on the beat: read since it last stopped, or heard by a view */
  running: boolean;
  readonly listeners: Set<() => void>;
}

const clocks = new Map<number, State>();

// ---------------------------------------------------------------- the page's instant

/** The instant the page's clocks last read, and the monotonic time it was read at. */
let lastInstant = 0;
let lastMono = 0;

/** While the wall clock is behind the page's, the page's clock moves one ms for every `slewPace` of the monotonic clock. */
const slewPace = 2;

/** The monotonic clock: ms that neither jump nor go back, whatever the wall clock does. */
export const monoNow = (): number => (typeof performance !== 'undefined' ? performance.now() : Date.now());

/**
 * The page's instant: the wall clock, except that it never goes back while a clock runs. A
 * wall clock set back (a time sync, by hand) would take every figure back with it: then the
 * page's clocks go on from where they were at half the pace of the monotonic clock, and meet
 * the wall clock again after twice the step (a step back of an hour: two hours on which the
 * figures grow at half their pace). A wall clock ahead of them (woken from a sleep, set
 * forward) is taken at once, in one step: the beat has one timer, so there is no catching up
 * tick by tick. With no clock running nothing is on screen to go back, and the instant is the
 * wall clock's. Instants are UTC: a change of time zone moves none of them.
 */
export function pageNow(): number {
  const wall = Date.now();
  const mono = monoNow();
  const running = [...clocks.values()].some((clock) => clock.running);
  if (!running || wall >= lastInstant) lastInstant = wall;
  else lastInstant = Math.max(wall, lastInstant + Math.max(0, mono - lastMono) / slewPace);
  lastMono = mono;
  return lastInstant;
}

let timer: ReturnType<typeof setTimeout> | undefined;
let beatPeriod = 0;

/** The shortest beat a page is given: periods that only meet more finely than this are rounded. */
const finestBeat = 50;

const divisor = (a: number, b: number): number => (b === 0 ? a : divisor(b, a % b));

/** The periods of the clocks that run now: their greatest common divisor and the shortest (0, 0: none runs). */
function periodsNow(): { beat: number; shortest: number } {
  let beat = 0;
  let shortest = Infinity;
  let followers = false;
  for (const clock of clocks.values()) {
    if (!clock.running) continue;
    if (clock.period === follow) followers = true;
    else {
      beat = divisor(clock.period, beat);
      shortest = Math.min(shortest, clock.period);
    }
  }
  if (Number.isFinite(shortest)) return { beat: Math.max(finestBeat, beat), shortest };
  return followers ? { beat: followerBeat, shortest: followerBeat } : { beat: 0, shortest: 0 };
}

const periodNow = (): number => periodsNow().beat;

function arm(): void {
  clearTimeout(timer);
  timer = undefined;
  beatPeriod = pageShown() ? periodNow() : 0;
  if (beatPeriod === 0) return;
  const now = pageNow();
  timer = setTimeout(beat, (Math.floor(now / beatPeriod) + 1) * beatPeriod - now);
}

/** Moves `clock` to `now` if a tick of its own (a follower: of the shortest clock) has come; answers whether it moved. */
function moves(clock: State, now: number, shortest: number): boolean {
  const period = clock.period === follow ? shortest : clock.period;
  const due = Math.floor(now / period) !== Math.floor(clock.now / period);
  if (due) clock.now = now;
  return due;
}

function tell(moved: State[]): void {
  for (const clock of moved) for (const listener of [...clock.listeners]) listener();
}

function beat(): void {
  const now = pageNow();
  const moved: State[] = [];
  const { shortest } = periodsNow();
  for (const clock of clocks.values()) {
    if (!clock.running) continue;
    // a view that rendered but never mounted leaves its clock with nobody to tell
    if (clock.listeners.size === 0) clock.running = false;
    else if (moves(clock, now, shortest)) moved.push(clock);
  }
  arm();
  tell(moved);
}

onShownChange((shown) => {
  if (!shown) return arm();
  const now = pageNow();
  const moved: State[] = [];
  for (const clock of clocks.values()) {
    if (clock.listeners.size === 0) continue;
    clock.now = now;
    clock.running = true;
    moved.push(clock);
  }
  arm();
  tell(moved);
});

function start(clock: State): void {
  clock.now = pageNow();
  if (!pageShown()) return;
  clock.running = true;
  if (periodNow() !== beatPeriod) arm();
}

/** The clock of `period` ms on the page's beat (`follow`: with the page's shortest clock). */
export function clockOf(period: number): Clock {
  const known = clocks.get(period);
  if (known) return known;
  const clock: State = {
    period,
    now: 0,
    running: false,
    listeners: new Set(),
    read() {
      // hidden, the clock keeps the instant it was started or last shown at
      if (!clock.running && (clock.now === 0 || pageShown())) start(clock);
      return clock.now;
    },
    subscribe(listener) {
      clock.listeners.add(listener);
      if (!clock.running) start(clock);
      const present = pageNow();
      if (clock.now !== present) {
        // a view that joins starts from the present, and so do the others on its clock
        clock.now = present;
        tell([clock]);
      }
      return () => {
        clock.listeners.delete(listener);
        if (clock.listeners.size > 0) return;
        clock.running = false;
        if (periodNow() !== beatPeriod) arm();
      };
    },
  };
  clocks.set(period, clock);
  return clock;
}
