// The explorer page's WebAssembly module, loaded in node: its universes
// against zelca-batch's (the native program) on random cases, sizes below,
// at and above the 16-cell blocks of the browser's step, every start type.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import * as h from './harness.mjs';

const require = createRequire(import.meta.url);

async function loadModule() {
  const factory = require(path.join(h.site, 'zelca-explorer.js'));
  return factory();
}

function batch(args) {
  const r = spawnSync(h.batchExe(), args, { encoding: 'utf8', timeout: 60000 });
  if (r.error) throw r.error;
  assert.equal(r.status, 0, r.stderr);
  return r.stdout;
}

// A text into the module's heap as a C string; freed by the caller.
function cString(m, text) {
  const n = m.lengthBytesUTF8(text) + 1;
  const p = m._malloc(n);
  m.stringToUTF8(text, p, n);
  return p;
}

test('the module computes zelca-batch\'s universes', async () => {
  const m = await loadModule();
  const seed = Number(process.env.ZELCA_TEST_SEED || Date.now() % 100000);
  let state = seed;
  const rnd = (n) => { state = (state * 1103515245 + 12345) % 2147483648; return state % n; };
  const starts = ['mid', 'random1', 'all', 'random', 'p=0.01', 'p=0.40', 'p=0.99', 'density=0.123', 'alt'];
  const sizes = [1, 2, 3, 15, 16, 17, 31, 32, 33, 100, 157, 158];
  for (let i = 0; i < 16; ++i) {
    const rows = i < 12 ? sizes[rnd(sizes.length)] : 1 + rnd(158);
    const cols = i < 12 ? sizes[i] : 1 + rnd(158);
    const rule = [0, 65535, 31718, 32768][i] ?? rnd(65536);
    const start = starts[i % starts.length];
    const s = rnd(4294967296);
    const gens = rnd(400);
    const what = `case ${i} of seed ${seed}: ${rows}x${cols} rule ${rule} -s ${start} --seed ${s} -g ${gens}`;
    const name = cString(m, start);
    assert.equal(m._zx_set_start(name, s), 1, what);
    m._free(name);
    assert.equal(m._zx_set_size(rows, cols), 1, what);
    assert.equal(m._zx_set_rule(rule), 1, what);
    m._zx_step(gens);
    assert.equal(m._zx_generation(), gens, what);
    const got = m.UTF8ToString(m._zx_write_rle());
    const want = batch([String(rows), String(cols), '-r', String(rule), '-s', start, '--seed', String(s),
      '-g', String(gens)]);
    assert.equal(got, want, what);
    // The population (counted 16 cells at a time) against the live cells of
    // the RLE (states B and C, after the position and header lines).
    let live = 0;
    const body = want.split('\n').filter((l) => !l.startsWith('#') && !l.startsWith('x ')).join('');
    for (const [, n] of body.matchAll(/(\d*)[BC]/g)) live += n ? Number(n) : 1;
    assert.equal(m._zx_population(), live, what);
  }
  // Beyond 158 cells and on a torus, as zelca-batch --topology computes them.
  const name = cString(m, 'p=0.40');
  for (let i = 0; i < 6; ++i) {
    const rows = 1 + rnd(700), cols = 1 + rnd(700);
    const torus = i % 2 === 0;
    const rule = rnd(65536), s = rnd(4294967296), gens = rnd(60);
    const topology = torus ? 'torus' : 'bounded';
    const what = `case ${16 + i} of seed ${seed}: ${rows}x${cols} --topology ${topology} rule ${rule} --seed ${s} -g ${gens}`;
    assert.equal(m._zx_set_start(name, s), 1, what);
    assert.equal(m._zx_set_size(rows, cols), 1, what);
    assert.equal(m._zx_set_topology(torus ? 1 : 0), 1, what);
    assert.equal(m._zx_set_rule(rule), 1, what);
    m._zx_step(gens);
    const want = batch([String(rows), String(cols), '--topology', topology, '-r', String(rule), '-s', 'p=0.40',
      '--seed', String(s), '-g', String(gens)]);
    assert.equal(m.UTF8ToString(m._zx_write_rle()), want, what);
  }
  m._free(name);
  assert.equal(m._zx_set_topology(0), 1);
});

test('the module gives the Golly rule file zelca-batch writes', async () => {
  const m = await loadModule();
  const fs = await import('node:fs');
  const os = await import('node:os');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelca-golly-'));
  try {
    batch(['-r', '40000', '--golly-rule', dir, '-o', '/dev/null']);
    const written = fs.readFileSync(path.join(dir, 'Zelca-40000.rule'), 'utf8');
    assert.equal(m._zx_set_rule(40000), 1);
    assert.equal(m.UTF8ToString(m._zx_golly_rule()), written);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// Up to 2048 by 2048 and on a torus, every generation's cells and population
// against the cell-by-cell step of the harness.
test('the module computes the reference\'s universes beyond 158 cells and on a torus', async () => {
  const m = await loadModule();
  const seed = Number(process.env.ZELCA_TEST_SEED || Date.now() % 100000);
  let state = seed;
  const rnd = (n) => { state = (state * 1103515245 + 12345) % 2147483648; return state % n; };
  const sides = [1, 2, 3, 31, 64, 65, 159, 256, 257, 700, 2048];
  const cases = [[2048, 2048, true], [2048, 2048, false], [1, 2048, true], [2048, 5, true], [3, 3, true], [1, 1, true]];
  for (let i = 0; i < 10; ++i) cases.push([sides[rnd(sides.length)], sides[rnd(sides.length)], i % 2 === 0]);
  for (const [rows, cols, torus] of cases) {
    const rule = rnd(65536);
    const s = rnd(4294967296);
    const gens = Math.max(1, Math.min(1 + rnd(40), Math.floor(12e6 / (rows * cols))));
    const what = `seed ${seed}: ${rows}x${cols} ${torus ? 'torus' : 'bounded'} rule ${rule} -s p=0.20 --seed ${s} -g ${gens}`;
    assert.equal(m._zx_set_size(rows, cols), 1, what);
    assert.equal(m._zx_set_topology(torus ? 1 : 0), 1, what);
    const name = cString(m, 'p=0.20');
    assert.equal(m._zx_set_start(name, s), 1, what);
    m._free(name);
    assert.equal(m._zx_set_rule(rule), 1, what);
    const bytes = (p) => new Uint8Array(m.HEAPU8.buffer, p, rows * cols).slice();
    let want = bytes(m._zx_start_cells());
    m._zx_step(gens);
    const pops = Array.from(new Int32Array(m.HEAP32.buffer, m._zx_populations(), gens));
    for (let g = 0; g < gens; ++g) {
      want = h.referenceStep(want, rows, cols, torus, rule);
      assert.equal(pops[g], want.reduce((a, b) => a + b, 0), `${what}: population of generation ${g + 1}`);
    }
    assert.deepEqual(bytes(m._zx_cells()), want, what);
    // Written under the torus's tag and read back as it.
    if (torus && rows * cols < 100000) {
      const rle = m.UTF8ToString(m._zx_write_rle());
      assert.match(rle, new RegExp(`rule = Zelca-${rule}:T${cols},${rows}\n`), what);
      m._zx_set_topology(0);
      const text = new TextEncoder().encode(rle);
      m.HEAPU8.set(text, m._zx_input(text.length));
      assert.equal(m._zx_read_rle(), 1, what);
      assert.equal(m._zx_topology(), 1, what);
      assert.deepEqual(bytes(m._zx_cells()), want, what);
    }
  }
});
