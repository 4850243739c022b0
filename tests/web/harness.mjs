// What the browser tests share: the served build, headless chromium with
// touch, the page's console, the game's probes, a finger that moves in
// steps as a real one does, the browser's storage as the game keeps its
// settings there, and a browser on a profile of its own that can be killed.
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { readFile, rm } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { serve } from './serve.mjs';

// The web build's folder; what is served is its site.
export const BUILD = resolve(process.env.STACKHOUSE_WEB_BUILD || new URL('../../build-web', import.meta.url).pathname);
export const SITE = join(BUILD, 'site');

// The desktop build's staged data folder that the web build packs (its WEB_DATA_DIR).
export function webDataDir(webBuild = BUILD) {
  const cache = join(webBuild, 'CMakeCache.txt');
  if (!existsSync(cache)) throw new Error(`${cache} is missing: build the web version first (tools/build_web.sh)`);
  const line = readFileSync(cache, 'utf8').split('\n').find(l => l.startsWith('WEB_DATA_DIR:'));
  if (!line) throw new Error(`${cache} names no WEB_DATA_DIR`);
  return line.slice(line.indexOf('=') + 1).trim();
}
const CHROMIUM = process.env.STACKHOUSE_CHROMIUM || '/usr/bin/chromium';
// Generous limits: a slow machine only makes the tests slower, never wrong.
export const PATIENCE = 60000;

const CHROMIUM_ARGS = ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=user-gesture-required',
                       ...(process.env.STACKHOUSE_CHROMIUM_ARGS || '').split(' ').filter(Boolean)];

let server, browser;

export async function start() {
  server = await serve(SITE, 0);
  browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
}

// A browser with a profile on disk (as a player's is: service workers, caches and
// installability work as they do there), touch and the given viewport.
export function persistentContext(profileDir, { width = 1280, height = 720 } = {}) {
  return chromium.launchPersistentContext(profileDir, { executablePath: CHROMIUM, args: CHROMIUM_ARGS, viewport: { width, height }, hasTouch: true });
}

export async function stop() {
  await browser?.close();
  await new Promise(ok => (server ? server.close(ok) : ok()));
}

export function address(query = '') {
  return `http://127.0.0.1:${server.address().port}/index.html${query}`;
}

// A fresh context (its own storage) of the shared browser, with touch and the given viewport.
export function newContext({ width = 1280, height = 720, scale = 1, mobile = false, locale } = {}) {
  return browser.newContext({
    viewport: { width, height }, deviceScaleFactor: scale, isMobile: mobile, hasTouch: true, ...(locale ? { locale } : {}),
  });
}

// A page in a fresh context (its own storage) with the console collected; in `context` when
// given, at `url` (the shared server's page otherwise). `storage` is put in the context's
// storage before the game's page first opens (see seedStorage); `init` runs in every page of
// the context before its own scripts; `locale` is the browser's language.
export async function openGame({ width = 1280, height = 720, scale = 1, mobile = false, query = '', context, url, storage, init,
                                locale } = {}) {
  const ctx = context || (await newContext({ width, height, scale, mobile, locale }));
  if (init) await ctx.addInitScript(init);
  if (storage) {
    // On a page of the game's origin that runs none of the game (its console is not the game's).
    const setup = await ctx.newPage();
    await setup.goto(address().replace(/index\.html$/, 'sw.js'));
    await seedStorage(setup, storage);
    await setup.close();
  }
  const page = await ctx.newPage();
  const game = new Game(ctx, page);
  await game.load(query, url);
  return game;
}

// Where the game keeps its stored settings: one JSON document under this key in localStorage
// and, the record, under the same key in IndexedDB (database "stackhouse", object store
// "settings"); documents kept aside get ".unreadable-N" after the key.
export const STORE_KEY = 'stackhouse.settings';

// Puts `local` items into localStorage and `idb` records into the settings database of the
// page's origin ({key: text}).
export async function seedStorage(page, { local = {}, idb = {} }) {
  await page.evaluate(async ({ local, idb }) => {
    for (const [k, v] of Object.entries(local)) localStorage.setItem(k, v);
    const db = await new Promise((ok, fail) => {
      const open = indexedDB.open('stackhouse', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('settings');
      open.onsuccess = () => ok(open.result);
      open.onerror = () => fail(open.error);
    });
    await new Promise((ok, fail) => {
      const tx = db.transaction('settings', 'readwrite');
      for (const [k, v] of Object.entries(idb)) tx.objectStore('settings').put(v, k);
      tx.oncomplete = ok;
      tx.onabort = () => fail(tx.error);
    });
    db.close();
  }, { local, idb });
}

// Everything in the page's localStorage and settings database: {local: {key: text}, idb: {key: value}}.
export function readStorage(page) {
  return page.evaluate(async () => {
    const local = {};
    for (let i = 0; i < localStorage.length; ++i) local[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
    if (!window.indexedDB) return { local, idb: {} };
    const db = await new Promise((ok, fail) => {
      const open = indexedDB.open('stackhouse', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('settings');
      open.onsuccess = () => ok(open.result);
      open.onerror = () => fail(open.error);
    });
    const idb = await new Promise((ok, fail) => {
      const out = {}, tx = db.transaction('settings', 'readonly'), cursor = tx.objectStore('settings').openCursor();
      cursor.onsuccess = () => {
        if (!cursor.result) return;
        out[cursor.result.key] = cursor.result.value;
        cursor.result.continue();
      };
      tx.oncomplete = () => ok(out);
      tx.onabort = () => fail(tx.error);
    });
    db.close();
    return { local, idb };
  });
}

// A browser of its own on the profile folder `dir` (kept on disk as a player's is), reached over
// the DevTools protocol so the test holds its process: kill() ends it, and every process it
// started, with SIGKILL at once, as a crash or the system's out-of-memory killer would.
export async function launchProfile(dir) {
  const portFile = join(dir, 'DevToolsActivePort');
  await rm(portFile, { force: true });
  const child = spawn(CHROMIUM, ['--headless', ...CHROMIUM_ARGS, `--user-data-dir=${dir}`, '--remote-debugging-port=0',
                                 '--no-first-run', '--no-default-browser-check', 'about:blank'],
                      { detached: true, stdio: 'ignore' });
  const exited = new Promise(ok => child.once('exit', ok));
  const deadline = Date.now() + PATIENCE;
  let port;
  while (!port) {
    port = Number((await readFile(portFile, 'utf8').catch(() => '')).split('\n')[0]);
    if (!port && Date.now() > deadline) throw new Error(`chromium on ${dir} opened no DevTools port`);
    if (!port) await new Promise(ok => setTimeout(ok, 50));
  }
  const cdp = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
  const context = cdp.contexts()[0];
  return {
    context,
    async kill() {
      try { process.kill(-child.pid, 'SIGKILL'); } catch { /* already gone */ }
      await exited;
    },
  };
}

export class Game {
  constructor(context, page) {
    this.context = context;
    this.page = page;
    this.lines = [];
    this.errors = [];
    page.on('console', m => {
      this.lines.push(m.text());
      if (m.type() === 'error') this.errors.push(m.text());
    });
    page.on('pageerror', e => this.errors.push(String(e)));
  }

  async load(query = '', url = address(query)) {
    await this.page.goto(url);
    await this.page.waitForFunction(() => window.shFirstFrameMs !== undefined, null, { timeout: PATIENCE });
  }

  async reload() {
    this.lines.length = 0;
    await this.page.reload();
    await this.page.waitForFunction(() => window.shFirstFrameMs !== undefined, null, { timeout: PATIENCE });
  }

  scene() { return this.page.evaluate(() => Module.shScene()); }
  object(name) { return this.page.evaluate(n => Module.shObject(n), name); }
  setting(key) { return this.page.evaluate(k => Module.shSetting(k), key); }
  frames() { return this.page.evaluate(() => Module.shFrames()); }

  async waitForScene(name) {
    await this.page.waitForFunction(n => Module.shScene && Module.shScene() === n, name, { timeout: PATIENCE });
  }

  // Waits for a console line matching re; returns its match.
  async waitForLine(re, from = 0) {
    const deadline = Date.now() + PATIENCE;
    for (;;) {
      for (let i = from; i < this.lines.length; ++i) {
        const m = re.exec(this.lines[i]);
        if (m) return m;
      }
      if (Date.now() > deadline) throw new Error(`no console line matches ${re}; last lines:\n${this.lines.slice(-15).join('\n')}`);
      await this.page.waitForTimeout(50);
    }
  }

  // The game's own frames, so waits count in what the game saw, not in wall time.
  async waitFrames(n) {
    const until = (await this.frames()) + n;
    await this.page.waitForFunction(f => Module.shFrames() >= f, until, { timeout: PATIENCE });
  }

  async tapObject(name) {
    const o = await this.waitForObject(name);
    await this.page.touchscreen.tap(o.x, o.y);
    return o;
  }

  async waitForObject(name) {
    const handle = await this.page.waitForFunction(n => Module.shObject && Module.shObject(n), name, { timeout: PATIENCE });
    return handle.jsonValue();
  }

  // One touch event of the first finger, as the browser gets it from a touch screen; settles
  // once the page has taken it (a move waits for the page's next frame).
  async touch(type, p) {
    const cdp = this.cdp || (this.cdp = await this.context.newCDPSession(this.page));
    await cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1, radiusX: 8, radiusY: 8, force: 1 }],
    });
  }

  // A finger put down at `from`, slid through `to` points in steps (a few pixels a frame, as a
  // finger moves), and lifted. Every step waits for a game frame so each is seen.
  async drag(from, ...to) {
    const touch = (type, p) => this.touch(type, p);
    await touch('touchStart', from);
    await this.waitFrames(2);
    let at = from;
    for (const target of to) {
      const steps = Math.max(3, Math.ceil(Math.hypot(target.x - at.x, target.y - at.y) / 25));
      for (let i = 1; i <= steps; ++i) {
        await touch('touchMove', { x: at.x + ((target.x - at.x) * i) / steps, y: at.y + ((target.y - at.y) * i) / steps });
        await this.waitFrames(1);
      }
      at = target;
    }
    await this.waitFrames(2);
    await touch('touchEnd', at);
    await this.waitFrames(3);
  }

  // A finger that touches `from`, slides straight to `to` in `ms` milliseconds of wall time
  // (a move every 16 ms, as a phone reports one) and lifts there. It keeps a person's pace,
  // not the game's: no event waits for the one before it to be taken, so the browser hands
  // the page the touch and its first moves in one frame, as it does for a quick finger.
  async swipe(from, to, ms) {
    this.cdp = this.cdp || (await this.context.newCDPSession(this.page));  // one session keeps their order
    const start = Date.now();
    const sent = [this.touch('touchStart', from)];
    const steps = Math.max(1, Math.round(ms / 16));
    for (let i = 1; i <= steps; ++i) {
      const wait = start + (ms * i) / steps - Date.now();
      if (wait > 0) await new Promise(ok => setTimeout(ok, wait));
      sent.push(this.touch('touchMove', { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps }));
    }
    sent.push(this.touch('touchEnd', to));
    await Promise.all(sent);
  }

  // Colour counts of a screenshot of the viewport region (what the player sees), decoded in
  // the page: pixels matching each named test.
  async pixels(clip) {
    const png = (await this.page.screenshot({ clip })).toString('base64');
    return this.page.evaluate(async data => {
      const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      c.drawImage(bitmap, 0, 0);
      const d = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const out = { total: d.length / 4, black: 0, bun: 0, patty: 0 };
      for (let i = 0; i < d.length; i += 4) {
        const [r, g, b] = [d[i], d[i + 1], d[i + 2]];
        if (r + g + b < 24) out.black++;
        if (r > 200 && g > 120 && g < 190 && b < 110) out.bun++;
        if (r > 90 && r < 150 && g > 45 && g < 95 && b < 70) out.patty++;
      }
      return out;
    }, png);
  }

  // Closes the page, and its context unless that is shared (`keepContext`).
  async close({ keepContext = false } = {}) {
    if (keepContext) await this.page.close();
    else await this.context.close();
  }
}

// The scripted seed-11 game (load the page with ?seed=11): its first customer wants a Plain
// Burger (bottom bun, patty, top bun). World points of the kitchen, seen through the game's camera.
const KITCHEN = { bunBottom: [-6.5, -4.6], patty: [-5.2, -4.6], grill: [-5, -2.6], grilled: [-5, -1.85], bunTop: [2.6, -4.6], plate: [0.5, -2.7] };

// A fresh store's way into the diner, played by taps: the privacy notice, the menu, free play.
export async function enterFreePlay(game) {
  assert.equal(await game.scene(), 'Privacy');
  await game.tapObject('Btn-Continue');
  await game.waitForScene('Menu-vx');
  await game.tapObject('Btn-Play');
  await game.waitForScene('mode');
  await game.tapObject('Btn-FreePlay');
  await game.waitForScene('Game-vx');
}

// Serves the seed-11 game's first customer its Plain Burger by touch drags, checking that the
// stack shows on the plate; returns what it paid and the plate's pixels before and after.
export async function serveFirstBurger(game, { height = 720, scale = 1 } = {}) {
  const { page } = game;
  const [, customer] = await game.waitForLine(/^(\S+) would like a Plain Burger/);
  const world = ([x, y]) => page.evaluate(([x, y]) => Module.shWorldPoint(x, y), [x, y]);
  const k = {};
  for (const [name, p] of Object.entries(KITCHEN)) k[name] = await world(p);
  const u = height / 720;  // the picture's scale: plate and stack measured in its units
  const plateArea = { x: k.plate.x - 90 * u, y: k.plate.y - 150 * u, width: 180 * u, height: 190 * u };
  const empty = await game.pixels(plateArea);

  const lift = p => ({ x: p.x, y: p.y - 4 });  // the first step stays on the dispenser
  await game.drag(k.bunBottom, lift(k.bunBottom), k.plate);
  await game.drag(k.patty, lift(k.patty), k.grill);
  await game.waitForLine(/^Time to OverBurn: /);  // cooked: it keeps warm for 5 s, then burns
  await game.drag(k.grilled, lift(k.grilled), k.plate);
  await game.drag(k.bunTop, lift(k.bunTop), k.plate);

  const stacked = await game.pixels(plateArea);
  if (process.env.STACKHOUSE_SHOTS) await page.screenshot({ path: `${process.env.STACKHOUSE_SHOTS}/mid-order-${page.viewportSize().width}x${page.viewportSize().height}.png` });
  assert.ok(stacked.bun > empty.bun + 400 * u * u * scale * scale, `buns on the plate: ${JSON.stringify({ empty, stacked })}`);
  assert.ok(stacked.patty > empty.patty + 100 * u * u * scale * scale, `a patty on the plate: ${JSON.stringify({ empty, stacked })}`);

  const seat = await game.object(customer);
  await game.drag(k.plate, lift(k.plate), seat);
  await game.waitForLine(/^Order is correct\.$/);
  const [, paid] = await game.waitForLine(/^FinalMoney: (\d+)$/);
  assert.ok(Number(paid) > 0);
  return { paid: Number(paid), empty, stacked };
}
