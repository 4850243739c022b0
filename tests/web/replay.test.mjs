// A replay of a browser session: ?record=1 keeps the session's input, the pause
// panel offers "Save replay", the download is an input script, and the desktop
// build plays it headless to the same game the page played.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { openGame, start, stop } from './harness.mjs';

// The desktop build whose data the page preloads (tools/test.sh: build-test).
const DESKTOP = resolve(process.env.STACKHOUSE_DESKTOP_BUILD || new URL('../../build-test', import.meta.url).pathname);

before(start);
after(stop);

test('?record=1: the pause panel offers "Save replay", whose download replays headless', async () => {
  const game = await openGame({ query: '?scene=Game-vx&seed=11&record=1' });
  await game.waitForLine(/would like a /);
  await game.waitFrames(20);
  // The player looks away (the window loses focus): the game pauses itself, with no ad over
  // the panel.
  await game.page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await game.waitForLine(/^Game in Paused\.\.\.$/);
  const button = await game.waitForObject('Btn-SaveReplay');
  assert.ok(button.x > 0 && button.y > 0, `on the screen: ${JSON.stringify(button)}`);
  if (process.env.STACKHOUSE_SHOTS) await game.page.screenshot({ path: `${process.env.STACKHOUSE_SHOTS}/save-replay.png` });
  const [download] = await Promise.all([game.page.waitForEvent('download'), game.page.touchscreen.tap(button.x, button.y)]);
  assert.equal(download.suggestedFilename(), 'stackhouse-replay.txt');
  const script = readFileSync(await download.path(), 'utf8');
  const [header, ...lines] = script.trimEnd().split('\n');
  const start = JSON.parse(header.replace(/^# stackhouse replay /, ''));
  assert.equal(start.scene, 'Game-vx');
  assert.equal(start.seed, 11);
  assert.equal(start.window, true);
  assert.ok(lines.some(l => / touch (down|up)/.test(l)), 'the taps are in it');
  assert.deepEqual(game.errors, []);
  const webLines = game.lines.filter(l => /would like a |Game in Paused/.test(l));
  await game.close();

  // Played headless for as many frames as the page had played when the replay was saved.
  assert.ok(existsSync(join(DESKTOP, 'stackhouse')), `the desktop build at ${DESKTOP}`);
  const dir = mkdtempSync(join(tmpdir(), 'stackhouse-web-replay-'));
  const file = join(dir, 'replay.txt');
  writeFileSync(file, script);
  const frames = Number(lines[lines.length - 1].split(' ')[0]);
  const run = spawnSync(join(DESKTOP, 'stackhouse'), ['--headless', '--frames', String(frames), '--input', file], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const replayed = run.stderr.split('\n').filter(l => /would like a |Game in Paused/.test(l));
  assert.deepEqual(replayed, webLines, 'the same customers, and the pause, as the page played');
});
