// Serves the web build's site over HTTP: `node serve.mjs SITE_DIR [PORT]` (PORT 0 picks a free
// one). Used by tools/web.sh and the browser tests; docs/web-hosting.md says how a static host
// does the same. Only files inside SITE_DIR are served, to GET and HEAD.
//
// Each file goes out in the best form the browser accepts that the site holds beside it
// (FILE.br, then FILE.gz, else FILE itself), with its Content-Encoding and `Vary:
// Accept-Encoding`. A file whose name carries its content hash (NAME.0123456789abcdef.EXT)
// never changes: it is cached for a year, immutable. Everything else (the page, the service
// worker) is `no-cache`: the browser asks each time and an unchanged file costs a 304.
// Every response is also reported as a 'served' event: { path, status, encoding, bytes }.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json', '.svg': 'image/svg+xml', '.txt': 'text/plain; charset=utf-8',
};
const HASHED = /\.[0-9a-f]{16}\.[a-z]+$/;
const FOREVER = 'public, max-age=31536000, immutable';
// Precompressed forms, best first.
const FORMS = [['br', '.br'], ['gzip', '.gz']];

// The codings an Accept-Encoding header allows (q above 0), with "*" standing for the rest.
export function acceptedCodings(header = '') {
  const q = new Map();
  for (const part of header.split(',')) {
    const [coding, ...params] = part.trim().toLowerCase().split(';');
    if (!coding) continue;
    const qp = params.map(p => p.trim()).find(p => p.startsWith('q='));
    const value = qp ? Number(qp.slice(2)) : 1;
    q.set(coding, Number.isFinite(value) ? value : 0);
  }
  return coding => (q.has(coding) ? q.get(coding) : q.get('*') ?? 0) > 0;
}

async function fileOf(root, url) {
  const path = decodeURIComponent(new URL(url, 'http://x').pathname);
  if (path.includes('\0')) return null;
  let file = resolve(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) return null;
  let info = await stat(file).catch(() => null);
  if (info?.isDirectory()) {
    file = join(file, 'index.html');
    info = await stat(file).catch(() => null);
  }
  return info?.isFile() ? { file, path } : null;
}

async function send(req, res, found, report) {
  const accepts = acceptedCodings(req.headers['accept-encoding']);
  const forms = FORMS.filter(([, ext]) => existsSync(found.file + ext));
  const [encoding, ext] = forms.find(([coding]) => accepts(coding)) || [null, ''];
  const served = found.file + ext;
  const info = await stat(served);
  const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
  const headers = {
    'Content-Type': types[extname(found.file)] || 'application/octet-stream',
    'Cache-Control': HASHED.test(found.file) ? FOREVER : 'no-cache',
    ETag: etag,
  };
  if (forms.length) headers.Vary = 'Accept-Encoding';
  if (req.headers['if-none-match']?.split(/\s*,\s*/).includes(etag)) {
    res.writeHead(304, headers);
    res.end();
    return report(304, encoding, 0, found.path);
  }
  if (encoding) headers['Content-Encoding'] = encoding;
  const body = await readFile(served);
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
  report(200, encoding, req.method === 'HEAD' ? 0 : body.length, found.path);
}

export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    const report = (status, encoding = null, bytes = 0, path = req.url) =>
      server.emit('served', { path, status, encoding, bytes });
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain' });
      res.end('method not allowed');
      return report(405);
    }
    let found = null;
    try {
      found = await fileOf(root, req.url);
    } catch {
      // a malformed address
    }
    if (!found) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return report(404);
    }
    try {
      await send(req, res, found, report);
    } catch {
      // The file went while it was being sent (the site was rebuilt).
      if (!res.headersSent) res.writeHead(500, { 'Content-Type': 'text/plain' });
      res.end();
      report(500);
    }
  });
  return new Promise(ok => server.listen(port, host, () => ok(server)));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port = '8000'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  if (!existsSync(join(dir, 'index.html'))) {
    console.error(`serve.mjs: ${dir} has no index.html: build the web version first (bash tools/build_web.sh)`);
    process.exit(2);
  }
  const server = await serve(dir, Number(port), process.env.HOST || 'localhost');
  console.log(`Stackhouse is served on http://localhost:${server.address().port}/ (Ctrl+C stops)`);
}
