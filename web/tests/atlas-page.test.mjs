// The atlas page in headless Chromium: an atlas written by the native
// zelca-atlas, opened from the test server and from file://. Hovering the map
// names the rule under the pointer, a click plays the rule's run with the
// explorer's engine module (compared with zelca-batch at the last generation)
// and links to the explorer page; the filters and the search box.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import * as h from './harness.mjs';

const atlasExe = process.env.ZELCA_ATLAS || path.join(h.root, 'build', 'app', 'atlas', 'zelca-atlas');
const ROWS = 40, COLS = 50, SEED = 9;

function run(exe, args) {
  const r = spawnSync(exe, args, { encoding: 'utf8', timeout: 120000 });
  if (r.error) throw r.error;
  assert.equal(r.status, 0, r.stderr);
  return r.stdout;
}

// An atlas in a folder of its own, with the explorer's module one level up,
// where the atlas's default explorer address (../explorer.html) puts it.
function makeAtlas() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelca-atlas-page-'));
  run(atlasExe, ['-q', '-r', '0-300,31718', '-g', '200', '-s', 'p=0.40', '--seed', String(SEED),
    '-o', path.join(dir, 'atlas'), String(ROWS), String(COLS)]);
  for (const f of ['zelca-explorer.js', 'explorer.html', 'explorer-page.js']) {
    fs.copyFileSync(path.join(h.site, f), path.join(dir, f));
  }
  const rows = fs.readFileSync(path.join(dir, 'atlas', 'atlas.csv'), 'utf8').trim().split('\n').slice(1)
    .map((l) => l.split(','));
  return { dir, rows };
}

// The live cells zelca-batch computes, as a string of 0 and 1 row by row.
function batchCells(rule, gens) {
  const pbm = run(h.batchExe(), [String(ROWS), String(COLS), '-r', String(rule), '-s', 'p=0.40', '--seed',
    String(SEED), '-g', String(gens), '-f', 'pbm']);
  return pbm.split('\n').slice(2).join('').replace(/\s/g, '');
}

// The universe zelca-batch writes as RLE.
function batchRle(rule, gens) {
  return run(h.batchExe(), [String(ROWS), String(COLS), '-r', String(rule), '-s', 'p=0.40', '--seed',
    String(SEED), '-g', String(gens)]);
}

async function pointAt(page, rule, click) {
  const box = await page.locator('#map').boundingBox();
  const x = box.x + ((rule % 256) + 0.5) * (box.width / 256);
  const y = box.y + (Math.floor(rule / 256) + 0.5) * (box.height / 256);
  await page.mouse.move(x, y);
  if (click) await page.mouse.click(x, y);
}

async function checkPage(page, rows, errors) {
  const byRule = new Map(rows.map((r) => [Number(r[0]), r]));
  // Hover names the rule, its digits, class, period, transient.
  const r = byRule.get(31718);
  await pointAt(page, 31718, false);
  const hover = await page.locator('#hover').textContent();
  assert.match(hover, /rule {7}31718\n/);
  assert.match(hover, new RegExp(`digits {5}${r[1]}`));
  assert.match(hover, new RegExp(`class {6}${r[2]}`));
  assert.match(hover, new RegExp(`period {5}${r[4]}\n`));
  assert.match(hover, new RegExp(`transient  ${r[3]}\n`));
  assert.match(hover, new RegExp(`symmetry   class ${r[9]}`));
  await pointAt(page, 5000, false);
  assert.match(await page.locator('#hover').textContent(), /rule 5000: not in this atlas/);

  // A click: the link to the explorer and the run played to its last generation.
  await pointAt(page, 31718, true);
  const href = await page.locator('#open').getAttribute('href');
  const q = new URL(href, 'http://x/').searchParams;
  assert.equal(q.get('rule'), '31718');
  assert.equal(q.get('vert'), String(ROWS));
  assert.equal(q.get('horiz'), String(COLS));
  assert.equal(q.get('seed'), String(SEED));
  assert.equal(q.get('start'), 'p=0.40');
  assert.equal(q.get('gen'), r[5]);
  assert.match(href, /^\.\.\/explorer\.html\?/);
  await page.waitForFunction((g) => document.getElementById('preview').dataset.generation === g, r[5],
    { timeout: 30000 });
  const cells = await page.evaluate(() => {
    const c = document.getElementById('preview');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += d[i] > 127 ? '1' : '0';
    return s;
  });
  assert.equal(cells, batchCells(31718, Number(r[5])));

  // Filters: periodic alone, then a period range.
  for (const name of ['dies', 'fixed', 'full', 'irregular']) await page.uncheck(`#class-${name}`);
  const periodic = rows.filter((x) => x[2] === 'periodic').length;
  assert.equal(await page.locator('#shown').textContent(), `${periodic} of ${rows.length} rules shown`);
  await page.fill('#pmin', '3');
  const long = rows.filter((x) => x[2] === 'periodic' && Number(x[4]) >= 3).length;
  assert.equal(await page.locator('#shown').textContent(), `${long} of ${rows.length} rules shown`);
  await page.fill('#pmin', '');
  for (const name of ['dies', 'fixed', 'full', 'irregular']) await page.check(`#class-${name}`);
  await page.fill('#sym', r[9]);
  const same = rows.filter((x) => x[9] === r[9]).length;
  assert.equal(await page.locator('#shown').textContent(), `${same} of ${rows.length} rules shown`);

  // The search box.
  await page.fill('#search', '7');
  await page.press('#search', 'Enter');
  assert.match(await page.locator('#details').textContent(), /^rule {7}7\n/);

  // The link opens the explorer at the rule's last generation: zelca-batch's universe.
  const wanted = Number(r[5]);
  await page.locator('#search').fill('31718');
  await page.press('#search', 'Enter');
  await page.click('#open');
  await page.waitForFunction((g) => window.zelcaExplorer && window.zelcaExplorer.ready &&
    window.zelcaExplorer.generation() === g, wanted, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.zelcaExplorer.rle()), batchRle(31718, wanted));
  assert.deepEqual(errors, []);
}

test('the atlas page: hover, click, preview, link, filters, search', async () => {
  const { dir, rows } = makeAtlas();
  const server = await h.serve([dir]);
  const browser = await h.launch();
  try {
    for (const base of [`${server.url}atlas/`, `file://${dir}/atlas/`]) {
      const page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
      await page.goto(`${base}index.html`);
      await checkPage(page, rows, errors);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the atlas page of a pattern start: its explorer link carries the pattern itself', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelca-atlas-pattern-'));
  const pattern = path.join(dir, 'p.rle');
  fs.writeFileSync(pattern, 'x = 9, y = 9\n2$3b3o$3bo$4bo!\n');
  run(atlasExe, ['-q', '-r', '31718', '-g', '60', '-s', pattern, '-o', path.join(dir, 'atlas'), '12', '14']);
  for (const f of ['zelca-explorer.js', 'explorer.html', 'explorer-page.js']) {
    fs.copyFileSync(path.join(h.site, f), path.join(dir, f));
  }
  const row = fs.readFileSync(path.join(dir, 'atlas', 'atlas.csv'), 'utf8').trim().split('\n')[1].split(',');
  const gens = Number(row[5]);
  const server = await h.serve([dir]);
  const browser = await h.launch();
  try {
    const page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${server.url}atlas/index.html#rule=31718`);
    const href = await page.locator('#open').getAttribute('href');
    assert.equal(new URL(href, 'http://x/').searchParams.get('start'), 'pattern');
    await page.click('#open');
    await page.waitForFunction((g) => window.zelcaExplorer && window.zelcaExplorer.ready &&
      window.zelcaExplorer.generation() === g, gens, { timeout: 30000 });
    const want = run(h.batchExe(), ['12', '14', '-r', '31718', '-s', pattern, '-g', String(gens)]);
    assert.equal(await page.evaluate(() => window.zelcaExplorer.rle()), want);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a missing or damaged atlas-data.js is said on the page, and an address that is no page is never used', async () => {
  const { dir } = makeAtlas();
  const data = path.join(dir, 'atlas', 'atlas-data.js');
  const good = fs.readFileSync(data, 'utf8');
  const server = await h.serve([dir]);
  const browser = await h.launch();
  try {
    const open = async (text) => {
      if (text === null) fs.rmSync(data, { force: true });
      else fs.writeFileSync(data, text);
      const page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
      const errors = [];
      const dialogs = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
      await page.goto(`${server.url}atlas/index.html#rule=31718`);
      return { page, errors, dialogs };
    };
    const damaged = [
      ['missing', null],
      ['truncated', good.slice(0, Math.floor(good.length / 2))],
      ['a class too few', good.replace(/"cls": "./, '"cls": "')],
      ['a rule out of order', good.replace(/"rule": \[0,1,/, '"rule": [1,0,')],
      ['a live share that is text', good.replace(/"meanLive": \[/, '"meanLive": ["x",')],
      ['no size', good.replace(/"rows": \d+/, '"rows": "many"')],
    ];
    for (const [what, text] of damaged) {
      const { page, errors } = await open(text);
      const problem = page.locator('#problem');
      assert.equal(await problem.isVisible(), true, what);
      assert.match(await problem.textContent(), /^The atlas data \(atlas-data\.js\) is missing or damaged: /, what);
      assert.equal(await page.locator('main').isVisible(), false, what);
      // A truncated script is the browser's syntax error; nothing of the page's own.
      assert.deepEqual(errors.filter((e) => !/SyntaxError/.test(e)), [], what);
      await page.close();
    }
    // An explorer address that is script, or no address at all: the atlas is
    // shown, the rule's details too, and no link or module is made of it.
    for (const explorer of ['javascript:alert(1)', 'http://host/a b']) {
      const { page, errors, dialogs } = await open(good.replace(/"explorer": "[^"]*"/, `"explorer": ${JSON.stringify(explorer)}`));
      assert.equal(await page.locator('#problem').isVisible(), false, explorer);
      assert.match(await page.locator('#details').textContent(), /^rule {7}31718\n/, explorer);
      assert.equal(await page.locator('#open').isVisible(), false, explorer);
      await page.waitForFunction(() => /No preview/.test(document.getElementById('previewStatus').textContent));
      assert.match(await page.locator('#previewStatus').textContent(), /is not a page's address/, explorer);
      assert.deepEqual(errors, [], explorer);
      assert.deepEqual(dialogs, [], explorer);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
