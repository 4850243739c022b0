// The page on phones and tablets: the game letterboxed on a tablet held upright and
// filling a phone held sideways, taps landing where they are aimed, a hidden page pausing the
// game, and a phone held upright covered by the hint to turn it, the game
// paused underneath.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { PATIENCE, openGame, start, stop } from './harness.mjs';

before(start);
after(stop);

// A tablet upright (too wide for the hint) and a phone sideways.
for (const [width, height, scale] of [[1024, 1366, 2], [844, 390, 3]]) {
  test(`a ${width}x${height} screen shows the whole game and a tap lands where it is aimed`, async t => {
    const game = await openGame({ width, height, scale, mobile: true });
    // Narrower than 16:9 the game keeps its 16:9 picture, centred, with black bars above and
    // below; from 16:9 up to 20:9 it fills the screen (a wider one gets bars at 20:9).
    const aspect = width / height;
    const gameW = aspect < 16 / 9 ? width : height * Math.min(aspect, 20 / 9);
    const gameH = aspect < 16 / 9 ? (width * 9) / 16 : height;
    const left = (width - gameW) / 2, top = (height - gameH) / 2;
    const bars = left > 3
      ? [{ x: 0, y: 0, width: Math.floor(left) - 2, height }, { x: Math.ceil(left + gameW) + 2, y: 0, width: Math.floor(left) - 2, height }]
      : top > 3 ? [{ x: 0, y: 0, width, height: Math.floor(top) - 2 }, { x: 0, y: Math.ceil(top + gameH) + 2, width, height: Math.floor(top) - 2 }]
        : [];
    for (const bar of bars) {
      const p = await game.pixels(bar);
      assert.equal(p.black, p.total, `bar ${JSON.stringify(bar)} is black`);
    }
    const inside = await game.pixels({ x: left + 4, y: top + 4, width: gameW - 8, height: gameH - 8 });
    assert.ok(inside.black < inside.total * 0.05, 'the picture fills its box');

    // Beside the button (still inside the picture) nothing happens; on it, the notice moves on.
    const button = await game.object('Btn-Continue');
    assert.ok(button.x > left && button.x < left + gameW && button.y > top && button.y < top + gameH);
    await game.page.touchscreen.tap(button.x, top + gameH * 0.3);
    await game.waitFrames(10);
    assert.equal(await game.scene(), 'Privacy');
    await game.page.touchscreen.tap(button.x, button.y);
    await game.waitForScene('Splash');
    if (process.env.STACKHOUSE_SHOTS) await game.page.screenshot({ path: `${process.env.STACKHOUSE_SHOTS}/phone-${width}x${height}.png` });
    t.diagnostic(`Btn-Continue at ${button.x.toFixed(1)}, ${button.y.toFixed(1)}`);
    assert.deepEqual(game.errors, []);
    await game.close();
  });
}

test('hiding the page pauses the game: the pause panel, no ad', async () => {
  const game = await openGame({ query: '?scene=Game-vx&seed=11' });
  await game.waitForLine(/would like a/);
  const hide = hidden => game.page.evaluate(h => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const from = game.lines.length;
  await hide(true);
  await game.waitForLine(/^Game in Paused\.\.\.$/, from);
  await hide(false);
  await game.waitFrames(30);
  // Back on the page the game stays paused for the player to resume, and no ad was shown.
  const since = game.lines.slice(from);
  assert.ok(!since.includes('Unpause'), since.join('\n'));
  assert.ok(!since.some(l => /AdOpened|Interstitial/.test(l)), since.join('\n'));
  assert.deepEqual(game.errors, []);
  await game.close();
});

// What the hint shows: its box, the size of its words, and whether it is what a finger meets
// at the screen's centre.
const turnHint = page => page.evaluate(() => {
  const hint = document.getElementById('turn');
  const box = hint.getBoundingClientRect();
  const words = hint.querySelector('span');
  const centre = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
  return {
    shown: !hint.hidden && getComputedStyle(hint).display !== 'none',
    box: [box.left, box.top, box.width, box.height], viewport: [0, 0, innerWidth, innerHeight],
    words: words.textContent, fontPx: parseFloat(getComputedStyle(words).fontSize),
    background: getComputedStyle(hint).backgroundColor, takesTheFinger: hint.contains(centre),
  };
});

async function assertCovered(game) {
  const hint = await turnHint(game.page);
  if (process.env.STACKHOUSE_SHOTS) await game.page.screenshot({ path: `${process.env.STACKHOUSE_SHOTS}/upright-${hint.viewport[2]}x${hint.viewport[3]}.png` });
  assert.ok(hint.shown, 'the hint is up');
  assert.deepEqual(hint.box, hint.viewport, 'the hint covers the whole screen');
  assert.equal(hint.words, 'Turn your phone sideways to play');
  assert.ok(hint.fontPx >= 28, `words read at arm's length: ${hint.fontPx}px`);
  assert.equal(hint.background, 'rgb(43, 26, 16)', 'nothing of the game shows through');
  assert.ok(hint.takesTheFinger, 'a tap meets the hint, not the game under it');
}

test('a phone opened upright shows only the hint; turned sideways, the game plays', async () => {
  const game = await openGame({ width: 390, height: 844, scale: 2, mobile: true });
  await assertCovered(game);
  // A tap where the notice's button lies under the hint does nothing.
  const button = await game.object('Btn-Continue');
  await game.page.touchscreen.tap(button.x, button.y);
  await game.waitFrames(20);
  assert.equal(await game.scene(), 'Privacy');
  await game.page.setViewportSize({ width: 844, height: 390 });
  await game.page.waitForFunction(() => document.getElementById('turn').hidden, null, { timeout: PATIENCE });
  await game.tapObject('Btn-Continue');
  await game.waitForScene('Splash');
  assert.deepEqual(game.errors, []);
  await game.close();
});

test('turning the phone upright mid-level pauses the game (clock stands, pause panel, no ad) under the hint', async () => {
  const game = await openGame({ width: 844, height: 390, scale: 2, mobile: true, query: '?scene=LevelSelection-vx' });
  const { page } = game;
  await game.tapObject('Level1');
  await game.waitForScene('Game-vx');
  await game.waitForLine(/would like a/);
  const clock = async () => (await game.object('ClockLabel')).text;
  const running = await clock();
  await page.waitForFunction(t => Module.shObject('ClockLabel').text !== t, running, { timeout: PATIENCE });

  const from = game.lines.length;
  await page.setViewportSize({ width: 390, height: 844 });
  await game.waitForLine(/^Game in Paused\.\.\.$/, from);
  await game.waitFrames(5);
  assert.ok(await game.object('PausePanel'), 'the pause panel is up, as on a focus loss');
  await assertCovered(game);
  // The clock stands behind the hint, over more than a second of frames; a tap on the
  // covered resume button does not reach the game.
  const held = await clock();
  const resume = await game.object('Btn-Resume');
  await page.touchscreen.tap(resume.x, resume.y);
  await game.waitFrames(90);
  assert.equal(await clock(), held, 'the clock stands while the phone is upright');

  // Turned back, the game waits on its pause panel for the player; no ad was shown.
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => document.getElementById('turn').hidden, null, { timeout: PATIENCE });
  await game.waitFrames(30);
  assert.equal(await clock(), held);
  assert.ok(await game.object('PausePanel'));
  const since = game.lines.slice(from);
  assert.ok(!since.includes('Unpause'), since.join('\n'));
  assert.ok(!since.some(l => /AdOpened|Interstitial/.test(l)), since.join('\n'));
  await game.tapObject('Btn-Resume');
  await game.waitForLine(/^Unpause$/, from);
  await page.waitForFunction(t => Module.shObject('ClockLabel').text !== t, held, { timeout: PATIENCE });
  assert.deepEqual(game.errors, []);
  await game.close();
});
