// Serves the built interface on the loopback address the way the shell does: every
// path is answered from dist/, trying the path, then path + ".html", then
// path + "/index.html", then "/index.html". The headers of dist/_headers apply.
//
//   node tools/serve.mjs [--port N] [--root DIR]
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import { extname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

export const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.json': 'application/json',
  '.png': 'image/png',
  '': 'text/plain; charset=utf-8',
};

/** The file a request path is answered with, or null when even the fallback is missing. */
export function resolveAsset(root, requestPath) {
  let path;
  try {
    path = decodeURIComponent(requestPath.split(/[?#]/)[0]);
  } catch {
    return null;
  }
  if (!path.startsWith('/') || path.includes('\0')) return null;
  const base = resolve(root);
  const isFile = (candidate) => {
    const file = resolve(join(base, candidate));
    if (file !== base && !file.startsWith(base + '/')) return null;
    try {
      return statSync(file).isFile() ? file : null;
    } catch {
      return null;
    }
  };
  const trimmed = path.replace(/\/+$/, '');
  for (const candidate of [path, `${trimmed}.html`, `${trimmed}/index.html`, '/index.html']) {
    const file = isFile(candidate);
    if (file) return file;
  }
  return null;
}

/** The headers of the "/*" rule of a _headers file. */
export function readHeaders(root) {
  const headers = {};
  let text = '';
  try {
    text = readFileSync(join(root, '_headers'), 'utf8');
  } catch {
    return headers;
  }
  let inRule = false;
  for (const line of text.split('\n')) {
    if (!line.trim()) continue;
    if (!/^\s/.test(line)) {
      inRule = line.trim() === '/*';
      continue;
    }
    const colon = line.indexOf(':');
    if (inRule && colon > 0) headers[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
  }
  return headers;
}

/**
 * Serves `root` on `host`:`port` (0: a free port); answers the server and its address.
 * @param {{ root?: string, port?: number, host?: string }} [options]
 * @returns {Promise<{ server: import('node:http').Server, url: string }>}
 */
export function startServer({ root = 'dist', port = 0, host = '127.0.0.1' } = {}) {
  const headers = readHeaders(root);
  const server = createServer((request, response) => {
    const file = request.method === 'GET' || request.method === 'HEAD' ? resolveAsset(root, request.url ?? '/') : null;
    if (!file) {
      response.writeHead(request.method === 'GET' || request.method === 'HEAD' ? 404 : 405, headers);
      response.end();
      return;
    }
    const body = readFileSync(file);
    response.writeHead(200, {
      ...headers,
      'Content-Type': contentTypes[extname(file)] ?? 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-cache',
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolveStart, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = /** @type {import('node:net').AddressInfo} */ (server.address());
      resolveStart({ server, url: `http://${host}:${address.port}` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const arg = (name, fallback) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : fallback;
  };
  const { url } = await startServer({ root: arg('--root', 'dist'), port: Number(arg('--port', '4317')) });
  console.log(`ZU Rozi is served at ${url}/  (demo: ${url}/demo, popover: ${url}/compact)`);
}
