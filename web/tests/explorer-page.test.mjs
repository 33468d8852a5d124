// The explorer page in headless Chromium: its universes against zelca-batch's
// for the same size, rule, start and seed (set with the controls and from a
// link), the digit toggles, drawing, pattern files in and out, the
// reproducing link, the keys, zoom about the pointer, and the layout at
// 1366 by 768.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import * as h from './harness.mjs';

let server;
let browser;
let tmp;

before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'zelca-explorer-'));
  server = await h.serve([h.site]);
  browser = await h.launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  fs.rmSync(tmp, { recursive: true, force: true });
});

function batch(args) {
  const r = spawnSync(h.batchExe(), args, { encoding: 'utf8', timeout: 60000 });
  if (r.error) throw r.error;
  assert.equal(r.status, 0, `zelca-batch ${args.join(' ')}: ${r.stderr}`);
  return r.stdout;
}

const testSeed = Number(process.env.ZELCA_TEST_SEED || Date.now() % 100000);
let rndState = testSeed;
function rnd(n) {
  rndState = (rndState * 1103515245 + 12345) % 2147483648;
  return rndState % n;
}

async function open(query = '', viewport = { width: 1366, height: 768 }) {
  const page = await browser.newPage({ viewport, acceptDownloads: true });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
  await page.goto(server.url + 'explorer.html' + (query ? '?' + query : ''));
  await page.waitForFunction(() => window.zelcaExplorer && window.zelcaExplorer.ready);
  return { page, errors };
}

const rle = (page) => page.evaluate(() => window.zelcaExplorer.rle());
const gen = (page) => page.evaluate(() => window.zelcaExplorer.generation());

// The page's centre of cell (v, h).
async function cellPoint(page, v, hh) {
  return page.evaluate(([a, b]) => window.zelcaExplorer.viewToPage(a, b), [v, hh]);
}

// The controls for a start as zelca-batch -s names it.
async function chooseStart(page, start, seed) {
  if (start.startsWith('p=')) {
    await page.selectOption('#start', 'p');
    await page.selectOption('#prob', start);
  } else if (start.startsWith('density=')) {
    await page.selectOption('#start', 'density');
    await page.fill('#density', start.slice(8));
    await page.press('#density', 'Enter');
  } else {
    await page.selectOption('#start', start);
  }
  if (['random1', 'random'].includes(start) || start.includes('=')) {
    await page.fill('#seed', String(seed));
    await page.press('#seed', 'Enter');
  }
}

test('rules typed and stepped with the controls give zelca-batch\'s universes', async () => {
  const { page, errors } = await open();
  const starts = ['mid', 'random1', 'all', 'random', 'p=0.03', 'p=0.85', 'density=0.3', 'alt'];
  for (let i = 0; i < starts.length; ++i) {
    const rows = [1, 2, 16, 17, 158][rnd(5)];
    const cols = [3, 15, 33, 100, 158][rnd(5)];
    const rule = i === 0 ? 31718 : rnd(65536);
    const start = starts[i];
    const seed = rnd(4294967296);
    const steps = 1 + rnd(4);
    const what = `seed ${testSeed}: ${rows}x${cols} -r ${rule} -s ${start} --seed ${seed} -g ${steps + 30}`;
    await page.fill('#rows', String(rows));
    await page.press('#rows', 'Enter');
    await page.fill('#cols', String(cols));
    await page.press('#cols', 'Enter');
    await chooseStart(page, start, seed);
    await page.fill('#rule', String(rule));
    for (let k = 0; k < steps; ++k) await page.click('#step');
    // And 30 more played at 1000 a second, then paused.
    await page.selectOption('#speed', '1000');
    await page.click('#play');
    await page.waitForFunction((n) => window.zelcaExplorer.generation() >= n, steps + 1);
    await page.click('#play');
    const g = await gen(page);
    const want = batch([String(rows), String(cols), '-r', String(rule), '-s', start, '--seed', String(seed),
      '-g', String(g)]);
    assert.equal(await rle(page), want, what);
    await page.waitForFunction((n) => document.getElementById('generation').textContent === String(n), g);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('a link gives zelca-batch\'s universe at its generation, and the page\'s own link reproduces the view', async () => {
  const starts = ['random', 'p=0.40', 'density=0.0625', 'random1', 'all'];
  for (let i = 0; i < starts.length; ++i) {
    const rows = 1 + rnd(158);
    const cols = 1 + rnd(158);
    const rule = rnd(65536);
    const seed = rnd(4294967296);
    const g = [0, 1, 99, 5000, 25000][i];
    const zoom = ['fit', '1', '7', '16', 'fit'][i];
    const q = `vert=${rows}&horiz=${cols}&rule=${rule}&seed=${seed}&start=${start(i)}&gen=${g}&zoom=${zoom}`;
    function start(k) { return encodeURIComponent(starts[k]); }
    const what = `seed ${testSeed}: ${q}`;
    const { page, errors } = await open(q);
    await page.waitForFunction((n) => window.zelcaExplorer.generation() === n && !window.zelcaExplorer.state.playing, g);
    const want = batch([String(rows), String(cols), '-r', String(rule), '-s', starts[i], '--seed', String(seed),
      '-g', String(g)]);
    assert.equal(await rle(page), want, what);
    assert.equal(await page.inputValue('#zoom'), zoom, what);
    const link = await page.getAttribute('#link', 'href');
    const back = new URL(link).searchParams;
    for (const [k, v] of new URLSearchParams(q)) assert.equal(back.get(k), v, `${what}: ${k} in ${link}`);
    assert.deepEqual(errors, [], what);
    await page.close();
  }
});

test('the plot\'s live counts are zelca-batch\'s trace, and the plot is drawn', async () => {
  const rule = rnd(65536);
  const { page, errors } = await open(`vert=60&horiz=70&rule=${rule}&start=p%3D0.20&seed=9&gen=700`);
  await page.waitForFunction(() => window.zelcaExplorer.generation() === 700);
  const trace = path.join(tmp, 'trace.csv');
  batch(['60', '70', '-r', String(rule), '-s', 'p=0.20', '--seed', '9', '-g', '700', '--trace', trace, '-o', '-']);
  const want = fs.readFileSync(trace, 'utf8').trim().split('\n').slice(1).map((l) => Number(l.split(',')[1]));
  assert.deepEqual(await page.evaluate(() => window.zelcaExplorer.history()), want, `seed ${testSeed}: rule ${rule}`);
  // Something of the line's colour is on the plot.
  const lit = await page.evaluate(() => {
    const c = document.getElementById('plot');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i + 1] > 150 && d[i] < 160) ++n;
    return n;
  });
  assert.ok(lit > 100, `${lit} pixels of the plot's line`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the digit toggles and W-/W+ change the rule number, and the symmetry class follows', async () => {
  const { page, errors } = await open('rule=31718');
  // 31718 is 0111101111100110: code 0's digit is the most significant.
  const pressed = await page.$$eval('#digits button', (bs) => bs.map((b) => b.getAttribute('aria-pressed')));
  assert.deepEqual(pressed.map((p) => (p === 'true' ? '1' : '0')).join(''), (31718).toString(2).padStart(16, '0'));
  await page.click('#digits button[data-code="0"]');
  assert.equal(await page.inputValue('#rule'), String(31718 + 32768));
  await page.click('#digits button[data-code="15"]');
  assert.equal(await page.inputValue('#rule'), String(31718 + 32768 + 1));
  await page.click('#digits button[data-code="0"]');
  await page.click('#wminus');
  assert.equal(await page.inputValue('#rule'), '31718');
  await page.click('#wplus');
  assert.equal(await page.inputValue('#rule'), '31719');
  // The images: rule 0 is left as it is by every rotation and reflection;
  // rule 2 (live for code 14 alone: every neighbour but the one above) has
  // four, one for each side; the class is the smallest, a click on one goes
  // to that rule.
  await page.fill('#rule', '0');
  assert.match(await page.textContent('#symmetry'), /^Class 0 \(this rule\); 1 image: 0 $/);
  await page.fill('#rule', '2');
  const images = await page.$$eval('#symmetry button', (bs) => bs.map((b) => Number(b.textContent)));
  assert.deepEqual(images.slice().sort((a, b) => a - b), [2, 4, 16, 256]);
  assert.match(await page.textContent('#symmetry'), /^Class 2 \(this rule\); 4 images: /);
  await page.click(`#symmetry button:text-is("${images[images.length - 1]}")`);
  assert.equal(await page.inputValue('#rule'), String(images[images.length - 1]));
  // From the keyboard: Tab from W+ past the symmetry images to code 0's
  // digit, Enter flips it, Tab and Space flip code 1's.
  await page.fill('#rule', '0');
  await page.focus('#wplus');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.code), '0');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  await page.keyboard.press(' ');
  assert.equal(await page.inputValue('#rule'), String(32768 + 16384));
  await page.fill('#rule', '0');
  assert.equal(await page.isDisabled('#wminus'), true);
  await page.fill('#rule', '65535');
  assert.equal(await page.isDisabled('#wplus'), true);
  // Out of range: said, and the rule stays.
  await page.fill('#rule', '65536');
  assert.match(await page.textContent('#status'), /0 to 65535/);
  assert.equal(await page.evaluate(() => window.zelcaExplorer.module._zx_rule()), 65535);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a fast stroke paints every cell it crosses, the right button erases, and the drawing evolves as zelca-batch\'s', async () => {
  const { page, errors } = await open('vert=40&horiz=60&rule=31718&start=mid&zoom=8');
  // A click or a stroke beside the universe leaves the start as it is.
  await page.keyboard.press('.');
  const box = await page.locator('#view').boundingBox();
  await page.mouse.move(box.x + 3, box.y + 3);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width - 3, box.y + 5);
  await page.mouse.up();
  assert.equal(await gen(page), 1);
  assert.equal(await page.inputValue('#start'), 'mid');
  await page.click('#clear');
  // One jump of the pointer from (5, 3) to (30, 50): a line, no gaps.
  const [x0, y0] = await cellPoint(page, 5, 3);
  const [x1, y1] = await cellPoint(page, 30, 50);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  await page.mouse.move(x1, y1, { steps: 1 });
  await page.mouse.up();
  const cells = await page.evaluate(() => {
    const m = window.zelcaExplorer.module;
    const c = new Int8Array(m.HEAP8.buffer, m._zx_cells(), m._zx_stride() * 40);
    const s = m._zx_stride();
    const out = [];
    for (let v = 0; v < 40; ++v) for (let h = 0; h < 60; ++h) if (c[v * s + h]) out.push([v, h]);
    return out;
  });
  assert.ok(cells.length >= 48, `${cells.length} cells painted`);
  for (let i = 1; i < cells.length; ++i) {
    const [a, b] = [cells[i - 1], cells[i]];
    assert.ok(Math.abs(a[0] - b[0]) <= 1 && b[1] - a[1] === 1, `a gap between ${a} and ${b}`);
  }
  assert.deepEqual(cells[0], [5, 3]);
  assert.deepEqual(cells[cells.length - 1], [30, 50]);
  // The right button erases the first ten.
  for (let k = 0; k < 10; ++k) {
    const [x, y] = await cellPoint(page, cells[k][0], cells[k][1]);
    await page.mouse.move(x, y);
    if (k === 0) await page.mouse.down({ button: 'right' });
  }
  await page.mouse.up({ button: 'right' });
  assert.equal(await page.evaluate(() => window.zelcaExplorer.module._zx_population()), cells.length - 10);
  assert.equal(await page.inputValue('#start'), 'draw');
  // Stepped, the drawing is what zelca-batch computes from it.
  const drawn = await page.evaluate(() => window.zelcaExplorer.startRle());
  const file = path.join(tmp, 'drawn.rle');
  fs.writeFileSync(file, drawn);
  await page.keyboard.press('.');
  await page.keyboard.press('ArrowRight');
  assert.equal(await rle(page), batch(['40', '60', '-r', '31718', '-s', file, '-g', '2']));
  // Drawing at generation 2 makes it generation 0.
  const [px, py] = await cellPoint(page, 20, 20);
  await page.mouse.click(px, py);
  assert.equal(await gen(page), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('an RLE file opened with the picker or dropped comes back from "Save RLE" as zelca-batch writes it', async () => {
  const { page, errors } = await open();
  const file = path.join(tmp, 'glider.rle');
  fs.writeFileSync(file, '#C a pattern\nx = 12, y = 9, rule = W4N12345\n$2bo$3bo$b3o5bo$9b2o!\n');
  await page.setInputFiles('#open', file);
  await page.waitForFunction(() => document.getElementById('rows').value === '9');
  assert.equal(await page.inputValue('#cols'), '12');
  assert.equal(await page.inputValue('#rule'), '12345');
  assert.match(await page.textContent('#status'), /glider\.rle: opened/);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-rle')]);
  assert.equal(download.suggestedFilename(), 'zelca-12345-gen0.rle');
  const saved = fs.readFileSync(await download.path(), 'utf8');
  assert.equal(saved, batch(['9', '12', '-r', '12345', '-s', file]));
  // Saved after three steps: zelca-batch's generation 3.
  for (let k = 0; k < 3; ++k) await page.click('#step');
  const [d3] = await Promise.all([page.waitForEvent('download'), page.click('#save-rle')]);
  assert.equal(fs.readFileSync(await d3.path(), 'utf8'), batch(['9', '12', '-r', '12345', '-s', file, '-g', '3']));
  // The saved file opened again is the same universe.
  const again = path.join(tmp, 'again.rle');
  fs.copyFileSync(await d3.path(), again);
  await page.setInputFiles('#open', again);
  await page.waitForFunction(() => /again\.rle: opened/.test(document.getElementById('status').textContent));
  assert.equal(await rle(page), fs.readFileSync(again, 'utf8'));

  // Dropped on the universe (at its own size: a smaller pattern would be
  // placed at the centre of the universe).
  await page.check('#own-size');
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(['x = 5, y = 4\n$bo$2bo!\n'], 'dropped.rle', { type: 'text/plain' }));
    document.getElementById('view').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => document.getElementById('rows').value === '4');
  const dropped = path.join(tmp, 'dropped.rle');
  fs.writeFileSync(dropped, 'x = 5, y = 4\n$bo$2bo!\n');
  assert.equal(await rle(page), batch(['4', '5', '-r', '12345', '-s', dropped]));
  // A broken file: the reader's message, the universe kept.
  const bad = path.join(tmp, 'bad.rle');
  fs.writeFileSync(bad, 'x = 3, y = 3\nbo$\n2ox!\n');
  await page.setInputFiles('#open', bad);
  await page.waitForFunction(() => /bad\.rle: line 3, column 3/.test(document.getElementById('status').textContent));
  assert.equal(await page.inputValue('#rows'), '4');
  // The rule file that goes with it, as zelca-batch --golly-rule writes it.
  const [rule] = await Promise.all([page.waitForEvent('download'), page.click('#save-rule')]);
  assert.equal(rule.suggestedFilename(), 'Zelca-12345.rule');
  const ruleDir = fs.mkdtempSync(path.join(tmp, 'rules-'));
  batch(['4', '5', '-r', '12345', '--golly-rule', ruleDir]);
  assert.equal(fs.readFileSync(await rule.path(), 'utf8'), fs.readFileSync(path.join(ruleDir, 'Zelca-12345.rule'), 'utf8'));
  // The view as PNG.
  const [png] = await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
  const bytes = fs.readFileSync(await png.path());
  assert.deepEqual([...bytes.subarray(1, 4)], [0x50, 0x4e, 0x47]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a drawn start travels in the link', async () => {
  const { page, errors } = await open('vert=30&horiz=50&rule=4660&start=draw&zoom=9');
  for (const [v, hh] of [[3, 4], [10, 10], [10, 11], [29, 49], [0, 0]]) {
    const [x, y] = await cellPoint(page, v, hh);
    await page.mouse.click(x, y);
  }
  for (let k = 0; k < 7; ++k) await page.keyboard.press('.');
  const want = await rle(page);
  const link = await page.getAttribute('#link', 'href');
  await page.close();
  const { page: p2, errors: e2 } = await open(new URL(link).search.slice(1));
  assert.equal(await gen(p2), 7);
  assert.equal(await rle(p2), want);
  assert.equal(await p2.inputValue('#zoom'), '9');
  assert.deepEqual([...errors, ...e2], []);
  await p2.close();
});

test('keys: space plays and pauses, . and the right arrow step, r resets, + and - zoom', async () => {
  const { page, errors } = await open('vert=50&horiz=50&start=random&seed=3&rule=31718&zoom=4');
  await page.focus('#view');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.zelcaExplorer.generation() >= 5);
  await page.keyboard.press(' ');
  const g = await gen(page);
  await page.waitForTimeout(200);
  assert.equal(await gen(page), g);
  await page.keyboard.press('.');
  await page.keyboard.press('ArrowRight');
  assert.equal(await gen(page), g + 2);
  assert.equal(await rle(page), batch(['50', '50', '-s', 'random', '--seed', '3', '-g', String(g + 2)]));
  await page.keyboard.press('r');
  assert.equal(await gen(page), 0);
  await page.waitForFunction(() => document.getElementById('generation').textContent === '0');
  assert.equal(await rle(page), batch(['50', '50', '-s', 'random', '--seed', '3']));
  await page.keyboard.press('+');
  await page.keyboard.press('+');
  assert.equal(await page.inputValue('#zoom'), '6');
  await page.keyboard.press('-');
  assert.equal(await page.inputValue('#zoom'), '5');
  // Typing into a field does not run the keys.
  await page.focus('#seed');
  await page.keyboard.press('r');
  await page.keyboard.press('.');
  assert.equal(await gen(page), 0);
  // Space on a focused button presses that button.
  await page.focus('#step');
  await page.keyboard.press(' ');
  assert.equal(await gen(page), 1);
  assert.equal(await page.evaluate(() => window.zelcaExplorer.state.playing), false);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the wheel zooms about the pointer: the cell under it stays there', async () => {
  const { page, errors } = await open('vert=158&horiz=158&zoom=2');
  const box = await page.locator('#view').boundingBox();
  for (const [fx, fy, dy] of [[0.3, 0.4, -100], [0.7, 0.2, -100], [0.5, 0.9, 100], [0.12, 0.66, -100]]) {
    const x = Math.round(box.x + fx * box.width) + 0.5;
    const y = Math.round(box.y + fy * box.height) + 0.5;
    await page.mouse.move(x, y);
    const under = () => page.evaluate(([px, py]) => {
      const r = document.getElementById('view').getBoundingClientRect();
      return window.zelcaExplorer.cellAt(px - r.left, py - r.top);
    }, [x, y]);
    const before = await under();
    const z0 = await page.inputValue('#zoom');
    await page.mouse.wheel(0, dy);
    await page.waitForFunction((z) => document.getElementById('zoom').value !== z, z0);
    assert.deepEqual(await under(), before, `at ${fx}, ${fy}`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('the view is crisp at every zoom, the border drawn in its own colours, the grid only from 6 pixels', async () => {
  const { page, errors } = await open('vert=12&horiz=15&start=alt&zoom=1');
  // The screen as the user sees it, decoded by the browser: RGB of a pixel.
  const screen = async () => {
    const png = (await page.screenshot()).toString('base64');
    return page.evaluate(async (data) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + data;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { width: img.width, data: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
    }, png);
  };
  const rgb = (s, x, y) => { const i = (y * s.width + x) * 4; return s.data.slice(i, i + 3).join(','); };
  // Alternate columns live, from column 1; the border rows and columns in
  // their own colours.
  const want = (v, hh) => {
    const live = hh % 2 === 1;
    const border = v === 0 || v === 11 || hh === 0 || hh === 14;
    if (border) return live ? '255,176,64' : '40,56,80';
    return live ? '240,240,240' : '0,0,0';
  };
  for (const zoom of ['1', '3', '5', '16']) {
    await page.selectOption('#zoom', zoom);
    const z = Number(zoom);
    const s = await screen();
    const bad = [];
    for (let v = 0; v < 12; ++v) {
      for (let hh = 0; hh < 15; ++hh) {
        const [cx, cy] = (await cellPoint(page, v, hh)).map((p) => Math.floor(p - z / 2 + 0.01));
        // Every pixel of the cell (with the grid: all but its first row and column).
        for (let dy = 0; dy < z; ++dy) {
          for (let dx = 0; dx < z; ++dx) {
            const got = rgb(s, cx + dx, cy + dy);
            if (z < 6 && got !== want(v, hh)) bad.push(`zoom ${z} cell ${v},${hh} pixel ${dx},${dy}: ${got}`);
            if (z >= 6 && dx > 0 && dy > 0 && got !== want(v, hh)) bad.push(`zoom ${z} cell ${v},${hh}: ${got}`);
          }
        }
        // At 16 the grid line crosses the cell's first row.
        if (z === 16 && rgb(s, cx + 8, cy) === want(v, hh)) bad.push(`no grid line above cell ${v},${hh}`);
      }
    }
    assert.deepEqual(bad.slice(0, 5), [], `${bad.length} pixels wrong`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

// Every control on the screen, not covered, named; the page without scrolling.
async function checkLayout(viewport) {
  const { page, errors } = await open('vert=158&horiz=158&start=density%3D0.2&seed=4', viewport);
  await page.screenshot({ path: path.join(tmp, `explorer-${viewport.width}x${viewport.height}.png`) });
  const hidden = await page.evaluate(() => {
    const out = [];
    const all = document.querySelectorAll('button, select, input:not([type=file]), a, #universe, #plot');
    for (const e of all) {
      if (e.closest('.hidden')) continue;
      const r = e.getBoundingClientRect();
      const cx = r.left + r.width / 2, cy = r.top + r.height / 2;
      const onScreen = r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 &&
        r.right <= window.innerWidth && r.bottom <= window.innerHeight;
      const top = document.elementFromPoint(cx, cy);
      if (!onScreen || !(top === e || e.contains(top) || (e.id === 'universe' && top === e))) {
        out.push(`${e.tagName}#${e.id || e.textContent.trim().slice(0, 20)}`);
      }
    }
    // Every control has a name for a screen reader.
    for (const e of document.querySelectorAll('button, select, input')) {
      const named = e.getAttribute('aria-label') || (e.labels && e.labels.length) || e.textContent.trim();
      if (!named) out.push(`unnamed ${e.tagName}#${e.id}`);
    }
    const panel = document.getElementById('panel');
    if (panel.scrollHeight > panel.clientHeight) out.push(`the panel scrolls: ${panel.scrollHeight} > ${panel.clientHeight}`);
    if (document.documentElement.scrollHeight > window.innerHeight) out.push('the page scrolls');
    return out;
  });
  assert.deepEqual(hidden, [], `${viewport.width} by ${viewport.height}`);
  assert.deepEqual(errors, []);
  await page.close();
}

test('at 1366 by 768 every control is on the screen and unhidden', async () => {
  await checkLayout({ width: 1366, height: 768 });
});

test('at 1920 by 1080 every control is on the screen and unhidden', async () => {
  await checkLayout({ width: 1920, height: 1080 });
});

test('the page works opened from file://', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(path.join(h.site, 'explorer.html')).href + '?vert=20&horiz=20&gen=3');
  await page.waitForFunction(() => window.zelcaExplorer && window.zelcaExplorer.ready);
  assert.equal(await rle(page), batch(['20', '20', '-g', '3']));
  assert.deepEqual(errors, []);
  await page.close();
});

// --- The page's research features -------------------------------------------

// A picture file (PNG, GIF) decoded by the browser: its size and RGBA.
async function decodePicture(page, bytes) {
  return page.evaluate(async (b64) => {
    const bin = atob(b64);
    const u8 = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; ++i) u8[i] = bin.charCodeAt(i);
    const bmp = await createImageBitmap(new Blob([u8]));
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    return { width: bmp.width, height: bmp.height, data: Array.from(g.getImageData(0, 0, bmp.width, bmp.height).data) };
  }, Buffer.from(bytes).toString('base64'));
}

// The generation shown: rows of 0 and 1.
async function cellsOf(page) {
  return page.evaluate(() => {
    const m = window.zelcaExplorer.module;
    const R = m._zx_rows(), C = m._zx_cols();
    const s = m._zx_stride();
    const c = new Int8Array(m.HEAP8.buffer, m._zx_cells(), s * R);
    const out = [];
    for (let v = 0; v < R; ++v) out.push(Array.from(c.subarray(v * s, v * s + C)));
    return out;
  });
}

// The colour the page gives a cell (its border in its own colours).
function cellColour(cells, v, hh) {
  const R = cells.length, C = cells[0].length;
  const live = cells[v][hh] !== 0;
  const border = v === 0 || v === R - 1 || hh === 0 || hh === C - 1;
  if (border) return live ? '255,176,64' : '40,56,80';
  return live ? '240,240,240' : '0,0,0';
}

// Pixels of a decoded picture at z pixels a cell that are not the cells' colour.
function wrongPixels(pic, cells, z) {
  const bad = [];
  for (let y = 0; y < pic.height && bad.length < 5; ++y) {
    for (let x = 0; x < pic.width && bad.length < 5; ++x) {
      const i = (y * pic.width + x) * 4;
      const got = pic.data.slice(i, i + 3).join(',');
      const want = cellColour(cells, Math.floor(y / z), Math.floor(x / z));
      if (got !== want) bad.push(`pixel ${x},${y}: ${got}, not ${want}`);
    }
  }
  return bad;
}

async function downloadOf(page, click) {
  const [d] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: d.suggestedFilename(), bytes: fs.readFileSync(await d.path()) };
}

const statusText = (page) => page.textContent('#status');

test('an opened pattern goes to the centre of the universe, or grows it, or keeps its own size', async () => {
  const { page, errors } = await open('vert=32&horiz=40&rule=31718&start=random&seed=5');
  const glider = path.join(tmp, 'small.rle');
  fs.writeFileSync(glider, 'x = 3, y = 3\nbo$2bo$3o!\n');
  const live = async () => {
    const cells = await cellsOf(page);
    const out = [];
    cells.forEach((row, v) => row.forEach((c, hh) => { if (c) out.push([v, hh]); }));
    return out;
  };
  // 3 by 3 in 32 by 40: at rows 14 to 16, columns 18 to 20, the rest dead.
  await page.setInputFiles('#open', glider);
  await page.waitForFunction(() => /small\.rle: opened/.test(document.getElementById('status').textContent));
  assert.equal(await page.inputValue('#rows'), '32');
  assert.equal(await page.inputValue('#cols'), '40');
  assert.deepEqual(await live(), [[14, 19], [15, 20], [16, 18], [16, 19], [16, 20]]);
  assert.match(await statusText(page), /placed at the centre of the 32 by 40 cells/);
  assert.equal(await page.inputValue('#start'), 'draw');
  assert.equal(await page.inputValue('#rule'), '31718');
  // It evolves as zelca-batch evolves that universe.
  const centred = path.join(tmp, 'centred.rle');
  fs.writeFileSync(centred, await page.evaluate(() => window.zelcaExplorer.startRle()));
  for (let k = 0; k < 4; ++k) await page.click('#step');
  assert.equal(await rle(page), batch(['32', '40', '-s', centred, '-g', '4']));

  // Taller than the universe, narrower: it grows to 50 rows, the columns kept.
  const tall = path.join(tmp, 'tall.rle');
  fs.writeFileSync(tall, 'x = 2, y = 50\no$48$bo!\n');
  await page.setInputFiles('#open', tall);
  await page.waitForFunction(() => /tall\.rle: opened/.test(document.getElementById('status').textContent));
  assert.equal(await page.inputValue('#rows'), '50');
  assert.equal(await page.inputValue('#cols'), '40');
  assert.deepEqual(await live(), [[0, 19], [49, 20]]);
  assert.match(await statusText(page), /grew from 32 by 40 to 50 by 40 cells/);

  // Larger than the largest universe: refused, the limit named, nothing changed.
  const huge = path.join(tmp, 'huge.rle');
  fs.writeFileSync(huge, 'x = 9000, y = 9000\n200o!\n');
  await page.setInputFiles('#open', huge);
  await page.waitForFunction(() => /huge\.rle:/.test(document.getElementById('status').textContent));
  assert.match(await statusText(page),
    /9000 by 9000 cells, larger than the largest universe \(1 to 1048576 rows and columns, at most 67108864 cells\)/);
  assert.equal(await page.inputValue('#rows'), '50');

  // With "Open at the pattern's own size", as zelca-batch reads the file.
  await page.check('#own-size');
  await page.setInputFiles('#open', glider);
  await page.waitForFunction(() => document.getElementById('rows').value === '3');
  assert.equal(await rle(page), batch(['3', '3', '-s', glider]));
  assert.deepEqual(errors, []);
  await page.close();
});

test('Save PNG gives the whole universe at the chosen pixels a cell, without the grid, or the view', async () => {
  // A zoom at which only part of the universe is on the screen, with the grid.
  const { page, errors } = await open('vert=70&horiz=90&rule=31718&start=random&seed=11&gen=13&zoom=16');
  const cells = await cellsOf(page);
  for (const z of [1, 5]) {
    await page.selectOption('#png-scale', String(z));
    const png = await downloadOf(page, () => page.click('#save-png'));
    assert.equal(png.name, 'zelca-31718-gen13.png');
    const pic = await decodePicture(page, png.bytes);
    assert.deepEqual([pic.width, pic.height], [90 * z, 70 * z], `at ${z} pixels a cell`);
    assert.deepEqual(wrongPixels(pic, cells, z), [], `at ${z} pixels a cell`);
  }
  // The view as it is on the screen: the view's size.
  await page.selectOption('#png-scale', 'view');
  const shown = await downloadOf(page, () => page.click('#save-png'));
  const pic = await decodePicture(page, shown.bytes);
  const box = await page.locator('#view').boundingBox();
  assert.deepEqual([pic.width, pic.height], [Math.round(box.width), Math.round(box.height)]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('undo and redo of strokes and clears, with the keys and the buttons', async () => {
  const { page, errors } = await open('vert=30&horiz=40&rule=31718&start=draw&zoom=8');
  const stroke = async (from, to) => {
    const [x0, y0] = await cellPoint(page, ...from);
    const [x1, y1] = await cellPoint(page, ...to);
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x1, y1, { steps: 4 });
    await page.mouse.up();
  };
  const start = () => page.evaluate(() => window.zelcaExplorer.startRle());
  assert.equal(await page.isDisabled('#undo'), true);
  const empty = await start();
  await stroke([3, 3], [3, 20]);
  const one = await start();
  await stroke([5, 5], [20, 5]);
  const two = await start();
  await page.click('#clear');
  assert.equal(await start(), empty);
  await page.focus('#view');
  await page.keyboard.press('Control+z');
  assert.equal(await start(), two);
  await page.click('#undo');
  assert.equal(await start(), one);
  await page.keyboard.press('Control+z');
  assert.equal(await start(), empty);
  assert.equal(await page.isDisabled('#undo'), true);
  await page.keyboard.press('Control+y');
  assert.equal(await start(), one);
  await page.click('#redo');
  assert.equal(await start(), two);
  await page.keyboard.press('Control+Shift+z');
  assert.equal(await start(), empty);
  assert.equal(await page.isDisabled('#redo'), true);
  // A new stroke after an undo drops what could be done again.
  await page.click('#undo');
  await stroke([10, 30], [12, 30]);
  assert.equal(await page.isDisabled('#redo'), true);
  await page.close();

  // A stroke on a later generation of a random start, undone: that start
  // and that generation again.
  const { page: p2, errors: e2 } = await open('vert=30&horiz=40&rule=31718&start=random&seed=8&zoom=8&gen=6');
  const [x, y] = await cellPoint(p2, 10, 10);
  await p2.mouse.click(x, y);
  assert.equal(await gen(p2), 0);
  assert.equal(await p2.inputValue('#start'), 'draw');
  await p2.focus('#view');
  await p2.keyboard.press('Control+z');
  assert.equal(await gen(p2), 6);
  assert.equal(await p2.inputValue('#start'), 'random');
  assert.equal(await rle(p2), batch(['30', '40', '-s', 'random', '--seed', '8', '-g', '6']));
  await p2.keyboard.press('Control+y');
  assert.equal(await gen(p2), 0);
  assert.equal(await p2.inputValue('#start'), 'draw');
  assert.deepEqual([...errors, ...e2], []);
  await p2.close();
});

test('a drawn start travels packed in the link, a tenth of the plain form or less, and the plain form is still read', async (t) => {
  const { page, errors } = await open('vert=158&horiz=158&rule=31718&start=draw');
  // A few strokes across the universe.
  const strokes = [[[10, 10], [140, 150]], [[20, 130], [130, 25]], [[79, 5], [79, 152]], [[5, 60], [150, 66]],
    [[40, 40], [60, 100]]];
  for (const [a, b] of strokes) {
    const [x0, y0] = await cellPoint(page, ...a);
    const [x1, y1] = await cellPoint(page, ...b);
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x1, y1, { steps: 6 });
    await page.mouse.up();
  }
  for (let k = 0; k < 5; ++k) await page.keyboard.press('.');
  await page.waitForFunction(() => /[?&]cells=/.test(document.getElementById('link').href));
  const link = await page.getAttribute('#link', 'href');
  const want = await rle(page);
  const drawn = await page.evaluate(() => window.zelcaExplorer.startRle());
  // The plain form of the same link: the RLE body as it is.
  const q = new URL(link).searchParams;
  const body = drawn.split('\n').filter((l) => !l.startsWith('#')).slice(1).join('');
  const plain = new URL(link);
  plain.searchParams.delete('cells');
  plain.searchParams.set('rle', body);
  t.diagnostic(`link ${link.length} characters (cells ${q.get('cells').length}), plain form ${plain.href.length}`);
  assert.ok(link.length * 10 <= plain.href.length, `${link.length} characters against ${plain.href.length}`);
  await page.close();
  for (const url of [link, plain.href]) {
    const { page: p2, errors: e2 } = await open(new URL(url).search.slice(1));
    await p2.waitForFunction(() => window.zelcaExplorer.generation() === 5);
    assert.equal(await rle(p2), want);
    assert.equal(await p2.evaluate(() => window.zelcaExplorer.startRle()), drawn);
    assert.deepEqual(e2, []);
    await p2.close();
  }
  assert.deepEqual(errors, []);
});

test('a link beyond the limits is refused with the limit named, and a packed start that is not one is said', async () => {
  const { deflateRawSync } = await import('node:zlib');
  const b64 = (buf) => buf.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  const cases = [
    ['vert=2000000&horiz=20', /vert=2000000 \(1 to 1048576 rows and columns, at most 67108864 cells\)/],
    ['vert=9000&horiz=9000', /vert=9000&horiz=9000 \(1 to 1048576 rows and columns, at most 67108864 cells\)/],
    ['topology=klein', /topology=klein \(bounded or torus\)/],
    ['start=pattern&cells=%%%', /cells: cannot be unpacked/],
    [`start=pattern&cells=${b64(deflateRawSync(Buffer.alloc(5 << 20, 'b')))}`, /cells: cannot be unpacked \(more than 4194304 bytes/],
    [`start=pattern&cells=${b64(deflateRawSync(Buffer.from('xyz')))}`, /cells: cannot be unpacked \(not a start of this page\)/],
    // The RLE form (byte 0, then the body) and the chains form (byte 1, then
    // the first cell's distance and the steps).
    [`vert=5&horiz=5&start=pattern&cells=${b64(deflateRawSync(Buffer.from('\x0010o!')))}`, /cells: line 2, column 1: pattern larger than the plane of 5 columns by 5 rows/],
    [`vert=5&horiz=5&start=pattern&cells=${b64(deflateRawSync(Buffer.from([1, 24, 0, 8])))}`, /cells: a cell outside the universe/],
    [`vert=5&horiz=5&start=pattern&cells=${b64(deflateRawSync(Buffer.from([1, 3, 2, 2])))}`, /cells: a chain without its end/],
    // The bits form (byte 2, then 5 by 5 bits: four bytes) one byte short.
    [`vert=5&horiz=5&start=pattern&cells=${b64(deflateRawSync(Buffer.from([2, 255, 255, 255])))}`, /cells: not the bits of this size/],
    [`start=pattern&gen0=10&gen=3&cells=${b64(deflateRawSync(Buffer.from('\x003o!')))}`, /gen=3 \(the start is generation 10\)/],
  ];
  for (const [query, message] of cases) {
    const { page, errors } = await open(query);
    assert.match(await statusText(page), message, query);
    assert.deepEqual(errors, [], query);
    await page.close();
  }
});

test('a rule change goes on from the generation shown: reset comes back to it, the link carries it; or restarts', async () => {
  const { page, errors } = await open('vert=40&horiz=50&rule=31718&start=random&seed=7&gen=20');
  await page.fill('#rule', '12345');
  assert.equal(await gen(page), 20);
  assert.equal(await page.inputValue('#start'), 'draw');
  for (let k = 0; k < 10; ++k) await page.click('#step');
  const at20 = path.join(tmp, 'at20.rle');
  batch(['40', '50', '-r', '31718', '-s', 'random', '--seed', '7', '-g', '20', '-o', at20]);
  const want = batch(['40', '50', '-r', '12345', '-s', at20, '-g', '10']);
  assert.equal(await gen(page), 30);
  assert.equal(await rle(page), want);
  // The plot goes on over the change: 31 generations, 0 to 30.
  assert.equal((await page.evaluate(() => window.zelcaExplorer.history())).length, 31);
  // The link: the start at 20 under the new rule, then generation 30.
  await page.waitForFunction(() => /[?&]cells=/.test(document.getElementById('link').href));
  const link = new URL(await page.getAttribute('#link', 'href'));
  assert.equal(link.searchParams.get('gen0'), '20');
  assert.equal(link.searchParams.get('gen'), '30');
  // Reset: back to generation 20.
  await page.click('#reset');
  assert.equal(await gen(page), 20);
  assert.equal(await rle(page), batch(['40', '50', '-r', '12345', '-s', at20]));
  const { page: p2, errors: e2 } = await open(link.search.slice(1));
  await p2.waitForFunction(() => window.zelcaExplorer.generation() === 30);
  assert.equal(await rle(p2), want);
  assert.equal(await p2.evaluate(() => window.zelcaExplorer.historyFirst()), 20);
  await p2.click('#reset');
  assert.equal(await gen(p2), 20);
  await p2.close();

  // A digit toggle likewise; at the start itself the start type is kept.
  await page.click('#digits button[data-code="3"]');
  assert.equal(await gen(page), 20);
  await page.selectOption('#start', 'random');
  await page.fill('#seed', '7');
  await page.press('#seed', 'Enter');
  await page.fill('#rule', '4660');
  assert.equal(await page.inputValue('#start'), 'random');
  await page.click('#step');
  assert.equal(await rle(page), batch(['40', '50', '-r', '4660', '-s', 'random', '--seed', '7', '-g', '1']));
  // "A new rule restarts from generation 0".
  await page.check('#rule-restarts');
  for (let k = 0; k < 3; ++k) await page.click('#step');
  await page.fill('#rule', '999');
  assert.equal(await gen(page), 0);
  assert.equal(await rle(page), batch(['40', '50', '-r', '999', '-s', 'random', '--seed', '7']));
  assert.deepEqual([...errors, ...e2], []);
  await page.close();
});

test('"Go to generation" gives zelca-batch\'s universe, far ones over the frames with Pause until the cycle is known', async () => {
  // Rule 31718 from this start has no repeat for a long while: a far
  // generation is computed over the frames.
  const rule = 31718;
  const { page, errors } = await open(`vert=45&horiz=60&rule=${rule}&start=random&seed=21`);
  const what = `rule ${rule}`;
  const goTo = async (g) => {
    await page.fill('#goto', String(g));
    await page.press('#goto', 'Enter');
  };
  await goTo(60000);
  await page.waitForFunction(() => window.zelcaExplorer.generation() === 60000 && !window.zelcaExplorer.state.playing);
  assert.equal(await rle(page), batch(['45', '60', '-r', String(rule), '-s', 'random', '--seed', '21', '-g', '60000']), what);
  assert.match(await page.textContent('#cycle'), /^Cycle not found yet \(searched \d+ generations\)$/);
  // Back: at once, from the search's generations.
  await goTo(777);
  assert.equal(await gen(page), 777);
  assert.equal(await rle(page), batch(['45', '60', '-r', String(rule), '-s', 'random', '--seed', '21', '-g', '777']), what);
  // Forth again to one computed: at once as well.
  await goTo(59999);
  assert.equal(await gen(page), 59999);
  assert.equal(await page.evaluate(() => window.zelcaExplorer.state.playing), false);
  // 10^15: under way with its progress, Pause stops it where it stands.
  await goTo('1000000000000000');
  await page.waitForFunction(() => /Going to generation 1000000000000000/.test(document.getElementById('status').textContent));
  await page.waitForFunction(() => window.zelcaExplorer.generation() > 62000);
  await page.click('#play');
  const g = await gen(page);
  await page.waitForTimeout(100);
  assert.equal(await gen(page), g);
  assert.equal(await statusText(page), '');
  // Not a number of the field: said, nothing done.
  for (const bad of ['1000000000000001', '-3', '1e6', 'ten']) {
    await goTo(bad);
    assert.match(await statusText(page), /whole number from 0 to 10\^15/, bad);
    assert.equal(await gen(page), g);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

// The readout against zelca-atlas's rows for the same universe, and the jump
// to 10^12 against zelca-batch at the generation on the cycle it equals.
test('the cycle readout is the atlas\'s, and going to 10^12 jumps to zelca-batch\'s equivalent generation', async () => {
  const atlasExe = process.env.ZELCA_ATLAS || path.join(h.root, 'build', 'app', 'atlas', 'zelca-atlas');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelca-cycle-'));
  const rules = [0, 65535, 1, 4];
  for (let i = 0; i < 8; ++i) rules.push(rnd(65536));
  const { page, errors } = await open('');
  try {
    for (const topology of ['bounded', 'torus']) {
      const [R, C] = topology === 'torus' ? [12, 17] : [20, 30];
      const out = path.join(dir, topology);
      const r = spawnSync(atlasExe, [String(R), String(C), '-r', rules.join(','), '-g', '20000', '-s', 'random',
        '--seed', '3', '--topology', topology, '-o', out, '-q', '-j', '2'], { encoding: 'utf8', timeout: 120000 });
      assert.equal(r.status, 0, r.stderr);
      // After atlas.csv's options line: the header, then a row a rule.
      const [head, ...lines] = fs.readFileSync(path.join(out, 'atlas.csv'), 'utf8').trim().split('\n')
        .filter((l) => !l.startsWith('#'));
      const col = Object.fromEntries(head.split(',').map((name, k) => [name, k]));
      for (const line of lines) {
        const f = line.split(',');
        const rule = Number(f[col.rule]);
        const what = `seed ${testSeed}: ${R}x${C} ${topology} rule ${rule}: ${line}`;
        const query = `vert=${R}&horiz=${C}&rule=${rule}&start=random&seed=3` + (topology === 'torus' ? '&topology=torus' : '');
        await page.goto(`${server.url}explorer.html?${query}`);
        await page.waitForFunction(() => window.zelcaExplorer && window.zelcaExplorer.ready);
        await page.fill('#goto', '1000000000000');
        await page.press('#goto', 'Enter');
        if (f[col.class] === 'undecided') continue;
        await page.waitForFunction(() => window.zelcaExplorer.generation() === 1e12, null, { timeout: 20000 });
        const [T, P] = [BigInt(f[col.transient]), BigInt(f[col.period])];
        const shift = topology === 'torus' ? `, shift (${f[col.dx]}, ${f[col.dy]})` : '';
        assert.equal(await page.textContent('#cycle'), `transient ${T}, period ${P}${shift} (${f[col.class]})`, what);
        if (f[col.dx] !== '0' || f[col.dy] !== '0') continue;
        // Without a shift generation 10^12 is generation T + (10^12 - T) mod P.
        const eq = 10n ** 12n < T ? 10n ** 12n : T + ((10n ** 12n - T) % P);
        assert.equal(await rle(page), batch([String(R), String(C), '-r', String(rule), '-s', 'random', '--seed', '3',
          '--topology', topology, '-g', String(eq)]), what);
      }
    }
    // A travelling cycle on a torus: generation 10^12 is the cycle's
    // generation moved by the shift once a period, as the reference step says.
    const rows = 5, cols = 7, rule = 0x3333;  // each cell takes its right neighbour's state
    await page.goto(`${server.url}explorer.html?vert=${rows}&horiz=${cols}&rule=${rule}&start=random&seed=9&topology=torus`);
    await page.waitForFunction(() => window.zelcaExplorer && window.zelcaExplorer.ready);
    for (const g of ['1000000000000', '1000000000003']) {
      await page.fill('#goto', g);
      await page.press('#goto', 'Enter');
      await page.waitForFunction((x) => window.zelcaExplorer.generation() === Number(x), g, { timeout: 20000 });
      assert.match(await page.textContent('#cycle'), /^transient 0, period 1, shift \(-1, 0\) \(travelling\)$/);
      const bytes = (which) => page.evaluate((w) => {
        const m = window.zelcaExplorer.module;
        return Array.from(new Uint8Array(m.HEAPU8.buffer, m[w](), m._zx_rows() * m._zx_cols()));
      }, which);
      const cells = await bytes('_zx_cells');
      const start = await bytes('_zx_start_cells');
      const k = Number(BigInt(g) % BigInt(cols));
      let want = start;
      for (let j = 0; j < k; ++j) want = h.referenceStep(want, rows, cols, true, rule);
      assert.deepEqual(cells, Array.from(want), g);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('recording gives a playable WebM, or a GIF whose frames are the run', async () => {
  const { page, errors } = await open('vert=30&horiz=40&rule=31718&start=random&seed=2&gen=4&zoom=8');
  await page.selectOption('#rec-zoom', '3');
  await page.selectOption('#speed', '30');
  await page.click('#record');
  assert.equal(await page.textContent('#record'), 'Stop recording');
  await page.waitForFunction(() => window.zelcaExplorer.generation() >= 30);
  const webm = await downloadOf(page, () => page.click('#record'));
  await page.click('#play');
  assert.match(webm.name, /^zelca-31718-gen4-\d+\.webm$/);
  assert.deepEqual([...webm.bytes.subarray(0, 4)], [0x1a, 0x45, 0xdf, 0xa3], 'the EBML header');
  // The browser plays it: its size, and a frame decoded.
  const video = await page.evaluate(async (b64) => {
    const bin = atob(b64);
    const u8 = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; ++i) u8[i] = bin.charCodeAt(i);
    const v = document.createElement('video');
    v.muted = true;
    v.src = URL.createObjectURL(new Blob([u8], { type: 'video/webm' }));
    await new Promise((resolve, reject) => { v.onloadeddata = resolve; v.onerror = () => reject(new Error('not playable')); });
    return { width: v.videoWidth, height: v.videoHeight, ready: v.readyState };
  }, webm.bytes.toString('base64'));
  assert.deepEqual([video.width, video.height], [120, 90]);
  assert.ok(video.ready >= 2, `readyState ${video.ready}`);

  // A GIF, from the generation shown: frame 0 is it, the last the last generation recorded.
  const first = await cellsOf(page);
  const g0 = await gen(page);
  await page.selectOption('#rec-format', 'gif');
  await page.selectOption('#speed', '10');
  await page.click('#record');
  await page.waitForFunction((n) => window.zelcaExplorer.generation() >= n + 6, g0);
  const gif = await downloadOf(page, () => page.click('#record'));
  await page.click('#play');
  const [, from, to] = /^zelca-31718-gen(\d+)-(\d+)\.gif$/.exec(gif.name).map(Number);
  assert.equal(from, g0);
  const frames = await page.evaluate(async (b64) => {
    const bin = atob(b64);
    const u8 = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; ++i) u8[i] = bin.charCodeAt(i);
    const dec = new ImageDecoder({ data: u8, type: 'image/gif' });
    await dec.tracks.ready;
    const n = dec.tracks.selectedTrack.frameCount;
    const out = [];
    for (const i of [0, n - 1]) {
      const { image } = await dec.decode({ frameIndex: i });
      const c = new OffscreenCanvas(image.displayWidth, image.displayHeight);
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0);
      out.push({ width: c.width, height: c.height, data: Array.from(g.getImageData(0, 0, c.width, c.height).data) });
    }
    return { n, first: out[0], last: out[1] };
  }, gif.bytes.toString('base64'));
  assert.ok(frames.n >= 2, `${frames.n} frames`);
  assert.deepEqual([frames.first.width, frames.first.height], [120, 90]);
  assert.deepEqual(wrongPixels(frames.first, first, 3), []);
  await page.fill('#goto', String(to));
  await page.press('#goto', 'Enter');
  assert.deepEqual(wrongPixels(frames.last, await cellsOf(page), 3), []);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the plot has numbered axes over the run\'s range (or 0 to 1), and says the generation under the pointer', async () => {
  const { page, errors } = await open('vert=80&horiz=80&rule=31718&start=random&seed=3&gen=400');
  const hist = await page.evaluate(() => window.zelcaExplorer.history());
  const shares = hist.map((p) => p / (80 * 80));
  const lo = Math.min(...shares), hi = Math.max(...shares);
  const axes = await page.evaluate(() => window.zelcaExplorer.plotAxes());
  assert.ok(axes.y.lo <= lo && axes.y.hi >= hi, `${axes.y.lo}..${axes.y.hi} holds ${lo}..${hi}`);
  assert.ok(axes.y.hi - axes.y.lo < 0.5, `autoscaled: ${axes.y.lo}..${axes.y.hi}`);
  assert.ok(axes.y.ticks.length >= 2 && axes.y.ticks.every((t) => t >= axes.y.lo - 1e-9 && t <= axes.y.hi + 1e-9));
  assert.deepEqual([axes.x.lo, axes.x.hi], [0, 400]);
  assert.ok(axes.x.ticks.includes(0) && axes.x.ticks.length >= 3, `generation ticks ${axes.x.ticks}`);
  const steps = axes.x.ticks.slice(1).map((t, i) => t - axes.x.ticks[i]);
  assert.ok(steps.every((s) => s === steps[0] && /^[125]0*$/.test(String(s))), `round steps ${steps}`);
  await page.check('#plot-fixed');
  const fixed = await page.evaluate(() => window.zelcaExplorer.plotAxes());
  assert.deepEqual([fixed.y.lo, fixed.y.hi, fixed.y.ticks], [0, 1, [0, 0.25, 0.5, 0.75, 1]]);
  // The numbers as written on the axes: generations short, shares with the
  // decimals their step needs.
  const labels = await page.evaluate(() => window.zelcaExplorer.plotLabels([400, 25000, 3500000, 1e15, 0.25, 0.05, 0.2]));
  assert.deepEqual(labels.generations.slice(0, 4), ['400', '25k', '3.5M', '1e15']);
  assert.deepEqual(labels.digits.slice(4), [2, 2, 1]);
  // The pointer a quarter of the way along the generations: generation 100.
  const box = await page.locator('#plot').boundingBox();
  const x = box.x + fixed.frame.left + 0.25 * (fixed.frame.right - fixed.frame.left);
  await page.mouse.move(x, box.y + box.height / 2);
  const said = await page.textContent('#plot-readout');
  const m = /^Generation (\d+): (\d+) live \((0\.\d{4})\)$/.exec(said);
  assert.ok(m, said);
  assert.ok(Math.abs(Number(m[1]) - 100) <= 1, said);
  assert.equal(Number(m[2]), hist[Number(m[1])], said);
  await page.mouse.move(box.x - 20, box.y - 20);
  assert.equal(await page.textContent('#plot-readout'), '');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the pointer\'s cell is shown; Shift with the arrows pans, "Fit" shows it all again', async () => {
  const { page, errors } = await open('vert=100&horiz=120&zoom=12');
  const [x, y] = await cellPoint(page, 37, 81);
  await page.mouse.move(x, y);
  assert.equal(await page.textContent('#pointer'), 'Row 37, column 81');
  assert.equal(await page.isVisible('#pointer'), true);
  const box = await page.locator('#view').boundingBox();
  await page.mouse.move(box.x + box.width + 20, box.y + 20);
  assert.equal(await page.isVisible('#pointer'), false);
  await page.focus('#view');
  const at = () => page.evaluate(() => [window.zelcaExplorer.state.ox, window.zelcaExplorer.state.oy]);
  const [ox, oy] = await at();
  await page.keyboard.press('Shift+ArrowRight');
  await page.keyboard.press('Shift+ArrowDown');
  const [ox1, oy1] = await at();
  assert.ok(ox1 < ox && oy1 < oy, `moved from ${ox},${oy} to ${ox1},${oy1}`);
  await page.keyboard.press('Shift+ArrowLeft');
  await page.keyboard.press('Shift+ArrowUp');
  assert.deepEqual(await at(), [ox, oy]);
  assert.equal(await gen(page), 0, 'Shift with the right arrow pans, it does not step');
  await page.click('#fit');
  assert.equal(await page.inputValue('#zoom'), 'fit');
  const z = await page.evaluate(() => window.zelcaExplorer.state.z);
  await page.waitForFunction((w) => document.getElementById('universe').style.width === w + 'px', 120 * z);
  const canvas = await page.locator('#universe').boundingBox();
  assert.ok(canvas.x >= box.x && canvas.y >= box.y && canvas.x + canvas.width <= box.x + box.width &&
    canvas.y + canvas.height <= box.y + box.height, 'the whole universe in the view');
  assert.ok((120 * (z + 1) > box.width - 8) || (100 * (z + 1) > box.height - 8), `fit at ${z}`);
  assert.deepEqual(errors, []);
  await page.close();
});

// --- Large worlds and the torus ----------------------------------------------

// The generation shown (or the start), one byte a cell, row by row.
async function cellBytes(page, which = 'cells') {
  const b64 = await page.evaluate((w) => {
    const m = window.zelcaExplorer.module;
    const p = w === 'start' ? m._zx_start_cells() : m._zx_cells();
    const c = new Uint8Array(m.HEAPU8.buffer, p, m._zx_rows() * m._zx_cols());
    let bin = '';
    for (let i = 0; i < c.length; i += 0x8000) bin += String.fromCharCode(...c.subarray(i, i + 0x8000));
    return btoa(bin);
  }, which);
  return new Uint8Array(Buffer.from(b64, 'base64'));
}

test('a 1024 by 1024 torus from a link is the reference\'s, fits the view, and its link carries the torus', async () => {
  const rule = rnd(65536), seed = rnd(4294967296), g = 20 + rnd(20);
  const q = `vert=1024&horiz=1024&topology=torus&rule=${rule}&start=random&seed=${seed}&gen=${g}`;
  const what = `seed ${testSeed}: ${q}`;
  const { page, errors } = await open(q);
  await page.waitForFunction((n) => window.zelcaExplorer.generation() === n && !window.zelcaExplorer.state.playing, g);
  assert.equal(await page.inputValue('#topology'), 'torus', what);
  // Its start laid as rand() draws it, and every generation the reference's.
  let want = h.randomStart(1024, 1024, seed);
  assert.ok(Buffer.from(await cellBytes(page, 'start')).equals(Buffer.from(want)), `${what}: the start`);
  for (let k = 0; k < g; ++k) want = h.referenceStep(want, 1024, 1024, true, rule);
  const got = await cellBytes(page);
  assert.ok(Buffer.from(got).equals(Buffer.from(want)), what);
  // "Fit" below one pixel a cell: the whole universe in the view.
  const z = await page.evaluate(() => window.zelcaExplorer.state.z);
  const box = await page.locator('#view').boundingBox();
  assert.ok(z < 1 && 1024 * z <= box.width && 1024 * z <= box.height, `fit at ${z}`);
  const link = await page.getAttribute('#link', 'href');
  assert.equal(new URL(link).searchParams.get('topology'), 'torus', link);
  await page.close();
  const { page: p2, errors: e2 } = await open(new URL(link).search.slice(1));
  await p2.waitForFunction((n) => window.zelcaExplorer.generation() === n && !window.zelcaExplorer.state.playing, g);
  assert.ok(Buffer.from(await cellBytes(p2)).equals(Buffer.from(want)), `${what}: its own link`);
  assert.deepEqual([...errors, ...e2], [], what);
  await p2.close();
});

test('the topology control: a torus plays as the reference, and its RLE opens again as a torus', async () => {
  const rule = rnd(65536);
  const { page, errors } = await open(`vert=30&horiz=41&rule=${rule}&start=random&seed=3&zoom=8`);
  const what = `seed ${testSeed}: rule ${rule}`;
  await page.selectOption('#topology', 'torus');
  assert.equal(await gen(page), 0);
  let want = await cellBytes(page, 'start');
  assert.ok(Buffer.from(want).equals(Buffer.from(h.randomStart(30, 41, 3))), what);
  for (let k = 0; k < 6; ++k) {
    await page.click('#step');
    want = h.referenceStep(want, 30, 41, true, rule);
  }
  assert.ok(Buffer.from(await cellBytes(page)).equals(Buffer.from(want)), what);
  // No border on a torus: its edge cells in the colours of every cell.
  const colours = await page.evaluate(() => {
    const m = window.zelcaExplorer.module;
    return Array.from(new Uint32Array(m.HEAPU32.buffer, m._zx_render(0, 0, 1, 41, 0), 41));
  });
  assert.ok(colours.every((c) => c === 0xfff0f0f0 || c === 0xff000000), what);
  const saved = await downloadOf(page, () => page.click('#save-rle'));
  const text = saved.bytes.toString('utf8');
  assert.match(text, new RegExp(`rule = Zelca-${rule}:T41,30\n`));
  await page.selectOption('#topology', 'bounded');
  const file = path.join(tmp, 'torus.rle');
  fs.writeFileSync(file, text);
  await page.setInputFiles('#open', file);
  await page.waitForFunction(() => /torus\.rle: opened/.test(document.getElementById('status').textContent));
  assert.equal(await page.inputValue('#topology'), 'torus');
  assert.equal(await rle(page), text);
  assert.deepEqual(errors, []);
  await page.close();
});

// The screen's RGB at view pixel (x, y), from a screenshot.
async function screenAt(page, points) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async ([data, pts]) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return pts.map(([x, y]) => Array.from(g.getImageData(Math.floor(x), Math.floor(y), 1, 1).data.slice(0, 3)).join(','));
  }, [png, points]);
}

test('a 2048 by 2048 universe fits at a quarter of a pixel a cell, each pixel the share of its live cells', async () => {
  const { page, errors } = await open('vert=2048&horiz=2048&start=alt&zoom=fit');
  assert.equal(await page.inputValue('#zoom'), 'fit');
  assert.equal(await page.evaluate(() => window.zelcaExplorer.state.z), 0.25);
  const box = await page.locator('#universe').boundingBox();
  assert.deepEqual([box.width, box.height], [512, 512]);
  // Alternate columns live: half of every square of 4 by 4 cells. Inside,
  // half way from dead (0,0,0) to live (240,240,240); the squares holding the
  // border half way between its own two colours; beside it, the view.
  const [inside, corner, beside] = await screenAt(page,
    [[box.x + 256, box.y + 256], [box.x + 0.5, box.y + 0.5], [box.x - 3, box.y + 100]]);
  assert.equal(inside, '120,120,120');
  assert.equal(corner, '148,116,72');
  assert.equal(beside, '16,17,20');
  // A zoom of the menu and the keys, through 1/2 to 1 pixel a cell; only
  // the cells in view are on the canvas.
  await page.selectOption('#zoom', '1/2');
  assert.equal(await page.evaluate(() => window.zelcaExplorer.state.z), 0.5);
  await page.focus('#view');
  await page.keyboard.press('+');
  assert.equal(await page.inputValue('#zoom'), '1');
  const view = await page.locator('#view').boundingBox();
  const canvas = await page.evaluate(() => [document.getElementById('universe').width, document.getElementById('universe').height]);
  assert.ok(canvas[0] <= Math.ceil(view.width) + 1 && canvas[1] <= Math.ceil(view.height) + 1, `canvas ${canvas}`);
  for (let k = 0; k < 3; ++k) await page.keyboard.press('-');
  assert.equal(await page.inputValue('#zoom'), '1/8');
  // The link of a universe this large follows within half a second.
  await page.waitForFunction(() => new URL(document.getElementById('link').href).searchParams.get('zoom') === '1/8');
  assert.deepEqual(errors, []);
  await page.close();
});

test('at a large zoom only the cells in view are drawn, each in its colour, also after panning', async () => {
  const { page, errors } = await open('vert=600&horiz=900&start=random&seed=5&rule=31718&gen=3&zoom=4');
  await page.focus('#view');
  for (const k of ['Shift+ArrowRight', 'Shift+ArrowRight', 'Shift+ArrowRight', 'Shift+ArrowDown']) await page.keyboard.press(k);
  const view = await page.locator('#view').boundingBox();
  const width = await page.evaluate(() => document.getElementById('universe').width);
  assert.ok(width * 4 <= view.width + 8, `a canvas of ${width} cells`);
  const cells = await cellBytes(page);
  const picks = [];
  for (let k = 0; k < 60; ++k) {
    const x = view.x + 2 + rnd(Math.floor(view.width) - 4), y = view.y + 2 + rnd(Math.floor(view.height) - 4);
    const c = await page.evaluate(([px, py]) => {
      const r = document.getElementById('view').getBoundingClientRect();
      return window.zelcaExplorer.cellAt(px - r.left, py - r.top);
    }, [x, y]);
    if (c.v < 0 || c.v >= 600 || c.h < 0 || c.h >= 900) continue;
    const [cx, cy] = await cellPoint(page, c.v, c.h);
    picks.push({ c, at: [cx, cy] });
  }
  const got = await screenAt(page, picks.map((p) => p.at));
  const bad = [];
  picks.forEach(({ c }, i) => {
    const live = cells[c.v * 900 + c.h] !== 0;
    const border = c.v === 0 || c.v === 599 || c.h === 0 || c.h === 899;
    const want = border ? (live ? '255,176,64' : '40,56,80') : (live ? '240,240,240' : '0,0,0');
    if (got[i] !== want) bad.push(`cell ${c.v},${c.h}: ${got[i]}, not ${want}`);
  });
  assert.ok(picks.length > 30);
  assert.deepEqual(bad, []);
  assert.deepEqual(errors, []);
  await page.close();
});
