// Adds up what every suite of `make test` reported and prints one closing line.
//   node tools/summary.mjs build/test-results
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2] ?? 'build/test-results';
let passed = 0;
let failed = 0;
let skipped = 0;
const lines = [];

for (const name of readdirSync(dir).sort()) {
  const text = readFileSync(join(dir, name), 'utf8');
  let p = 0;
  let f = 0;
  let s = 0;
  if (name.endsWith('.json')) {
    // vitest's JSON report
    const report = JSON.parse(text);
    p = report.numPassedTests;
    f = report.numFailedTests + (report.numRuntimeErrorTestSuites ?? 0);
    s = report.numPendingTests + report.numTodoTests;
  } else if (name.endsWith('.xml')) {
    // JUnit, as ctest and node's test runner write it: one <testcase> per test
    for (const [, body] of text.matchAll(/<testcase\b[^>]*?(?:\/>|>([\s\S]*?)<\/testcase>)/g)) {
      // node's runner marks a todo that fails as both skipped and failed: it counts as skipped
      if (/<skipped\b/.test(body ?? '')) s++;
      else if (/<(failure|error)\b/.test(body ?? '')) f++;
      else p++;
    }
  } else continue;
  passed += p;
  failed += f;
  skipped += s;
  lines.push(`  ${name.replace(/\.(json|xml)$/, '').padEnd(10)} ${p} passed, ${f} failed${s ? `, ${s} skipped` : ''}`);
}

console.log('\nsuites:');
for (const line of lines) console.log(line);
console.log(`tests: ${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
process.exit(failed > 0 ? 1 : 0);
