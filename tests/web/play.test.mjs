// The web build played as a phone player plays it: by touch, in headless
// chromium, through the same engine, scenes and data as the desktop.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, start, stop } from './harness.mjs';

before(start);
after(stop);

// The scripted seed-11 game: its first customer wants a Plain Burger (bottom bun, patty, top
// bun). World points of the kitchen, seen through the game's camera.
const KITCHEN = { bunBottom: [-6.5, -4.6], patty: [-5.2, -4.6], grill: [-5, -2.6], grilled: [-5, -1.85], bunTop: [2.6, -4.6], plate: [0.5, -2.7] };

test('a fresh page: privacy, menu and free play by taps, a plain burger served by touch drags', async t => {
  // STACKHOUSE_PLAY_VIEWPORT=844x390x3 plays it on a phone's viewport instead.
  const [width, height, scale] = (process.env.STACKHOUSE_PLAY_VIEWPORT || '1280x720x1').split('x').map(Number);
  const game = await openGame({ query: '?seed=11', width, height, scale, mobile: scale > 1 });
  const { page } = game;
  assert.equal(await game.scene(), 'Privacy');
  await game.tapObject('Btn-Continue');
  await game.waitForScene('Menu-vx');
  await game.tapObject('Btn-Play');
  await game.waitForScene('mode');
  await game.tapObject('Btn-FreePlay');
  await game.waitForScene('Game-vx');

  const [, customer] = await game.waitForLine(/^(\S+) would like a Plain Burger/);
  const at = name => game.object(name);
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
  t.diagnostic(`plate pixels empty ${JSON.stringify(empty)} stacked ${JSON.stringify(stacked)}`);
  if (process.env.STACKHOUSE_SHOTS) await page.screenshot({ path: `${process.env.STACKHOUSE_SHOTS}/mid-order-${width}x${height}.png` });
  assert.ok(stacked.bun > empty.bun + 400 * u * u * scale * scale, `buns on the plate: ${JSON.stringify({ empty, stacked })}`);
  assert.ok(stacked.patty > empty.patty + 100 * u * u * scale * scale, `a patty on the plate: ${JSON.stringify({ empty, stacked })}`);

  const seat = await at(customer);
  await game.drag(k.plate, lift(k.plate), seat);
  await game.waitForLine(/^Order is correct\.$/);
  const [, paid] = await game.waitForLine(/^FinalMoney: (\d+)$/);
  assert.ok(Number(paid) > 0);
  assert.deepEqual(game.errors, []);
  await game.close();
});

test('touch drags at a person\'s pace on a phone: four ingredients from four dispensers, all on the plate', async t => {
  const game = await openGame({ query: '?seed=11', width: 844, height: 390, scale: 3, mobile: true });
  await game.tapObject('Btn-Continue');
  await game.waitForScene('Menu-vx');
  await game.tapObject('Btn-Play');
  await game.waitForScene('mode');
  await game.tapObject('Btn-FreePlay');
  await game.waitForScene('Game-vx');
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
