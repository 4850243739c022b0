// The page as an installed game: the first visit keeps the build, so with the network
// gone a reload plays; a new build replaces the old one whole at the next launch, never
// under a player's fingers; and the browser finds nothing that stops it being installed.
// Each runs in a browser with a profile on disk, as a player's is.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, PATIENCE, SITE, enterFreePlay, openGame, persistentContext, serveFirstBurger } from './harness.mjs';
import { serve } from './serve.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'stackhouse-offline-'));
before(() => mkdirSync(scratch, { recursive: true }));
after(() => rmSync(scratch, { recursive: true, force: true }));

const pageOf = server => `http://127.0.0.1:${server.address().port}/index.html`;
const closeServer = server => new Promise(ok => { server.closeAllConnections(); server.close(ok); });

// The build's files as the site names them (all but the page and the service worker).
const buildFiles = site => readdirSync(site).filter(f => /\.[0-9a-f]{16}\.[a-z]+$/.test(f));

// Waits for what the page's service worker registration says to hold (polled: a page function
// that returns a promise would count as true at once).
async function untilRegistration(page, test, what) {
  const deadline = Date.now() + PATIENCE;
  while (!(await page.evaluate(test))) {
    if (Date.now() > deadline) throw new Error(`the service worker never ${what}`);
    await page.waitForTimeout(100);
  }
}

// Until the page's service worker holds the build (its install done) and is the active one.
const buildKept = page => untilRegistration(page, async () => {
  const r = await navigator.serviceWorker.getRegistration();
  return r?.active?.state === 'activated';
}, 'kept the build');

// The build a page runs: the content name of the script it loaded.
const scriptOf = page => page.evaluate(() => document.querySelector('script[src^="index."]').getAttribute('src'));

test('the first visit keeps the build: with the network gone, a reload plays (privacy, menu, free play, a burger served)', async () => {
  const server = await serve(SITE, 0);
  const context = await persistentContext(join(scratch, 'offline'));
  const game = await openGame({ context, url: `${pageOf(server)}?seed=11` });
  await buildKept(game.page);
  await closeServer(server);
  await context.setOffline(true);
  await game.reload();
  assert.equal(await game.page.evaluate(() => navigator.onLine), false);
  await enterFreePlay(game);
  await serveFirstBurger(game);
  assert.deepEqual(game.errors, []);
  await context.close();
});

// Build B: build A's link output with a different page, script and program (a custom section
// appended to the wasm), made into a site by the same step.
function makeSecondBuild() {
  const raw = join(scratch, 'raw-b'), site = join(scratch, 'site-b');
  mkdirSync(raw, { recursive: true });
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'])
    copyFileSync(join(BUILD, f), join(raw, f));
  appendFileSync(join(raw, 'index.html'), '<!-- build B -->\n');
  appendFileSync(join(raw, 'index.js'), '\n// build B\n');
  const name = Buffer.from('build'), payload = Buffer.from('B');
  appendFileSync(join(raw, 'index.wasm'), Buffer.concat([Buffer.from([0, 1 + name.length + payload.length, name.length]), name, payload]));
  execFileSync('node', [new URL('../../tools/web_site.mjs', import.meta.url).pathname, raw, site], { stdio: 'ignore' });
  return site;
}

// Every service worker version of the context, as the browser reports them.
async function watchWorkers(context) {
  const blank = await context.newPage();  // about:blank: no client of the game's worker
  const cdp = await context.newCDPSession(blank);
  const versions = new Map();
  cdp.on('ServiceWorker.workerVersionUpdated', e => { for (const v of e.versions) versions.set(v.versionId, v.status); });
  await cdp.send('ServiceWorker.enable');
  return {
    statuses: () => [...versions.values()],
    async settled() {  // one active version, none waiting
      const deadline = Date.now() + PATIENCE;
      while (!(this.statuses().includes('activated') && !this.statuses().some(s => s === 'installed' || s === 'installing' || s === 'activating'))) {
        if (Date.now() > deadline) throw new Error(`workers never settled: ${this.statuses()}`);
        await blank.waitForTimeout(100);
      }
    },
  };
}

test('a new build replaces the old one whole at the next launch; a player mid-game is not reloaded', async () => {
  const siteB = makeSecondBuild();
  const filesA = buildFiles(SITE), filesB = buildFiles(siteB);
  const onlyA = filesA.filter(f => !filesB.includes(f));
  assert.ok(onlyA.length >= 3, `the builds differ: ${onlyA}`);

  let server = await serve(SITE, 0);
  const port = server.address().port;
  const context = await persistentContext(join(scratch, 'update'));
  const workers = await watchWorkers(context);
  const first = await openGame({ context, url: pageOf(server) });
  await buildKept(first.page);
  const scriptA = await scriptOf(first.page);
  await first.close({ keepContext: true });

  // Build B goes up at the same address. The next launch still plays A, from its cache, and
  // finds B, which installs beside it and waits.
  await closeServer(server);
  const servedB = [];
  server = await serve(siteB, port);
  server.on('served', s => servedB.push(s.path));
  const playing = await openGame({ context, url: `${pageOf(server)}?scene=Game-vx&seed=11` });
  assert.equal(await scriptOf(playing.page), scriptA);
  await playing.waitForLine(/would like a/);
  await playing.page.evaluate(() => { window.shStillThisPage = true; });
  await untilRegistration(playing.page, async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return r?.waiting?.state === 'installed';
  }, 'installed the new build');
  // Files B shares with A (the same name, so the same bytes) may come from the browser's cache.
  for (const f of filesB.filter(f => !filesA.includes(f))) assert.ok(servedB.includes('/' + f), `B's ${f} was fetched before it waits`);
  const frames = await playing.frames();
  await playing.waitFrames(100);
  assert.equal(await playing.page.evaluate(() => window.shStillThisPage), true, 'the game was not reloaded');
  assert.equal(await playing.scene(), 'Game-vx');
  assert.ok((await playing.frames()) > frames);
  const playingUsed = await playing.page.evaluate(() => performance.getEntriesByType('resource').map(e => new URL(e.name).pathname.slice(1)));
  assert.deepEqual(playingUsed.filter(f => filesB.includes(f) && !filesA.includes(f)), [], 'the game in play uses no file of the new build');
  assert.deepEqual(playing.errors, []);
  await playing.close({ keepContext: true });

  // Launched again, it is B, and nothing of A is used or kept.
  await workers.settled();
  const used = [];
  const record = r => used.push(new URL(r.url()).pathname.slice(1));
  context.on('response', record);
  const next = await openGame({ context, url: pageOf(server) });
  context.off('response', record);
  used.push(...(await next.page.evaluate(() => performance.getEntriesByType('resource').map(e => new URL(e.name).pathname.slice(1)))));
  assert.ok(used.includes(await scriptOf(next.page)), `the page's loads were seen: ${used}`);
  const scriptB = await scriptOf(next.page);
  assert.notEqual(scriptB, scriptA);
  assert.ok(filesB.includes(scriptB));
  assert.deepEqual(used.filter(f => onlyA.includes(f)), [], 'no file of the old build is used');
  const caches = await next.page.evaluate(() => caches.keys());
  assert.equal(caches.length, 1, `one build kept: ${caches}`);
  assert.equal(await next.scene(), 'Privacy');
  assert.deepEqual(next.errors, []);
  await context.close();
  await closeServer(server);
});

test('the browser finds nothing that stops the page being installed: a landscape, full-screen game in its colours', async () => {
  const server = await serve(SITE, 0);
  const context = await persistentContext(join(scratch, 'install'));
  const game = await openGame({ context, url: pageOf(server) });
  await buildKept(game.page);
  const cdp = await context.newCDPSession(game.page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const data = JSON.parse(manifest.data);
  assert.equal(data.display, 'fullscreen');
  assert.equal(data.orientation, 'landscape');
  assert.equal(data.background_color, '#2b1a10');
  assert.equal(data.theme_color, '#2b1a10');
  assert.deepEqual(game.errors, []);
  await context.close();
  await closeServer(server);
});
