// What the page's server sends and what a player's browser downloads: each file in the best
// form the browser accepts, content-named files cached for good and the rest asked for each
// time; a first visit within its weight, a second one that fetches nothing but a version check.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { BUILD, PATIENCE, SITE, openGame, persistentContext, webDataDir } from './harness.mjs';
import { serve } from './serve.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'stackhouse-served-'));
let server;
before(async () => { server = await serve(SITE, 0); });
after(async () => {
  await new Promise(ok => { server.closeAllConnections(); server.close(ok); });
  rmSync(scratch, { recursive: true, force: true });
});

const HASHED = /\.[0-9a-f]{16}\.[a-z]+$/;

// One request to the server: status, headers and the body as sent.
function get(path, headers = {}, method = 'GET') {
  return new Promise((ok, fail) => {
    const req = request({ host: '127.0.0.1', port: server.address().port, path, method, headers, agent: false }, res => {
      const parts = [];
      res.on('data', d => parts.push(d));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', fail);
    req.end();
  });
}

// The body as the browser reads it, after the coding the server named.
function decoded({ headers, body }) {
  if (headers['content-encoding'] === 'br') return brotliDecompressSync(body);
  if (headers['content-encoding'] === 'gzip') return gunzipSync(body);
  assert.equal(headers['content-encoding'], undefined);
  return body;
}

const served = readdirSync(SITE).filter(f => !f.endsWith('.br') && !f.endsWith('.gz'));

test('every file goes out in the best form the browser accepts, the same bytes once decoded', async () => {
  assert.ok(served.includes('index.html') && served.includes('sw.js'), `the site: ${served}`);
  const cases = [
    // Accept-Encoding, the coding a compressible file goes out in
    ['gzip, deflate, br', 'br'],
    ['br;q=1.0, gzip;q=0.8', 'br'],
    ['gzip', 'gzip'],
    ['gzip, br;q=0', 'gzip'],
    ['*', 'br'],
    ['*;q=0, gzip', 'gzip'],
    ['identity', undefined],
    [undefined, undefined],
  ];
  for (const name of served) {
    const bytes = readFileSync(join(SITE, name));
    const compressible = !name.endsWith('.png');
    for (const [accept, coding] of cases) {
      const res = await get('/' + name, accept === undefined ? {} : { 'accept-encoding': accept });
      const what = `${name} for Accept-Encoding ${accept}`;
      assert.equal(res.status, 200, what);
      assert.equal(res.headers['content-encoding'], compressible ? coding : undefined, what);
      assert.ok(decoded(res).equals(bytes), `${what}: the file's own bytes`);
      assert.equal(Number(res.headers['content-length']), res.body.length, what);
      if (compressible) assert.equal(res.headers.vary, 'Accept-Encoding', what);
    }
    if (compressible && bytes.length > 4096) {
      const br = await get('/' + name, { 'accept-encoding': 'br' });
      assert.ok(br.body.length < bytes.length, `${name} compresses: ${br.body.length} of ${bytes.length}`);
    }
  }
});

test('content-named files are cached for good; the page and the service worker are asked for each time', async () => {
  const hashed = served.filter(f => HASHED.test(f));
  assert.ok(['index.', 'icon-192.', 'icon-512.', 'manifest.'].every(p => hashed.some(f => f.startsWith(p) && !f.endsWith('.html'))),
            `the build's files carry their hashes: ${hashed}`);
  for (const name of served) {
    const res = await get('/' + name, { 'accept-encoding': 'br, gzip' });
    const forGood = HASHED.test(name) && name !== 'index.html';
    assert.equal(res.headers['cache-control'], forGood ? 'public, max-age=31536000, immutable' : 'no-cache', name);
    // Unchanged, a file asked for again costs a 304 and no body.
    const again = await get('/' + name, { 'accept-encoding': 'br, gzip', 'if-none-match': res.headers.etag });
    assert.equal(again.status, 304, name);
    assert.equal(again.body.length, 0, name);
    // A browser that takes another coding holds another ETag: never the wrong form for it.
    const plain = await get('/' + name, { 'if-none-match': res.headers.etag });
    assert.equal(plain.status, name.endsWith('.png') ? 304 : 200, `${name} asked for plain`);
  }
  const page = readFileSync(join(SITE, 'index.html'), 'utf8');
  for (const f of served.filter(f => /^index\.[0-9a-f]{16}\.(js|wasm|data)$/.test(f))) assert.ok(page.includes(f), `the page names ${f}`);
});

test('nothing outside the site is served, and only to GET and HEAD', async () => {
  for (const [path, status] of [['/../CMakeCache.txt', 404], ['/%2e%2e/CMakeCache.txt', 404], ['/site/index.html', 404],
                                ['/no-such-file.js', 404], ['/index.html%00.js', 404], ['/%E0%A4%A', 404], ['/', 200]]) {
    const res = await get(path);
    assert.equal(res.status, status, path);
  }
  assert.equal((await get('/index.html', {}, 'POST')).status, 405);
  const head = await get('/index.html', { 'accept-encoding': 'br' }, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
});

// Whether two PNG files decode to the same pixels in `page`, decoded as they are, straight (no
// colour management, no premultiplied alpha): true, or what differs.
function samePixels(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const rgba = async data => {
      const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
      const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d', { colorSpace: 'srgb' });
      c.drawImage(bitmap, 0, 0);
      return { size: [bitmap.width, bitmap.height], data: c.getImageData(0, 0, bitmap.width, bitmap.height).data };
    };
    const [x, y] = [await rgba(a), await rgba(b)];
    if (x.size.join() !== y.size.join()) return `size ${x.size} became ${y.size}`;
    for (let i = 0; i < x.data.length; ++i) if (x.data[i] !== y.data[i]) return `byte ${i} of ${x.data.length} differs`;
    return true;
  }, [a.toString('base64'), b.toString('base64')]);
}

test('the page ships each picture as its SVG, or as the desktop\'s PNG pixel for pixel in fewer bytes', async t => {
  const shipped = join(BUILD, 'data', 'art'), original = join(webDataDir(), 'art');
  const names = readdirSync(original).filter(f => f.endsWith('.png')).map(f => f.slice(0, -4));
  assert.ok(names.length > 20, `the desktop's pictures: ${names.length}`);
  const asPng = readFileSync(new URL('../../web/pictures_as_png.txt', import.meta.url), 'utf8').split('\n').filter(l => l && !l.startsWith('#'));
  const context = await persistentContext(join(scratch, 'pictures'));
  const page = context.pages()[0] || (await context.newPage());
  let before = 0, after = 0;
  for (const name of names) {
    const a = readFileSync(join(original, `${name}.png`));
    before += a.length;
    if (!asPng.includes(name)) {
      const svg = readFileSync(join(shipped, `${name}.svg`));
      assert.deepEqual(svg, readFileSync(new URL(`../../data/art/${name}.svg`, import.meta.url)), `${name}.svg is the art's own`);
      assert.ok(!readdirSync(shipped).includes(`${name}.png`), `${name} ships once`);
      after += svg.length;
      continue;
    }
    const b = readFileSync(join(shipped, `${name}.png`));
    after += b.length;
    assert.ok(b.length <= a.length, `${name}: ${b.length} bytes, ${a.length} before`);
    assert.equal(await samePixels(page, a, b), true, name);
  }
  t.diagnostic(`pictures: ${before} bytes on the desktop, ${after} shipped`);
  assert.ok(after < before * 0.5, `shipped: ${after} of ${before}`);
  await context.close();
});

// Bytes, as served (compressed). A first visit took 7.0 MB before the site was precompressed,
// the font cut down, the sound made Ogg and most pictures shipped as their SVG; 1.15 MB now.
const FIRST_VISIT_LIMIT = 1.5e6;

// Everything the server sent while `visit` ran (it is given the list, filled as it goes).
async function sentDuring(visit) {
  const sent = [];
  const record = s => sent.push(s);
  server.on('served', record);
  try {
    await visit(sent);
  } finally {
    server.off('served', record);
  }
  return sent;
}

const summary = sent => sent.map(s => `${s.path} ${s.status} ${s.encoding || 'identity'} ${s.bytes}`).join('\n');

// Until the page's service worker holds the build (its install done) and is the active one.
async function buildKept(page) {
  const deadline = Date.now() + PATIENCE;
  while (!(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated'))) {
    if (Date.now() > deadline) throw new Error('the service worker never kept the build');
    await page.waitForTimeout(100);
  }
}

let firstVisit = null;  // what the first visit transferred: { total, summary }

test('a first visit downloads the game once, compressed; a second fetches nothing but a version check', async t => {
  const context = await persistentContext(join(scratch, 'visits'));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  let first;
  const firstSent = await sentDuring(async () => {
    first = await openGame({ context, url });
    await buildKept(first.page);
  });
  const total = firstSent.reduce((n, s) => n + s.bytes, 0);
  firstVisit = { total, summary: summary(firstSent) };
  t.diagnostic(`first visit: ${total} bytes`);
  for (const line of firstVisit.summary.split('\n')) t.diagnostic(line);
  for (const s of firstSent) {
    assert.equal(s.status, 200, summary(firstSent));
    if (!s.path.endsWith('.png')) assert.equal(s.encoding, 'br', `${s.path} came compressed`);
  }
  // Each file of the build comes once: the service worker keeps what the page loaded.
  const sends = new Map();
  for (const s of firstSent) sends.set(s.path, (sends.get(s.path) || 0) + 1);
  for (const [path, n] of sends) assert.ok(n === 1 || path === '/sw.js', `${path} was sent ${n} times`);
  assert.deepEqual(first.errors, []);
  await first.close({ keepContext: true });

  // The next launch: the page and its files come from the kept build; the browser asks only
  // whether the service worker (the build's version) changed.
  let second;
  const secondSent = await sentDuring(async sent => {
    second = await openGame({ context, url });
    assert.ok(await second.page.evaluate(() => navigator.serviceWorker.controller !== null), 'the kept build answered');
    // The launch checks the version: the browser asks for the service worker again.
    const deadline = Date.now() + PATIENCE;
    while (!sent.some(s => s.path === '/sw.js')) {
      if (Date.now() > deadline) throw new Error('the launch never checked the version');
      await second.page.waitForTimeout(100);
    }
    await second.waitFrames(30);
  });
  t.diagnostic(`second visit: ${secondSent.reduce((n, s) => n + s.bytes, 0)} bytes`);
  for (const line of summary(secondSent).split('\n')) t.diagnostic(line);
  assert.ok(secondSent.length >= 1, 'the version was checked');
  for (const s of secondSent) {
    assert.equal(s.path, '/sw.js', `only the version check: ${summary(secondSent)}`);
    assert.ok(s.bytes < 4096, `a small check: ${summary(secondSent)}`);
  }
  assert.deepEqual(second.errors, []);
  await context.close();
});

test(`a first visit transfers at most ${FIRST_VISIT_LIMIT / 1e6} MB`, () => {
  assert.ok(firstVisit, 'the first visit was measured');
  assert.ok(firstVisit.total <= FIRST_VISIT_LIMIT, `a first visit transfers ${firstVisit.total} bytes:\n${firstVisit.summary}`);
});
