// @vitest-environment node
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
// @ts-expect-error: a plain script without types
import { readHeaders, resolveAsset, startServer } from '../../tools/serve.mjs';

let root: string;
beforeAll(() => {
  root = mkdtempSync(join(tmpdir(), 'zu-serve-'));
  mkdirSync(join(root, 'assets'));
  mkdirSync(join(root, 'guide'));
  writeFileSync(join(root, 'index.html'), 'index');
  writeFileSync(join(root, 'about.html'), 'about');
  writeFileSync(join(root, 'guide', 'index.html'), 'guide');
  writeFileSync(join(root, 'assets', 'app.js'), 'js');
  writeFileSync(join(root, '_headers'), '/*\n  X-Content-Type-Options: nosniff\n  Content-Security-Policy: default-src \'self\'\n/other\n  X-Other: no\n');
});
afterAll(() => rmSync(root, { recursive: true, force: true }));

describe('path fallbacks', () => {
  test.each([
    ['/assets/app.js', 'assets/app.js'],
    ['/about', 'about.html'],
    ['/guide', 'guide/index.html'],
    ['/guide/', 'guide/index.html'],
    ['/compact', 'index.html'],
    ['/compact/', 'index.html'],
    ['/', 'index.html'],
    ['/demo?os=windows#x', 'index.html'],
    ['/../../etc/passwd', 'index.html'],
    ['/%2e%2e/%2e%2e/etc/passwd', 'index.html'],
  ])('%s is answered with %s', (path, file) => {
    expect(resolveAsset(root, path)).toBe(join(root, file));
  });

  test('nothing outside the root is ever answered', () => {
    expect(resolveAsset(root, '/%E0%A4%A')).toBeNull();
    expect(resolveAsset(join(root, 'assets'), '/../index.html')).toBe(null);
  });
});

test('the "/*" rule of _headers is applied to every answer', async () => {
  expect(readHeaders(root)).toEqual({ 'X-Content-Type-Options': 'nosniff', 'Content-Security-Policy': "default-src 'self'" });
  const { server, url } = await startServer({ root });
  try {
    const page = await fetch(`${url}/compact`);
    expect(await page.text()).toBe('index');
    expect(page.headers.get('content-type')).toBe('text/html; charset=utf-8');
    expect(page.headers.get('content-security-policy')).toBe("default-src 'self'");
    const script = await fetch(`${url}/assets/app.js`);
    expect(script.headers.get('content-type')).toBe('text/javascript; charset=utf-8');
    expect((await fetch(`${url}/`, { method: 'POST' })).status).toBe(405);
  } finally {
    server.close();
  }
});
