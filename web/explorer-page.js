// The explorer page: one universe of the engine's WebAssembly module
// (zelca-explorer.js) on a zoomable canvas, with the run controls, going to
// a generation, the rule as a number and as its 16 digits, the start types,
// drawing with undo and redo, pattern files, pictures and recordings of the
// run, a plot of the live share and a link that reproduces the view.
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
  const startGeneration = () => m._zx_start_generation();
  const torus = () => m._zx_topology() === 1;
  // The module's largest universe: its rows and columns, and its cells in all.
  const MAX_SIDE = m._zx_max_side();
  const MAX_CELLS = m._zx_max_cells();
  const LIMITS = `1 to ${MAX_SIDE} rows and columns, at most ${MAX_CELLS} cells`;
  const STEP_LIMIT = m._zx_step_limit();
  const RENDER_LIMIT = m._zx_render_limit();
  // The cells as bytes (made by the call; zx_stride() bytes a row).
  const cellBytes = () => { const p = m._zx_cells(); return new Int8Array(m.HEAP8.buffer, p, m._zx_stride() * rows()); };
  const startBytes = () => {
    const p = m._zx_start_cells();
    return new Int8Array(m.HEAP8.buffer, p, m._zx_stride() * rows());
  };
  const fitsLimits = (r, c) => r >= 1 && c >= 1 && r <= MAX_SIDE && c <= MAX_SIDE && r * c <= MAX_CELLS;

  // Reads an RLE text as the start (1), or gives the reader's message.
  function readRle(text) {
    const bytes = new TextEncoder().encode(text);
    if (bytes.length > m._zx_input_limit()) return `the file is larger than ${m._zx_input_limit()} bytes`;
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
  // Entry i is generation first + i * stride.
  const CAP = 1 << 18;
  const hist = { pops: new Int32Array(CAP), len: 0, stride: 1, first: 0, lo: 0, hi: 0 };
  function histRestart() {
    hist.len = 0;
    hist.stride = 1;
    hist.first = generation();
    const pop = m._zx_population();
    hist.pops[hist.len++] = pop;
    hist.lo = hist.hi = pop;
  }
  function histExtremes() {
    let lo = Infinity, hi = -Infinity;
    for (let i = 0; i < hist.len; ++i) { const p = hist.pops[i]; if (p < lo) lo = p; if (p > hi) hi = p; }
    hist.lo = lo; hist.hi = hi;
  }
  function histAdd(gen, pop) {
    if ((gen - hist.first) % hist.stride !== 0) return;
    if (hist.len === CAP) {
      for (let i = 0; i < CAP / 2; ++i) hist.pops[i] = hist.pops[2 * i];
      hist.len = CAP / 2;
      hist.stride *= 2;
      histExtremes();
      if ((gen - hist.first) % hist.stride !== 0) return;
    }
    hist.pops[hist.len++] = pop;
    if (pop < hist.lo) hist.lo = pop;
    if (pop > hist.hi) hist.hi = pop;
  }
  // Back at generation g (the start again): the entries after it go.
  function histCut(g) {
    if (g < hist.first) { histRestart(); return; }
    hist.len = Math.min(hist.len, Math.floor((g - hist.first) / hist.stride) + 1);
    histExtremes();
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
  const topologySelect = $('topology');
  rowsInput.max = colsInput.max = String(MAX_SIDE);
  const zoomSelect = $('zoom');
  const gridBox = $('grid');
  const speedSelect = $('speed');
  const playButton = $('play');

  for (const p of MENU_DENSITIES) probSelect.add(new Option(p, p));
  probSelect.value = 'p=0.10';
  for (const n of [16, 8, 4, 2]) zoomSelect.add(new Option(`1/${n} px a cell`, `1/${n}`));
  for (let z = 1; z <= 16; ++z) zoomSelect.add(new Option(z + ' px a cell', String(z)));
  for (let z = 1; z <= 16; ++z) $('rec-zoom').add(new Option(z + ' px', String(z)));
  $('rec-zoom').value = '4';
  for (let z = 1; z <= 16; ++z) $('png-scale').add(new Option(z + ' px a cell', String(z)));
  $('png-scale').add(new Option('The view as shown', 'view'));
  $('png-scale').value = '4';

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

  // A new rule. By default the run goes on from the generation shown (that
  // universe becomes the start, under its generation number, and the plot
  // goes on); with "A new rule restarts" ticked it goes back to generation 0.
  function setRule(rule) {
    if (!Number.isInteger(rule) || rule < 0 || rule > 65535) return false;
    if ($('rule-restarts').checked) {
      m._zx_set_rule(rule);
      afterRestart();
    } else {
      const before = m.UTF8ToString(m._zx_start_name());
      m._zx_keep_rule(rule);
      if (before !== '' && m.UTF8ToString(m._zx_start_name()) === '') markPattern();
      touch();
    }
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
    topologySelect.value = torus() ? 'torus' : 'bounded';
  }
  // Bounded (the dead border) or a torus: the start laid again, generation 0.
  function applyTopology() {
    m._zx_set_topology(topologySelect.value === 'torus' ? 1 : 0);
    status('');
    afterRestart();
  }
  function applySize() {
    const r = Number(rowsInput.value);
    const c = Number(colsInput.value);
    if (!Number.isInteger(r) || !Number.isInteger(c) || !fitsLimits(r, c)) {
      status(`Rows and columns are whole numbers, ${LIMITS}.`);
      return;
    }
    if (m._zx_set_size(r, c) !== 1) { status(errorText()); return; }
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
  // Back to the start: the plot keeps what led up to it.
  function reset() {
    setPlaying(false);
    m._zx_reset();
    histCut(generation());
    if (state.zoom === 'fit') fit();
    touch();
  }

  // Each display frame: the generations due since the last one, then the
  // newest generation drawn. As fast as it goes computes for the frame's
  // time less what drawing took of late and a margin (4 to 14.5 ms), in
  // chunks of about a millisecond, none begun that would run past it: so
  // every display frame is drawn.
  let chunk = 64;
  let targetShown = 0;
  let frameGap = 1000 / 60;  // ms between display frames, a running mean
  let drawCost = 1;          // ms a draw takes, a running mean
  function frame(now) {
    const dt = Math.min(250, now - (state.last || now));
    if (state.last) frameGap += (Math.min(100, dt) - frameGap) / 8;
    state.last = now;
    if (state.playing) {
      if (state.target !== null || state.speed === Infinity) {
        const until = performance.now() + Math.max(4, Math.min(14.5, frameGap - drawCost - 2));
        for (;;) {
          let n = chunk;
          if (state.target !== null) n = Math.min(n, state.target - generation());
          const t0 = performance.now();
          stepChunk(n);
          const took = performance.now() - t0;
          // The cycle found on the way: the rest is a jump.
          if (state.target !== null && knownCycle() !== null) {
            const g = state.target;
            setPlaying(false);
            jumpTo(g);
            break;
          }
          if (took < 0.5 && chunk < STEP_LIMIT) chunk *= 2;
          else if (took > 1.5 && chunk > 1) chunk >>= 1;
          if (state.target !== null && generation() >= state.target) {
            setPlaying(false);
            break;
          }
          if (performance.now() + (took * chunk) / n > until) break;
        }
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
      const t0 = performance.now();
      draw();
      drawCost += (performance.now() - t0 - drawCost) / 8;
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
  const COLORS = {
    live: 0xfff0f0f0, dead: 0xff000000, liveBorder: 0xff40b0ff, deadBorder: 0xff503828,
  };  // ABGR (little-endian RGBA)
  m._zx_set_colours(COLORS.dead, COLORS.live, COLORS.deadBorder, COLORS.liveBorder);
  // Pixels a cell: below 1 a pixel shows a square of cells (2 to 16 a side)
  // in the colour of their live share, so that a large universe fits.
  const ZOOMS = [1 / 16, 1 / 8, 1 / 4, 1 / 2];
  for (let z = 1; z <= 16; ++z) ZOOMS.push(z);
  const zoomName = (z) => (z < 1 ? '1/' + Math.round(1 / z) : String(z));
  // A zoom as the menu and the link name it, or null.
  function zoomOf(text) {
    const z = ZOOMS.find((x) => zoomName(x) === text);
    return z === undefined ? null : z;
  }
  const zoomIndex = (z) => ZOOMS.reduce((best, x, i) => (Math.abs(x - z) < Math.abs(ZOOMS[best] - z) ? i : best), 0);
  function fitZoom() {
    const w = view.clientWidth, h = view.clientHeight;
    const ratio = Math.min((w - 8) / cols(), (h - 8) / rows());
    for (let i = ZOOMS.length - 1; i > 0; --i) if (ZOOMS[i] <= ratio) return ZOOMS[i];
    return ZOOMS[0];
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
  // The universe canvas holds the part of the universe in view, one pixel a
  // cell (or a square of cells below one pixel a cell); the page scales it by
  // the zoom (whole pixels, no smoothing), so a frame writes only what is
  // seen. The grid lies over it in a canvas of its own, drawn again only when
  // the zoom, the position or the size change.
  function resizeCanvas() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(view.clientWidth * dpr));
    const h = Math.max(1, Math.round(view.clientHeight * dpr));
    if (overlay.width !== w || overlay.height !== h) { overlay.width = w; overlay.height = h; }
    if (state.zoom === 'fit') fit();
    else if (!state.panned) centre();
    touch();
  }

  // What the universe canvas shows: canvas pixels from cell (v0, h0), each
  // 2^shift cells a side, and where it lies in the view (CSS pixels).
  const shown = { v0: 0, h0: 0, nv: 0, nh: 0, shift: 0, left: 0, top: 0, width: 0, height: 0 };
  let placed = '';
  function place() {
    const R = rows(), C = cols(), z = state.z;
    const W = view.clientWidth, H = view.clientHeight;
    const key = [R, C, z, state.ox, state.oy, gridBox.checked, overlay.width, overlay.height, W, H].join(' ');
    if (key === placed) return;
    placed = key;
    const unit = Math.max(1, z);               // CSS pixels a canvas pixel
    const k = Math.max(1, Math.round(1 / z));  // cells a canvas pixel, each way
    // The canvas pixels in view along one side: [a, b).
    const span = (o, n, size) => {
      const a = Math.max(0, Math.floor(-o / unit));
      const b = Math.min(Math.ceil(n / k), Math.ceil((size - o) / unit));
      return [a, Math.max(a, b)];
    };
    const [i0, i1] = span(state.oy, R, H);
    const [j0, j1] = span(state.ox, C, W);
    Object.assign(shown, {
      v0: i0 * k, h0: j0 * k, nv: i1 - i0, nh: j1 - j0, shift: Math.round(Math.log2(k)),
      left: state.ox + j0 * unit, top: state.oy + i0 * unit, width: (j1 - j0) * unit, height: (i1 - i0) * unit,
    });
    if (canvas.width !== Math.max(1, shown.nh) || canvas.height !== Math.max(1, shown.nv)) {
      canvas.width = Math.max(1, shown.nh);
      canvas.height = Math.max(1, shown.nv);
    }
    canvas.classList.toggle('hidden', shown.nv === 0 || shown.nh === 0);
    canvas.style.left = shown.left + 'px';
    canvas.style.top = shown.top + 'px';
    canvas.style.width = shown.width + 'px';
    canvas.style.height = shown.height + 'px';
    const dpr = window.devicePixelRatio || 1;
    octx.setTransform(1, 0, 0, 1, 0, 0);
    octx.clearRect(0, 0, overlay.width, overlay.height);
    if (gridBox.checked && state.z >= 6) {
      const s = state.z * dpr;
      const x0 = Math.round(state.ox * dpr), y0 = Math.round(state.oy * dpr);
      octx.strokeStyle = 'rgba(128, 128, 128, 0.35)';
      octx.lineWidth = 1;
      octx.beginPath();
      // Only the lines in view: a large universe has many.
      const hFrom = Math.max(0, Math.floor(-x0 / s)), hTo = Math.min(C, Math.ceil((overlay.width - x0) / s));
      const vFrom = Math.max(0, Math.floor(-y0 / s)), vTo = Math.min(R, Math.ceil((overlay.height - y0) / s));
      const yTop = Math.max(y0, -1), yEnd = Math.min(y0 + R * s, overlay.height + 1);
      const xLeft = Math.max(x0, -1), xEnd = Math.min(x0 + C * s, overlay.width + 1);
      for (let h = hFrom; h <= hTo; ++h) {
        const x = Math.round(x0 + h * s) + 0.5;
        octx.moveTo(x, yTop); octx.lineTo(x, yEnd);
      }
      for (let v = vFrom; v <= vTo; ++v) {
        const y = Math.round(y0 + v * s) + 0.5;
        octx.moveTo(xLeft, y); octx.lineTo(xEnd, y);
      }
      octx.stroke();
    }
  }

  // The module's pixels of a window of the universe as an ImageData over its
  // memory (made anew after every call: the memory may have grown).
  function pixels(v0, h0, nv, nh, shift) {
    const p = m._zx_render(v0, h0, nv, nh, shift);
    return p ? new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, p, nv * nh * 4), nh, nv) : null;
  }

  function draw() {
    place();
    if (shown.nv > 0 && shown.nh > 0) {
      const img = pixels(shown.v0, shown.h0, shown.nv, shown.nh, shown.shift);
      if (img) ctx.putImageData(img, 0, 0);
    }
    if (rec.on) recordFrame();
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

  // The view as it is on the screen, for "Save PNG" with "The view as shown".
  function viewImage() {
    const dpr = window.devicePixelRatio || 1;
    const out = document.createElement('canvas');
    out.width = overlay.width;
    out.height = overlay.height;
    const g = out.getContext('2d');
    g.fillStyle = '#101114';
    g.fillRect(0, 0, out.width, out.height);
    g.imageSmoothingEnabled = false;
    if (shown.nv > 0 && shown.nh > 0) {
      g.drawImage(canvas, Math.round(shown.left * dpr), Math.round(shown.top * dpr), Math.round(shown.width * dpr),
        Math.round(shown.height * dpr));
    }
    g.drawImage(overlay, 0, 0);
    return out;
  }
  // The whole universe (the generation shown), z pixels a cell, without the
  // grid, drawn into g from tiles the module renders.
  const TILE = 2048;
  function drawUniverse(g, z) {
    const R = rows(), C = cols();
    const tile = document.createElement('canvas');
    tile.width = Math.min(C, TILE);
    tile.height = Math.min(R, TILE);
    const tg = tile.getContext('2d', { alpha: false });
    g.imageSmoothingEnabled = false;
    for (let v = 0; v < R; v += TILE) {
      for (let h = 0; h < C; h += TILE) {
        const nv = Math.min(TILE, R - v), nh = Math.min(TILE, C - h);
        const img = pixels(v, h, nv, nh, 0);
        if (!img) continue;
        tg.putImageData(img, 0, 0);
        g.drawImage(tile, 0, 0, nh, nv, h * z, v * z, nh * z, nv * z);
      }
    }
  }
  function universeImage(z) {
    const out = document.createElement('canvas');
    out.width = cols() * z;
    out.height = rows() * z;
    drawUniverse(out.getContext('2d', { alpha: false }), z);
    return out;
  }

  // --- The plot ---------------------------------------------------------------
  // The live share against the generation, with numbered axes. The share's
  // range is the least to the most of the run so far, widened to round
  // numbers (or 0 to 1 fixed); the generations from the first recorded to
  // the newest.
  const plotFixed = $('plot-fixed');
  const plotReadout = $('plot-readout');
  let plotPointer = null;  // the pointer's x over the plot (CSS pixels), or null
  let axes = null;         // what drawPlot drew last (the tests read it)

  // Round steps (1, 2 or 5 times a power of ten) that split lo..hi into
  // about n parts; their multiples inside lo..hi.
  function niceStep(span, n) {
    const raw = span / n;
    const p = Math.pow(10, Math.floor(Math.log10(raw)));
    const f = raw / p;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * p;
  }
  function ticksOf(lo, hi, step) {
    const out = [];
    for (let k = Math.ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; ++k) out.push(k * step + 0);
    return out;
  }
  // The fewest decimals that write every multiple of step exactly.
  function decimals(step) {
    let d = 0;
    while (d < 8 && Math.abs(Math.round(step * 10 ** d) - step * 10 ** d) > 1e-6) ++d;
    return d;
  }
  function shareRange(area) {
    if (plotFixed.checked || hist.len === 0) return { lo: 0, hi: 1, step: 0.25 };
    let lo = hist.lo / area, hi = hist.hi / area;
    if (hi - lo < 1e-6) {
      // A flat line: a small range about it.
      const d = Math.max(0.005, lo * 0.05);
      lo -= d; hi += d;
    }
    const step = niceStep(hi - lo, 3);
    lo = Math.max(0, Math.floor(lo / step + 1e-9) * step);
    hi = Math.min(1, Math.ceil(hi / step - 1e-9) * step);
    return { lo, hi, step };
  }
  // A generation on the axis: 12k, 3.5M, 2.5e12.
  function genLabel(g) {
    if (g >= 1e9) return g.toExponential(3).replace(/\.?0+e/, 'e').replace('e+', 'e');
    if (g >= 1e6) return String(Number((g / 1e6).toPrecision(4))) + 'M';
    if (g >= 1e4) return String(Number((g / 1e3).toPrecision(4))) + 'k';
    return String(g);
  }

  function drawPlot() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(plot.clientWidth * dpr));
    const h = Math.max(1, Math.round(plot.clientHeight * dpr));
    if (plot.width !== w || plot.height !== h) { plot.width = w; plot.height = h; }
    pctx.setTransform(1, 0, 0, 1, 0, 0);
    pctx.fillStyle = '#101114';
    pctx.fillRect(0, 0, w, h);
    const area = rows() * cols();
    const n = hist.len;
    // The frame: the share's numbers on the left, the generations below.
    const font = Math.round(10 * dpr);
    const left = Math.round(40 * dpr), right = w - Math.round(8 * dpr);
    const top = Math.round(6 * dpr), bottom = h - Math.round(14 * dpr);
    const pw = Math.max(1, right - left), ph = Math.max(1, bottom - top);
    const y = shareRange(area);
    const g0 = hist.first;
    const g1 = hist.first + Math.max(0, n - 1) * hist.stride;
    const gSpan = Math.max(1, g1 - g0);
    const xStep = Math.max(1, niceStep(gSpan, Math.max(2, Math.floor(pw / (70 * dpr)))));
    const xTicks = ticksOf(g0, g0 + gSpan, xStep);
    const yTicks = ticksOf(y.lo, y.hi, y.step);
    const xOf = (g) => left + ((g - g0) / gSpan) * pw;
    const yOf = (share) => bottom - ((share - y.lo) / (y.hi - y.lo)) * ph;
    pctx.font = `${font}px monospace`;
    pctx.lineWidth = 1;
    pctx.strokeStyle = '#2a2e36';
    pctx.fillStyle = '#98a2b3';
    pctx.beginPath();
    pctx.textAlign = 'right';
    pctx.textBaseline = 'middle';
    const yDigits = decimals(y.step);
    for (const t of yTicks) {
      const py = Math.round(yOf(t)) + 0.5;
      pctx.moveTo(left, py); pctx.lineTo(right, py);
      pctx.fillText(t.toFixed(yDigits), left - 3 * dpr, Math.min(Math.max(py, font / 2), h - font / 2));
    }
    pctx.textAlign = 'center';
    pctx.textBaseline = 'top';
    for (const t of xTicks) {
      const px = Math.round(xOf(t)) + 0.5;
      pctx.moveTo(px, top); pctx.lineTo(px, bottom);
      pctx.fillText(genLabel(t), Math.min(Math.max(px, left), w - 12 * dpr), bottom + 2 * dpr);
    }
    pctx.stroke();
    pctx.strokeStyle = '#4a505c';
    pctx.strokeRect(left + 0.5, top + 0.5, pw - 1, ph - 1);
    axes = { x: { lo: g0, hi: g0 + gSpan, ticks: xTicks }, y: { lo: y.lo, hi: y.hi, ticks: yTicks },
      frame: { left: left / dpr, right: right / dpr, top: top / dpr, bottom: bottom / dpr } };
    if (n === 0) return;
    pctx.save();
    pctx.beginPath();
    pctx.rect(left, top, pw, ph);
    pctx.clip();
    // One column of the plot: the least and the most of its samples.
    pctx.strokeStyle = '#7fd0a0';
    pctx.lineWidth = Math.max(1, dpr);
    pctx.beginPath();
    // Whole rows, inside the frame: a line at the range's ends is drawn in full.
    const rowOf = (pop) => Math.round(Math.min(bottom - 1, Math.max(top + 1, yOf(pop / area)))) + 0.5;
    if (n <= pw) {
      for (let i = 0; i < n; ++i) {
        const px = n === 1 ? left : left + (i / (n - 1)) * (pw - 1);
        const py = rowOf(hist.pops[i]);
        if (i === 0) pctx.moveTo(px, py); else pctx.lineTo(px, py);
      }
      if (n === 1) pctx.lineTo(left + 2 * dpr, rowOf(hist.pops[0]));
    } else {
      for (let x = 0; x < pw; ++x) {
        const a = Math.floor((x * n) / pw), b = Math.max(a + 1, Math.floor(((x + 1) * n) / pw));
        let lo = Infinity, hi = -Infinity;
        for (let i = a; i < b; ++i) { const p = hist.pops[i]; if (p < lo) lo = p; if (p > hi) hi = p; }
        pctx.moveTo(left + x + 0.5, rowOf(hi) - 0.5);
        pctx.lineTo(left + x + 0.5, rowOf(lo) + 0.5);
      }
    }
    pctx.stroke();
    // The generation under the pointer: a line and its figures.
    const at = plotSample();
    if (at) {
      const px = Math.round(xOf(at.generation)) + 0.5;
      pctx.strokeStyle = '#e0c080';
      pctx.beginPath();
      pctx.moveTo(px, top); pctx.lineTo(px, bottom);
      pctx.stroke();
    }
    pctx.restore();
    showPlotReadout(at);
  }
  // The recorded generation nearest the pointer's column, or null.
  function plotSample() {
    if (plotPointer === null || !axes || hist.len === 0) return null;
    const f = (plotPointer - axes.frame.left) / (axes.frame.right - axes.frame.left);
    if (f < -0.02 || f > 1.02) return null;
    const g = axes.x.lo + Math.min(1, Math.max(0, f)) * (axes.x.hi - axes.x.lo);
    const i = Math.min(hist.len - 1, Math.max(0, Math.round((g - hist.first) / hist.stride)));
    const live = hist.pops[i];
    return { generation: hist.first + i * hist.stride, live, share: live / (rows() * cols()) };
  }
  function showPlotReadout(at) {
    const text = at ? `Generation ${at.generation}: ${at.live} live (${at.share.toFixed(4)})` : '';
    if (plotReadout.textContent !== text) plotReadout.textContent = text;
  }
  plot.addEventListener('pointermove', (e) => {
    plotPointer = e.clientX - plot.getBoundingClientRect().left;
    drawPlot();
  });
  plot.addEventListener('pointerleave', () => { plotPointer = null; drawPlot(); });
  plotFixed.addEventListener('change', () => drawPlot());

  let linkShown = '';
  let linkTimer = null;
  const LARGE = 1 << 20;  // cells
  let linkTime = 0;
  let figuresTime = 0;
  function showFigures() {
    const pop = m._zx_population();
    $('generation').textContent = String(generation());
    $('population').textContent = String(pop);
    $('share').textContent = (pop / (rows() * cols())).toFixed(4);
    showCycle();
    // While it runs, and for a large universe (whose drawn start is a long
    // text to make), the link follows a few times a second, and once more
    // when things come to rest.
    const now = performance.now();
    if ((state.playing || rows() * cols() > LARGE) && now - linkTime < 500) {
      if (linkTimer === null) linkTimer = setTimeout(() => { linkTimer = null; linkTime = performance.now(); showLink(); }, 500);
      return;
    }
    linkTime = now;
    showLink();
  }
  // The cycle as soon as the module's search has found it, with the atlas's
  // class; until then how far the search has looked.
  function showCycle() {
    const c = knownCycle();
    let text;
    if (c) {
      text = `transient ${c.transient}, period ${c.period}`;
      if (m._zx_topology() === 1) text += `, shift (${m._zx_cycle_dx()}, ${m._zx_cycle_dy()})`;
      text += ` (${m.UTF8ToString(m._zx_cycle_class())})`;
    } else {
      text = `Cycle not found yet (searched ${m._zx_cycle_searched()} generations)`;
    }
    const el = $('cycle');
    if (el.textContent !== text) el.textContent = text;
  }
  function showLink() {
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
  // cells packed in `cells`; the older `rle`, the body of the start's RLE as
  // it is, is still read), gen0 the start's generation number when it is not
  // 0, gen, zoom.
  //
  // `cells` is base64url of deflate (raw) of one of three forms, whichever
  // packs smallest: byte 0 and the RLE body as text; byte 1 and the live
  // cells as chains of steps to a neighbour (what strokes make: a straight
  // stroke is a repeating run of steps, which deflate packs into a few
  // bytes); byte 2 and the cells as bits, row by row, the first cell in the
  // first byte's highest bit (what a random universe packs best as).
  const CELLS_LIMIT = 4 << 20;  // the longest RLE body a link may unpack to

  function toBase64Url(bytes) {
    let bin = '';
    for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('not base64url');
    const bin = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; ++i) out[i] = bin.charCodeAt(i);
    return out;
  }
  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return toBase64Url(new Uint8Array(await new Response(stream).arrayBuffer()));
  }
  // The bytes packed in `code`; refused past `limit` bytes unpacked, so that
  // a short link cannot fill the memory.
  async function inflate(code, limit) {
    const stream = new Blob([fromBase64Url(code)]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    const reader = stream.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > limit) {
        await reader.cancel();
        throw new Error(`more than ${limit} bytes unpacked`);
      }
      parts.push(value);
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  // The chains: for each, the distance in cells (row by row) from the last
  // chain's first cell to its own, as a base-128 varint; then its steps, 0
  // to 7 (east, south-east, south, ... north-east), each to a live cell not
  // yet taken, straight on where it can; then CHAIN_END. Every live cell is
  // in exactly one chain.
  const STEPS = [[0, 1], [1, 1], [1, 0], [1, -1], [0, -1], [-1, -1], [-1, 0], [-1, 1]];
  const TURNS = [0, 1, 7, 2, 6, 3, 5, 4];
  const CHAIN_END = 8;
  function chainCode(cells, R, C) {
    const taken = new Uint8Array(R * C);
    let out = new Uint8Array(1024), len = 0;
    const put = (b) => {
      if (len === out.length) { const o = new Uint8Array(out.length * 2); o.set(out); out = o; }
      out[len++] = b;
    };
    let last = 0;
    for (let i = 0; i < R * C; ++i) {
      let v = Math.floor(i / C), h = i % C;
      if (!cells[i] || taken[i]) continue;
      for (let gap = i - last; ; gap >>>= 7) {
        if (gap < 128) { put(gap); break; }
        put((gap & 127) | 128);
      }
      last = i;
      taken[i] = 1;
      let d = 0;
      for (;;) {
        let next = -1;
        for (const t of TURNS) {
          const k = (d + t) & 7;
          const nv = v + STEPS[k][0], nh = h + STEPS[k][1];
          if (nv < 0 || nv >= R || nh < 0 || nh >= C || !cells[nv * C + nh] || taken[nv * C + nh]) continue;
          next = k;
          break;
        }
        if (next < 0) break;
        put(next);
        d = next;
        v += STEPS[d][0];
        h += STEPS[d][1];
        taken[v * C + h] = 1;
      }
      put(CHAIN_END);
    }
    return out.subarray(0, len);
  }
  // The live cells of chains (from bytes[from] on) in an R by C universe,
  // each given to set(v, h); throws on anything that is not such chains.
  function unchain(bytes, from, R, C, set) {
    let i = from, last = 0;
    while (i < bytes.length) {
      let gap = 0;
      for (let shift = 0; ; shift += 7) {
        if (i >= bytes.length || shift > 28) throw new Error('a chain without its start');
        const b = bytes[i++];
        gap += (b & 127) * 2 ** shift;
        if (b < 128) break;
      }
      last += gap;
      if (last >= R * C) throw new Error('a cell outside the universe');
      let v = Math.floor(last / C), h = last % C;
      set(v, h);
      for (;;) {
        if (i >= bytes.length) throw new Error('a chain without its end');
        const d = bytes[i++];
        if (d === CHAIN_END) break;
        if (d > CHAIN_END) throw new Error('not a step');
        v += STEPS[d][0];
        h += STEPS[d][1];
        if (v < 0 || v >= R || h < 0 || h >= C) throw new Error('a cell outside the universe');
        set(v, h);
      }
    }
  }
  function bitsOf(cells, R, C) {
    const out = new Uint8Array(Math.ceil((R * C) / 8));
    for (let i = 0; i < R * C; ++i) {
      if (cells[i]) out[i >> 3] |= 0x80 >> (i & 7);
    }
    return out;
  }
  function unbits(bytes, from, R, C, set) {
    if (bytes.length - from !== Math.ceil((R * C) / 8)) throw new Error('not the bits of this size');
    for (let i = 0; i < R * C; ++i) if (bytes[from + (i >> 3)] & (0x80 >> (i & 7))) set(Math.floor(i / C), i % C);
  }
  // The three forms of the start, packed; the shortest.
  async function packStart(body, cells, R, C) {
    const withKind = (kind, data) => { const b = new Uint8Array(data.length + 1); b[0] = kind; b.set(data, 1); return b; };
    const codes = await Promise.all([
      deflate(withKind(0, new TextEncoder().encode(body))),
      deflate(withKind(1, chainCode(cells, R, C))),
      deflate(withKind(2, bitsOf(cells, R, C))),
    ]);
    return codes.reduce((a, b) => (b.length < a.length ? b : a));
  }

  // The start's RLE body, and its packed form once it is ready: packing is
  // asynchronous, so until then the link carries the body as it is.
  const packed = { body: null, code: null };
  // Made again only when the start changed (a large one is a long text).
  const bodyKept = { serial: -1, body: '' };
  function startBody() {
    const serial = m._zx_start_serial();
    if (bodyKept.serial === serial) return bodyKept.body;
    const text = m.UTF8ToString(m._zx_start_rle());
    // The cells' states without the comment and header lines: the header
    // is made again from vert, horiz and rule.
    const lines = text.split('\n');
    const header = lines.findIndex((l) => !l.startsWith('#'));
    bodyKept.serial = serial;
    bodyKept.body = lines.slice(header + 1).join('');
    return bodyKept.body;
  }
  function packedCells(body) {
    if (packed.body === body) return packed.code;
    packed.body = body;
    packed.code = null;
    const R = rows(), C = cols();
    const cells = startBytes().slice();
    packStart(body, cells, R, C).then((code) => {
      if (packed.body !== body) return;
      packed.code = code;
      linkShown = '';
      showLink();
    }, () => { /* the link keeps the plain body */ });
    return null;
  }
  function link() {
    const q = new URLSearchParams();
    q.set('vert', String(rows()));
    q.set('horiz', String(cols()));
    if (torus()) q.set('topology', 'torus');
    q.set('rule', String(ruleNumber()));
    const name = m.UTF8ToString(m._zx_start_name());
    if (name === '') {
      q.set('start', 'pattern');
      const body = startBody();
      const code = packedCells(body);
      if (code !== null) q.set('cells', code); else q.set('rle', body);
      if (startGeneration() > 0) q.set('gen0', String(startGeneration()));
    } else {
      q.set('start', name);
      q.set('seed', String(m._zx_seed()));
    }
    q.set('gen', String(generation()));
    q.set('zoom', state.zoom === 'fit' ? 'fit' : zoomName(state.zoom));
    const base = location.href.split(/[?#]/)[0];
    return base + '?' + q.toString();
  }

  // The view a query string asks for; what it gets wrong is said in the
  // status line and left at its default.
  async function applyQuery(search) {
    const q = new URLSearchParams(search);
    const problems = [];
    const whole = (key, lo, hi, what) => {
      if (!q.has(key)) return null;
      const text = q.get(key).trim();
      const n = /^\d+$/.test(text) ? Number(text) : NaN;
      if (!(n >= lo && n <= hi)) { problems.push(`${key}=${q.get(key)}${what ? ` (${what})` : ''}`); return null; }
      return n;
    };
    const side = LIMITS;
    let vert = whole('vert', 1, MAX_SIDE, side);
    let horiz = whole('horiz', 1, MAX_SIDE, side);
    if (!fitsLimits(vert ?? rows(), horiz ?? cols())) {
      problems.push(`vert=${vert ?? rows()}&horiz=${horiz ?? cols()} (${LIMITS})`);
      vert = horiz = null;
    }
    let topology = null;
    if (q.has('topology')) {
      topology = q.get('topology');
      if (topology !== 'bounded' && topology !== 'torus') {
        problems.push(`topology=${topology} (bounded or torus)`);
        topology = null;
      }
    }
    const rule = whole('rule', 0, 65535, '0 to 65535');
    const seed = whole('seed', 0, 4294967295, '0 to 4294967295');
    const gen0 = whole('gen0', 0, Number.MAX_SAFE_INTEGER);
    let gen = whole('gen', 0, Number.MAX_SAFE_INTEGER);
    if ((vert !== null || horiz !== null) && m._zx_set_size(vert ?? rows(), horiz ?? cols()) !== 1) {
      problems.push(`vert=${vert ?? rows()}&horiz=${horiz ?? cols()}: ${errorText()}`);
    }
    if (topology !== null) m._zx_set_topology(topology === 'torus' ? 1 : 0);
    if (rule !== null) m._zx_set_rule(rule);
    const start = q.get('start');
    if (start === 'pattern' || start === 'draw') {
      let body = '!';
      let chains = null;
      if (start === 'pattern' && q.has('cells')) {
        try {
          const bytes = await inflate(q.get('cells'), CELLS_LIMIT);
          if (bytes[0] === 0) body = new TextDecoder().decode(bytes.subarray(1));
          else if (bytes[0] === 1 || bytes[0] === 2) chains = bytes;
          else throw new Error('not a start of this page');
        } catch (e) {
          problems.push(`cells: cannot be unpacked (${e.message})`);
        }
      } else if (start === 'pattern') {
        body = q.get('rle') || '!';
      }
      const R = rows(), C = cols();
      const header = `x = ${C}, y = ${R}, rule = Zelca-${ruleNumber()}:${torus() ? 'T' : 'P'}${C},${R}\n`;
      let err = readRle(header + (chains ? '!' : body) + '\n');
      if (!err && chains) {
        // Read whole before anything is drawn: a faulty one changes nothing.
        const live = [];
        try {
          (chains[0] === 1 ? unchain : unbits)(chains, 1, R, C, (v, h) => live.push(v, h));
          for (let i = 0; i < live.length; i += 2) m._zx_set_cell(live[i], live[i + 1], 1);
        } catch (e) {
          err = e.message;
        }
      }
      if (err) problems.push((q.has('cells') ? 'cells: ' : 'rle: ') + err);
      else if (gen0 !== null && gen0 > 0) m._zx_set_start_generation(gen0);
    } else if (start !== null || seed !== null) {
      const name = start ?? m.UTF8ToString(m._zx_start_name()) ?? 'mid';
      if (setStart(name || 'mid', seed ?? m._zx_seed()) !== 1) problems.push(`start=${start}: ${errorText()}`);
    }
    if (gen !== null && gen < startGeneration()) {
      problems.push(`gen=${gen} (the start is generation ${startGeneration()})`);
      gen = null;
    }
    if (q.has('zoom')) {
      const z = q.get('zoom');
      if (z === 'fit') state.zoom = 'fit';
      else if (zoomOf(z) !== null) state.zoom = zoomOf(z);
      else problems.push(`zoom=${z} (fit, 1/16 to 1/2 or 1 to 16)`);
    }
    showSize();
    showRule();
    showStart();
    zoomSelect.value = state.zoom === 'fit' ? 'fit' : zoomName(state.zoom);
    if (state.zoom !== 'fit') { state.z = state.zoom; centre(); }
    afterRestart();
    if (gen !== null && gen > generation()) goTo(gen);
    if (problems.length) status('Not understood in the link, left as it was: ' + problems.join('; '));
  }

  // --- Going to a generation ---------------------------------------------------
  // Up to 10^15. Near ones are computed at once, far ones over the frames
  // with their progress in the status line (Pause stops there); one before
  // the generation shown starts again from the start.
  const GOTO_LIMIT = 10n ** 15n;
  const NEAR = 20000;

  // The run's cycle once the module's search has found it (transient T,
  // period P: generation T + P is generation T again, moved on a torus by
  // the shift), or null. Generation numbers are JavaScript numbers, exact to
  // 2^53 (10^15 is below it); the module counts them in 64 bits.
  function knownCycle() {
    const period = m._zx_cycle_period();
    if (!(period > 0)) return null;
    return { transient: m._zx_cycle_transient(), period };
  }
  // The module goes to g at once: any generation its search has computed,
  // and any at all once the cycle is known (T + (g - T) mod P, exactly).
  function canJump(g) {
    return knownCycle() !== null || g - startGeneration() <= m._zx_cycle_searched();
  }
  function jumpTo(g) {
    const was = generation();
    if (m._zx_set_generation(g) !== 1) { status(errorText()); return; }
    // The plot keeps what led up to a generation gone back to.
    if (g < was && g >= hist.first) histCut(g);
    else histRestart();
    status('');
    touch();
  }

  function goTo(g) {
    g = Number(g);
    if (canJump(g)) { setPlaying(false); jumpTo(g); return; }
    if (g - generation() <= NEAR) {
      setPlaying(false);
      stepMany(g - generation());
      status('');
    } else {
      setPlaying(true);
      state.target = g;
      status(`Going to generation ${g}…`);
    }
  }
  function goToField() {
    const text = $('goto').value.trim();
    const g = /^\d+$/.test(text) ? BigInt(text) : -1n;
    if (g < 0n || g > GOTO_LIMIT) { status('"Go to generation" takes a whole number from 0 to 10^15.'); return; }
    if (Number(g) < startGeneration()) {
      status(`The start is generation ${startGeneration()}: go to one from there on.`);
      return;
    }
    goTo(g);
  }

  // --- Zoom and pan -------------------------------------------------------
  function cellAt(px, py) {
    return { v: Math.floor((py - state.oy) / state.z), h: Math.floor((px - state.ox) / state.z) };
  }
  // A new zoom that keeps the cell under (px, py), view coordinates, there
  // (below one pixel a cell: the square of cells under it).
  function zoomTo(z, px, py) {
    z = ZOOMS[zoomIndex(z)];
    const cx = (px - state.ox) / state.z, cy = (py - state.oy) / state.z;
    const keep = cellAt(px, py);
    let ox = Math.round(px - cx * z), oy = Math.round(py - cy * z);
    // Rounding to whole pixels must not move another cell under the pointer.
    if (z >= 1) {
      if (Math.floor((px - ox) / z) > keep.h) ox += 1;
      if (Math.floor((px - ox) / z) < keep.h) ox -= 1;
      if (Math.floor((py - oy) / z) > keep.v) oy += 1;
      if (Math.floor((py - oy) / z) < keep.v) oy -= 1;
    }
    state.z = z;
    state.zoom = z;
    state.ox = ox;
    state.oy = oy;
    state.panned = true;
    zoomSelect.value = zoomName(z);
    touch();
  }
  function zoomBy(d, px, py) {
    if (px === undefined) { px = view.clientWidth / 2; py = view.clientHeight / 2; }
    zoomTo(ZOOMS[Math.max(0, Math.min(ZOOMS.length - 1, zoomIndex(state.z) + d))], px, py);
  }
  function setZoomChoice(value) {
    if (value === 'fit') { state.zoom = 'fit'; zoomSelect.value = 'fit'; fit(); return; }
    zoomTo(zoomOf(value) ?? 1, view.clientWidth / 2, view.clientHeight / 2);
  }
  // Moves the view over the universe by (dx, dy) CSS pixels (the universe
  // moves the other way); the zoom is then fixed, no longer "Fit".
  function pan(dx, dy) {
    state.ox -= Math.round(dx);
    state.oy -= Math.round(dy);
    state.panned = true;
    if (state.zoom === 'fit') { state.zoom = state.z; zoomSelect.value = zoomName(state.z); }
    showPointer();
    touch();
  }

  // The cell under the pointer, while it is over the universe.
  const pointerLabel = $('pointer');
  function showPointer() {
    let text = '';
    if (lastPointer) {
      const c = cellAt(lastPointer[0], lastPointer[1]);
      if (c.v >= 0 && c.v < rows() && c.h >= 0 && c.h < cols()) text = `Row ${c.v}, column ${c.h}`;
    }
    if (pointerLabel.textContent !== text) pointerLabel.textContent = text;
    pointerLabel.classList.toggle('hidden', text === '');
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
    if (!stroke.drawn) edited();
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
    if (stroke && stroke.pan) {
      pan(stroke.x - x, stroke.y - y);
      stroke.x = x; stroke.y = y;
      return;
    }
    showPointer();
    if (!stroke) return;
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
  view.addEventListener('pointerleave', () => { lastPointer = null; showPointer(); });
  view.addEventListener('wheel', (e) => {
    e.preventDefault();
    const [x, y] = viewPoint(e);
    lastPointer = [x, y];
    zoomBy(e.deltaY < 0 ? 1 : -1, x, y);
    showPointer();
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

  // A pattern just read at its own size (h by w) goes to the centre of a
  // universe of at least the size before (r0 by c0), which grows to fit it.
  // What is said about it.
  function centrePattern(r0, c0) {
    const h = rows(), w = cols();
    const R = Math.max(r0, h), C = Math.max(c0, w);
    if (R !== h || C !== w) {
      if (!fitsLimits(R, C)) {
        return `the ${h} by ${w} pattern at its own size: the universe cannot grow to ${R} by ${C} cells (${LIMITS}).`;
      }
      const cells = cellBytes().slice();
      if (m._zx_set_size(R, C) !== 1) return `the ${h} by ${w} pattern at its own size: ${errorText()}.`;
      m._zx_clear();
      const dv = (R - h) >> 1, dh = (C - w) >> 1;
      for (let v = 0; v < h; ++v) {
        for (let x = 0; x < w; ++x) if (cells[v * w + x]) m._zx_set_cell(v + dv, x + dh, 1);
      }
    }
    if (R > r0 || C > c0) {
      return `the universe grew from ${r0} by ${c0} to ${R} by ${C} cells to fit the ${h} by ${w} pattern, ` +
        'placed at its centre.';
    }
    return `the ${h} by ${w} pattern placed at the centre of the ${R} by ${C} cells.`;
  }
  // Opens an RLE text. A pattern of another program is placed at the centre
  // of the universe (or, with "Keep the pattern's own size", the universe
  // takes its size); a file that names one of this program's rules is a
  // whole universe as Save RLE and zelca-batch write it, border included,
  // and keeps its size and rule.
  function openText(text, name) {
    setPlaying(false);
    const r0 = rows(), c0 = cols();
    const headerLine = text.split('\n').find((l) => !l.trimStart().startsWith('#')) || '';
    const size = /^\s*x\s*=\s*(\d+)\s*,\s*y\s*=\s*(\d+)/.exec(headerLine);
    if (size && !fitsLimits(Number(size[2]), Number(size[1]))) {
      status(`${name}: the pattern is ${size[2]} by ${size[1]} cells, larger than the largest universe ` +
        `(${LIMITS}).`);
      return false;
    }
    const err = readRle(text);
    if (err) { status(`${name}: ${err}`); return false; }
    // The rule of the header, when it names one of this program's rules.
    const ours = /^\s*x\s*=.*rule\s*=\s*(?:Zelca-|W4N)(\d+)\b/i.exec(headerLine);
    if (ours && Number(ours[1]) <= 65535) m._zx_set_rule(Number(ours[1]));
    let said = `${rows()} by ${cols()} cells.`;
    if (size && !ours && !$('own-size').checked) said = centrePattern(r0, c0);
    showSize();
    showRule();
    markPattern();
    afterRestart();
    status(`${name}: opened, ${said}`);
    return true;
  }
  async function openFile(file) {
    if (file.size > m._zx_input_limit()) { status(`${file.name}: larger than ${m._zx_input_limit()} bytes`); return; }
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
  // The whole universe at the chosen pixels a cell, or the view as shown.
  $('save-png').addEventListener('click', () => {
    draw();
    const scale = $('png-scale').value;
    const picture = scale === 'view' ? viewImage() : universeImage(Number(scale));
    picture.toBlob((b) => {
      if (b) download(fileBase() + '.png', b);
      else status('The picture could not be made.');
    }, 'image/png');
  });

  // --- Undo and redo ----------------------------------------------------------
  // Strokes and "Clear all" can be undone and done again. An entry holds the
  // start (a start type with its seed, or a pattern's cells), its generation
  // number, the size and the generation shown; undone, the start is laid
  // again and the generation shown computed again from it (under the rule
  // now chosen).
  const UNDO_DEPTH = 100;
  const UNDO_TEXT = 32 << 20;
  const undoStack = [];
  const redoStack = [];
  function snapshot() {
    const name = m.UTF8ToString(m._zx_start_name());
    return {
      rows: rows(), cols: cols(), torus: torus(), name, seed: m._zx_seed(),
      rle: name === '' ? m.UTF8ToString(m._zx_start_rle()) : null,
      first: startGeneration(), gen: generation(),
    };
  }
  function showUndo() {
    $('undo').disabled = undoStack.length === 0;
    $('redo').disabled = redoStack.length === 0;
  }
  // Before an edit of the start.
  function edited() {
    undoStack.push(snapshot());
    // Up to UNDO_DEPTH back, and fewer for large drawn universes, whose
    // starts are long texts: at most UNDO_TEXT characters kept in all.
    const kept = (e) => (e.rle ? e.rle.length : 0);
    let total = undoStack.reduce((n, e) => n + kept(e), 0) + redoStack.reduce((n, e) => n + kept(e), 0);
    while (undoStack.length > UNDO_DEPTH || (undoStack.length > 1 && total > UNDO_TEXT)) total -= kept(undoStack.shift());
    redoStack.length = 0;
    showUndo();
  }
  function restore(s) {
    setPlaying(false);
    if (s.rle !== null) {
      const err = readRle(s.rle);
      if (err) { status('Undo: ' + err); return; }
    } else {
      m._zx_set_size(s.rows, s.cols);
      m._zx_set_topology(s.torus ? 1 : 0);
      setStart(s.name, s.seed);
    }
    if (s.first > 0) m._zx_set_start_generation(s.first);
    showSize();
    showStart();
    afterRestart();
    if (s.gen > generation()) goTo(s.gen);
  }
  function undo() {
    if (undoStack.length === 0) return;
    redoStack.push(snapshot());
    restore(undoStack.pop());
    showUndo();
  }
  function redo() {
    if (redoStack.length === 0) return;
    undoStack.push(snapshot());
    restore(redoStack.pop());
    showUndo();
  }

  // --- Recording ----------------------------------------------------------------
  // The run from the generation shown, at the chosen pixels a cell, as it
  // plays at the chosen speed: a WebM (the browser's MediaRecorder on a
  // canvas of its own) or, where there is none or when asked for, an
  // animated GIF. Stopped with the same button; then downloaded.
  const rec = { on: false };
  const GIF_FRAMES = 2000;
  const GIF_PALETTE = [[0, 0, 0], [240, 240, 240], [40, 56, 80], [255, 176, 64]];
  function webmType() {
    if (typeof MediaRecorder === 'undefined' || !HTMLCanvasElement.prototype.captureStream) return null;
    return ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm']
      .find((t) => MediaRecorder.isTypeSupported(t)) || null;
  }
  const recordButton = $('record');
  function startRecording() {
    const z = Number($('rec-zoom').value);
    const type = $('rec-format').value === 'webm' ? webmType() : null;
    const c = document.createElement('canvas');
    c.width = cols() * z;
    c.height = rows() * z;
    const g = c.getContext('2d', { alpha: false });
    g.imageSmoothingEnabled = false;
    Object.assign(rec, {
      on: true, kind: type ? 'webm' : 'gif', canvas: c, g, z, rows: rows(), cols: cols(), from: generation(),
      to: generation(), chunks: [], recorder: null, track: null, gif: null, pending: null, shot: 0,
    });
    if (type) {
      const stream = c.captureStream(0);
      rec.track = stream.getVideoTracks()[0];
      rec.recorder = new MediaRecorder(stream, { mimeType: type, videoBitsPerSecond: 8e6 });
      rec.recorder.ondataavailable = (e) => { if (e.data && e.data.size) rec.chunks.push(e.data); };
      rec.recorder.start(250);
    } else {
      rec.gif = gifEncoder(c.width, c.height);
    }
    recordButton.textContent = 'Stop recording';
    recordButton.setAttribute('aria-pressed', 'true');
    status(`Recording ${rec.kind === 'webm' ? 'a WebM' : 'a GIF'} from generation ${rec.from}…`);
    recordFrame();
    setPlaying(true);
  }
  // The generation just drawn into the recording.
  function recordFrame() {
    if (rows() !== rec.rows || cols() !== rec.cols) { stopRecording('the universe changed its size'); return; }
    rec.to = generation();
    if (rec.kind === 'webm') {
      drawUniverse(rec.g, rec.z);
      rec.track.requestFrame();
      return;
    }
    // A GIF frame says how long it shows: each is written when the next
    // one comes, at least 20 ms later (shorter delays are not kept).
    const now = performance.now();
    if (rec.pending && now - rec.pending.time < 20) { rec.pending.indices = gifIndices(); return; }
    if (rec.pending) rec.gif.add(rec.pending.indices, (now - rec.pending.time) / 10);
    rec.pending = { indices: gifIndices(), time: now };
    if (rec.gif.frames >= GIF_FRAMES) stopRecording(`the GIF has its ${GIF_FRAMES} frames`);
  }
  function stopRecording(why) {
    if (!rec.on) return;
    rec.on = false;
    recordButton.textContent = 'Record';
    recordButton.setAttribute('aria-pressed', 'false');
    const name = `zelca-${ruleNumber()}-gen${rec.from}-${rec.to}`;
    const said = why ? ` (${why})` : '';
    if (rec.kind === 'webm') {
      const r = rec;
      r.recorder.onstop = () => {
        const blob = new Blob(r.chunks, { type: 'video/webm' });
        if (blob.size === 0) { status('The recording came out empty.'); return; }
        download(name + '.webm', blob);
        status(`Recorded generations ${r.from} to ${r.to}: ${name}.webm${said}`);
      };
      r.recorder.stop();
    } else {
      if (rec.pending) rec.gif.add(rec.pending.indices, Math.max(2, 100 / Math.min(50, state.speed)));
      download(name + '.gif', rec.gif.finish());
      status(`Recorded generations ${rec.from} to ${rec.to}: ${name}.gif${said}`);
    }
  }
  recordButton.addEventListener('click', () => { if (rec.on) stopRecording(); else startRecording(); });
  if (!webmType()) {
    $('rec-format').value = 'gif';
    $('rec-format').querySelector('option[value=webm]').disabled = true;
  }

  // The generation shown as palette indices at the recording's zoom:
  // 0 dead, 1 live, 2 dead border, 3 live border.
  function gifIndices() {
    const R = rows(), C = cols(), z = rec.z, W = C * z;
    const cells = cellBytes();
    const bounded = !torus();
    const out = new Uint8Array(W * R * z);
    for (let v = 0; v < R; ++v) {
      const row = out.subarray(v * z * W, v * z * W + W);
      for (let x = 0; x < C; ++x) {
        const edge = bounded && (v === 0 || v === R - 1 || x === 0 || x === C - 1);
        row.fill((cells[v * C + x] !== 0 ? 1 : 0) + (edge ? 2 : 0), x * z, x * z + z);
      }
      for (let k = 1; k < z; ++k) out.copyWithin((v * z + k) * W, v * z * W, v * z * W + W);
    }
    return out;
  }
  // An animated GIF89a with the four colours, looping for ever.
  function gifEncoder(width, height) {
    const bytes = (text) => Array.from(text, (ch) => ch.charCodeAt(0));
    const u16 = (n) => [n & 255, (n >> 8) & 255];
    const parts = [new Uint8Array([...bytes('GIF89a'), ...u16(width), ...u16(height), 0x91, 0, 0,
      ...GIF_PALETTE.flat(), 0x21, 0xff, 11, ...bytes('NETSCAPE2.0'), 3, 1, 0, 0, 0])];
    return {
      frames: 0,
      add(indices, delayCs) {
        const d = Math.max(2, Math.min(65535, Math.round(delayCs)));
        parts.push(new Uint8Array([0x21, 0xf9, 4, 0x04, d & 255, d >> 8, 0, 0,
          0x2c, 0, 0, 0, 0, ...u16(width), ...u16(height), 0, 2]));
        const code = gifLzw(indices, 2);
        const blocks = new Uint8Array(code.length + Math.ceil(code.length / 255) + 1);
        let o = 0;
        for (let i = 0; i < code.length; i += 255) {
          const n = Math.min(255, code.length - i);
          blocks[o++] = n;
          blocks.set(code.subarray(i, i + n), o);
          o += n;
        }
        blocks[o++] = 0;
        parts.push(blocks.subarray(0, o));
        this.frames++;
      },
      finish() { return new Blob([...parts, new Uint8Array([0x3b])], { type: 'image/gif' }); },
    };
  }
  // GIF's variable-length LZW of palette indices (codes of up to 12 bits,
  // least significant bit first, a clear code when the table is full).
  function gifLzw(indices, minSize) {
    const clear = 1 << minSize, end = clear + 1;
    let size = minSize + 1, next = end + 1;
    let buf = new Uint8Array(Math.max(64, indices.length >> 2)), len = 0;
    let acc = 0, nbits = 0;
    const emit = (code) => {
      acc |= code << nbits;
      nbits += size;
      while (nbits >= 8) {
        if (len === buf.length) { const b = new Uint8Array(buf.length * 2); b.set(buf); buf = b; }
        buf[len++] = acc & 255;
        acc >>>= 8;
        nbits -= 8;
      }
    };
    let table = new Map();
    emit(clear);
    let prefix = indices[0];
    for (let i = 1; i < indices.length; ++i) {
      const k = indices[i];
      const key = prefix * 256 + k;
      const code = table.get(key);
      if (code !== undefined) { prefix = code; continue; }
      emit(prefix);
      if (next === 4096) {
        emit(clear);
        table = new Map();
        size = minSize + 1;
        next = end + 1;
      } else {
        if (next >= 1 << size) ++size;
        table.set(key, next++);
      }
      prefix = k;
    }
    emit(prefix);
    emit(end);
    if (nbits > 0) {
      if (len === buf.length) { const b = new Uint8Array(buf.length + 1); b.set(buf); buf = b; }
      buf[len++] = acc & 255;
    }
    return buf.subarray(0, len);
  }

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
  topologySelect.addEventListener('change', applyTopology);
  zoomSelect.addEventListener('change', () => setZoomChoice(zoomSelect.value));
  gridBox.addEventListener('change', () => { touch(); });
  $('clear').addEventListener('click', () => {
    setPlaying(false);
    edited();
    m._zx_clear();
    markPattern();
    afterRestart();
  });
  $('undo').addEventListener('click', undo);
  $('redo').addEventListener('click', redo);
  $('fit').addEventListener('click', () => setZoomChoice('fit'));
  $('goto-button').addEventListener('click', goToField);
  $('goto').addEventListener('keydown', (e) => { if (e.key === 'Enter') { e.preventDefault(); goToField(); } });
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
  // zoom, Shift with an arrow pans, Ctrl+Z undo, Ctrl+Y or Ctrl+Shift+Z
  // redo. Not while typing into a field; space keeps activating a focused
  // button.
  document.addEventListener('keydown', (e) => {
    const t = e.target;
    const tag = t && t.tagName;
    if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA') return;
    if ((e.ctrlKey || e.metaKey) && !e.altKey) {
      const k = e.key.toLowerCase();
      if (k === 'z' && !e.shiftKey) undo();
      else if (k === 'y' || (k === 'z' && e.shiftKey)) redo();
      else return;
      e.preventDefault();
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    if (e.shiftKey && arrows[e.key]) {
      // A tenth of the view a press, at least a cell.
      const [dx, dy] = arrows[e.key];
      const step = Math.max(state.z, Math.round(Math.min(view.clientWidth, view.clientHeight) / 10));
      pan(dx * step, dy * step);
    } else if (e.key === ' ' || e.key === 'Spacebar') {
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
  showUndo();
  await applyQuery(location.search);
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
    historyFirst: () => hist.first,
    plotAxes: () => { drawPlot(); return axes; },
    plotLabels: (values) => ({ generations: values.map(genLabel), digits: values.map(decimals) }),
    openText,
    ready: true,
  };
})();
