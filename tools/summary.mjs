// Adds up what every suite of `make test` reported and prints one closing line.
//   node tools/summary.mjs build/test-results [suite…]
// The suites named after the folder are those that should have left results there
// (<suite>.xml or <suite>.json). One that left none, or none that can be read, died before it
// could report (its build or set-up failed): the closing line names it, and it counts as one
// failed test, so that the total never looks better than the run was.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const unescape = (text) =>
  text
    .replace(/&#(x?)([0-9a-f]+);/gi, (_, hex, code) => String.fromCodePoint(parseInt(code, hex ? 16 : 10)))
    .replace(/&(lt|gt|quot|apos|amp);/g, (_, name) => ({ lt: '<', gt: '>', quot: '"', apos: "'", amp: '&' })[name]);

/** The longest reason the report gives for a failure, so that one long message cannot bury the rest. */
const reasonLength = 300;

/** The first line of a failure's message that says something, cut to `reasonLength`. */
export function reason(text) {
  const line = (text ?? '')
    .split('\n')
    .map((l) => l.trim())
    .find((l) => l && !/^\[?(Error|AssertionError)( \[ERR_ASSERTION\])?\]?:?$/.test(l));
  if (!line) return '';
  return line.length > reasonLength ? `${line.slice(0, reasonLength - 1)}…` : line;
}

/**
 * Why a JUnit test case failed, from its body. Node's runner writes the error's first line
 * after "Error [ERR_TEST_FAILURE]: " in the element's text (its message attribute loses the
 * line breaks, escapes twice and leaves '>' raw); ctest writes only a message attribute.
 */
function failureReason(body) {
  const text = unescape(body);
  const thrown = /^\[?Error \[ERR_TEST_FAILURE\]: (.*)$/m.exec(text)?.[1];
  if (thrown) return reason(thrown);
  const message = /<(?:failure|error)\b[^]*?\bmessage="([^"]*)"/.exec(body)?.[1];
  return reason(message === undefined ? text.replace(/<[^>]*>/g, '') : unescape(unescape(message)));
}

/**
 * Passed, failed and skipped tests in one result file's text, and the names of those that
 * failed; throws when it cannot be read.
 */
export function countResults(name, text) {
  if (name.endsWith('.json')) {
    // vitest's JSON report
    const report = JSON.parse(text);
    const failures = (report.testResults ?? []).flatMap((file) => {
      const tests = (file.assertionResults ?? []).filter((test) => test.status === 'failed');
      // a file that failed to load has no failed test of its own: its name stands for it
      return tests.length || file.status !== 'failed'
        ? tests.map((test) => ({ name: test.fullName, why: reason(test.failureMessages?.[0]) }))
        : [{ name: file.name, why: reason(file.message) }];
    });
    return {
      passed: report.numPassedTests,
      failed: report.numFailedTests + (report.numRuntimeErrorTestSuites ?? 0),
      skipped: report.numPendingTests + report.numTodoTests,
      failures,
    };
  }
  // JUnit, as ctest and node's test runner write it: one <testcase> per test
  const counts = { passed: 0, failed: 0, skipped: 0, failures: /** @type {{ name: string, why: string }[]} */ ([]) };
  for (const [, attributes, body] of text.matchAll(/<testcase\b([^>]*?)(?:\/>|>([\s\S]*?)<\/testcase>)/g)) {
    // node's runner marks a todo that fails as both skipped and failed: it counts as skipped
    if (/<skipped\b/.test(body ?? '')) counts.skipped++;
    else if (/<(failure|error)\b/.test(body ?? '')) {
      counts.failed++;
      counts.failures.push({
        name: unescape(/\bname="([^"]*)"/.exec(attributes)?.[1] ?? '(unnamed)'),
        why: failureReason(body ?? ''),
      });
    } else counts.passed++;
  }
  return counts;
}

/**
 * How long each step took, from `steps`: a line "<step> <seconds since the epoch>" as each
 * step of the main sequence starts, the last one ("end") when the run ends; a step that ran
 * beside them has a line of its own, "<step> <start> <end>", and is named "(beside)".
 * Answers [step, seconds] pairs, the main sequence first.
 * @param {string} text
 * @returns {Array<[string, number]>}
 */
export function stepTimes(text) {
  const lines = text.split('\n').map((line) => line.trim().split(/\s+/));
  /** @type {Array<[string, number]>} */
  const marks = lines.filter((f) => f.length === 2 && /^\d+$/.test(f[1] ?? '')).map(([step, at]) => [step ?? '', Number(at)]);
  const beside = lines
    .filter((f) => f.length === 3 && /^\d+$/.test(f[1] ?? '') && /^\d+$/.test(f[2] ?? ''))
    .map(([step, from, to]) => /** @type {[string, number]} */ ([`${step} (beside)`, Number(to) - Number(from)]));
  const main = marks.slice(0, -1).map(([step, at], i) => /** @type {[string, number]} */ ([step, (marks[i + 1]?.[1] ?? at) - at]));
  return [...main, ...beside];
}

/**
 * Every suite's counts from the result files in `dir`, the `expected` suites first in their
 * order, then any other result file found there; an expected suite without readable results
 * is { name, ran: false }. Answers the suites and the totals.
 */
export function summarize(dir, expected = []) {
  const files = new Map();
  for (const file of existsSync(dir) ? readdirSync(dir).sort() : []) {
    const match = /^(.+)\.(json|xml)$/.exec(file);
    if (match) files.set(match[1], file);
  }
  const names = [...expected, ...[...files.keys()].filter((name) => !expected.includes(name))];
  const suites = names.map((name) => {
    const file = files.get(name);
    if (!file) return { name, ran: false };
    try {
      return { name, ran: true, ...countResults(file, readFileSync(join(dir, file), 'utf8')) };
    } catch {
      return { name, ran: false };
    }
  });
  const sum = (key) => suites.reduce((total, suite) => total + (suite[key] ?? 0), 0);
  const missing = suites.filter((suite) => !suite.ran).map((suite) => suite.name);
  const steps = join(dir, 'steps');
  const times = existsSync(steps) ? stepTimes(readFileSync(steps, 'utf8')) : [];
  return { suites, passed: sum('passed'), failed: sum('failed') + missing.length, skipped: sum('skipped'), missing, times };
}

/** The most failed tests the report names, so that a run failing everywhere stays readable. */
const namedFailures = 20;

/**
 * The report: how long each step took, the tests that failed, a line per suite, then the closing line.
 * @param {{ suites: any[], passed: number, failed: number, skipped: number, missing: string[], times?: Array<[string, number]> }} summary
 */
export function report({ suites, passed, failed, skipped, missing, times = [] }) {
  const counts = (p, f, s) => `${p} passed, ${f} failed${s ? `, ${s} skipped` : ''}`;
  const lines = [''];
  if (times.length) lines.push(`minutes: ${times.map(([step, s]) => `${step} ${(s / 60).toFixed(1)}`).join(', ')}`);
  const failures = suites.flatMap((s) =>
    (s.failures ?? []).map(({ name, why }) => `  ${s.name}: ${name}${why ? `\n      ${why}` : ''}`),
  );
  if (failures.length) {
    lines.push('failed:', ...failures.slice(0, namedFailures));
    if (failures.length > namedFailures) lines.push(`  and ${failures.length - namedFailures} more`);
  }
  lines.push('suites:');
  for (const s of suites) {
    lines.push(`  ${s.name.padEnd(10)} ${s.ran ? counts(s.passed, s.failed, s.skipped) : 'did not run'}`);
  }
  const notRun = missing.length ? `; did not run: ${missing.join(', ')}` : '';
  lines.push(`tests: ${counts(passed, failed, skipped)}${notRun}`);
  return lines.join('\n');
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const [dir = 'build/test-results', ...expected] = process.argv.slice(2);
  const summary = summarize(dir, expected);
  console.log(report(summary));
  process.exit(summary.failed > 0 ? 1 : 0);
}
