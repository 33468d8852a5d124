// The atlas page in headless Chromium: an atlas written by the native
// zelca-atlas, carrying its copy of the explorer, moved to another folder and
// opened from the test server and from file://. Hovering the map names the
// rule under the pointer, a choice plays the rule's run with the explorer's
// engine module (compared with zelca-batch at the last generation) and links
// to the explorer page; the map's axes and zoom; #rule=N both ways; the
// filters and the CSV of the rules they show (atlas.csv's lines); the plots'
// numbers against atlas.csv's; data with columns and classes the page does
// not know by name; a damaged atlas.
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
  return r;
}

// atlas.csv as its header and its lines (after its '#' line of the
// options), each line also split into fields.
function readCsv(dir) {
  const text = fs.readFileSync(path.join(dir, 'atlas.csv'), 'utf8');
  const lines = text.trim().split('\n').filter((l) => !l.startsWith('#'));
  // The export of every rule: the header and the lines (no options line).
  const rowsText = [lines[0], ...lines.slice(1)].join('\n') + '\n';
  return { text, rowsText, header: lines[0], lines: lines.slice(1), rows: lines.slice(1).map((l) => l.split(',')) };
}

// An atlas that carries the explorer's files of the web build, written in
// one folder and moved into another (where nothing else is), as a user
// would copy it anywhere. `extra`: more options for zelca-atlas.
function makeAtlas(extra = ['--explorer-files', h.site]) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelca-atlas-page-'));
  fs.mkdirSync(path.join(dir, 'made'));
  fs.mkdirSync(path.join(dir, 'elsewhere'));
  const made = path.join(dir, 'made', 'atlas');
  const r = run(atlasExe, ['-q', '-r', '0-300,31718,45000-45600', '-g', '200', '-s', 'p=0.40', '--seed', String(SEED), ...extra,
    '-o', made, String(ROWS), String(COLS)]);
  const atlas = path.join(dir, 'elsewhere', 'moved atlas');
  fs.renameSync(made, atlas);
  return { dir, atlas, stderr: r.stderr, ...readCsv(atlas) };
}

// The live cells zelca-batch computes, as a string of 0 and 1 row by row.
function batchCells(rule, gens) {
  const pbm = run(h.batchExe(), [String(ROWS), String(COLS), '-r', String(rule), '-s', 'p=0.40', '--seed',
    String(SEED), '-g', String(gens), '-f', 'pbm']).stdout;
  return pbm.split('\n').slice(2).join('').replace(/\s/g, '');
}

// The universe zelca-batch writes as RLE.
function batchRle(rule, gens) {
  return run(h.batchExe(), [String(ROWS), String(COLS), '-r', String(rule), '-s', 'p=0.40', '--seed',
    String(SEED), '-g', String(gens)]).stdout;
}

// A page that records its errors, a failed load among them.
async function openAtlas(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1300, height: 1000 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('requestfailed', (r) => errors.push(`failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
  await page.goto(url);
  await page.waitForFunction(() => window.zelcaAtlas && window.zelcaAtlas.drawnAt !== null);
  return { page, errors };
}

// The page pixel of a rule on the map, or null when the view does not show it.
async function mapPoint(page, rule) {
  return page.evaluate((r) => {
    const map = document.getElementById('map').getBoundingClientRect();
    const view = document.getElementById('mapView').getBoundingClientRect();
    const x = map.left + ((r % 256) + 0.5) * (map.width / 256);
    const y = map.top + (Math.floor(r / 256) + 0.5) * (map.height / 256);
    return x > view.left && x < view.right - 16 && y > view.top && y < view.bottom - 16 ? { x, y } : null;
  }, rule);
}

async function pointAt(page, rule, click) {
  const p = await mapPoint(page, rule);
  assert.notEqual(p, null, `rule ${rule} is in the view`);
  await page.mouse.move(p.x, p.y);
  if (click) await page.mouse.click(p.x, p.y);
}

const shownText = (page) => page.locator('#shown').textContent();

// The CSV the export button downloads.
async function exported(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export')]);
  assert.equal(download.suggestedFilename(), 'atlas-shown.csv');
  return fs.readFileSync(await download.path(), 'utf8');
}

async function checkPage(page, atlas, errors) {
  const byRule = new Map(atlas.rows.map((r) => [Number(r[0]), r]));
  // Hover names the rule, its digits, class, period, transient.
  const r = byRule.get(31718);
  await pointAt(page, 31718, false);
  const hover = await page.locator('#hover').textContent();
  assert.match(hover, /rule {7}31718\n/);
  assert.match(hover, new RegExp(`digits {5}${r[1]}`));
  assert.match(hover, new RegExp(`class {6}${r[2]}`));
  assert.match(hover, new RegExp(`period {5}${r[4]}\n`));
  assert.match(hover, new RegExp(`transient  ${r[3]}\n`));
  assert.match(hover, new RegExp(`live share ${r[6]} at the end, mean ${r[7]}, sd ${r[8]}`));
  assert.match(hover, new RegExp(`symmetry   class ${r[9]}`));
  await pointAt(page, 5000, false);
  assert.match(await page.locator('#hover').textContent(), /rule 5000: not in this atlas/);

  // A click: the link to the folder's own explorer and the run played to its
  // last generation.
  await pointAt(page, 31718, true);
  const href = await page.locator('#open').getAttribute('href');
  assert.match(href, /^explorer\.html\?/);
  const q = new URL(href, 'http://x/').searchParams;
  assert.deepEqual([q.get('rule'), q.get('vert'), q.get('horiz'), q.get('seed'), q.get('start'), q.get('gen')],
    ['31718', String(ROWS), String(COLS), String(SEED), 'p=0.40', r[5]]);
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

  // Filters: periodic alone, then a period range; each exported as
  // atlas.csv's own lines.
  for (const name of ['dies', 'fixed', 'full', 'travelling', 'undecided']) await page.uncheck(`#class-${name}`);
  const periodic = atlas.lines.filter((l) => l.split(',')[2] === 'periodic');
  assert.equal(await shownText(page), `${periodic.length} of ${atlas.rows.length} rules shown`);
  assert.equal(await exported(page), [atlas.header, ...periodic].join('\n') + '\n');
  await page.fill('#pmin', '3');
  const long = periodic.filter((l) => Number(l.split(',')[4]) >= 3);
  assert.equal(await shownText(page), `${long.length} of ${atlas.rows.length} rules shown`);
  assert.equal(await exported(page), [atlas.header, ...long].join('\n') + '\n');
  await page.fill('#pmin', '');
  for (const name of ['dies', 'fixed', 'full', 'travelling', 'undecided']) await page.check(`#class-${name}`);
  await page.fill('#sym', r[9]);
  const same = atlas.rows.filter((x) => x[9] === r[9]).length;
  assert.equal(await shownText(page), `${same} of ${atlas.rows.length} rules shown`);
  await page.fill('#sym', '');
  assert.equal(await exported(page), atlas.rowsText);

  // The search box.
  await page.fill('#search', '7');
  await page.press('#search', 'Enter');
  assert.match(await page.locator('#details').textContent(), /^rule {7}7\n/);

  // The link opens the folder's explorer at the rule's last generation:
  // zelca-batch's universe.
  const wanted = Number(r[5]);
  await page.locator('#search').fill('31718');
  await page.press('#search', 'Enter');
  await page.click('#open');
  await page.waitForFunction((g) => window.zelcaExplorer && window.zelcaExplorer.ready &&
    window.zelcaExplorer.generation() === g, wanted, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.zelcaExplorer.rle()), batchRle(31718, wanted));
  assert.deepEqual(errors, []);
}

// Both ways of opening a folder: served, and from file://.
function bases(server, atlas) {
  return [`${server.url}${encodeURIComponent(path.basename(atlas))}/`, `file://${encodeURI(atlas)}/`];
}

test('a self-contained atlas folder, moved: hover, click, preview, link, filters, export, search', async () => {
  const atlas = makeAtlas();
  assert.equal(atlas.stderr, '');
  const server = await h.serve([path.dirname(atlas.atlas)]);
  const browser = await h.launch();
  try {
    for (const base of bases(server, atlas.atlas)) {
      const { page, errors } = await openAtlas(browser, `${base}index.html`);
      await checkPage(page, atlas, errors);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(atlas.dir, { recursive: true, force: true });
  }
});

// The plot numbers atlas.csv gives for the rows that `keep` keeps.
function csvPlots(rows, classNames, keep = () => true) {
  const kept = rows.filter(keep);
  const totals = new Array(17).fill(0);
  const counts = Array.from({ length: 17 }, () => new Array(classNames.length).fill(0));
  const period = new Map(), transient = new Map();
  const add = (m, k) => m.set(k, (m.get(k) || 0) + 1);
  for (const r of kept) {
    const ones = [...r[1]].filter((d) => d === '1').length;
    ++totals[ones];
    ++counts[ones][classNames.indexOf(r[2])];
    const p = Number(r[4]), t = Number(r[3]);
    if (p >= 1) {
      add(period, 2 ** Math.floor(Math.log2(p)));
      add(transient, t === 0 ? 0 : 2 ** Math.floor(Math.log2(t)));
    }
  }
  return { totals, counts, period, transient, kept: kept.length };
}

// The page's plot numbers equal atlas.csv's; the bins are 0 (for the
// transient), then 1, 2 to 3, 4 to 7, ...
async function checkPlots(page, rows, keep) {
  const { plots, classNames } = await page.evaluate(() => ({ plots: window.zelcaAtlas.plots,
    classNames: window.ZELCA_ATLAS.classNames }));
  const want = csvPlots(rows, classNames, keep);
  assert.deepEqual(plots.ones.totals, want.totals);
  assert.deepEqual(plots.ones.counts, want.counts);
  for (const [key, from] of [['period', 1], ['transient', 0]]) {
    const bins = plots[key].bins;
    bins.forEach((b, k) => {
      const lo = from === 0 ? (k === 0 ? 0 : 2 ** (k - 1)) : 2 ** k;
      assert.deepEqual([b.lo, b.hi], [lo, lo === 0 ? 0 : 2 * lo - 1], key);
    });
    const got = new Map(bins.filter((b) => b.count > 0).map((b) => [b.lo, b.count]));
    assert.deepEqual(got, want[key], key);
  }
  assert.equal(plots.scatter.rules, want.kept);
}

test('the plots count what atlas.csv counts; the scatter names and chooses a rule', async () => {
  const atlas = makeAtlas();
  const server = await h.serve([path.dirname(atlas.atlas)]);
  const browser = await h.launch();
  try {
    const { page, errors } = await openAtlas(browser, `${bases(server, atlas.atlas)[0]}index.html`);
    await checkPlots(page, atlas.rows);
    // The plots follow the filters.
    await page.uncheck('#class-dies');
    await page.fill('#pmin', '2');
    await checkPlots(page, atlas.rows, (r) => r[2] !== 'dies' && Number(r[4]) >= 2);
    await page.fill('#pmin', '');
    await page.check('#class-dies');

    // The scatter's columns are the data's, with the number of 1 digits.
    const choices = await page.locator('#scatterX option').evaluateAll((o) => o.map((x) => x.value));
    assert.deepEqual(choices, ['transient', 'period', 'run', 'finalLive', 'meanLive', 'sdLive', 'symmetry', 'dx', 'dy',
      'agreement', 'ones']);
    await page.selectOption('#scatterX', 'ones');
    await page.selectOption('#scatterY', 'period');
    await page.check('#scatterLogY');
    assert.deepEqual(await page.evaluate(() => window.zelcaAtlas.plots.scatter),
      { x: 'ones', y: 'period', logX: false, logY: true, rules: atlas.rows.length });
    // Hover names the rule at a point (one with the same numbers when
    // several share the point); a click chooses it.
    await page.selectOption('#scatterX', 'meanLive');
    await page.selectOption('#scatterY', 'sdLive');
    await page.uncheck('#scatterLogY');
    const at = await page.evaluate(() => window.zelcaAtlas.scatterPoint(31718));
    await page.mouse.move(at.x, at.y);
    const readout = await page.locator('#scatterReadout').textContent();
    const named = /^rule (\d+) \((\w+)\): mean live share ([\d.]+), sd of the live share \(last half\) ([\d.]+)$/.exec(readout);
    assert.ok(named, readout);
    const row = atlas.rows.find((x) => x[0] === named[1]);
    assert.deepEqual([named[2], named[3], named[4]], [row[2], row[7], row[8]]);
    const mine = atlas.rows.find((x) => x[0] === '31718');
    assert.ok(Math.abs(Number(row[7]) - Number(mine[7])) < 0.01 && Math.abs(Number(row[8]) - Number(mine[8])) < 0.01);
    await page.mouse.click(at.x, at.y);
    assert.match(await page.locator('#details').textContent(), new RegExp(`^rule {7}${named[1]}\n`));
    assert.equal(await page.evaluate(() => location.hash), `#rule=${named[1]}`);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(atlas.dir, { recursive: true, force: true });
  }
});

test('the map: axes that say the row and the column, zoom 2 to 8 with the chosen rule marked, #rule=N both ways', async () => {
  const atlas = makeAtlas();
  const server = await h.serve([path.dirname(atlas.atlas)]);
  const browser = await h.launch();
  try {
    for (const base of bases(server, atlas.atlas)) {
      const { page, errors } = await openAtlas(browser, `${base}index.html#rule=31718`);
      assert.match(await page.locator('#mapCaption').textContent(), /rule = 256 × row \+ column/);
      // The address chose the rule.
      assert.match(await page.locator('#details').textContent(), /^rule {7}31718\n/);
      for (let z = 2; z <= 8; ++z) {
        await page.selectOption('#zoom', String(z));
        const width = await page.evaluate(() => document.getElementById('map').getBoundingClientRect().width);
        assert.equal(width, 256 * z);
        // The chosen rule stays in the view, marked.
        assert.notEqual(await mapPoint(page, 31718), null, `zoom ${z}`);
        assert.equal(await page.evaluate(() => window.zelcaAtlas.marked), 31718);
        // Every tick of the axes names the column and the row of the rule
        // under it.
        const { axes, view } = await page.evaluate(() => ({ axes: window.zelcaAtlas.axes,
          view: document.getElementById('mapView').getBoundingClientRect().toJSON() }));
        assert.ok(axes.columns.length >= 4 && axes.rows.length >= 4, `zoom ${z}`);
        if (z === 8) {
          assert.ok(axes.columns.some((t) => Math.abs(t.value - 230) <= 32), JSON.stringify(axes.columns));
          assert.ok(axes.rows.some((t) => Math.abs(t.value - 123) <= 32), JSON.stringify(axes.rows));
        }
        const row = axes.rows[1], col = axes.columns[1];
        const top = await page.evaluate(() => document.getElementById('mapTop').getBoundingClientRect().left);
        const left = await page.evaluate(() => document.getElementById('mapLeft').getBoundingClientRect().top);
        await page.mouse.move(top + col.at, left + row.at);
        const hover = await page.locator('#hover').textContent();
        const rule = Number((/^rule +(\d+)/.exec(hover) || [])[1]);
        assert.deepEqual([rule % 256, Math.floor(rule / 256)], [col.value, row.value], `zoom ${z}: ${hover}`);
        assert.ok(top + col.at > view.left && left + row.at > view.top);
      }
      // The cross around the chosen rule on the map.
      const cross = await page.evaluate(() => {
        const d = document.getElementById('map').getContext('2d').getImageData(0, 0, 256, 256).data;
        const white = (x, y) => d[(y * 256 + x) * 4] === 255 && d[(y * 256 + x) * 4 + 1] === 255 && d[(y * 256 + x) * 4 + 2] === 255;
        const x = 31718 % 256, y = Math.floor(31718 / 256);
        return [white(x + 2, y), white(x - 4, y), white(x, y + 3), white(x, y - 2)];
      });
      assert.deepEqual(cross, [true, true, true, true]);

      // Choosing sets the address, without a new entry in the history.
      const length = await page.evaluate(() => history.length);
      await page.selectOption('#zoom', '2');
      await pointAt(page, 7, true);
      assert.equal(await page.evaluate(() => location.hash), '#rule=7');
      await page.fill('#search', '258');
      await page.press('#search', 'Enter');
      assert.equal(await page.evaluate(() => location.hash), '#rule=258');
      assert.equal(await page.evaluate(() => history.length), length);
      // A new address chooses its rule, and the map scrolls to it.
      await page.selectOption('#zoom', '8');
      await page.evaluate(() => { location.hash = '#rule=31718'; });
      await page.waitForFunction(() => /^rule {7}31718\n/.test(document.getElementById('details').textContent));
      assert.notEqual(await mapPoint(page, 31718), null);
      await page.evaluate(() => { location.hash = '#rule=5'; });
      await page.waitForFunction(() => /^rule {7}5\n/.test(document.getElementById('details').textContent));
      assert.notEqual(await mapPoint(page, 5), null);
      assert.equal(await mapPoint(page, 31718), null);
      assert.deepEqual(errors, []);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(atlas.dir, { recursive: true, force: true });
  }
});

test('the whole rule space: plots and export equal atlas.csv, and the time from load to drawn', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelca-atlas-all-'));
  run(atlasExe, ['-q', '-g', '300', '--explorer-files', h.site, '-o', path.join(dir, 'atlas'), '24', '24']);
  const atlas = readCsv(path.join(dir, 'atlas'));
  assert.equal(atlas.rows.length, 65536);
  const server = await h.serve([dir]);
  const browser = await h.launch();
  try {
    const { page, errors } = await openAtlas(browser, `${server.url}atlas/index.html`);
    const drawn = await page.evaluate(() => window.zelcaAtlas.drawnAt);
    t.diagnostic(`65536 rules: drawn ${drawn.toFixed(0)} ms after the navigation began`);
    await checkPlots(page, atlas.rows);
    assert.equal(await exported(page), atlas.rowsText);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('data with columns and classes the page does not name: details, scatter, agreement filter, export', async () => {
  const atlas = makeAtlas();
  const data = path.join(atlas.atlas, 'atlas-data.js');
  const n = atlas.rows.length;
  // A seventh class on every seventh rule, agreement shares (millionths) in
  // place of the one seed's, and a signed column, in the data and in its
  // CSV columns, as a later atlas may write them.
  const agreement = atlas.rows.map((_, i) => [1000000, 600000, 400000, 800000][i % 4]);
  const spin = atlas.rows.map((_, i) => (i % 5) - 2);
  const cls = (s) => [...s].map((c, i) => (i % 7 === 3 ? '6' : c)).join('');
  let text = fs.readFileSync(data, 'utf8');
  text = text.replace(/"classNames": \[([^\]]*)\]/, '"classNames": [$1,"wandering"]')
    .replace(/"classColours": \[(.*)\],\n/, '"classColours": [$1,[[60,20,60],[230,80,230]]],\n')
    .replace(/"cls": "([0-9]*)"/, (_, s) => `"cls": "${cls(s)}"`)
    .replace(/"columns": \[/, '"columns": [{"key": "spin", "label": "spin", "decimals": 0},')
    .replace(/"csv": \[(.*)\],\n/, '"csv": [$1,["spin","spin"]],\n')
    .replace(/"agreement": \[[0-9,]*\]/, `"agreement": ${JSON.stringify(agreement)}`)
    .replace(/\n};\n$/, `,\n"spin": ${JSON.stringify(spin)}\n};\n`);
  fs.writeFileSync(data, text);
  const server = await h.serve([path.dirname(atlas.atlas)]);
  const browser = await h.launch();
  try {
    const { page, errors } = await openAtlas(browser, `${bases(server, atlas.atlas)[0]}index.html#rule=31718`);
    assert.equal(await page.locator('#problem').isVisible(), false);
    assert.match(await page.locator('#legend').textContent(), /wandering \(\d+\)/);
    const i = atlas.rows.findIndex((r) => r[0] === '31718');
    const details = await page.locator('#details').textContent();
    assert.match(details, new RegExp(`\nagreement  ${(agreement[i] / 1e6).toFixed(6)}`));
    assert.match(details, new RegExp(`\nspin {7}${spin[i]}`));
    const choices = await page.locator('#scatterY option').evaluateAll((o) => o.map((x) => x.textContent));
    assert.ok(choices.includes('agreement (share of the seeds)') && choices.includes('spin'), choices.join());
    await page.selectOption('#scatterY', 'spin');
    assert.equal(await page.evaluate(() => window.zelcaAtlas.plots.scatter.y), 'spin');
    // At least 0.7 agreement: the rules with 1 and 0.8.
    assert.equal(await page.locator('#aminLabel').isVisible(), true);
    await page.fill('#amin', '0.7');
    const keep = atlas.rows.map((_, k) => agreement[k] >= 700000);
    assert.equal(await shownText(page), `${keep.filter(Boolean).length} of ${n} rules shown`);
    // The export: the new column after atlas.csv's, the new class by name.
    const csv = (await exported(page)).trim().split('\n');
    assert.equal(csv[0], `${atlas.header},spin`);
    const want = atlas.lines.map((l, k) => {
      const f = l.split(',');
      if (k % 7 === 3) f[2] = 'wandering';
      f[13] = (agreement[k] / 1e6).toFixed(6);
      return [...f, String(spin[k])].join(',');
    }).filter((_, k) => keep[k]);
    assert.deepEqual(csv.slice(1), want);
    // A class the page did not know is filtered by name like the others.
    await page.fill('#amin', '');
    await page.uncheck('#class-wandering');
    assert.equal(await shownText(page), `${n - atlas.rows.filter((_, k) => k % 7 === 3).length} of ${n} rules shown`);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(atlas.dir, { recursive: true, force: true });
  }
});

test('the atlas page of a pattern start: its explorer link carries the pattern itself', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelca-atlas-pattern-'));
  const pattern = path.join(dir, 'p.rle');
  fs.writeFileSync(pattern, 'x = 9, y = 9\n2$3b3o$3bo$4bo!\n');
  run(atlasExe, ['-q', '-r', '31718', '-g', '60', '-s', pattern, '--explorer-files', h.site,
    '-o', path.join(dir, 'atlas'), '12', '14']);
  const row = readCsv(path.join(dir, 'atlas')).rows[0];
  const gens = Number(row[5]);
  const server = await h.serve([dir]);
  const browser = await h.launch();
  try {
    const { page, errors } = await openAtlas(browser, `${server.url}atlas/index.html#rule=31718`);
    const href = await page.locator('#open').getAttribute('href');
    assert.equal(new URL(href, 'http://x/').searchParams.get('start'), 'pattern');
    await page.click('#open');
    await page.waitForFunction((g) => window.zelcaExplorer && window.zelcaExplorer.ready &&
      window.zelcaExplorer.generation() === g, gens, { timeout: 30000 });
    const want = run(h.batchExe(), ['12', '14', '-r', '31718', '-s', pattern, '-g', String(gens)]).stdout;
    assert.equal(await page.evaluate(() => window.zelcaExplorer.rle()), want);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('an atlas linked to the explorer one level up (--explorer) previews and opens it there', async () => {
  const atlas = makeAtlas(['--explorer', '../explorer.html']);
  assert.equal(atlas.stderr, '');
  assert.equal(fs.existsSync(path.join(atlas.atlas, 'explorer.html')), false);
  const up = path.dirname(atlas.atlas);
  for (const f of ['zelca-explorer.js', 'explorer.html', 'explorer-page.js']) {
    fs.copyFileSync(path.join(h.site, f), path.join(up, f));
  }
  const server = await h.serve([up]);
  const browser = await h.launch();
  try {
    const { page, errors } = await openAtlas(browser, `${bases(server, atlas.atlas)[0]}index.html#rule=31718`);
    const r = atlas.rows.find((x) => x[0] === '31718');
    assert.match(await page.locator('#open').getAttribute('href'), /^\.\.\/explorer\.html\?/);
    await page.waitForFunction((g) => document.getElementById('preview').dataset.generation === g, r[5],
      { timeout: 30000 });
    await page.click('#open');
    await page.waitForFunction((g) => window.zelcaExplorer && window.zelcaExplorer.ready &&
      window.zelcaExplorer.generation() === g, Number(r[5]), { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.zelcaExplorer.rle()), batchRle(31718, Number(r[5])));
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(atlas.dir, { recursive: true, force: true });
  }
});

test('a missing or damaged atlas-data.js is said on the page, and an address that is no page is never used', async () => {
  const atlas = makeAtlas();
  const data = path.join(atlas.atlas, 'atlas-data.js');
  const good = fs.readFileSync(data, 'utf8');
  const server = await h.serve([path.dirname(atlas.atlas)]);
  const url = `${bases(server, atlas.atlas)[0]}index.html#rule=31718`;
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
      await page.goto(url);
      return { page, errors, dialogs };
    };
    const damaged = [
      ['missing', null],
      ['truncated', good.slice(0, Math.floor(good.length / 2))],
      ['a class too few', good.replace(/"cls": "./, '"cls": "')],
      ['a class without a name', good.replace(/"cls": "./, '"cls": "7')],
      ['a rule out of order', good.replace(/"rule": \[0,1,/, '"rule": [1,0,')],
      ['a live share that is text', good.replace(/"meanLive": \[/, '"meanLive": ["x",')],
      ['no size', good.replace(/"rows": \d+/, '"rows": "many"')],
      ['a listed column that is not there', good.replace(/"columns": \[/, '"columns": [{"key": "gone", "label": "g", "decimals": 0},')],
      ['a needed column not listed', good.replace(/\{"key": "period"[^}]*\},/, '')],
      ['a CSV column of no values', good.replace(/"csv": \[/, '"csv": [["gone","gone"],')],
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
    fs.rmSync(atlas.dir, { recursive: true, force: true });
  }
});
