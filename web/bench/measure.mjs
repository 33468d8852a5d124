// Figures of the page in headless Chromium: the size of the wasm, the time
// from page load to the console prompt and from the key to the desktop's
// first frame, and the generations a second of a 158 by 158 run.
//
//   node web/bench/measure.mjs [seconds [query]]   (after tools/web-build.sh)
//
// query is added to the page's query string, e.g. speed=max.
import fs from 'node:fs';
import path from 'node:path';
import * as h from '../tests/harness.mjs';

const seconds = Number(process.argv[2] || 5);
const extra = process.argv[3] ? '&' + process.argv[3] : '';
const server = await h.serve([h.site]);
const browser = await h.launch();
try {
  const wasm = fs.statSync(path.join(h.site, 'zelca.wasm')).size;
  console.log(`wasm: ${wasm} bytes`);

  const { page, errors } = await h.openPage(browser, server.url, 'vert=158&horiz=158&seed=1' + extra);
  await h.begin(page);
  const t = await page.evaluate(() => window.zelcaPage.times);
  console.log(`page load to console prompt: ${t.prompt.toFixed(1)} ms`);
  console.log(`key to first desktop frame: ${(t.desktop - t.consoleKey).toFixed(1)} ms`);

  const g0 = await page.evaluate(() => window.zelcaPage.generation());
  const t0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const g1 = await page.evaluate(() => window.zelcaPage.generation());
  const dt = (Date.now() - t0) / 1000;
  const frames = await page.evaluate(() => window.zelcaPage.frames);
  console.log(`158x158 run, rule 31718 from one live cell: ${((g1 - g0) / dt).toFixed(0)} generations/s ` +
    `over ${dt.toFixed(1)} s (${g1} generations, ${frames} canvas updates in all)`);
  // Stop the run and wait for a button: the share of one core the page
  // uses while the program only polls the mouse.
  const r = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect());
  await page.mouse.click(r.left + 630.5, r.top + 340.5);
  await page.waitForTimeout(1000);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const b0 = await busy();
  const w0 = Date.now();
  await page.waitForTimeout(3000);
  const share = (await busy() - b0) / ((Date.now() - w0) / 1000);
  console.log(`waiting for a button: ${(share * 100).toFixed(1)}% of one core`);
  if (errors.length) console.log('page errors:', errors);
  await page.close();
} finally {
  await browser.close();
  await server.close();
}
