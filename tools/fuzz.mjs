// Runs the libFuzzer targets over their seed corpora and writes one JUnit case per target.
//   node tools/fuzz.mjs --runs 4000 [--results DIR]    a short fixed run, as `make test` does
//   node tools/fuzz.mjs --seconds 600                  a long run per target, as `make fuzz` does
// A long run's new inputs go to build-fuzz/corpus/<target> (kept between long runs, never
// committed); a short run starts from the committed seeds alone, its new inputs in a folder
// of its own that goes with it, so that what `make test` tries never depends on earlier runs.
// A crash, leak or broken check leaves its input beside it and fails the target.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const targets = ['commands', 'assets', 'url_scope', 'kept_state'];
const arg = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const runs = Number(arg('runs', 0));
const seconds = Number(arg('seconds', 0));
const results = arg('results', null);
const buildDir = resolve(arg('build', 'build-fuzz'));
const limit = runs > 0 ? `-runs=${runs}` : `-max_total_time=${seconds || 600}`;

const escape = (text) => text.replace(/[<>&"]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;' })[c]);

function fuzz(target) {
  const corpus = runs > 0 ? mkdtempSync(join(tmpdir(), `zu-fuzz-${target}-`)) : join(buildDir, 'corpus', target);
  const artifacts = join(buildDir, 'crashes', target);
  mkdirSync(corpus, { recursive: true });
  mkdirSync(artifacts, { recursive: true });
  const args = [limit, '-timeout=10', '-rss_limit_mb=2048', `-artifact_prefix=${artifacts}/`, corpus, `fuzz/corpus/${target}`];
  const started = Date.now();
  return new Promise((done) => {
    const child = spawn(join(buildDir, `fuzz_${target}`), args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    child.stderr.on('data', (chunk) => {
      log += chunk;
      if (log.length > 200_000) log = log.slice(-100_000);
    });
    child.on('close', (code, signal) => {
      if (runs > 0) rmSync(corpus, { recursive: true, force: true });
      const seconds = (Date.now() - started) / 1000;
      const summary = /Done (\d+) runs/.exec(log)?.[0] ?? log.trim().split('\n').slice(-1)[0];
      console.log(`  ${target.padEnd(10)} ${code === 0 ? 'ok' : 'FAILED'}  ${summary} (${seconds.toFixed(1)} s)`);
      if (code !== 0) console.log(log.split('\n').slice(-40).join('\n'));
      done({ target, ok: code === 0 && !signal, seconds, log });
    });
  });
}

const outcomes = [];
for (const target of targets) outcomes.push(await fuzz(target));

if (results) {
  mkdirSync(results, { recursive: true });
  const cases = outcomes
    .map(({ target, ok, seconds, log }) => {
      const failure = ok ? '' : `<failure message="fuzz target failed">${escape(log.slice(-4000))}</failure>`;
      return `  <testcase classname="fuzz" name="${target}" time="${seconds}">${failure}</testcase>`;
    })
    .join('\n');
  const failures = outcomes.filter((o) => !o.ok).length;
  writeFileSync(
    join(results, 'fuzz.xml'),
    `<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="fuzz" tests="${targets.length}" failures="${failures}">\n${cases}\n</testsuite>\n`,
  );
}
process.exit(outcomes.every((o) => o.ok) ? 0 : 1);
