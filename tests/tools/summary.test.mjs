// The closing line of `make test`: what every suite's result file says, and the suites that
// should have left one and did not.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const summary = fileURLToPath(new URL('../../tools/summary.mjs', import.meta.url));

// ctest's JUnit: two passed, one failed, one skipped
const shellXml = `<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="shell" tests="4">
  <testcase name="Flags.parse" classname="shell"/>
  <testcase name="Commands.dispatch" classname="shell"></testcase>
  <testcase name="Placement.above" classname="shell"><failure message="expected 6"/></testcase>
  <testcase name="Morph.stress" classname="shell"><skipped message="disabled"/></testcase>
</testsuite>
`;
// vitest's JSON: a file that failed to load counts as a failure
const uiJson = JSON.stringify({
  numPassedTests: 3,
  numFailedTests: 0,
  numRuntimeErrorTestSuites: 1,
  numPendingTests: 1,
  numTodoTests: 0,
});
const passingXml = '<testsuite><testcase name="a"/><testcase name="b"/></testsuite>';

const cases = [
  {
    name: 'adds up every suite that reported',
    files: { 'shell.xml': shellXml, 'ui.json': uiJson },
    expected: ['shell', 'ui'],
    closing: 'tests: 5 passed, 2 failed, 2 skipped',
    status: 1,
    lines: ['failed:', '  shell: Placement.above', '      expected 6'],
  },
  {
    name: "gives the first line of each failure's message, as node's runner and vitest write it",
    files: {
      // node's JUnit: the attribute escaped twice with a raw '>', the text with its lines
      'desktop.xml': `<testsuites>
	<testcase name="tray" classname="test" failure="the title &amp;quot;Stopped&amp;quot; &lt;late>">
		<failure type="testCodeFailure" message="the title &amp;quot;Stopped&amp;quot; &lt;late>">
[Error [ERR_TEST_FAILURE]: the title "Stopped" &lt;late>
second line] {
  code: 'ERR_TEST_FAILURE',
  cause: Error: the title "Stopped" &lt;late>
		</failure>
	</testcase>
</testsuites>`,
      'ui.json': JSON.stringify({
        numPassedTests: 0,
        numFailedTests: 1,
        numPendingTests: 0,
        numTodoTests: 0,
        testResults: [
          {
            name: 'a.test.ts',
            status: 'failed',
            assertionResults: [
              { fullName: 'store > since', status: 'failed', failureMessages: [`AssertionError: expected 2 to be 3${'!'.repeat(400)}\n at x`] },
            ],
          },
        ],
      }),
    },
    expected: ['desktop', 'ui'],
    closing: 'tests: 0 passed, 2 failed',
    status: 1,
    lines: ['  desktop: tray', '      the title "Stopped" <late>', `      AssertionError: expected 2 to be 3${'!'.repeat(265)}…`],
  },
  {
    name: "names each failed test, vitest's by its full name and a file that failed to load by the file",
    files: {
      'ui.json': JSON.stringify({
        numPassedTests: 1,
        numFailedTests: 1,
        numRuntimeErrorTestSuites: 1,
        numPendingTests: 0,
        numTodoTests: 0,
        testResults: [
          { name: 'tests/ui/a.test.ts', status: 'failed', assertionResults: [{ fullName: 'store > keeps since', status: 'failed' }, { fullName: 'store > ok', status: 'passed' }] },
          { name: 'tests/ui/b.test.ts', status: 'failed', assertionResults: [] },
        ],
      }),
      'desktop.xml': '<testsuites><testsuite name="gnome"><testcase name="the icon &amp; the &quot;popover&quot;"><failure/></testcase></testsuite></testsuites>',
    },
    expected: ['ui', 'desktop'],
    closing: 'tests: 1 passed, 3 failed',
    status: 1,
    lines: ['  ui: store > keeps since', '  ui: tests/ui/b.test.ts', '  desktop: the icon & the "popover"'],
  },
  {
    name: "says how long each step took, from the steps' start times",
    files: { 'shell.xml': passingXml, steps: 'typecheck 1000\nshell 1030\ndesktop 1120\nend 2920\n' },
    expected: ['shell'],
    closing: 'tests: 2 passed, 0 failed',
    status: 0,
    lines: ['minutes: typecheck 0.5, shell 1.5, desktop 30.0'],
  },
  {
    name: 'says how long the steps that ran beside the others took, after them',
    files: {
      'shell.xml': passingXml,
      steps: 'typecheck 1000\nshell-asan 1010 1250\nshell 1030\nfuzz 1250 1280\ndesktop 1120\nend 2920\n',
    },
    expected: ['shell'],
    closing: 'tests: 2 passed, 0 failed',
    status: 0,
    lines: ['minutes: typecheck 0.5, shell 1.5, desktop 30.0, shell-asan (beside) 4.0, fuzz (beside) 0.5'],
  },
  {
    name: 'names the suites that left no results and counts each as failed',
    files: { 'shell.xml': passingXml },
    expected: ['shell', 'shell-asan', 'shell-tsan'],
    closing: 'tests: 2 passed, 2 failed; did not run: shell-asan, shell-tsan',
    status: 1,
    lines: ['  shell-asan did not run', '  shell-tsan did not run'],
  },
  {
    name: 'takes a report cut short for one that did not run',
    files: { 'shell.xml': passingXml, 'ui.json': uiJson.slice(0, 20) },
    expected: ['shell', 'ui'],
    closing: 'tests: 2 passed, 1 failed; did not run: ui',
    status: 1,
  },
  {
    name: 'passes when every expected suite passed, and counts results nobody named',
    files: { 'shell.xml': passingXml, 'extra.xml': passingXml },
    expected: ['shell'],
    closing: 'tests: 4 passed, 0 failed',
    status: 0,
    lines: ['  shell      2 passed, 0 failed', '  extra      2 passed, 0 failed'],
  },
];

for (const { name, files, expected, closing, status, lines = [] } of cases) {
  test(name, (t) => {
    const dir = mkdtempSync(join(tmpdir(), 'zu-summary-'));
    t.after(() => rmSync(dir, { recursive: true, force: true }));
    for (const [file, text] of Object.entries(files)) writeFileSync(join(dir, file), text);
    const result = spawnSync(process.execPath, [summary, dir, ...expected], { encoding: 'utf8', timeout: 10_000 });
    const out = result.stdout.trimEnd().split('\n');
    assert.equal(out.at(-1), closing, result.stdout + result.stderr);
    for (const line of lines) assert.ok(out.includes(line), `"${line}" in\n${result.stdout}`);
    assert.equal(result.status, status);
  });
}
