import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { test } from 'node:test';

const files = (dir) =>
  readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : [relative('dist', path)];
  });

test('the build holds exactly the files the shell embeds', () => {
  const built = files('dist').sort();
  assert.equal(built.length, 16, built.join('\n'));
  const rest = built.filter((f) => !f.endsWith('.woff2'));
  assert.equal(rest.length, 5);
  assert.deepEqual(rest.filter((f) => !f.startsWith('assets/')), ['_headers', 'index.html', 'zu.svg']);
  assert.equal(rest.filter((f) => /^assets\/[\w-]+-[\w-]{8}\.js$/.test(f)).length, 1);
  assert.equal(rest.filter((f) => /^assets\/[\w-]+-[\w-]{8}\.css$/.test(f)).length, 1);
  const fonts = built.filter((f) => f.endsWith('.woff2')).map((f) => f.replace(/^assets\/|-[\w-]{8}\.woff2$/g, ''));
  const subsets = ['latin', 'latin-ext', 'cyrillic', 'cyrillic-ext', 'vietnamese'];
  assert.deepEqual(
    fonts.sort(),
    [
      ...subsets.map((s) => `geist-${s}-wght-normal`),
      ...[...subsets, 'symbols2'].map((s) => `geist-mono-${s}-wght-normal`),
    ].sort(),
  );
});

test('the document is the bare page the interface renders into', () => {
  const html = readFileSync('dist/index.html', 'utf8');
  assert.match(html, /<html lang="en">/);
  assert.match(html, /<meta charset="UTF-8" \/>/);
  assert.match(html, /<meta name="viewport" content="width=device-width, initial-scale=1" \/>/);
  assert.match(html, /<meta name="color-scheme" content="dark" \/>/);
  assert.match(html, /<link rel="icon" type="image\/svg\+xml" href="\/zu.svg" \/>/);
  assert.match(html, /<title>ZU Rozi<\/title>/);
  assert.match(html, /<script type="module" crossorigin src="\/assets\/[^"]+\.js"><\/script>/);
  assert.match(html, /<link rel="stylesheet" crossorigin href="\/assets\/[^"]+\.css">/);
  assert.match(html, /<body>\s*<div id="root"><\/div>\s*<\/body>/);
  // nothing inline that the content policy would have to allow
  assert.doesNotMatch(html, /<script(?![^>]*\bsrc=)[^>]*>/);
  assert.doesNotMatch(html, /<style/);
});
