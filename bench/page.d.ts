// What the benchmarks' init scripts add to the pages they measure in Chromium.
declare global {
  interface Window {
    /** explorer-tick.mjs: ms from each 400 ms tick to the table's next change */
    __exTicks: number[];
    /** ui-ticks.mjs: the ids of the intervals of the clock's period */
    __zuTimers: number[];
  }
}

export {};
