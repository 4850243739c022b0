// Figures of the web build (not a test: `node tests/web/measure.mjs`, after a build): the
// bytes a first and a second visit transfer, file by file (as served: compressed, with the
// service worker keeping the build), time to first frame, frames per second and main-thread
// time per frame in headless chromium at 1280x720, in the game scene.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PATIENCE, SITE, openGame, persistentContext, start, stop } from './harness.mjs';
import { serve } from './serve.mjs';

// Two launches of the page on a fresh profile: what the server sent for each, by file.
async function visits() {
  const server = await serve(SITE, 0);
  const profile = mkdtempSync(join(tmpdir(), 'stackhouse-measure-'));
  const context = await persistentContext(profile);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const sent = [];
  server.on('served', s => sent.push(s));
  const first = await openGame({ context, url });
  const deadline = Date.now() + PATIENCE;  // the service worker has kept the build
  while (!(await first.page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated'))) {
    if (Date.now() > deadline) throw new Error('the service worker never kept the build');
    await first.page.waitForTimeout(100);
  }
  await first.close({ keepContext: true });
  const firstSent = sent.splice(0);
  const second = await openGame({ context, url });
  await second.waitFrames(50);
  const secondSent = sent.splice(0);
  await context.close();
  await new Promise(ok => { server.closeAllConnections(); server.close(ok); });
  rmSync(profile, { recursive: true, force: true });
  return [['first visit', firstSent], ['second visit', secondSent]];
}

const kb = n => (n / 1024).toFixed(1) + ' KiB';
for (const [what, sent] of await visits()) {
  console.log(`${what}:`);
  let total = 0;
  for (const s of sent) {
    total += s.bytes;
    console.log(`  ${s.path.padEnd(40)} ${String(s.status).padStart(3)} ${(s.encoding || 'identity').padEnd(8)} ${String(s.bytes).padStart(9)} B`);
  }
  console.log(`  ${'total'.padEnd(40)} ${String(sent.length).padStart(3)} ${''.padEnd(8)} ${String(total).padStart(9)} B (${kb(total)})`);
}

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
