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
    const c = new Int8Array(m.HEAP8.buffer, m._zx_cells(), 160 * 40);
    const out = [];
    for (let v = 0; v < 40; ++v) for (let h = 0; h < 60; ++h) if (c[v * 160 + h]) out.push([v, h]);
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

  // Dropped on the universe.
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

test('at 1366 by 768 every control is on the screen and unhidden', async () => {
  const { page, errors } = await open('vert=158&horiz=158&start=density%3D0.2&seed=4');
  await page.screenshot({ path: path.join(tmp, 'explorer-1366x768.png') });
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
    return out;
  });
  assert.deepEqual(hidden, []);
  assert.deepEqual(errors, []);
  await page.close();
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
