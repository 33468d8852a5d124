// The explorer page: one universe of the engine's WebAssembly module
// (zelca-explorer.js) on a zoomable canvas, with the run controls, the rule
// as a number and as its 16 digits, the start types, drawing, pattern files,
// a plot of the live share and a link that reproduces the view.
'use strict';

(async function () {
  const $ = (id) => document.getElementById(id);
  const view = $('view');
  const canvas = $('universe');
  const ctx = canvas.getContext('2d', { alpha: false });
  const overlay = $('grid-lines');
  const octx = overlay.getContext('2d');
  const plot = $('plot');
  const pctx = plot.getContext('2d', { alpha: false });
  const statusLine = $('status');

  function status(text) { statusLine.textContent = text; }

  let m;
  try {
    m = await ZelcaExplorer();
  } catch (e) {
    status('The engine could not be loaded: ' + e);
    throw e;
  }

  // --- The module -------------------------------------------------------------
  function withString(text, f) {
    const n = m.lengthBytesUTF8(text) + 1;
    const p = m._malloc(n);
    m.stringToUTF8(text, p, n);
    try { return f(p); } finally { m._free(p); }
  }
  const setStart = (name, seed) => withString(name, (p) => m._zx_set_start(p, seed >>> 0));
  const errorText = () => m.UTF8ToString(m._zx_error());
  const rows = () => m._zx_rows();
  const cols = () => m._zx_cols();
  const generation = () => m._zx_generation();
  const STRIDE = m._zx_stride();
  const STEP_LIMIT = m._zx_step_limit();

  // Reads an RLE text as the start (1), or gives the reader's message.
  function readRle(text) {
    const bytes = new TextEncoder().encode(text);
    if (bytes.length > m._zx_input_limit()) return 'the file is larger than 16 MiB';
    const p = m._zx_input(bytes.length);
    if (!p) return 'the file cannot be read';
    m.HEAPU8.set(bytes, p);
    return m._zx_read_rle() === 1 ? null : errorText();
  }

  // --- State --------------------------------------------------------------
  const MENU_DENSITIES = ['p=0.01', 'p=0.02', 'p=0.03', 'p=0.05', 'p=0.10', 'p=0.20', 'p=0.40', 'p=0.80',
    'p=0.85', 'p=0.95', 'p=0.99'];
  const RANDOM_KINDS = new Set(['random1', 'random', 'p', 'density']);
  const state = {
    playing: false,
    speed: 60,          // generations a second, or Infinity: as fast as it goes
    target: null,       // a generation being gone to (a link), or null
    zoom: 'fit',        // 'fit' or 1 to 16
    z: 1,               // pixels a cell (CSS pixels), whole
    ox: 0, oy: 0,       // where cell (0, 0) lies in the view (CSS pixels, whole)
    panned: false,      // moved by hand: 'fit' no longer centres
    dirty: true,
    frames: 0,          // frames drawn (the benchmark reads it)
    carry: 0,           // fractions of a generation owed at a slow speed
    last: 0,            // the last frame's time
  };

  // The live counts over the generations: every `stride`-th generation, up
  // to CAP of them (then every other one is dropped and the stride doubles).
  const CAP = 1 << 18;
  const hist = { pops: new Int32Array(CAP), len: 0, stride: 1 };
  function histRestart() {
    hist.len = 0;
    hist.stride = 1;
    hist.pops[hist.len++] = m._zx_population();
  }
  function histAdd(gen, pop) {
    if (gen % hist.stride !== 0) return;
    if (hist.len === CAP) {
      for (let i = 0; i < CAP / 2; ++i) hist.pops[i] = hist.pops[2 * i];
      hist.len = CAP / 2;
      hist.stride *= 2;
      if (gen % hist.stride !== 0) return;
    }
    hist.pops[hist.len++] = pop;
  }

  // n more generations (n at most STEP_LIMIT), their populations recorded.
  function stepChunk(n) {
    const g0 = generation();
    m._zx_step(n);
    const pops = new Int32Array(m.HEAP32.buffer, m._zx_populations(), n);
    for (let i = 0; i < n; ++i) histAdd(g0 + i + 1, pops[i]);
    touch();
  }
  function stepMany(n) {
    while (n > 0) {
      const k = Math.min(n, STEP_LIMIT);
      stepChunk(k);
      n -= k;
    }
  }

  // --- Controls ---------------------------------------------------------
  const ruleInput = $('rule');
  const digits = $('digits');
  const codes = document.querySelector('.codes');
  const startSelect = $('start');
  const probSelect = $('prob');
  const densityInput = $('density');
  const seedInput = $('seed');
  const rowsInput = $('rows');
  const colsInput = $('cols');
  const zoomSelect = $('zoom');
  const gridBox = $('grid');
  const speedSelect = $('speed');
  const playButton = $('play');

  for (const p of MENU_DENSITIES) probSelect.add(new Option(p, p));
  probSelect.value = 'p=0.10';
  for (let z = 1; z <= 16; ++z) zoomSelect.add(new Option(z + ' px a cell', String(z)));

  // Neighbourhood codes: next row 8, previous column 4, next column 2,
  // previous row 1.
  function codeName(n) {
    const parts = [];
    if (n & 1) parts.push('above');
    if (n & 4) parts.push('left');
    if (n & 2) parts.push('right');
    if (n & 8) parts.push('below');
    return parts.length ? 'live ' + parts.join(', ') : 'no live neighbour';
  }
  const digitButtons = [];
  for (let n = 0; n < 16; ++n) {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.code = String(n);
    b.title = `Code ${n} (${codeName(n)}): the next state`;
    b.addEventListener('click', () => setRule(ruleNumber() ^ (1 << (15 - n))));
    digits.appendChild(b);
    digitButtons.push(b);
    const c = document.createElement('span');
    c.textContent = String(n);
    codes.appendChild(c);
  }

  const ruleNumber = () => m._zx_rule();
  const SYMMETRY_NAMES = ['identity', 'quarter turn clockwise', 'half turn', 'quarter turn anticlockwise',
    'left-right mirror', 'top-bottom mirror', 'main diagonal', 'antidiagonal'];

  let symmetryShown = -1;
  function showRule() {
    const rule = ruleNumber();
    if (Number(ruleInput.value) !== rule || ruleInput.value === '') ruleInput.value = String(rule);
    for (let n = 0; n < 16; ++n) {
      const on = m._zx_rule_entry(n) === 1;
      const b = digitButtons[n];
      b.textContent = on ? '1' : '0';
      b.setAttribute('aria-pressed', on ? 'true' : 'false');
      b.setAttribute('aria-label', `Code ${n}, ${codeName(n)}: next state ${on ? 1 : 0}`);
    }
    $('wminus').disabled = rule === 0;
    $('wplus').disabled = rule === 65535;
    // The images under the eight symmetries; the class is the smallest.
    // Built again only for a new rule: a click on one of them must find it.
    if (rule === symmetryShown) return;
    symmetryShown = rule;
    const images = new Map();
    for (let k = 0; k < 8; ++k) {
      const img = m._zx_rule_image(rule, k);
      if (!images.has(img)) images.set(img, []);
      images.get(img).push(SYMMETRY_NAMES[k]);
    }
    const sym = $('symmetry');
    sym.textContent = '';
    const cls = m._zx_symmetry_class(rule);
    sym.append(`Class ${cls}${cls === rule ? ' (this rule)' : ''}; ${images.size} image${images.size > 1 ? 's' : ''}: `);
    for (const [img, names] of images) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = String(img);
      b.title = names.join(', ');
      b.setAttribute('aria-label', `Rule ${img}, the image under ${names.join(', ')}`);
      if (img === rule) b.setAttribute('aria-current', 'true');
      b.addEventListener('click', () => setRule(img));
      sym.append(b, ' ');
    }
  }

  function setRule(rule) {
    if (!Number.isInteger(rule) || rule < 0 || rule > 65535) return false;
    m._zx_set_rule(rule);
    afterRestart();
    showRule();
    return true;
  }

  // The start as zelca-batch -s names it, from the controls.
  function startName() {
    const kind = startSelect.value;
    if (kind === 'p') return probSelect.value;
    if (kind === 'density') return 'density=' + densityInput.value.trim();
    return kind;
  }
  function showStartControls() {
    const kind = startSelect.value;
    for (const e of document.querySelectorAll('.dens')) e.classList.toggle('hidden', kind !== 'p');
    for (const e of document.querySelectorAll('.exact')) e.classList.toggle('hidden', kind !== 'density');
    const random = RANDOM_KINDS.has(kind);
    seedInput.disabled = !random;
    $('reseed').disabled = !random;
  }
  function readSeed() {
    const s = Number(seedInput.value);
    return Number.isInteger(s) && s >= 0 && s <= 4294967295 ? s : null;
  }
  // Lays the start the controls name.
  function applyStart() {
    showStartControls();
    if (startSelect.value === 'draw') {
      m._zx_clear();
      afterRestart();
      return true;
    }
    const seed = readSeed();
    if (seed === null) { status('The seed is a whole number from 0 to 4294967295.'); return false; }
    if (setStart(startName(), seed) !== 1) { status(errorText()); return false; }
    status('');
    afterRestart();
    return true;
  }
  // The controls from the module's start (a pattern shows as "Draw").
  function showStart() {
    const name = m.UTF8ToString(m._zx_start_name());
    if (name === '') startSelect.value = 'draw';
    else if (name.startsWith('p=')) { startSelect.value = 'p'; probSelect.value = name; }
    else if (name.startsWith('density=')) { startSelect.value = 'density'; densityInput.value = name.slice(8); }
    else startSelect.value = name;
    seedInput.value = String(m._zx_seed());
    showStartControls();
  }

  function showSize() {
    rowsInput.value = String(rows());
    colsInput.value = String(cols());
  }
  function applySize() {
    const r = Number(rowsInput.value);
    const c = Number(colsInput.value);
    if (!Number.isInteger(r) || !Number.isInteger(c) || m._zx_set_size(r, c) !== 1) {
      status('Rows and columns are whole numbers from 1 to 158.');
      return;
    }
    status('');
    afterRestart();
  }

  // After anything that goes back to generation 0.
  function afterRestart() {
    histRestart();
    state.target = null;
    if (state.zoom === 'fit') fit();
    touch();
  }

  // --- Running ----------------------------------------------------------
  function setPlaying(on) {
    state.playing = on;
    if (!on && state.target !== null) {
      state.target = null;
      status('');
    }
    state.carry = 0;
    playButton.textContent = on ? 'Pause' : 'Play';
    playButton.setAttribute('aria-pressed', on ? 'true' : 'false');
    touch();
  }
  function stepOnce() {
    setPlaying(false);
    stepChunk(1);
  }
  function reset() {
    setPlaying(false);
    m._zx_reset();
    afterRestart();
  }

  // Each display frame: the generations due since the last one, then the
  // newest generation drawn. As fast as it goes computes for most of a
  // frame's time, in chunks that grow while they are quick.
  let chunk = 64;
  let targetShown = 0;
  function frame(now) {
    const dt = Math.min(250, now - (state.last || now));
    state.last = now;
    if (state.playing) {
      if (state.target !== null || state.speed === Infinity) {
        const until = performance.now() + 12;
        do {
          let n = chunk;
          if (state.target !== null) n = Math.min(n, state.target - generation());
          const t0 = performance.now();
          stepChunk(n);
          const took = performance.now() - t0;
          if (took < 2 && chunk < STEP_LIMIT) chunk *= 2;
          else if (took > 6 && chunk > 1) chunk >>= 1;
          if (state.target !== null && generation() >= state.target) {
            setPlaying(false);
            break;
          }
        } while (performance.now() < until);
        if (state.target !== null && now - targetShown > 500) {
          targetShown = now;
          status(`Going to generation ${state.target}: at ${generation()} (Pause stops here)`);
        }
      } else {
        state.carry += dt * state.speed / 1000;
        const n = Math.floor(state.carry);
        state.carry -= n;
        stepMany(n);
      }
    }
    if (state.dirty) {
      draw();
      state.dirty = false;
    }
    // Frames are asked for only while something changes: a paused page
    // with nothing to draw costs nothing.
    if (state.playing || state.dirty) requestAnimationFrame(frame);
    else framePending = false;
  }

  // Something to draw: a frame is asked for unless one is coming.
  let framePending = false;
  function touch() {
    state.dirty = true;
    if (!framePending) {
      framePending = true;
      state.last = 0;
      requestAnimationFrame(frame);
    }
  }

  // --- Drawing the universe ---------------------------------------------------
  const image = { data: null, words: null };
  const COLORS = {
    live: 0xfff0f0f0, dead: 0xff000000, liveBorder: 0xff40b0ff, deadBorder: 0xff503828,
  };  // ABGR (little-endian RGBA)
  function fitZoom() {
    const w = view.clientWidth, h = view.clientHeight;
    const z = Math.floor(Math.min((w - 8) / cols(), (h - 8) / rows()));
    return Math.max(1, Math.min(16, z));
  }
  function fit() {
    state.z = fitZoom();
    state.panned = false;
    centre();
  }
  function centre() {
    state.ox = Math.round((view.clientWidth - cols() * state.z) / 2);
    state.oy = Math.round((view.clientHeight - rows() * state.z) / 2);
    touch();
  }
  // The universe canvas holds one pixel a cell; the page scales it by the
  // zoom (whole pixels, no smoothing), so a frame writes only the cells.
  // The grid lies over it in a canvas of its own, drawn again only when the
  // zoom, the position or the size change.
  function resizeCanvas() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(view.clientWidth * dpr));
    const h = Math.max(1, Math.round(view.clientHeight * dpr));
    if (overlay.width !== w || overlay.height !== h) { overlay.width = w; overlay.height = h; }
    if (state.zoom === 'fit') fit();
    else if (!state.panned) centre();
    touch();
  }

  let placed = '';
  function place() {
    const R = rows(), C = cols();
    const key = [R, C, state.z, state.ox, state.oy, gridBox.checked, overlay.width, overlay.height].join(' ');
    if (key === placed) return;
    placed = key;
    if (canvas.width !== C || canvas.height !== R) {
      canvas.width = C;
      canvas.height = R;
      image.data = null;
    }
    canvas.style.left = state.ox + 'px';
    canvas.style.top = state.oy + 'px';
    canvas.style.width = C * state.z + 'px';
    canvas.style.height = R * state.z + 'px';
    const dpr = window.devicePixelRatio || 1;
    octx.setTransform(1, 0, 0, 1, 0, 0);
    octx.clearRect(0, 0, overlay.width, overlay.height);
    if (gridBox.checked && state.z >= 6) {
      const s = state.z * dpr;
      const x0 = Math.round(state.ox * dpr), y0 = Math.round(state.oy * dpr);
      octx.strokeStyle = 'rgba(128, 128, 128, 0.35)';
      octx.lineWidth = 1;
      octx.beginPath();
      for (let h = 0; h <= C; ++h) {
        const x = Math.round(x0 + h * s) + 0.5;
        if (x < -1 || x > overlay.width + 1) continue;
        octx.moveTo(x, y0); octx.lineTo(x, y0 + R * s);
      }
      for (let v = 0; v <= R; ++v) {
        const y = Math.round(y0 + v * s) + 0.5;
        if (y < -1 || y > overlay.height + 1) continue;
        octx.moveTo(x0, y); octx.lineTo(x0 + C * s, y);
      }
      octx.stroke();
    }
  }

  function draw() {
    place();
    const R = rows(), C = cols();
    if (!image.data) {
      image.data = ctx.createImageData(C, R);
      image.words = new Uint32Array(image.data.data.buffer);
    }
    const cells = new Int8Array(m.HEAP8.buffer, m._zx_cells(), STRIDE * R);
    const words = image.words;
    for (let v = 0; v < R; ++v) {
      const edgeRow = v === 0 || v === R - 1;
      const base = v * STRIDE;
      const out = v * C;
      for (let h = 0; h < C; ++h) {
        const live = cells[base + h] !== 0;
        const edge = edgeRow || h === 0 || h === C - 1;
        words[out + h] = edge ? (live ? COLORS.liveBorder : COLORS.deadBorder) : (live ? COLORS.live : COLORS.dead);
      }
    }
    ctx.putImageData(image.data, 0, 0);
    // While it runs, the figures and the plot follow at most 15 times a
    // second: each of them costs the page a layout and a paint.
    const now = performance.now();
    if (!state.playing || now - figuresTime >= 66) {
      figuresTime = now;
      drawPlot();
      showFigures();
    }
    state.frames++;
  }

  // The view as it is on the screen, for "Save PNG".
  function viewImage() {
    const dpr = window.devicePixelRatio || 1;
    const out = document.createElement('canvas');
    out.width = overlay.width;
    out.height = overlay.height;
    const g = out.getContext('2d');
    g.fillStyle = '#101114';
    g.fillRect(0, 0, out.width, out.height);
    g.imageSmoothingEnabled = false;
    g.drawImage(canvas, Math.round(state.ox * dpr), Math.round(state.oy * dpr),
      Math.round(cols() * state.z * dpr), Math.round(rows() * state.z * dpr));
    g.drawImage(overlay, 0, 0);
    return out;
  }

  function drawPlot() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(plot.clientWidth * dpr));
    const h = Math.max(1, Math.round(plot.clientHeight * dpr));
    if (plot.width !== w || plot.height !== h) { plot.width = w; plot.height = h; }
    pctx.fillStyle = '#101114';
    pctx.fillRect(0, 0, w, h);
    pctx.strokeStyle = '#2a2e36';
    pctx.beginPath();
    for (const f of [0.25, 0.5, 0.75]) { const y = Math.round((1 - f) * (h - 1)) + 0.5; pctx.moveTo(0, y); pctx.lineTo(w, y); }
    pctx.stroke();
    const area = rows() * cols();
    const n = hist.len;
    if (n === 0) return;
    // One column of the plot: the least and the most of its samples.
    pctx.strokeStyle = '#7fd0a0';
    pctx.lineWidth = Math.max(1, dpr);
    pctx.beginPath();
    // Whole rows, inside the frame: a line of 0 or 1 is drawn in full.
    const yOf = (pop) => Math.round((1 - pop / area) * (h - 3)) + 1.5;
    if (n <= w) {
      for (let i = 0; i < n; ++i) {
        const x = n === 1 ? 0 : (i / (n - 1)) * (w - 1);
        const y = yOf(hist.pops[i]);
        if (i === 0) pctx.moveTo(x, y); else pctx.lineTo(x, y);
      }
    } else {
      for (let x = 0; x < w; ++x) {
        const a = Math.floor((x * n) / w), b = Math.max(a + 1, Math.floor(((x + 1) * n) / w));
        let lo = Infinity, hi = -Infinity;
        for (let i = a; i < b; ++i) { const p = hist.pops[i]; if (p < lo) lo = p; if (p > hi) hi = p; }
        pctx.moveTo(x + 0.5, yOf(hi) - 0.5);
        pctx.lineTo(x + 0.5, yOf(lo) + 0.5);
      }
    }
    pctx.stroke();
  }

  let linkShown = '';
  let linkTime = 0;
  let figuresTime = 0;
  function showFigures() {
    const pop = m._zx_population();
    $('generation').textContent = String(generation());
    $('population').textContent = String(pop);
    $('share').textContent = (pop / (rows() * cols())).toFixed(4);
    // While it runs the link follows a few times a second.
    const now = performance.now();
    if (state.playing && now - linkTime < 500) return;
    linkTime = now;
    const url = link();
    if (url !== linkShown) {
      linkShown = url;
      const a = $('link');
      a.href = url;
      a.textContent = url;
    }
  }

  // --- The link -------------------------------------------------------------
  // ?vert&horiz&rule&seed as the program's page names them, start as
  // zelca-batch -s names it (a drawn or opened start: start=pattern and its
  // cells in rle, the body of the start's RLE), gen, zoom.
  function link() {
    const q = new URLSearchParams();
    q.set('vert', String(rows()));
    q.set('horiz', String(cols()));
    q.set('rule', String(ruleNumber()));
    const name = m.UTF8ToString(m._zx_start_name());
    if (name === '') {
      q.set('start', 'pattern');
      const text = m.UTF8ToString(m._zx_start_rle());
      // The cells' states without the comment and header lines: the
      // header is made again from vert, horiz and rule.
      const lines = text.split('\n');
      const header = lines.findIndex((l) => !l.startsWith('#'));
      q.set('rle', lines.slice(header + 1).join(''));
    } else {
      q.set('start', name);
      q.set('seed', String(m._zx_seed()));
    }
    q.set('gen', String(generation()));
    q.set('zoom', String(state.zoom));
    const base = location.href.split(/[?#]/)[0];
    return base + '?' + q.toString();
  }

  // The view a query string asks for; what it gets wrong is said in the
  // status line and left at its default.
  function applyQuery(search) {
    const q = new URLSearchParams(search);
    const problems = [];
    const whole = (key, lo, hi) => {
      if (!q.has(key)) return null;
      const text = q.get(key).trim();
      const n = /^\d+$/.test(text) ? Number(text) : NaN;
      if (!(n >= lo && n <= hi)) { problems.push(`${key}=${q.get(key)}`); return null; }
      return n;
    };
    const vert = whole('vert', 1, 158);
    const horiz = whole('horiz', 1, 158);
    const rule = whole('rule', 0, 65535);
    const seed = whole('seed', 0, 4294967295);
    const gen = whole('gen', 0, Number.MAX_SAFE_INTEGER);
    if (vert !== null || horiz !== null) m._zx_set_size(vert ?? rows(), horiz ?? cols());
    if (rule !== null) m._zx_set_rule(rule);
    const start = q.get('start');
    if (start === 'pattern' || start === 'draw') {
      const body = start === 'pattern' ? (q.get('rle') || '!') : '!';
      const size = [rows(), cols()];
      const r = ruleNumber();
      const err = readRle(`x = ${size[1]}, y = ${size[0]}, rule = Zelca-${r}:P${size[1]},${size[0]}\n${body}\n`);
      if (err) problems.push('rle: ' + err);
    } else if (start !== null || seed !== null) {
      const name = start ?? m.UTF8ToString(m._zx_start_name()) ?? 'mid';
      if (setStart(name || 'mid', seed ?? m._zx_seed()) !== 1) problems.push(`start=${start}: ${errorText()}`);
    }
    if (q.has('zoom')) {
      const z = q.get('zoom');
      if (z === 'fit') state.zoom = 'fit';
      else if (/^\d+$/.test(z) && Number(z) >= 1 && Number(z) <= 16) state.zoom = Number(z);
      else problems.push(`zoom=${z}`);
    }
    showSize();
    showRule();
    showStart();
    zoomSelect.value = String(state.zoom);
    if (state.zoom !== 'fit') { state.z = state.zoom; centre(); }
    afterRestart();
    if (gen !== null && gen > 0) {
      // Far generations are computed over several frames.
      if (gen <= 20000) stepMany(gen);
      else { setPlaying(true); state.target = gen; status(`Going to generation ${gen}…`); }
    }
    if (problems.length) status('Not understood in the link, left as it was: ' + problems.join('; '));
  }

  // --- Zoom and pan -------------------------------------------------------
  function cellAt(px, py) {
    return { v: Math.floor((py - state.oy) / state.z), h: Math.floor((px - state.ox) / state.z) };
  }
  // A new zoom that keeps the cell under (px, py), view coordinates, there.
  function zoomTo(z, px, py) {
    z = Math.max(1, Math.min(16, z));
    const cx = (px - state.ox) / state.z, cy = (py - state.oy) / state.z;
    const keep = cellAt(px, py);
    let ox = Math.round(px - cx * z), oy = Math.round(py - cy * z);
    // Rounding to whole pixels must not move another cell under the pointer.
    if (Math.floor((px - ox) / z) > keep.h) ox += 1;
    if (Math.floor((px - ox) / z) < keep.h) ox -= 1;
    if (Math.floor((py - oy) / z) > keep.v) oy += 1;
    if (Math.floor((py - oy) / z) < keep.v) oy -= 1;
    state.z = z;
    state.zoom = z;
    state.ox = ox;
    state.oy = oy;
    state.panned = true;
    zoomSelect.value = String(z);
    touch();
  }
  function zoomBy(d, px, py) {
    if (px === undefined) { px = view.clientWidth / 2; py = view.clientHeight / 2; }
    zoomTo(state.z + d, px, py);
  }
  function setZoomChoice(value) {
    if (value === 'fit') { state.zoom = 'fit'; fit(); return; }
    const z = Number(value);
    zoomTo(z, view.clientWidth / 2, view.clientHeight / 2);
  }

  // --- The mouse: paint, erase, pan, wheel zoom ---------------------------------
  let stroke = null;  // { state, v, h } while painting, { pan: true, x, y } while panning
  let lastPointer = null;
  function viewPoint(e) {
    const r = view.getBoundingClientRect();
    return [e.clientX - r.left, e.clientY - r.top];
  }
  view.addEventListener('contextmenu', (e) => e.preventDefault());
  view.addEventListener('pointerdown', (e) => {
    view.focus({ preventScroll: true });
    const [x, y] = viewPoint(e);
    view.setPointerCapture(e.pointerId);
    if (e.button === 1 || (e.button === 0 && e.shiftKey)) {
      stroke = { pan: true, x, y };
      e.preventDefault();
      return;
    }
    if (e.button !== 0 && e.button !== 2) return;
    const erase = $('tool-erase').checked;
    const paint = e.button === 0 ? !erase : erase;
    if (state.playing) setPlaying(false);
    const c = cellAt(x, y);
    stroke = { state: paint ? 1 : 0, v: c.v, h: c.h, drawn: false };
    drawSegment(c.v, c.h, c.v, c.h);
    e.preventDefault();
  });
  // A piece of the stroke. Pieces wholly beside the universe draw nothing,
  // so a click there leaves the start as it is; the first piece that draws
  // makes the drawing the start (and the generation shown generation 0).
  function drawSegment(v0, h0, v1, h1) {
    if (Math.max(v0, v1) < 0 || Math.min(v0, v1) >= rows() || Math.max(h0, h1) < 0 || Math.min(h0, h1) >= cols()) {
      return;
    }
    m._zx_line(v0, h0, v1, h1, stroke.state);
    if (!stroke.drawn) {
      stroke.drawn = true;
      histRestart();
      markPattern();
    }
    hist.pops[0] = m._zx_population();
    touch();
  }
  view.addEventListener('pointermove', (e) => {
    const [x, y] = viewPoint(e);
    lastPointer = [x, y];
    if (!stroke) return;
    if (stroke.pan) {
      state.ox += Math.round(x - stroke.x);
      state.oy += Math.round(y - stroke.y);
      stroke.x = x; stroke.y = y;
      state.panned = true;
      if (state.zoom === 'fit') { state.zoom = state.z; zoomSelect.value = String(state.z); }
      touch();
      return;
    }
    // Every event of the stroke (coalesced ones too): a line from the last.
    const events = e.getCoalescedEvents ? e.getCoalescedEvents() : [e];
    for (const ev of events.length ? events : [e]) {
      const [ex, ey] = viewPoint(ev);
      const c = cellAt(ex, ey);
      if (c.v === stroke.v && c.h === stroke.h) continue;
      drawSegment(stroke.v, stroke.h, c.v, c.h);
      stroke.v = c.v; stroke.h = c.h;
    }
  });
  const endStroke = () => { stroke = null; };
  view.addEventListener('pointerup', endStroke);
  view.addEventListener('pointercancel', endStroke);
  view.addEventListener('pointerleave', () => { lastPointer = null; });
  view.addEventListener('wheel', (e) => {
    e.preventDefault();
    const [x, y] = viewPoint(e);
    zoomBy(e.deltaY < 0 ? 1 : -1, x, y);
  }, { passive: false });

  // The start is now the cells drawn or read.
  function markPattern() {
    startSelect.value = 'draw';
    showStartControls();
    touch();
  }

  // --- Files ------------------------------------------------------------
  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  function fileBase() { return `zelca-${ruleNumber()}-gen${generation()}`; }
  function openText(text, name) {
    setPlaying(false);
    const err = readRle(text);
    if (err) { status(`${name}: ${err}`); return false; }
    // The rule of the header, when it names one of this program's rules.
    const headerLine = text.split('\n').find((l) => !l.startsWith('#')) || '';
    const header = /^\s*x\s*=.*rule\s*=\s*(?:Zelca-|W4N)(\d+)\b/i.exec(headerLine);
    if (header && Number(header[1]) <= 65535) m._zx_set_rule(Number(header[1]));
    showSize();
    showRule();
    markPattern();
    afterRestart();
    status(`${name}: opened, ${rows()} by ${cols()} cells.`);
    return true;
  }
  async function openFile(file) {
    if (file.size > m._zx_input_limit()) { status(`${file.name}: larger than 16 MiB`); return; }
    openText(await file.text(), file.name);
  }
  $('open-button').addEventListener('click', () => $('open').click());
  $('open').addEventListener('change', async (e) => {
    const f = e.target.files && e.target.files[0];
    if (f) await openFile(f);
    e.target.value = '';
  });
  view.addEventListener('dragover', (e) => { e.preventDefault(); view.classList.add('drop'); });
  view.addEventListener('dragleave', () => view.classList.remove('drop'));
  view.addEventListener('drop', async (e) => {
    e.preventDefault();
    view.classList.remove('drop');
    const f = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (f) await openFile(f);
  });
  $('save-rle').addEventListener('click', () => {
    const text = m.UTF8ToString(m._zx_write_rle());
    download(fileBase() + '.rle', new Blob([text], { type: 'text/plain' }));
  });
  $('save-rule').addEventListener('click', () => {
    const text = m.UTF8ToString(m._zx_golly_rule());
    download(`Zelca-${ruleNumber()}.rule`, new Blob([text], { type: 'text/plain' }));
  });
  $('save-png').addEventListener('click', () => {
    draw();
    viewImage().toBlob((b) => { if (b) download(fileBase() + '.png', b); }, 'image/png');
  });

  // --- Wiring ---------------------------------------------------------------
  playButton.addEventListener('click', () => setPlaying(!state.playing));
  $('step').addEventListener('click', stepOnce);
  $('reset').addEventListener('click', reset);
  speedSelect.addEventListener('change', () => {
    state.speed = speedSelect.value === 'max' ? Infinity : Number(speedSelect.value);
    state.carry = 0;
  });
  ruleInput.addEventListener('input', () => {
    const text = ruleInput.value.trim();
    const n = /^\d+$/.test(text) ? Number(text) : NaN;
    if (n >= 0 && n <= 65535) { if (n !== ruleNumber()) setRule(n); status(''); }
    else status('A rule is a whole number from 0 to 65535.');
  });
  ruleInput.addEventListener('change', () => showRule());
  $('wminus').addEventListener('click', () => setRule(Math.max(0, ruleNumber() - 1)));
  $('wplus').addEventListener('click', () => setRule(Math.min(65535, ruleNumber() + 1)));
  startSelect.addEventListener('change', applyStart);
  probSelect.addEventListener('change', applyStart);
  densityInput.addEventListener('change', applyStart);
  seedInput.addEventListener('change', applyStart);
  $('reseed').addEventListener('click', () => {
    const r = new Uint32Array(1);
    crypto.getRandomValues(r);
    seedInput.value = String(r[0]);
    applyStart();
  });
  rowsInput.addEventListener('change', applySize);
  colsInput.addEventListener('change', applySize);
  zoomSelect.addEventListener('change', () => setZoomChoice(zoomSelect.value));
  gridBox.addEventListener('change', () => { touch(); });
  $('clear').addEventListener('click', () => {
    setPlaying(false);
    m._zx_clear();
    markPattern();
    afterRestart();
  });
  $('copy-link').addEventListener('click', async () => {
    const url = link();
    try {
      await navigator.clipboard.writeText(url);
      status('Link copied.');
    } catch {
      status('The link is beside the button (the browser did not allow copying).');
    }
  });

  // Keys: space play/pause, . or right arrow one step, r reset, + and -
  // zoom. Not while typing into a field; space keeps activating a focused
  // button.
  document.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const t = e.target;
    const tag = t && t.tagName;
    if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA') return;
    if (e.key === ' ' || e.key === 'Spacebar') {
      if (tag === 'BUTTON' || tag === 'A') return;
      setPlaying(!state.playing);
    } else if (e.key === '.' || e.key === 'ArrowRight') {
      stepOnce();
    } else if (e.key === 'r' || e.key === 'R') {
      reset();
    } else if (e.key === '+' || e.key === '=') {
      if (lastPointer) zoomBy(1, lastPointer[0], lastPointer[1]); else zoomBy(1);
    } else if (e.key === '-' || e.key === '_') {
      if (lastPointer) zoomBy(-1, lastPointer[0], lastPointer[1]); else zoomBy(-1);
    } else {
      return;
    }
    e.preventDefault();
  });

  new ResizeObserver(resizeCanvas).observe(view);

  // --- Start ------------------------------------------------------------
  m._zx_set_size(32, 32);
  m._zx_set_rule(31718);
  setStart('mid', 1);
  resizeCanvas();
  applyQuery(location.search);
  touch();

  // For the browser tests and the speed measurement.
  window.zelcaExplorer = {
    module: m,
    state,
    generation,
    rle: () => m.UTF8ToString(m._zx_write_rle()),
    startRle: () => m.UTF8ToString(m._zx_start_rle()),
    link,
    cellAt,
    viewToPage: (v, h) => {
      const r = view.getBoundingClientRect();
      return [r.left + state.ox + (h + 0.5) * state.z, r.top + state.oy + (v + 0.5) * state.z];
    },
    history: () => Array.from(hist.pops.subarray(0, hist.len)),
    openText,
    ready: true,
  };
})();
