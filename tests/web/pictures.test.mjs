// The art that ships as SVG is drawn by the browser (web/pictures.js); what a player sees must
// not change for it. Every shipped SVG is drawn here as the page draws it for a texture, the
// desktop game then shows every scene once with its own PNGs and once with the browser's
// pictures, and the two frames may differ by more than 8 levels in at most 0.1% of their pixels
// (the edges the two draw are anti-aliased a little differently; a picture drawn large makes
// that visible, and web/pictures_as_png.txt then ships it as PNG).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { BUILD, openGame, start, stop, webDataDir } from './harness.mjs';
import { differing, readPng } from './png.mjs';

const run = promisify(execFile);
const scratch = mkdtempSync(join(tmpdir(), 'stackhouse-pictures-'));
before(start);
after(async () => {
  await stop();
  rmSync(scratch, { recursive: true, force: true });
});

// The page's own drawing of the shipped picture `file` (a path in the page's files), as PNG.
function drawnInPage(game, file) {
  return game.page.evaluate(async file => {
    const wh = _malloc(8);
    try {
      const why = Module.shPictures.size(file, wh);
      if (why) throw new Error(UTF8ToString(why));
      const w = HEAP32[wh >> 2], h = HEAP32[(wh >> 2) + 1], pixels = _malloc(w * h * 4);
      try {
        const failed = Module.shPictures.draw(file, pixels, w, h);
        if (failed) throw new Error(UTF8ToString(failed));
        const canvas = new OffscreenCanvas(w, h);
        canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.slice(pixels, pixels + w * h * 4).buffer), w, h), 0, 0);
        const blob = await canvas.convertToBlob({ type: 'image/png' });
        return await new Promise(ok => { const r = new FileReader(); r.onload = () => ok(r.result.split(',')[1]); r.readAsDataURL(blob); });
      } finally {
        _free(pixels);
      }
    } finally {
      _free(wh);
    }
  }, file);
}

// Runs `jobs` (functions returning promises) at most `width` at a time.
async function inTurn(jobs, width) {
  const results = [];
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  }));
  return results;
}

test('every scene looks the same drawn with the browser\'s pictures as with the desktop\'s', async t => {
  const desktop = webDataDir(), game = join(dirname(desktop), 'stackhouse');
  assert.ok(existsSync(game), `the desktop game beside its data: ${game}`);
  const shipped = readdirSync(join(BUILD, 'data', 'art')).filter(f => f.endsWith('.svg'));
  assert.ok(shipped.length > 20, `pictures shipped as SVG: ${shipped.length}`);

  // The desktop's data with the browser's drawings in place of its PNGs.
  const browserData = join(scratch, 'data');
  cpSync(desktop, browserData, { recursive: true });
  const page = await openGame({ query: '?scene=Privacy' });
  for (const svg of shipped) {
    const png = Buffer.from(await drawnInPage(page, `/data/art/${svg}`), 'base64');
    writeFileSync(join(browserData, 'art', svg.replace(/\.svg$/, '.png')), png);
  }
  assert.deepEqual(page.errors, []);
  await page.close();

  const scenes = readdirSync(join(desktop, 'scenes')).filter(f => f.endsWith('.json') && f !== 'mode.json').map(f => f.slice(0, -5));
  const shots = [];
  for (const [w, h] of [[1280, 720], [844, 390]])
    for (const scene of scenes) shots.push({ scene, w, h });
  const shoot = (shot, side, data) => async () => {
    const file = join(scratch, `${shot.scene}-${shot.w}x${shot.h}-${side}.png`);
    await run('xvfb-run', ['-a', game, '--data', data, '--scene', shot.scene, '--seed', '2', '--frames', '1', '--screenshot', file,
                           '--width', String(shot.w), '--height', String(shot.h), '--settings', join(scratch, `${shot.scene}-${shot.w}-${side}.db`),
                           '--set', 'guideDone=i:1'], { timeout: 120000 });
    return file;
  };
  const files = await inTurn(shots.flatMap(s => [shoot(s, 'desktop', desktop), shoot(s, 'browser', browserData)]), 4);
  const drifted = [];
  shots.forEach((shot, i) => {
    const { share, worst } = differing(readPng(files[2 * i]), readPng(files[2 * i + 1]), 8);
    t.diagnostic(`${shot.scene} ${shot.w}x${shot.h}: ${(100 * share).toFixed(3)}% over 8 levels, the largest difference ${worst}`);
    if (share > 0.001) drifted.push(`${shot.scene} at ${shot.w}x${shot.h}: ${(100 * share).toFixed(3)}%`);
  });
  assert.deepEqual(drifted, [], 'scenes whose frames differ in more than 0.1% of their pixels');
});

// The page's script alone, in a blank page with the few things of the game's runtime it uses:
// pictures parsed together keep their own ids and sizes (a viewBox's where there is no width and
// height), and a file the browser cannot parse, or one without a size, fails only itself, saying why.
test('one picture that cannot be parsed fails only itself', async () => {
  const game = await openGame({ query: '?scene=Splash' });
  const page = await game.context.newPage();
  await page.goto(game.page.url().replace(/index\.html.*$/, 'sw.js'));
  const script = readFileSync(new URL('../../web/pictures.js', import.meta.url), 'utf8');
  const results = await page.evaluate(async script => {
    const heap = new ArrayBuffer(1 << 22);
    let top = 8;
    Object.assign(self, {
      Module: {}, HEAPU8: new Uint8Array(heap), HEAP32: new Int32Array(heap),
      _malloc: n => { const p = top; top += (n + 7) & ~7; return p; },
      lengthBytesUTF8: s => new TextEncoder().encode(s).length,
      stringToUTF8: (s, p) => { const b = new TextEncoder().encode(s); HEAPU8.set(b, p); HEAPU8[p + b.length] = 0; },
    });
    const text = p => { let e = p; while (HEAPU8[e]) ++e; return new TextDecoder().decode(HEAPU8.slice(p, e)); };
    (0, eval)(script);
    const square = (colour, id) => `<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4" viewBox="0 0 8 4">` +
      `<defs><linearGradient id="${id}"><stop offset="0" stop-color="${colour}"/><stop offset="1" stop-color="${colour}"/></linearGradient></defs>` +
      `<rect width="8" height="4" fill="url(#${id})"/></svg>`;
    const files = { '/data/art/red.svg': square('#ff0000', 'g'), '/data/art/blue.svg': square('#0000ff', 'g'),
                    '/data/art/broken.svg': '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect', '/data/art/boxed.svg':
                    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 6 3"><rect width="6" height="3"/></svg>',
                    '/data/art/sizeless.svg': '<svg xmlns="http://www.w3.org/2000/svg"><rect width="8" height="8"/></svg>' };
    const plugin = Module.preloadPlugins[0];
    await new Promise(done => {
      let left = Object.keys(files).length;
      for (const [name, svg] of Object.entries(files)) {
        if (!plugin.canHandle(name)) throw new Error(`${name} is not the plugin's`);
        plugin.handle(new TextEncoder().encode(svg), name, () => { if (--left === 0) done(); });
      }
    });
    const out = {};
    for (const name of [...Object.keys(files), '/data/art/unknown.svg']) {
      const wh = _malloc(8), why = Module.shPictures.size('/./data//art/' + name.slice(10), wh);
      if (why) { out[name] = text(why); continue; }
      const w = HEAP32[wh >> 2], h = HEAP32[(wh >> 2) + 1], px = _malloc(w * h * 4);
      const failed = Module.shPictures.draw(name, px, w, h);
      out[name] = failed ? text(failed) : [w, h, ...HEAPU8.slice(px + 4 * (w + 1), px + 4 * (w + 2))];
    }
    return out;
  }, script);
  assert.deepEqual(results['/data/art/red.svg'], [8, 4, 255, 0, 0, 255], 'each picture keeps its own ids');
  assert.deepEqual(results['/data/art/blue.svg'], [8, 4, 0, 0, 255, 255]);
  assert.equal(typeof results['/data/art/broken.svg'], 'string');
  assert.deepEqual(results['/data/art/boxed.svg'], [6, 3, 0, 0, 0, 255], 'without a width and height, its viewBox\'s');
  assert.equal(results['/data/art/sizeless.svg'], 'it has no size of its own');
  assert.equal(results['/data/art/unknown.svg'], 'the page did not parse it');
  await page.close();
  await game.close();
});
