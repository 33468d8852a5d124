// Figures of the explorer page in headless Chromium, 158 by 158 cells,
// rule 31718 from a random start: generations a second as fast as it goes
// (with the frames drawn meanwhile), the share of one core it takes playing
// at 60 generations a second, a 1024 by 1024 torus played at 60 a second and
// as fast as it goes (generations and frames drawn a second), and for
// comparison the same generations in the module alone (node) and in the
// native zelca-batch.
//
//   node web/bench/explorer.mjs [seconds]   (after tools/web-test.sh, which
//                                            also builds build/)
//   ZOOM=1 node web/bench/explorer.mjs      another zoom than fit
//   COMPARE=DIR node web/bench/explorer.mjs the page of another site folder
//                                            (an earlier build) against this
//                                            one at 158 by 158, in turns
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import * as h from '../tests/harness.mjs';

if (!process.env.ZELCA_BATCH) process.env.ZELCA_BATCH = path.join(h.root, 'build', 'app', 'zelca-batch');

const seconds = Number(process.argv[2] || 5);
const query = 'vert=158&horiz=158&rule=31718&start=random&seed=1&zoom=' + (process.env.ZOOM || 'fit');
const require = createRequire(import.meta.url);

// CPU seconds used so far by the browser: every process below this one
// (/proc, clock ticks of 1/100 s).
function browserCpu() {
  const parent = new Map();
  const ticks = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(d), Number(f[1]));
      ticks.set(Number(d), Number(f[11]) + Number(f[12]));
    } catch { /* ended meanwhile */ }
  }
  let sum = 0;
  for (const [pid, t] of ticks) {
    let p = pid;
    while (p > 1 && p !== process.pid) p = parent.get(p) || 0;
    if (p === process.pid && pid !== process.pid) sum += t;
  }
  return sum / 100;
}

// The share of one core of the page's main thread (the tasks Chromium
// counts) and of the whole browser (every process, compositing included).
async function busyShare(page, ms) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const b0 = await busy();
  const c0 = browserCpu();
  const t0 = Date.now();
  await page.waitForTimeout(ms);
  const dt = (Date.now() - t0) / 1000;
  const share = { main: (await busy() - b0) / dt, all: (browserCpu() - c0) / dt };
  await cdp.detach();
  return share;
}

async function measure(page, ms) {
  const read = () => page.evaluate(() => [window.zelcaExplorer.generation(), window.zelcaExplorer.state.frames]);
  const [g0, f0] = await read();
  const t0 = Date.now();
  await page.waitForTimeout(ms);
  const [g1, f1] = await read();
  const dt = (Date.now() - t0) / 1000;
  return { gps: (g1 - g0) / dt, fps: (f1 - f0) / dt, dt };
}

// Generations and frames a second of a page playing at `speed` ('max': as
// fast as it goes), after a second to settle.
async function playing(browser, url, speed, ms) {
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => window.zelcaExplorer && window.zelcaExplorer.ready);
  await page.waitForFunction(() => !window.zelcaExplorer.state.playing);
  await page.selectOption('#speed', speed);
  await page.click('#play');
  await page.waitForTimeout(1000);
  const r = await measure(page, ms);
  await page.close();
  if (errors.length) console.log('page errors:', errors);
  return r;
}

const spread = (xs) => {
  const mean = xs.reduce((a, b) => a + b, 0) / xs.length;
  return { mean, lo: Math.min(...xs), hi: Math.max(...xs) };
};
const figure = (x) => `${x.mean.toFixed(0)} (${x.lo.toFixed(0)} to ${x.hi.toFixed(0)})`;

const server = await h.serve([h.site]);
const browser = await h.launch();
try {
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(server.url + 'explorer.html?' + query);
  await page.waitForFunction(() => window.zelcaExplorer && window.zelcaExplorer.ready);

  await page.selectOption('#speed', 'max');
  await page.click('#play');
  await page.waitForTimeout(1000);
  const fastShare = busyShare(page, seconds * 1000);
  const fast = await measure(page, seconds * 1000);
  const fastBusy = await fastShare;
  console.log(`page, as fast as it goes: ${fast.gps.toFixed(0)} generations/s, ` +
    `${fast.fps.toFixed(1)} frames drawn a second (over ${fast.dt.toFixed(1)} s; ` +
    `${(fastBusy.main * 100).toFixed(0)}% of one core in the page's thread)`);
  await page.click('#play');

  await page.selectOption('#speed', '60');
  await page.click('#play');
  await page.waitForTimeout(1000);
  const share60 = await busyShare(page, seconds * 1000);
  const slow = await measure(page, 2000);
  const pct = (x) => (x * 100).toFixed(1) + '%';
  console.log(`page, playing at 60 a second: ${pct(share60.main)} of one core in the page's thread, ` +
    `${pct(share60.all)} in all of the browser's processes ` +
    `(${slow.gps.toFixed(1)} generations/s, ${slow.fps.toFixed(1)} frames a second)`);
  await page.click('#play');
  const idle = await busyShare(page, 2000);
  console.log(`page, paused: ${pct(idle.main)} of one core in the page's thread, ${pct(idle.all)} in all`);
  if (errors.length) console.log('page errors:', errors);
  await page.close();

  // A 1024 by 1024 torus, fit in the view (half a pixel a cell at 1366 by 768).
  const torus = server.url + 'explorer.html?vert=1024&horiz=1024&topology=torus&rule=31718&start=random&seed=1';
  const t60 = await playing(browser, torus, '60', seconds * 1000);
  console.log(`1024 by 1024 torus, playing at 60 a second: ${t60.gps.toFixed(1)} generations/s, ` +
    `${t60.fps.toFixed(1)} frames drawn a second`);
  const tmax = await playing(browser, torus, 'max', seconds * 1000);
  console.log(`1024 by 1024 torus, as fast as it goes: ${tmax.gps.toFixed(0)} generations/s, ` +
    `${tmax.fps.toFixed(1)} frames drawn a second`);

  // Another site's page against this one, in turns (the machine's load
  // falls on both alike).
  if (process.env.COMPARE) {
    const other = await h.serve([path.resolve(process.env.COMPARE)]);
    const page158 = (base) => base + 'explorer.html?' + query;
    const runs = { other: [], this: [] };
    for (let k = 0; k < 8; ++k) {
      runs.other.push((await playing(browser, page158(other.url), 'max', seconds * 1000)).gps);
      runs.this.push((await playing(browser, page158(server.url), 'max', seconds * 1000)).gps);
    }
    await other.close();
    const a = spread(runs.other), b = spread(runs.this);
    console.log(`158 by 158 as fast as it goes, ${runs.this.length} turns of ${seconds} s: ` +
      `${process.env.COMPARE}: ${figure(a)} generations/s; this site: ${figure(b)}; ` +
      `${(b.mean / a.mean).toFixed(2)} times`);
  }
} finally {
  await browser.close();
  await server.close();
}

// The module in node: the step and the population count, no drawing.
{
  const m = await require(path.join(h.site, 'zelca-explorer.js'))();
  const name = m._malloc(16);
  m.stringToUTF8('random', name, 16);
  m._zx_set_size(158, 158);
  m._zx_set_start(name, 1);
  m._zx_set_rule(31718);
  m._free(name);
  const n = 200000;
  const t0 = process.hrtime.bigint();
  for (let done = 0; done < n; done += 4096) m._zx_step(Math.min(4096, n - done));
  const dt = Number(process.hrtime.bigint() - t0) / 1e9;
  console.log(`module in node: ${(n / dt).toFixed(0)} generations/s (${n} in ${dt.toFixed(2)} s)`);
  if (typeof m._zx_set_topology === 'function') {
    m._zx_set_size(1024, 1024);
    m._zx_set_topology(1);
    const t1 = process.hrtime.bigint();
    m._zx_step(2000);
    const dt1 = Number(process.hrtime.bigint() - t1) / 1e9;
    console.log(`module in node, 1024 by 1024 torus: ${(2000 / dt1).toFixed(0)} generations/s`);
  }
}

// The native batch runner (its start-up and output included, negligible
// against a million generations).
{
  const n = 1000000;
  const t0 = process.hrtime.bigint();
  const r = spawnSync(h.batchExe(), ['158', '158', '-r', '31718', '-s', 'random', '--seed', '1', '-g', String(n)],
    { encoding: 'utf8' });
  const dt = Number(process.hrtime.bigint() - t0) / 1e9;
  if (r.status !== 0) throw new Error(r.stderr);
  console.log(`native zelca-batch: ${(n / dt).toFixed(0)} generations/s (${n} in ${dt.toFixed(2)} s)`);
}
