// What the browser tests share: a static server for build-web/site/ on a free
// port of 127.0.0.1, Debian's Chromium driven by playwright-core, and helpers
// that read the page's canvas and the program's state.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..');
export const site = process.env.ZELCA_WEB_SITE || path.join(root, 'build-web', 'site');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves `dirs` (the first that has the file wins) on 127.0.0.1 at a free port.
export function serve(dirs) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    for (const dir of dirs) {
      const file = path.join(dir, path.normalize(rel));
      if (!file.startsWith(dir + path.sep)) break;
      if (fs.existsSync(file) && fs.statSync(file).isFile()) {
        res.writeHead(200, {
          'Content-Type': types[path.extname(file)] || 'application/octet-stream',
          'Cache-Control': 'no-store',
        });
        fs.createReadStream(file).pipe(res);
        return;
      }
    }
    res.writeHead(404);
    res.end('not found');
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

function findChromium() {
  if (process.env.ZELCA_CHROMIUM) return process.env.ZELCA_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* not on PATH */ }
  }
  throw new Error('no Chromium on PATH (apt-get install -y --no-install-recommends chromium)');
}

export async function launch() {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// Opens the page with a query string; collects page errors and console errors.
export async function openPage(browser, baseUrl, query, viewport = { width: 800, height: 720 }) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
  await page.goto(baseUrl + 'index.html' + (query ? '?' + query : ''));
  return { page, errors };
}

// Waits until the program waits at its console prompt, then presses a key
// and waits for the desktop's first frame.
export async function begin(page) {
  await page.waitForFunction(() => window.zelcaPage && window.zelcaPage.times.prompt !== undefined);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.zelcaPage.frames > 0);
}

export async function waitGeneration(page, atLeast) {
  await page.waitForFunction((n) => window.zelcaPage.generation() >= n, atLeast);
}

// The canvas in page pixels (scale 1): a flat RGBA array.
export async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, 640, 480).data);
  });
}

// A PNG served by the test server, decoded by the browser into RGBA.
export async function pngPixels(page, url) {
  return page.evaluate(async (u) => {
    const img = new Image();
    img.src = u;
    await img.decode();
    const c = new OffscreenCanvas(640, 480);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return Array.from(g.getImageData(0, 0, 640, 480).data);
  }, url);
}

// Pixels of a and b (RGBA, 640 wide) that differ inside `rect` ({x0, y0, x1, y1},
// inclusive) and outside every rectangle of `masks`.
export function differences(a, b, rect = { x0: 0, y0: 0, x1: 639, y1: 479 }, masks = []) {
  const out = [];
  for (let y = rect.y0; y <= rect.y1; ++y) {
    for (let x = rect.x0; x <= rect.x1; ++x) {
      if (masks.some((m) => x >= m.x0 && x <= m.x1 && y >= m.y0 && y <= m.y1)) continue;
      const i = (y * 640 + x) * 4;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) out.push([x, y]);
    }
  }
  return out;
}

// The native batch runner, for the explorer's comparisons.
export function batchExe() {
  return process.env.ZELCA_BATCH || path.join(root, 'build', 'app', 'zelca-batch');
}

// The headless program's screenshots for a script: runs
// zelca --headless --seed SEED --script S ARGS... in `dir` (the program ends
// with exit code 1, as after "Quit", when its script has run).
export function headlessShots(dir, script, seed, args) {
  const exe = process.env.ZELCA_HEADLESS || path.join(root, 'build', 'app', 'zelca');
  const scriptFile = path.join(dir, 'script.txt');
  fs.writeFileSync(scriptFile, script);
  const r = spawnSync(exe, ['--headless', '--seed', String(seed), '--script', scriptFile, ...args],
    { cwd: dir, input: '\n', encoding: 'utf8', timeout: 60000 });
  if (r.error) throw r.error;
  if (r.status !== 1) throw new Error(`${exe} ended with ${r.status}: ${r.stderr}`);
}

// One generation as the automaton is defined, cell by cell (a few lines, on
// purpose independent of the module and of zelca-batch): the next state of
// a cell is bit 15 - code of the rule, code = 8 * below + 4 * left + 2 *
// right + above; bounded, the border is dead; on a torus the neighbours wrap.
export function referenceStep(cells, rows, cols, torus, rule) {
  const next = new Uint8Array(rows * cols);
  const at = (v, h) => cells[((v + rows) % rows) * cols + ((h + cols) % cols)];
  for (let v = 0; v < rows; ++v) {
    for (let h = 0; h < cols; ++h) {
      if (!torus && (v === 0 || h === 0 || v === rows - 1 || h === cols - 1)) continue;
      const code = 8 * at(v + 1, h) + 4 * at(v, h - 1) + 2 * at(v, h + 1) + at(v - 1, h);
      next[v * cols + h] = (rule >> (15 - code)) & 1;
    }
  }
  return next;
}

// The start "random" (p=0.5) for a seed, one draw a cell row by row from the
// generator of rand() (state * 1103515245 + 12345, the draw its bits 16 to
// 30), live when the draw mod 10000 is below 5000: independent of the module.
export function randomStart(rows, cols, seed) {
  const out = new Uint8Array(rows * cols);
  let state = seed >>> 0;
  for (let i = 0; i < rows * cols; ++i) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    out[i] = ((state >>> 16) & 0x7fff) % 10000 < 5000 ? 1 : 0;
  }
  return out;
}
