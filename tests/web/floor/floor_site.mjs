// The floor's own little site (floor.html and floor.js, never part of the game's): laid out in
// a folder of its own with the sprite lists it draws and the art they name, for measure.mjs
// and floor.test.mjs to serve with serve.mjs.
//
// The lists come from sprite_census and the art from the desktop build whose staged data the
// web build ships (its WEB_DATA_DIR), so the floor draws the pictures the game draws, at
// their own sizes. STACKHOUSE_DESKTOP_BUILD names another desktop build folder.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { webDataDir } from '../harness.mjs';

const HERE = dirname(new URL(import.meta.url).pathname);

// The desktop build folder beside the web build in `webBuild`: its data is the web build's data.
export function desktopBuild(webBuild) {
  if (process.env.STACKHOUSE_DESKTOP_BUILD) return resolve(process.env.STACKHOUSE_DESKTOP_BUILD);
  return dirname(webDataDir(webBuild));
}

// The full diner as sprite_census sees it in a window of w x h pixels: the text of its list.
export function census(desktop, w, h) {
  const program = join(desktop, 'sprite_census');
  if (!existsSync(program)) throw new Error(`${program} is missing: build its target sprite_census (cmake --build ${desktop} --target sprite_census)`);
  return execFileSync(program, ['--width', String(w), '--height', String(h)], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

// A new folder holding the floor's page, the lists ({file name: text}) and the desktop build's
// art (art/NAME.png); the caller removes it.
export function floorSite(desktop, lists) {
  const art = join(desktop, 'data', 'art');
  if (!existsSync(art)) throw new Error(`${art} is missing: build the desktop data (cmake --build ${desktop} --target game_data)`);
  const dir = mkdtempSync(join(tmpdir(), 'sh-floor-'));
  for (const f of ['floor.html', 'floor.js']) copyFileSync(join(HERE, f), join(dir, f));
  symlinkSync(art, join(dir, 'art'));
  for (const [name, text] of Object.entries(lists)) writeFileSync(join(dir, name), text);
  return dir;
}
