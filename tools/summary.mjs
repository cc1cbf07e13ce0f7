// Adds up what every suite of `make test` reported and prints one closing line.
//   node tools/summary.mjs build/test-results [suite…]
// The suites named after the folder are those that should have left results there
// (<suite>.xml or <suite>.json). One that left none, or none that can be read, died before it
// could report (its build or set-up failed): the closing line names it, and it counts as one
// failed test, so that the total never looks better than the run was.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

/** Passed, failed and skipped tests in one result file's text; throws when it cannot be read. */
export function countResults(name, text) {
  if (name.endsWith('.json')) {
    // vitest's JSON report
    const report = JSON.parse(text);
    return {
      passed: report.numPassedTests,
      failed: report.numFailedTests + (report.numRuntimeErrorTestSuites ?? 0),
      skipped: report.numPendingTests + report.numTodoTests,
    };
  }
  // JUnit, as ctest and node's test runner write it: one <testcase> per test
  const counts = { passed: 0, failed: 0, skipped: 0 };
  for (const [, body] of text.matchAll(/<testcase\b[^>]*?(?:\/>|>([\s\S]*?)<\/testcase>)/g)) {
    // node's runner marks a todo that fails as both skipped and failed: it counts as skipped
    if (/<skipped\b/.test(body ?? '')) counts.skipped++;
    else if (/<(failure|error)\b/.test(body ?? '')) counts.failed++;
    else counts.passed++;
  }
  return counts;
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
  return { suites, passed: sum('passed'), failed: sum('failed') + missing.length, skipped: sum('skipped'), missing };
}

/** The report: a line per suite, then the closing line. */
export function report({ suites, passed, failed, skipped, missing }) {
  const counts = (p, f, s) => `${p} passed, ${f} failed${s ? `, ${s} skipped` : ''}`;
  const lines = ['', 'suites:'];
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
