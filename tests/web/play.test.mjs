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

test('touch drags at a person\'s pace on a phone: four ingredients from four dispensers, all on the plate', async t => {
  const game = await openGame({ query: '?seed=11', width: 844, height: 390, scale: 3, mobile: true });
  await enterFreePlay(game);
  await game.waitFrames(5);

  // A third of a second a drag, one every half second: how a player who knows the order plays.
  const plate = await game.object('ServerPlate');
  const dispensers = { 'Dispenser-BottomBun': 'Ingredient1', 'Dispenser-Cheese': 'Ingredient3',
                       'Dispenser-Lettuce': 'Ingredient4', 'Dispenser-TopBun': 'Ingredient8' };
  const framesBefore = await game.frames();
  const start = Date.now();
  let n = 0;
  for (const dispenser of Object.keys(dispensers)) {
    const from = await game.object(dispenser);
    const wait = start + 500 * n++ - Date.now();
    if (wait > 0) await game.page.waitForTimeout(wait);
    await game.swipe(from, plate, 333);
  }
  const seconds = (Date.now() - start) / 1000;
  await game.waitFrames(5);
  t.diagnostic(`${(await game.frames()) - framesBefore} game frames in ${seconds.toFixed(2)} s of drags`);
  for (const [dispenser, item] of Object.entries(dispensers)) {
    const landed = await game.object(item);
    assert.ok(landed, `the ${item} from ${dispenser} is not on the plate`);
    assert.ok(Math.abs(landed.x - plate.x) < 5 && landed.y <= plate.y + 1, `the ${item} lies off the plate: ${JSON.stringify({ landed, plate })}`);
  }
  assert.deepEqual(game.errors, []);
  await game.close();
});
