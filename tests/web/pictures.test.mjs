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
import { BUILD, openGame, start, stop } from './harness.mjs';
import { differing, readPng } from './png.mjs';

const run = promisify(execFile);
const scratch = mkdtempSync(join(tmpdir(), 'stackhouse-pictures-'));
before(start);
after(async () => {
  await stop();
  rmSync(scratch, { recursive: true, force: true });
});

function desktopData() {
  const line = readFileSync(join(BUILD, 'CMakeCache.txt'), 'utf8').split('\n').find(l => l.startsWith('WEB_DATA_DIR:'));
  assert.ok(line, `${BUILD}/CMakeCache.txt names the data it packs`);
  return line.slice(line.indexOf('=') + 1);
}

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
  const desktop = desktopData(), game = join(dirname(desktop), 'stackhouse');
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
