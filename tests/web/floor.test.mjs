// The floors that measure.mjs sets the game beside (tests/web/floor): what they draw, never how
// fast. The same-work floor draws the full diner's census with the game's own pictures, the
// present-only floor keeps showing that same frame, a picture drawn smaller than its own size
// gets mipmaps and no other does, and a census that names a missing picture or holds a broken
// line stops the floor with a message naming it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { census, desktopBuild, floorSite } from './floor/floor_site.mjs';
import { BUILD, newContext, PATIENCE, start, stop } from './harness.mjs';
import { differing, readPng } from './png.mjs';
import { serve } from './serve.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'stackhouse-floor-'));
let dir, server, full, picture;

before(async () => {
  await start();
  const desktop = desktopBuild(BUILD);
  full = census(desktop, 1280, 720);
  // A picture of the diner and its own size, for lists of one sprite.
  const [, , , , name, w, h] = full.split('\n').find(l => /^\S+ \S+ \S+ \S+ [a-z]\S* \d+ \d+$/.test(l)).split(' ');
  picture = { name, w: Number(w), h: Number(h) };
  const one = scale => `0.1 0.1 ${((picture.w * scale) / 1280).toFixed(5)} ${((picture.h * scale) / 720).toFixed(5)} ${name} ${w} ${h}\n`;
  dir = floorSite(desktop, {
    'full.txt': full,
    'own-size.txt': one(1), 'half-size.txt': one(0.5), 'twice-size.txt': one(2),
    'missing.txt': `# a picture the build does not have\n0 0 0.5 0.5 no_such_picture 64 64\n`,
    'broken.txt': `0 0 0.5 0.5 -\n0 0 half 0.5 -\n`,
    'wrong-size.txt': `0 0 0.5 0.5 ${name} ${picture.w + 1} ${h}\n`,
  });
  server = await serve(dir, 0);
});
after(async () => {
  await new Promise(ok => (server ? server.close(ok) : ok()));
  await stop();
  rmSync(dir, { recursive: true, force: true });
  rmSync(scratch, { recursive: true, force: true });
});

const url = (list, mode, more = '') => `http://127.0.0.1:${server.address().port}/floor.html?census=${list}&mode=${mode}${more}`;

// The floor's page on `list`, once it has drawn `frames` frames or failed: its state, the console's
// errors and (when it drew) a screenshot, decoded.
async function openFloor(list, mode, frames = 30, more = '') {
  const context = await newContext({ width: 1280, height: 720 });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('console', m => m.type() === 'error' && errors.push(m.text()));
    page.on('pageerror', e => errors.push(String(e)));
    await page.goto(url(list, mode, more));
    await page.waitForFunction(f => window.floor && (window.floor.error || window.floor.frames >= f), frames, { timeout: PATIENCE });
    const state = await page.evaluate(() => window.floor);
    let shot = null;
    if (!state.error) {
      const file = join(scratch, `${list}-${mode}.png`);
      writeFileSync(file, await page.screenshot());
      shot = readPng(file);
    }
    return { state, errors, shot };
  } finally {
    await context.close();
  }
}

test('the same-work floor draws the full diner with its pictures; the present-only floor keeps that frame', async () => {
  const lines = full.split('\n').filter(l => l && !l.startsWith('#'));
  const names = new Set(lines.map(l => l.split(' ')[4]).filter(n => n !== '-'));
  const same = await openFloor('full.txt', 'pictures');
  assert.equal(same.state.error, null);
  assert.deepEqual(same.errors, []);
  assert.equal(same.state.sprites, lines.length);
  assert.equal(same.state.pictures, names.size);
  assert.ok(same.state.pictures >= 10, `the full diner shows pictures: ${same.state.pictures}`);
  assert.deepEqual([same.state.width, same.state.height], [1280, 720]);
  // Not the clear colour alone: most of the window is covered by the pictures.
  const { pixels, channels } = same.shot;
  let covered = 0;
  for (let i = 0; i < pixels.length; i += channels) {
    if (Math.abs(pixels[i] - 26) + Math.abs(pixels[i + 1] - 20) + Math.abs(pixels[i + 2] - 18) > 6) ++covered;
  }
  assert.ok(covered > 0.5 * 1280 * 720, `pixels drawn over the clear colour: ${covered}`);

  // Many frames on, the present-only floor still shows the frame it drew first (at the game's beat too).
  const still = await openFloor('full.txt', 'present-only', 90, '&fps=50');
  assert.equal(still.state.error, null);
  assert.deepEqual(still.errors, []);
  assert.deepEqual(differing(same.shot, still.shot, 0), { share: 0, worst: 0 });
});

test('a picture is mipmapped where a sprite draws it smaller than its own size', async () => {
  for (const [list, mipmapped] of [['own-size.txt', 0], ['half-size.txt', 1], ['twice-size.txt', 0]]) {
    const { state } = await openFloor(list, 'pictures', 2);
    assert.equal(state.error, null, list);
    assert.equal(state.pictures, 1, list);
    assert.equal(state.mipmapped, mipmapped, `${list} (${picture.name}, ${picture.w}x${picture.h})`);
  }
});

test('a census the floor cannot draw stops it with a message naming what is wrong', async () => {
  for (const [list, message] of [
    ['missing.txt', /art\/no_such_picture\.png: the server answers 404/],
    ['broken.txt', /broken\.txt:2: want "x y w h \[PICTURE \[PW PH\]\]", not "0 0 half 0\.5 -"/],
    ['wrong-size.txt', new RegExp(`art/${picture.name}\\.png is ${picture.w}x${picture.h}, the census says ${picture.w + 1}x${picture.h}`)],
    ['no-such-list.txt', /no-such-list\.txt: the server answers 404/],
    ['full.txt&fps=fast', /fps "fast": want a whole number from 0 to 1000/],
  ]) {
    for (const mode of ['pictures', 'present-only']) {
      const { state, errors } = await openFloor(list, mode);
      assert.match(state.error || '', message, `${list}, ${mode}`);
      assert.ok(errors.some(e => e.includes(state.error)), `${list}, ${mode}: said in the console too: ${errors}`);
      assert.equal(state.frames, 0, `${list}, ${mode}: drew nothing`);
    }
  }
});
