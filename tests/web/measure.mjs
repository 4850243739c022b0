// Figures of the web build (not a test: `node tests/web/measure.mjs`, after a build):
// download sizes (plain and gzipped), time to first frame, frames per second and
// main-thread time per frame in headless chromium at 1280x720, in the game scene.
import { readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { openGame, start, stop } from './harness.mjs';

const BUILD = process.env.STACKHOUSE_WEB_BUILD || new URL('../../build-web', import.meta.url).pathname;
const kb = n => (n / 1024).toFixed(0) + ' KiB';
let total = 0, totalGz = 0;
for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
  const size = statSync(join(BUILD, f)).size, gz = gzipSync(readFileSync(join(BUILD, f)), { level: 9 }).length;
  total += size;
  totalGz += gz;
  console.log(`${f.padEnd(12)} ${kb(size).padStart(9)}  gzipped ${kb(gz).padStart(9)}`);
}
console.log(`${'total'.padEnd(12)} ${kb(total).padStart(9)}  gzipped ${kb(totalGz).padStart(9)}`);

await start();
const firsts = [];
for (let i = 0; i < 3; ++i) {
  const game = await openGame({ query: '?scene=Game-vx&seed=1' });
  firsts.push(await game.page.evaluate(() => window.shFirstFrameMs));
  if (i < 2) await game.close();
  else {
    const cdp = await game.context.newCDPSession(game.page);
    await cdp.send('Performance.enable');
    await game.page.waitForTimeout(3000);  // customers come in
    const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map(m => [m.name, m.value]));
    const f0 = await game.frames(), m0 = await metric(), t0 = Date.now();
    await game.page.waitForTimeout(10000);
    const f1 = await game.frames(), m1 = await metric(), t1 = Date.now();
    const frames = f1 - f0;
    console.log(`fps ${(frames / ((t1 - t0) / 1000)).toFixed(1)} over ${frames} frames; main thread ` +
                `${((1000 * (m1.TaskDuration - m0.TaskDuration)) / frames).toFixed(2)} ms a frame ` +
                `(script ${((1000 * (m1.ScriptDuration - m0.ScriptDuration)) / frames).toFixed(2)} ms)`);
  }
}
console.log(`time to first frame (navigation to first drawn frame): ${firsts.map(f => f.toFixed(0) + ' ms').join(', ')}`);
await stop();
