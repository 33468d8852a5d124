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
