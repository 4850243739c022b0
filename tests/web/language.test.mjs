// The page speaks the browser's language: a French browser gets the privacy
// notice and the closing page in French; a language stored by the player wins
// over the browser's; a browser language the game lacks gets English.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, PATIENCE, start, STORE_KEY, stop } from './harness.mjs';

before(start);
after(stop);

async function closingPage(game) {
  await game.tapObject('Btn-Quit');
  await game.page.waitForSelector('#closed:not([hidden])', { timeout: PATIENCE });
  return {
    title: await game.page.textContent('#closed strong'),
    line: await game.page.textContent('#closed span'),
    link: await game.page.textContent('#closed a'),
  };
}

test('a French browser plays in French, up to the closing page', async () => {
  const game = await openGame({ locale: 'fr-FR' });
  assert.equal((await game.waitForObject('Btn-Continue')).name, 'Btn-Continue');
  assert.equal((await game.object('Title')).text, 'Votre vie privée');
  assert.equal(await game.page.textContent('#turn span'), "Tournez votre téléphone à l'horizontale pour jouer");
  assert.equal(await game.page.evaluate(() => document.documentElement.lang), 'fr');
  assert.deepEqual(await closingPage(game), {
    title: "Merci d'avoir joué à Stackhouse",
    line: 'Vous pouvez fermer cet onglet ou rejouer.',
    link: 'rejouer',
  });
  // The browser's language is followed, not stored: only the player's own choice is.
  assert.equal(await game.setting('language'), null);
  assert.deepEqual(game.errors, []);
  await game.close();
});

test("a stored language wins over the browser's, and an unknown one gets English", async () => {
  const values = { language: { type: 'string', value: 'it' } };
  const doc = JSON.stringify({ version: 1, values });
  const stored = await openGame({ locale: 'de-DE', storage: { local: { [STORE_KEY]: doc }, idb: { [STORE_KEY]: doc } } });
  assert.equal((await stored.waitForObject('Title')).text, 'La tua privacy');
  await stored.close();

  const unknown = await openGame({ locale: 'ja-JP' });
  assert.equal((await unknown.waitForObject('Title')).text, 'Your privacy');
  assert.equal((await closingPage(unknown)).title, 'Thanks for playing Stackhouse');
  assert.deepEqual(unknown.errors, []);
  await unknown.close();
});
