// What the binary does before it needs a display: these run with no X display and no bus.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { runDetached } from './harness.mjs';

test('--version prints the product and version and exits 0, wherever it stands', async () => {
  for (const args of [['--version'], ['--compact', '--version', '--hidden']]) {
    const { exit, stdout, stderr } = await runDetached('zu-rozi', args);
    assert.deepEqual(exit, { code: 0, signal: null }, `${args.join(' ')}: ${stderr}`);
    assert.equal(stdout, 'ZU Rozi 0.1.1\n', args.join(' '));
  }
});

test('--help lists every launch flag and exits 0', async () => {
  const { exit, stdout, stderr } = await runDetached('zu-rozi', ['--help']);
  assert.deepEqual(exit, { code: 0, signal: null }, stderr);
  assert.match(stdout, /^Usage: zu-rozi /);
  for (const flag of ['--compact', '--hidden', '--reduce-motion', '--slow-motion', '--help', '--version']) {
    assert.match(stdout, new RegExp(`^ {2}${flag} +\\S`, 'm'), `${flag} is not listed:\n${stdout}`);
  }
});

test('without a display the app stops with the start-up failure message', async () => {
  const { exit, stdout, stderr } = await runDetached('zu-rozi', []);
  assert.deepEqual(exit, { code: 1, signal: null }, stderr);
  assert.equal(stdout, '');
  assert.match(stderr, /^failed to build the ZU Rozi app: \S.*$/m);
});
