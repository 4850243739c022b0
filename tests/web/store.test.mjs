// Stored settings in the browser keep the store's contract: progress written
// behind the game reaches the browser's storage by itself and survives a
// reload; damaged data is kept aside with a warning and the game starts empty.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { PATIENCE, openGame, start, stop } from './harness.mjs';

before(start);
after(stop);

const KEY = 'stackhouse.settings';
const stored = page => page.evaluate(k => JSON.parse(localStorage.getItem(k) || 'null'), KEY);

test('a reload passes the privacy notice and keeps the coins; damaged storage is kept aside; quitting closes', async () => {
  const game = await openGame();
  const { page } = game;
  await game.tapObject('Btn-Continue');
  await game.waitForScene('Menu-vx');
  await game.tapObject('Btn-BuyCoins');
  await game.waitForScene('BuyCoinPack-vx');
  await game.waitForObject('CoinBar');
  const coins = (await game.setting('coin')) + 100;
  await game.tapObject('coinpack_1');
  await page.waitForFunction(c => Module.shSetting('coin') === c, coins, { timeout: PATIENCE });
  // Written behind the game, with no reload or hiding to flush it.
  await page.waitForFunction(([k, c]) => JSON.parse(localStorage.getItem(k) || '{}').values?.coin?.value === c,
                             [KEY, coins], { timeout: PATIENCE });
  assert.deepEqual((await stored(page)).values.coin, { type: 'int', value: coins });

  await game.reload();
  await game.waitForScene('Menu-vx');  // the notice, accepted once, passes by itself
  assert.equal(await game.setting('coin'), coins);
  await game.tapObject('Btn-BuyCoins');
  await game.waitForScene('BuyCoinPack-vx');
  await page.waitForFunction(c => Module.shObject('CoinBar')?.text === String(c), coins, { timeout: PATIENCE });

  await page.evaluate(k => localStorage.setItem(k, '{"version": 1, "values": {"coin": '), KEY);
  await game.reload();
  await game.waitForLine(/^warning: stored settings at localStorage:stackhouse\.settings could not be read \(not valid JSON\); kept as localStorage:stackhouse\.settings\.unreadable-1 and starting empty$/);
  assert.equal(await page.evaluate(k => localStorage.getItem(k + '.unreadable-1'), KEY), '{"version": 1, "values": {"coin": ');
  assert.equal(await game.scene(), 'Privacy');  // an empty store: the notice asks again
  assert.equal(await game.setting('coin'), null);

  // Quitting: a page cannot close itself, so the game ends on a closing screen.
  await game.tapObject('Btn-Quit');
  await page.waitForSelector('#closed:not([hidden])', { timeout: PATIENCE });
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).display), 'none');
  assert.deepEqual(game.errors, []);
  await game.close();
});
