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
//     waiting before anything is served) at 1280x720 and at 844x390 at 3x;
//   - the same figures of the two floors (tests/web/floor: bench/floor's work in plain WebGL2,
//     no game), in the same browser, on the same cores, at the same sizes, measured the same
//     way: the same-work floor draws the census of that full diner (sprite_census at the
//     canvas's size in device pixels) with each picture of the desktop build's art at its own
//     size and filtering, every frame; the present-only floor draws it once and then only
//     presents it (the least any frame can cost). Beside them the game's figures over the
//     floors', as bench/table.py sets the desktop's, and the CPU time of every process of the
//     browser a frame (the GPU process's software rasteriser included).
// Every process of the browser is kept on cores 0 and 1 (MEASURE_CORES), moved back every
// second: Chromium's software rasteriser pins its threads to cores 0 and 1 whatever the
// browser was started with, so a browser started under taskset elsewhere would not measure
// what it says.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { census, desktopBuild, floorSite } from './floor/floor_site.mjs';
import { address, BUILD, newContext, openGame, PATIENCE, persistentContext, SITE, start, stop, STORE_KEY } from './harness.mjs';
import { serve } from './serve.mjs';

const CORES = process.env.MEASURE_CORES || '0,1';
const CHROMIUM = process.env.STACKHOUSE_CHROMIUM || '/usr/bin/chromium';
const ARGS = ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=user-gesture-required'];
const THROTTLED = { offline: false, latency: 170, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 };
const FULL_DINER_FRAME = 1860;  // seed 2 with the guide seen: the fourth customer has sat down
const GAME_FPS = 50;  // the game scene's frame rate: the floors keep the same beat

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

// CPU milliseconds that every process of the browser has used so far (user and system).
const TICK_MS = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
function browserCpuMs() {
  let ticks = 0;
  for (const pid of descendants()) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch { /* gone */ }
  }
  return ticks * TICK_MS;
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
    const url = urls.get(e.requestId) || '?';
    if (/^(blob|data):/.test(url)) return;  // made in the page (the pictures drawn from their SVG): nothing transferred
    const name = url.replace(/^.*\//, '').replace(/\?.*$/, '');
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
// time from the DevTools protocol and the browser's CPU time; `drawn()` counts the frames the
// page has drawn so far.
async function measureFrames(context, page, drawn, seconds = 10) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map(m => [m.name, m.value]));
  const m0 = await metric(), f0 = await drawn(), c0 = browserCpuMs();
  const intervals = await page.evaluate(seconds => new Promise(done => {
    const times = [];
    const tick = t => {
      times.push(t);
      if (t - times[0] < seconds * 1000) requestAnimationFrame(tick);
      else done(times.slice(1).map((x, i) => x - times[i]));
    };
    requestAnimationFrame(tick);
  }), seconds);
  const m1 = await metric(), f1 = await drawn(), c1 = browserCpuMs();
  const frames = f1 - f0, sorted = [...intervals].sort((a, b) => a - b);
  const elapsed = intervals.reduce((a, b) => a + b, 0) / 1000;
  return {
    fps: frames / elapsed,
    p99: sorted[Math.min(sorted.length - 1, Math.round(0.99 * (sorted.length - 1)))],
    mainMs: (1000 * (m1.TaskDuration - m0.TaskDuration)) / frames,
    cpuMs: (c1 - c0) / frames,
  };
}

async function frameFigures(opts) {
  const game = await openGame({ ...opts, query: '?scene=Game-vx&seed=2', storage: guideSeen });
  await game.page.waitForFunction(f => Module.shFrames() >= f, FULL_DINER_FRAME, { timeout: 300000, polling: 500 });
  const f = await measureFrames(game.context, game.page, () => game.frames());
  await game.close();
  return f;
}

// A floor's figures: its page at `url` in a fresh context of the same browser with the game's
// viewport, measured as the game is once it has drawn a second's worth of frames.
async function floorFigures(opts, url) {
  const context = await newContext(opts);
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('console', m => m.type() === 'error' && errors.push(m.text()));
    page.on('pageerror', e => errors.push(String(e)));
    await page.goto(url);
    await page.waitForFunction(() => window.floor && (window.floor.error || window.floor.frames >= 60), null, { timeout: PATIENCE });
    const state = await page.evaluate(() => window.floor);
    if (state.error || errors.length) throw new Error(`the floor at ${url} failed: ${state.error || errors.join('; ')}`);
    return { ...(await measureFrames(context, page, () => page.evaluate(() => window.floor.frames))), state };
  } finally {
    await context.close();
  }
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

// The floors at each size, and the game's figures beside them with the ratios game / floor
// (of milliseconds: a frame's time, p99, main-thread and browser CPU time a frame).
async function printFloors(sizes, games, dir) {
  const server = await serve(dir, 0);
  const rows = [];
  try {
    for (const [i, [label, opts]] of sizes.entries()) {
      const url = mode => `http://127.0.0.1:${server.address().port}/floor.html?census=census-${label}.txt&mode=${mode}&fps=${GAME_FPS}`;
      pinBrowser();
      const same = await floorFigures(opts, url('pictures'));
      pinBrowser();
      const still = await floorFigures(opts, url('present-only'));
      const { sprites, pictures, mipmapped, width, height } = same.state;
      console.log(`floors, ${label}: ${width}x${height} device pixels, ${sprites} sprites, ${pictures} pictures (${mipmapped} mipmapped)`);
      const g = games[i];
      const ms = f => 1000 / f.fps;
      rows.push([`${label}: frame (1000 / fps)`, f => `${f.fps.toFixed(1)} fps (${ms(f).toFixed(2)} ms)`, ms, g, same, still]);
      rows.push([`${label}: p99 frame interval`, f => `${f.p99.toFixed(1)} ms`, f => f.p99, g, same, still]);
      rows.push([`${label}: main thread a frame`, f => `${f.mainMs.toFixed(2)} ms`, f => f.mainMs, g, same, still]);
      rows.push([`${label}: browser CPU a frame`, f => `${f.cpuMs.toFixed(2)} ms`, f => f.cpuMs, g, same, still]);
    }
  } finally {
    await new Promise(ok => { server.closeAllConnections(); server.close(ok); });
  }
  const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : '-');
  const table = [['figure', 'Stackhouse', 'same-work floor', 'ratio', 'present-only floor', 'ratio'],
                 ...rows.map(([name, show, value, g, same, still]) =>
                   [name, show(g), show(same), ratio(value(g), value(same)), show(still), ratio(value(g), value(still))])];
  const widths = table[0].map((_, c) => Math.max(...table.map(r => r[c].length)));
  const line = r => `| ${r.map((x, c) => x.padEnd(widths[c])).join(' | ')} |`;
  console.log('Game-vx, full diner, beside the floors (ratio: the game\'s milliseconds over the floor\'s):');
  console.log(line(table[0]));
  console.log(`|${widths.map(w => '-'.repeat(w + 2)).join('|')}|`);
  for (const r of table.slice(1)) console.log(line(r));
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

// The floors' site first: a census that cannot be taken stops the run before it measures anything.
const SIZES = [['1280x720', { width: 1280, height: 720 }],
               ['844x390@3x', { width: 844, height: 390, scale: 3, mobile: true }]];
const desktop = desktopBuild(BUILD);
const lists = {};
for (const [label, o] of SIZES) lists[`census-${label}.txt`] = census(desktop, o.width * (o.scale || 1), o.height * (o.scale || 1));
const floorDir = floorSite(desktop, lists);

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
  const games = [];
  for (const [label, opts] of SIZES) {
    const f = await frameFigures(opts);
    games.push(f);
    console.log(`Game-vx, full diner, ${label}: ${f.fps.toFixed(1)} fps, p99 ${f.p99.toFixed(1)} ms, ` +
                `main thread ${f.mainMs.toFixed(2)} ms a frame`);
  }
  await printFloors(SIZES, games, floorDir);
  await stop();
} finally {
  clearInterval(pin);
  rmSync(floorDir, { recursive: true, force: true });
}
