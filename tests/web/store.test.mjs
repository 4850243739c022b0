// Stored settings in the browser keep the store's contract: progress written
// behind the game reaches the browser's storage by itself (IndexedDB, the
// record, and localStorage, the copy a closing page writes at once), survives
// a reload and a crash of the browser; damaged data is kept aside with a
// warning, and the game starts with whatever can be read.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PATIENCE, STORE_KEY as KEY, Game, launchProfile, openGame, readStorage, start, stop } from './harness.mjs';

before(start);
after(stop);

const AREAS = { localStorage: 'local', indexedDB: 'idb' };
const parsed = text => JSON.parse(text || 'null');
// A version 1 document as the game writes it; `written` (ms since 1970) says which copy is newer.
const documentText = (values, written) => JSON.stringify({ version: 1, ...(written === undefined ? {} : { written }), values });
const int = value => ({ type: 'int', value });
// A console line that is exactly `line`.
const exactly = line => new RegExp(`^${line.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&')}$`);

// Waits until `area` holds a document whose values pass `test`.
async function waitForStored(page, area, test) {
  const deadline = Date.now() + PATIENCE;
  for (;;) {
    const doc = parsed((await readStorage(page))[AREAS[area]][KEY]);
    if (doc && test(doc.values)) return doc;
    if (Date.now() > deadline) throw new Error(`${area} never held the expected values; last: ${JSON.stringify(doc)}`);
    await page.waitForTimeout(50);
  }
}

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
  // Written behind the game, with no reload or hiding to flush it, into both copies.
  for (const area of Object.keys(AREAS)) {
    const doc = await waitForStored(page, area, v => v.coin?.value === coins);
    assert.deepEqual(doc.values.coin, int(coins));
  }

  await game.reload();
  await game.waitForScene('Menu-vx');  // the notice, accepted once, passes by itself
  assert.equal(await game.setting('coin'), coins);
  await game.tapObject('Btn-BuyCoins');
  await game.waitForScene('BuyCoinPack-vx');
  await page.waitForFunction(c => Module.shObject('CoinBar')?.text === String(c), coins, { timeout: PATIENCE });

  // Both copies damaged: each is kept aside where it was, and the game starts empty.
  const damaged = '{"version": 1, "values": {"coin": ';
  await page.evaluate(([k, text]) => new Promise((ok, fail) => {
    localStorage.setItem(k, text);
    const open = indexedDB.open('stackhouse', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('settings');
    open.onsuccess = () => {
      const tx = open.result.transaction('settings', 'readwrite');
      tx.objectStore('settings').put(text, k);
      tx.oncomplete = () => { open.result.close(); ok(); };
      tx.onabort = () => fail(tx.error);
    };
    open.onerror = () => fail(open.error);
  }), [KEY, damaged]);
  await game.reload();
  for (const area of Object.keys(AREAS)) {
    await game.waitForLine(new RegExp(`^warning: stored settings at ${area}:stackhouse\\.settings could not be read \\(not valid JSON\\); ` +
                                      `kept as ${area}:stackhouse\\.settings\\.unreadable-1 and starting empty$`));
  }
  const stored = await readStorage(page);
  assert.equal(stored.local[KEY + '.unreadable-1'], damaged);
  assert.equal(stored.idb[KEY + '.unreadable-1'], damaged);
  assert.equal(await game.scene(), 'Privacy');  // an empty store: the notice asks again
  assert.equal(await game.setting('coin'), null);

  // Quitting: a page cannot close itself, so the game ends on a closing screen.
  await game.tapObject('Btn-Quit');
  await page.waitForSelector('#closed:not([hidden])', { timeout: PATIENCE });
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).display), 'none');
  assert.deepEqual(game.errors, []);
  await game.close();
});

// Documents someone else wrote or damaged. Each starts the game; what can be read is kept.
const agreed = '"PolicyAgreed": {"type": "int", "value": 1}';
const BAD_DOCUMENTS = [
  { name: 'a "version" that is a string', text: `{"version": "1", "values": {${agreed}}}`, unreadable: true },
  { name: 'a "version" that is null', text: `{"version": null, "values": {${agreed}}}`, unreadable: true },
  { name: 'a "version" that is an object', text: `{"version": {"major": 1}, "values": {${agreed}}}`, unreadable: true },
  { name: 'a "version" of 2', text: `{"version": 2, "values": {${agreed}}}`, unreadable: true },
  {
    // Out of the int's range: ignored (not read as -1), so the menu gives the fresh balance of 100.
    name: 'an int of 2^64-1',
    text: `{"version": 1, "values": {${agreed}, "coin": {"type": "int", "value": 18446744073709551615}}}`,
    ignored: ['coin', 'its int value is not a whole number in the 32-bit range'],
    coin: 100,
  },
  {
    name: 'a key with a lone surrogate among good entries',
    text: `{"version": 1, "values": {${agreed}, "bad\\ud800key": {"type": "int", "value": 5}, "coin": {"type": "int", "value": 250}}}`,
    ignored: ['bad\\ud800key', 'its key is not text (it holds half of a UTF-16 surrogate pair)'],
    coin: 250,
  },
  {
    name: 'a string value with a lone surrogate among good entries',
    text: `{"version": 1, "values": {${agreed}, "gameMode": {"type": "string", "value": "\\udc00"}, "coin": {"type": "int", "value": 260}}}`,
    ignored: ['gameMode', 'its value is not text (it holds half of a UTF-16 surrogate pair)'],
    coin: 260,
  },
];

for (const area of Object.keys(AREAS)) {
  for (const bad of BAD_DOCUMENTS) {
    test(`${bad.name} in ${area} starts the game and keeps what can be read`, async () => {
      const game = await openGame({ storage: { [AREAS[area]]: { [KEY]: bad.text } } });
      const path = `${area}:stackhouse\\.settings`;
      if (bad.unreadable) {
        await game.waitForLine(new RegExp(`^warning: stored settings at ${path} could not be read \\(not a version 1 settings document\\); ` +
                                          `kept as ${path}\\.unreadable-1 and starting empty$`));
        assert.equal((await readStorage(game.page))[AREAS[area]][KEY + '.unreadable-1'], bad.text);
        assert.equal(await game.scene(), 'Privacy');
        assert.equal(await game.setting('PolicyAgreed'), null);
      } else {
        const [key, why] = bad.ignored;
        await game.waitForLine(exactly(`warning: stored setting "${key}" at ${area}:${KEY} is ignored: ${why}`));
        await game.waitForScene('Menu-vx');  // the good entries are kept: the notice was accepted
        await game.page.waitForFunction(c => Module.shSetting('coin') === c, bad.coin, { timeout: PATIENCE });
        assert.equal(await game.setting('gameMode'), null);
        assert.equal((await readStorage(game.page))[AREAS[area]][KEY + '.unreadable-1'], undefined);
      }
      assert.deepEqual(game.errors, []);
      await game.close();
    });
  }
}

test('a store written by the build before IndexedDB (localStorage only) is read and moved over', async () => {
  // Exactly what that build wrote: no "written" stamp.
  const legacy = '{"values":{"PlayerMoney":{"type":"int","value":340},"PolicyAgreed":{"type":"int","value":1},"coin":{"type":"int","value":340},' +
                 '"musicvolume":{"type":"float","value":"0.5"}},"version":1}';
  const game = await openGame({ storage: { local: { [KEY]: legacy } } });
  await game.waitForScene('Menu-vx');
  assert.equal(await game.setting('coin'), 340);
  const moved = await waitForStored(game.page, 'indexedDB', v => v.coin?.value === 340);
  assert.deepEqual(moved.values, JSON.parse(legacy).values);
  assert.equal(moved.version, 1);
  assert.ok(Number.isInteger(moved.written), JSON.stringify(moved));

  // The record alone now carries it.
  await game.page.evaluate(k => localStorage.removeItem(k), KEY);
  await game.reload();
  await game.waitForScene('Menu-vx');
  assert.equal(await game.setting('coin'), 340);
  assert.deepEqual(game.errors, []);
  await game.close();
});

const NEWER = [
  { name: 'IndexedDB newer (a crash lost the last localStorage write)', idb: [500, 2000], local: [400, 1000] },
  { name: 'localStorage newer (the page closed before IndexedDB finished)', idb: [400, 1000], local: [500, 2000] },
];
for (const c of NEWER) {
  test(`at start the newer copy wins: ${c.name}`, async () => {
    const values = coin => ({ PolicyAgreed: int(1), coin: int(coin) });
    const game = await openGame({ storage: { idb: { [KEY]: documentText(values(c.idb[0]), c.idb[1]) },
                                             local: { [KEY]: documentText(values(c.local[0]), c.local[1]) } } });
    await game.waitForScene('Menu-vx');
    assert.equal(await game.setting('coin'), 500);
    // Both copies agree again at once.
    for (const area of Object.keys(AREAS)) {
      const doc = await waitForStored(game.page, area, v => v.coin?.value === 500);
      assert.ok(doc.written > 2000, JSON.stringify(doc));
    }
    assert.deepEqual(game.errors, []);
    await game.close();
  });
}

test('an unreadable record is kept aside and the readable localStorage copy is used', async () => {
  const good = documentText({ PolicyAgreed: int(1), coin: int(610) }, 1000);
  const game = await openGame({ storage: { idb: { [KEY]: 'not json' }, local: { [KEY]: good } } });
  await game.waitForLine(/^warning: stored settings at indexedDB:stackhouse\.settings could not be read \(not valid JSON\); kept as indexedDB:stackhouse\.settings\.unreadable-1, and the copy at localStorage:stackhouse\.settings is used$/);
  await game.waitForScene('Menu-vx');
  assert.equal(await game.setting('coin'), 610);
  await waitForStored(game.page, 'indexedDB', v => v.coin?.value === 610);
  assert.equal((await readStorage(game.page)).idb[KEY + '.unreadable-1'], 'not json');
  assert.deepEqual(game.errors, []);
  await game.close();
});

// Browsers that give the page less storage: the game plays on what there is and says what it lacks.
const LESS_STORAGE = [
  {
    name: 'without IndexedDB the settings are kept in localStorage alone',
    init: () => Object.defineProperty(window, 'indexedDB', { value: undefined }),
    warning: 'stored settings are kept at localStorage:stackhouse.settings alone: IndexedDB cannot be used (the browser has none), ' +
             'so a crash of the browser can lose the last changes',
    kept: true,
  },
  {
    name: 'without any storage the settings last until the page closes',
    init: () => {
      Object.defineProperty(window, 'indexedDB', { value: undefined });
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('storage is off', 'SecurityError'); } });
    },
    warning: 'stored settings at indexedDB:stackhouse.settings cannot be kept: the browser refuses its storage ' +
             '(localStorage: SecurityError: storage is off; IndexedDB: the browser has none); changes last only until the page closes',
    kept: false,
  },
];
for (const c of LESS_STORAGE) {
  test(c.name, async () => {
    const game = await openGame({ init: c.init });
    await game.waitForLine(exactly(`warning: ${c.warning}`));
    await game.tapObject('Btn-Continue');
    await game.waitForScene('Menu-vx');
    await game.reload();
    if (c.kept) await game.waitForScene('Menu-vx');
    else assert.equal(await game.scene(), 'Privacy');
    assert.deepEqual(game.errors, []);
    await game.close();
  });
}

// A crash of the browser one second after a change keeps the change. Each trial buys a coin
// pack (the coins are credited at the tap, and written behind the game), waits 1 s and kills
// the browser; the next launch on the same profile finds the coins or not.
// STACKHOUSE_KILL_TRIALS=30 measures it.
test('a browser killed 1 s after a change keeps the change', async t => {
  const trials = Number(process.env.STACKHOUSE_KILL_TRIALS || 5);
  const dir = await mkdtemp(join(tmpdir(), 'stackhouse-profile-'));
  let expected = null, kept = 0, browser = null;
  try {
    for (let trial = 0; trial <= trials; ++trial) {
      browser = await launchProfile(dir);
      const page = browser.context.pages()[0] || (await browser.context.newPage());
      const game = new Game(browser.context, page);
      await game.load('?scene=BuyCoinPack-vx');
      const coins = await game.setting('coin');
      if (expected !== null) {
        if (coins === expected) ++kept;
        else t.diagnostic(`trial ${trial}: ${coins} coins after the crash, ${expected} before it`);
      }
      if (trial === trials) break;
      const pack = await game.waitForObject('coinpack_1');
      await page.mouse.click(pack.x, pack.y);
      expected = (coins ?? 0) + 100;
      await page.waitForFunction(c => Module.shSetting('coin') === c, expected, { timeout: PATIENCE, polling: 'raf' });
      await page.waitForTimeout(1000);
      await browser.kill();
      browser = null;
    }
  } finally {
    await browser?.kill();
    await rm(dir, { recursive: true, force: true });
  }
  t.diagnostic(`kept ${kept} of ${trials}`);
  // At least 29 of 30: fewer trials allow no loss.
  assert.ok(kept >= trials - Math.floor(trials / 30), `kept ${kept} of ${trials}`);
});
