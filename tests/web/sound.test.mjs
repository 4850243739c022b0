// The page's sound: the build stages the clips as Ogg Vorbis (no WAV), the
// effects are held whole in OpenAL buffers, and the music streams through a
// few buffers queued on its source, refilled as they are played.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { openGame, PATIENCE, start, stop } from './harness.mjs';

before(start);
after(stop);

const BUILD = resolve(process.env.STACKHOUSE_WEB_BUILD || new URL('../../build-web', import.meta.url).pathname);

test('the page ships its sound as Ogg Vorbis', () => {
  // The preloaded package's file list, as the page's loader reads it.
  const loader = readFileSync(resolve(BUILD, 'index.js'), 'utf8');
  const sounds = [...loader.matchAll(/"filename":\s*"\/data\/sound\/([^"]+)"/g)].map(m => m[1]);
  assert.ok(sounds.includes('music_menu.ogg') && sounds.includes('tap.ogg'), `sounds staged: ${sounds}`);
  assert.deepEqual(sounds.filter(s => !s.endsWith('.ogg')), [], 'nothing but Ogg clips');
});

test('the menu music streams through queued OpenAL buffers once the player has tapped', async () => {
  const game = await openGame();
  await game.tapObject('Btn-Continue');  // the tap also lets the page's sound start
  await game.waitForScene('Menu-vx');
  // Played on for several times what the queue holds: its buffers were played and refilled.
  const handle = await game.page.waitForFunction(() => {
    const sound = Module.shSound();
    const music = sound && sound.streams.find(s => s.clip === 'music_menu');
    return music && music.pieces >= 12 ? sound : null;
  }, null, { timeout: PATIENCE, polling: 100 });
  const sound = await handle.jsonValue();
  const music = sound.streams.find(s => s.clip === 'music_menu');
  assert.equal(sound.streams.length, 1, JSON.stringify(sound));
  assert.ok(music.queued >= 1 && music.queued <= 3, `a few buffers queued: ${JSON.stringify(music)}`);
  assert.ok(music.playing, JSON.stringify(music));
  assert.deepEqual(game.errors, []);
  await game.close();
});
