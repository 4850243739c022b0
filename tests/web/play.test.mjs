// The web build played as a phone player plays it: by touch, in headless
// chromium, through the same engine, scenes and data as the desktop.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { enterFreePlay, openGame, serveFirstBurger, start, stop } from './harness.mjs';

before(start);
after(stop);

test('a fresh page: privacy, menu and free play by taps, a plain burger served by touch drags', async t => {
  // STACKHOUSE_PLAY_VIEWPORT=844x390x3 plays it on a phone's viewport instead.
  const [width, height, scale] = (process.env.STACKHOUSE_PLAY_VIEWPORT || '1280x720x1').split('x').map(Number);
  const game = await openGame({ query: '?seed=11', width, height, scale, mobile: scale > 1 });
  await enterFreePlay(game);
  const { empty, stacked } = await serveFirstBurger(game, { height, scale });
  t.diagnostic(`plate pixels empty ${JSON.stringify(empty)} stacked ${JSON.stringify(stacked)}`);
  assert.deepEqual(game.errors, []);
  await game.close();
});
