// The program in headless Chromium: the page against the headless backend's
// screenshots of the same input, clicks and keys from the page, the command
// line from the query string, the end of the program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as h from './harness.mjs';

let server;
let browser;
let shots;  // the headless screenshots, served beside the site under /shots/

before(async () => {
  shots = fs.mkdtempSync(path.join(os.tmpdir(), 'zelca-web-'));
  fs.mkdirSync(path.join(shots, 'shots'));
  server = await h.serve([h.site, shots]);
  browser = await h.launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  fs.rmSync(shots, { recursive: true, force: true });
});

// Page coordinates of a screen pixel.
async function toPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, scale: b.width / 640 };
  });
  return [r.left + (x + 0.5) * r.scale, r.top + (y + 0.5) * r.scale];
}

async function click(page, x, y) {
  const [px, py] = await toPage(page, x, y);
  await page.mouse.click(px, py);
}

async function move(page, x, y) {
  const [px, py] = await toPage(page, x, y);
  await page.mouse.move(px, py);
}

// A press and a release dispatched in the same task: both are queued before
// the program next takes the page's events.
async function fastClick(page, x, y) {
  const [px, py] = await toPage(page, x, y);
  await page.evaluate(([cx, cy]) => {
    const c = document.getElementById('screen');
    const init = { clientX: cx, clientY: cy, button: 0, bubbles: true };
    c.dispatchEvent(new MouseEvent('mousemove', init));
    c.dispatchEvent(new MouseEvent('mousedown', { ...init, buttons: 1 }));
    c.dispatchEvent(new MouseEvent('mouseup', { ...init, buttons: 0 }));
  }, [px, py]);
}

// Until nothing has been drawn for a while: the program waits for input.
async function settle(page) {
  let last = -1;
  for (let i = 0; i < 100; ++i) {
    const frames = await page.evaluate(() => window.zelcaPage.frames);
    if (frames === last) return;
    last = frames;
    await page.waitForTimeout(250);
  }
  throw new Error('the page did not settle');
}

// Until the run in progress has passed generation n.
async function runPast(page, n) {
  await h.waitGeneration(page, n);
}

async function generation(page) {
  return page.evaluate(() => window.zelcaPage.generation());
}

// Until a new run (the counter went back from `previous`) has passed generation n.
async function nextRunPast(page, previous, n) {
  await page.waitForFunction(([p, k]) => {
    const host = window.zelcaPage;
    const g = host.generation();
    if (g < p) host.newRun = true;
    return host.newRun === true && g >= k;
  }, [previous, n]);
  await page.evaluate(() => { window.zelcaPage.newRun = false; });
}

// The parts of the screen that depend on how long a run went on: the
// generation counter, and the trace, whose bars wrap every 418 generations.
const timingMasks = [
  { x0: 200, y0: 462, x1: 330, y1: 479 },
  { x0: 8, y0: 45, x1: 428, y1: 320 },
];

async function compareWith(page, shot, rect) {
  const pointer = await page.evaluate(() => window.zelcaPage.pointer);
  const masks = [...timingMasks];
  if (pointer.visible) masks.push({ x0: pointer.x, y0: pointer.y, x1: pointer.x + 10, y1: pointer.y + 16 });
  const got = await h.canvasPixels(page);
  const want = await h.pngPixels(page, server.url + 'shots/' + shot);
  const diff = h.differences(got, want, rect, masks);
  assert.equal(diff.length, 0,
    `${diff.length} pixels differ from ${shot}, the first at ${JSON.stringify(diff.slice(0, 5))}`);
}

function headless(name, script, args) {
  const dir = path.join(shots, 'shots');
  h.headlessShots(dir, script.replace(/SHOT\(([^)]*)\)/g, `screenshot ${name}-$1.png`), 1, args);
}

async function start(query, viewport) {
  const { page, errors } = await h.openPage(browser, server.url, query, viewport);
  await h.begin(page);
  return { page, errors };
}

// Clicks where no button is: stops a run and starts nothing.
const kNowhere = [630, 340];

test('the desktop after the first run is the headless one, pixel for pixel', async () => {
  headless('desk', 'wait 300 ms\nclick left 630 340\nwait idle\nSHOT(a)\n', ['0', '0', '1']);
  const { page, errors } = await start('rule=1&seed=1');
  await runPast(page, 200);
  await click(page, ...kNowhere);
  await settle(page);
  await compareWith(page, 'desk-a.png');
  const text = await page.evaluate(() => document.getElementById('console').value);
  assert.equal(text, 'Options: ZELCA [vert][horiz][rule], hit a key to begin...\n');
  assert.deepEqual(errors, []);
  await page.close();
});

// "W+" with a click as Playwright sends it, and with press and release in
// the same task; the run it starts is stopped the same two ways. At scale 3
// the page's pixels are mapped back to the screen's.
const wplusCases = [
  ['a click', click, ''],
  ['a fast click', fastClick, ''],
  ['a click at scale 3', click, '&scale=3'],
];
for (const [name, clickWith, scale] of wplusCases) {
  test(`"W+" by ${name} moves the rule on, in the rule strip and the slider`, async () => {
    headless('wplus', 'wait 300 ms\nclick left 630 340\nwait idle\nclick left 352 413\nwait 300 ms\n' +
      'click left 630 340\nwait idle\nSHOT(b)\n', ['0', '0', '1']);
    const { page, errors } = await start('rule=1&seed=1' + scale, { width: 2000, height: 1700 });
    const shown = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return { width: c.getBoundingClientRect().width, rendering: getComputedStyle(c).imageRendering };
    });
    // Asked for, or the largest whole scale that fits the page: 3 either way.
    assert.deepEqual(shown, { width: 1920, rendering: 'pixelated' });
    await runPast(page, 100);
    await clickWith(page, ...kNowhere);
    await settle(page);
    const before = await generation(page);
    await clickWith(page, 352, 413);
    await nextRunPast(page, before, 100);
    await clickWith(page, ...kNowhere);
    await settle(page);
    await compareWith(page, 'wplus-b.png');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('the start menu opens where it is clicked, and its choice starts a run', async () => {
  headless('menu', 'wait 300 ms\nclick left 630 340\nwait idle\nclick left 60 373\nwait idle\nSHOT(open)\n' +
    'move 60 347\nwait idle\nclick left 60 347\nwait 300 ms\nclick left 630 340\nwait idle\nSHOT(chosen)\n',
    ['0', '0', '1']);
  const { page, errors } = await start('rule=1&seed=1');
  await runPast(page, 100);
  await click(page, ...kNowhere);
  await settle(page);
  await click(page, 60, 373);
  await settle(page);
  await compareWith(page, 'menu-open.png');
  await move(page, 60, 347);
  await settle(page);
  const before = await generation(page);
  await click(page, 60, 347);
  await nextRunPast(page, before, 100);
  await click(page, ...kNowhere);
  await settle(page);
  await compareWith(page, 'menu-chosen.png');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a key ends the run and the program; the page says so and starts again', async () => {
  const { page, errors } = await start('seed=1');
  await runPast(page, 10);
  await page.keyboard.press('q');
  await page.waitForFunction(() => window.zelcaPage.ended !== null);
  const state = await page.evaluate(() => ({
    ended: window.zelcaPage.ended,
    console: document.getElementById('console').value,
    status: document.getElementById('status').textContent,
    restart: getComputedStyle(document.getElementById('restart')).display,
  }));
  assert.equal(state.ended.code, 1);
  assert.match(state.console, /\nThank you for using ZELCA, see you\.\.\.\n/);
  assert.match(state.status, /ended/);
  assert.notEqual(state.restart, 'none');
  await page.click('#restart');
  await page.waitForFunction(() => window.zelcaPage && window.zelcaPage.times.prompt !== undefined);
  assert.equal(await page.evaluate(() => window.zelcaPage.ended), null);
  assert.deepEqual(errors, []);
  await page.close();
});

test('"Quit" ends the program', async () => {
  const { page, errors } = await start('seed=1');
  await runPast(page, 10);
  await click(page, ...kNowhere);
  await settle(page);
  await click(page, 20, 12);
  await page.waitForFunction(() => window.zelcaPage.ended !== null);
  assert.equal(await page.evaluate(() => window.zelcaPage.ended.code), 1);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a click on the page starts the program from its console prompt', async () => {
  const { page, errors } = await h.openPage(browser, server.url, 'seed=1');
  await page.waitForFunction(() => window.zelcaPage && window.zelcaPage.times.prompt !== undefined);
  assert.equal(await page.evaluate(() => window.zelcaPage.frames), 0);
  await page.mouse.click(300, 200);
  await page.waitForFunction(() => window.zelcaPage.frames > 0);
  assert.deepEqual(errors, []);
  await page.close();
});

// The query string is the command line: its limits and messages, and the
// options' errors.
const queries = [
  ['vert=200&horiz=300', 'Max vertical # of cells:  158!\nMax horizontal # of cells: 158!\n' +
    'Options: ZELCA [vert][horiz][rule], hit a key to begin...\n', null],
  ['horiz=--help', 'Options: ZELCA [vert][horiz][rule], hit a key to begin...\n', null],
  ['rule=-5', 'Rule number out of range: -5, using 31718!\n' +
    'Options: ZELCA [vert][horiz][rule], hit a key to begin...\n', null],
  ['seed=x', 'zelca: invalid value for --seed: \'x\' (a number from 0 to 4294967295)\n', 2],
];
for (const [query, consoleText, exitCode] of queries) {
  test(`?${query} on the console`, async () => {
    const { page, errors } = await h.openPage(browser, server.url, query);
    if (exitCode === null) {
      await page.waitForFunction(() => window.zelcaPage.times.prompt !== undefined);
    } else {
      await page.waitForFunction(() => window.zelcaPage.ended !== null);
      assert.equal(await page.evaluate(() => window.zelcaPage.ended.code), exitCode);
    }
    assert.equal(await page.evaluate(() => document.getElementById('console').value), consoleText);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// A rule above 32767 starts with the 65536-rule range on, as --rule does
// (the rule strip, the slider and the range button below the plot; the
// universe's picture blinks with this rule); a negative one is still the
// third number, with its message (the console cases below).
test('?rule= above 32767 starts with the 65536-rule range on', async () => {
  headless('rule', 'wait 300 ms\nclick left 630 340\nwait idle\nSHOT(a)\n', ['--rule', '32768']);
  const { page, errors } = await start('rule=32768&seed=1');
  await runPast(page, 100);
  await click(page, ...kNowhere);
  await settle(page);
  await compareWith(page, 'rule-a.png', { x0: 0, y0: 330, x1: 639, y1: 479 });
  assert.equal(await page.evaluate(() => document.getElementById('console').value),
    'Options: ZELCA [vert][horiz][rule], hit a key to begin...\n');
  assert.deepEqual(errors, []);
  await page.close();
});

// Until the pointer drawn into the canvas is at (x, y).
async function pointerAt(page, x, y) {
  try {
    await page.waitForFunction(([px, py]) => {
      const p = window.zelcaPage.pointer;
      return p.visible && p.x === px && p.y === py;
    }, [x, y], { timeout: 5000 });
  } catch (err) {
    const p = await page.evaluate(() => window.zelcaPage.pointer);
    assert.fail(`the pointer is drawn at (${p.x}, ${p.y}), not (${x}, ${y})`);
  }
}

// While a range holds the pointer (drawing: the 32 by 32 universe at
// (460, 60)), a hand gone far beyond it moves the pointer back by each step
// at once, as in the window; a click acts where the pointer is drawn. Once
// the range is the whole screen again the pointer follows the hand's place.
test('a confined pointer follows every step back, as in the window', async () => {
  const { page, errors } = await start('seed=1');
  await runPast(page, 10);
  await click(page, ...kNowhere);
  await settle(page);
  await click(page, 60, 378);
  await settle(page);
  await move(page, 60, 406);
  await settle(page);
  await click(page, 60, 406);
  await settle(page);
  await move(page, 470, 70);
  await pointerAt(page, 470, 70);

  // Beyond the universe, then 70 pixels further, off the canvas: held at
  // the universe's corner.
  await move(page, 630, 200);
  await pointerAt(page, 491, 91);
  const [fx, fy] = await toPage(page, 700, 200);
  await page.mouse.move(fx, fy);
  await settle(page);
  await pointerAt(page, 491, 91);
  // A step back moves it by that step (the canvas is at scale 1).
  await page.mouse.move(fx - 10, fy - 5);
  await pointerAt(page, 481, 86);
  await page.mouse.move(fx - 14, fy - 5);
  await pointerAt(page, 477, 86);

  // A click sets the cell under the drawn pointer, not under the hand.
  await page.mouse.down();
  await page.mouse.up();
  await page.mouse.move(fx - 4, fy - 5);
  await pointerAt(page, 487, 86);
  const px = await h.canvasPixels(page);
  const i = (86 * 640 + 477) * 4;
  assert.deepEqual(px.slice(i, i + 3), [223, 255, 223], 'the cell at (477, 86) is live');

  // The right button ends the drawing and a run begins; a click stops it
  // and the desktop's range is the whole screen: the hand's place again.
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  await runPast(page, 10);
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(() => !window.zelcaPage.hand().relative);
  await settle(page);
  await move(page, 300, 200);
  await pointerAt(page, 300, 200);
  assert.deepEqual(errors, []);
  await page.close();
});

// The whole page fits common windows without scrolling, at the largest
// scale that fits, while the program runs and after it has ended; the end
// of a normal use is said plainly, the exit code in small print.
test('the whole page fits the window at the scale it picks', async () => {
  for (const [width, height] of [[1366, 768], [1400, 1100], [1600, 1200], [1920, 1080], [2560, 1600]]) {
    const { page, errors } = await start('seed=1', { width, height });
    const layout = () => page.evaluate(() => {
      const d = document.documentElement;
      const canvas = document.getElementById('screen').getBoundingClientRect();
      const rest = document.querySelector('main').getBoundingClientRect().height - canvas.height;
      const scale = canvas.width / 640;
      return {
        scrolls: d.scrollHeight > innerHeight || d.scrollWidth > innerWidth,
        restart: document.getElementById('restart').getBoundingClientRect().bottom <= innerHeight,
        options: document.getElementById('options').getBoundingClientRect().bottom <= innerHeight,
        larger: (scale + 1) * 480 + rest <= innerHeight && (scale + 1) * 640 + 16 <= d.clientWidth,
      };
    });
    const want = { scrolls: false, restart: true, options: true, larger: false };
    assert.deepEqual(await layout(), want, `${width}x${height} while it runs`);
    await page.keyboard.press('q');
    await page.waitForFunction(() => window.zelcaPage.ended !== null);
    assert.deepEqual(await layout(), want, `${width}x${height} at the end`);
    assert.equal(await page.evaluate(() => document.getElementById('status').textContent),
      'The program has ended. (exit code 1)');
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('the size from the query string reaches the desktop', async () => {
  headless('size', 'wait 300 ms\nclick left 630 340\nwait idle\nSHOT(a)\n', ['40', '60', '1']);
  const { page, errors } = await start('vert=40&horiz=60&rule=1&seed=1');
  await runPast(page, 100);
  await click(page, ...kNowhere);
  await settle(page);
  await compareWith(page, 'size-a.png');
  assert.deepEqual(errors, []);
  await page.close();
});
