// Figures of the web build (not a test: `node tests/web/measure.mjs`, after a build), in one run:
//   - the bytes a first and a second visit transfer, file by file, with the service worker
//     keeping the build (the second visit: nothing but the version check);
//   - the bytes each file of a first visit transfers (as served: compressed where the server
//     compresses), and the total;
//   - time from navigation to the first drawn frame: cold (a new profile), warm (the same
//     profile again), and both on a throttled "4G" network (9 Mbit/s down, 170 ms round trip,
//     through the DevTools protocol's Network.emulateNetworkConditions);
//   - frames per second, p99 of the frame intervals and main-thread milliseconds a frame of
//     the game scene with a full diner (the guide seen, seed 2: four customers seated and
//     waiting before anything is served) at 1280x720 and at 844x390 at 3x.
// Every process of the browser is kept on cores 0 and 1 (MEASURE_CORES), moved back every
// second: Chromium's software rasteriser pins its threads to cores 0 and 1 whatever the
// browser was started with, so a browser started under taskset elsewhere would not measure
// what it says.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { address, openGame, PATIENCE, persistentContext, SITE, start, stop, STORE_KEY } from './harness.mjs';
import { serve } from './serve.mjs';

const CORES = process.env.MEASURE_CORES || '0,1';
const CHROMIUM = process.env.STACKHOUSE_CHROMIUM || '/usr/bin/chromium';
const ARGS = ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=user-gesture-required'];
const THROTTLED = { offline: false, latency: 170, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 };
const FULL_DINER_FRAME = 1860;  // seed 2 with the guide seen: the fourth customer has sat down

// Every process descended from this one (the browser and its helpers).
function descendants() {
  const parent = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const out = [], todo = [process.pid];
  while (todo.length) {
    const p = todo.pop();
    for (const [child, pp] of parent) if (pp === p) { out.push(child); todo.push(child); }
  }
  return out;
}

function pinBrowser() {
  for (const pid of descendants()) {
    try { execFileSync('taskset', ['-a', '-p', '-c', CORES, String(pid)], { stdio: 'ignore' }); } catch { /* gone */ }
  }
}

const guideSeen = { local: { [STORE_KEY]: JSON.stringify({ version: 1, values: { guideDone: { type: 'int', value: 1 } } }) } };

// Navigation to first frame, on a page whose network may be throttled, with the transferred
// bytes of every response.
async function firstFrame(context, throttled) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (throttled) await cdp.send('Network.emulateNetworkConditions', THROTTLED);
  const urls = new Map(), bytes = new Map();
  cdp.on('Network.responseReceived', e => urls.set(e.requestId, e.response.url));
  cdp.on('Network.loadingFinished', e => {
    const name = (urls.get(e.requestId) || '?').replace(/^.*\//, '').replace(/\?.*$/, '');
    bytes.set(name, (bytes.get(name) || 0) + e.encodedDataLength);
  });
  await page.goto(address('?scene=Game-vx&seed=1'));
  await page.waitForFunction(() => window.shFirstFrameMs !== undefined, null, { timeout: 120000 });
  const ms = await page.evaluate(() => window.shFirstFrameMs);
  await page.close();
  return { ms, bytes };
}

// A profile of its own, kept between its two visits: the second one is the warm one.
async function coldAndWarm(throttled) {
  const dir = mkdtempSync(join(tmpdir(), 'sh-measure-'));
  try {
    const context = await chromium.launchPersistentContext(dir, { executablePath: CHROMIUM, args: ARGS, headless: true });
    const cold = await firstFrame(context, throttled);
    const warm = await firstFrame(context, throttled);
    await context.close();
    return { cold, warm };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Frame intervals from the page's animation frames over `seconds`, with the main thread's busy
// time from the DevTools protocol.
async function frameFigures(opts) {
  const game = await openGame({ ...opts, query: '?scene=Game-vx&seed=2', storage: guideSeen });
  await game.page.waitForFunction(f => Module.shFrames() >= f, FULL_DINER_FRAME, { timeout: 300000, polling: 500 });
  const cdp = await game.context.newCDPSession(game.page);
  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map(m => [m.name, m.value]));
  const m0 = await metric(), f0 = await game.frames();
  const intervals = await game.page.evaluate(seconds => new Promise(done => {
    const times = [];
    const tick = t => {
      times.push(t);
      if (t - times[0] < seconds * 1000) requestAnimationFrame(tick);
      else done(times.slice(1).map((x, i) => x - times[i]));
    };
    requestAnimationFrame(tick);
  }), 10);
  const m1 = await metric(), f1 = await game.frames();
  await game.close();
  const frames = f1 - f0, sorted = [...intervals].sort((a, b) => a - b);
  const seconds = intervals.reduce((a, b) => a + b, 0) / 1000;
  return {
    fps: frames / seconds,
    p99: sorted[Math.min(sorted.length - 1, Math.round(0.99 * (sorted.length - 1)))],
    mainMs: (1000 * (m1.TaskDuration - m0.TaskDuration)) / frames,
  };
}

// Two launches of the page on a fresh profile: what the server sent for each, by file.
async function visits() {
  const server = await serve(SITE, 0);
  const profile = mkdtempSync(join(tmpdir(), 'stackhouse-measure-'));
  const context = await persistentContext(profile);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const sent = [];
  server.on('served', s => sent.push(s));
  const first = await openGame({ context, url });
  const deadline = Date.now() + PATIENCE;  // the service worker has kept the build
  while (!(await first.page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated'))) {
    if (Date.now() > deadline) throw new Error('the service worker never kept the build');
    await first.page.waitForTimeout(100);
  }
  await first.close({ keepContext: true });
  const firstSent = sent.splice(0);
  const second = await openGame({ context, url });
  await second.waitFrames(50);
  const secondSent = sent.splice(0);
  await context.close();
  await new Promise(ok => { server.closeAllConnections(); server.close(ok); });
  rmSync(profile, { recursive: true, force: true });
  return [['first visit', firstSent], ['second visit', secondSent]];
}

const kb = n => (n / 1024).toFixed(1) + ' KiB';
async function printVisits() {
  for (const [what, sent] of await visits()) {
    console.log(`${what}:`);
    let total = 0;
    for (const s of sent) {
      total += s.bytes;
      console.log(`  ${s.path.padEnd(40)} ${String(s.status).padStart(3)} ${(s.encoding || 'identity').padEnd(8)} ${String(s.bytes).padStart(9)} B`);
    }
    console.log(`  ${'total'.padEnd(40)} ${String(sent.length).padStart(3)} ${''.padEnd(8)} ${String(total).padStart(9)} B (${kb(total)})`);
  }
}

const pin = setInterval(pinBrowser, 1000);
try {
  await start();  // the page's server (and the browser of the frame figures)
  await printVisits();
  const plain = await coldAndWarm(false);
  const slow = await coldAndWarm(true);
  let total = 0;
  console.log('transferred on a first visit (as served):');
  for (const [name, n] of [...plain.cold.bytes].sort((a, b) => b[1] - a[1])) {
    total += n;
    console.log(`  ${name.padEnd(24)} ${(n / 1024).toFixed(1).padStart(9)} KiB`);
  }
  console.log(`  ${'total'.padEnd(24)} ${(total / 1024).toFixed(1).padStart(9)} KiB`);
  console.log(`first frame from navigation: cold ${plain.cold.ms.toFixed(0)} ms, warm ${plain.warm.ms.toFixed(0)} ms; ` +
              `throttled 4G: cold ${slow.cold.ms.toFixed(0)} ms, warm ${slow.warm.ms.toFixed(0)} ms`);

  pinBrowser();
  for (const [label, opts] of [['1280x720', { width: 1280, height: 720 }],
                               ['844x390@3x', { width: 844, height: 390, scale: 3, mobile: true }]]) {
    const f = await frameFigures(opts);
    console.log(`Game-vx, full diner, ${label}: ${f.fps.toFixed(1)} fps, p99 ${f.p99.toFixed(1)} ms, ` +
                `main thread ${f.mainMs.toFixed(2)} ms a frame`);
  }
  await stop();
} finally {
  clearInterval(pin);
}
