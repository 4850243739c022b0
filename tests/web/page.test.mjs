// The page on phones: the game letterboxed in portrait and landscape, taps
// landing where they are aimed, and a hidden page pausing the game.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, start, stop } from './harness.mjs';

before(start);
after(stop);

for (const [width, height] of [[390, 844], [844, 390]]) {
  test(`a ${width}x${height} phone letterboxes the game and a tap lands where it is aimed`, async t => {
    const game = await openGame({ width, height, scale: 3, mobile: true });
    // The game keeps its 16:9 picture, centred, with black bars on the long sides.
    const gameW = Math.min(width, (height * 16) / 9), gameH = Math.min(height, (width * 9) / 16);
    const left = (width - gameW) / 2, top = (height - gameH) / 2;
    const bars = width > height
      ? [{ x: 0, y: 0, width: Math.floor(left) - 2, height }, { x: Math.ceil(left + gameW) + 2, y: 0, width: Math.floor(left) - 2, height }]
      : [{ x: 0, y: 60, width, height: Math.floor(top) - 62 }, { x: 0, y: Math.ceil(top + gameH) + 2, width, height: Math.floor(top) - 2 }];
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
