// The atlas page: the map of the rules drawn from the atlas's data
// (atlas-data.js sets window.ZELCA_ATLAS), with its axes and zoom; the
// filters and the CSV of the rules they show; the plots of the rules shown
// (atlas-plots.js draws them); the details of the rule under the pointer;
// and a chosen rule's preview: its run computed by the explorer's engine
// module, with a link to the explorer page. The chosen rule is the
// address's #rule=N, both ways.
//
// The page follows the data's own description of itself: its classes (names
// and colours), its numeric per-rule columns ("columns": key, label,
// decimals: an integer v stands for v / 10^decimals) and atlas.csv's columns
// ("csv": name and key), so that columns the atlas adds show up in the
// details, the scatter and the exported CSV unchanged.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);

  // A page whose data is missing or damaged says so, in place of the atlas.
  function refuse(why) {
    const p = $('problem');
    p.textContent = `The atlas data (atlas-data.js) is missing or damaged: ${why}. Write the atlas again with zelca-atlas.`;
    p.hidden = false;
    const main = document.querySelector('main');
    if (main) main.hidden = true;
  }

  // The columns the page itself reads, with their ranges.
  const NEEDED = {
    transient: [0, 4294967295, 0],
    period: [0, 4294967295, 0],
    run: [0, 4294967295, 0],
    finalLive: [0, 1e6, 6],
    meanLive: [0, 1e6, 6],
    sdLive: [0, 1e6, 6],
    symmetry: [0, 65535, 0],
  };
  // The sources of atlas.csv's columns that the page makes itself.
  const MADE = ['digits', 'cls'];
  // The per-rule values held as a string of one character a rule; any other
  // string is one text for every rule (the topology, the start), whatever
  // its length.
  const CHARACTER_STRINGS = ['cls', 'mirror'];
  function perRuleValues(key, v, n) {
    return (Array.isArray(v) || (typeof v === 'string' && CHARACTER_STRINGS.includes(key))) && v.length === n;
  }

  // Why the data cannot be the atlas's; null when it is whole.
  function damage(A) {
    if (A === null || typeof A !== 'object') return 'window.ZELCA_ATLAS is not set';
    const whole = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
    if (!whole(A.rows, 1, 158) || !whole(A.cols, 1, 158)) return 'no size of the universe';
    if (!whole(A.seed, 0, 4294967295) || !whole(A.generations, 0, 4294967295)) return 'no seed or generations';
    for (const k of ['start', 'startRle', 'explorer']) if (typeof A[k] !== 'string') return `no ${k}`;
    if (typeof A.startIsPattern !== 'boolean') return 'no startIsPattern';
    const colour = (c) => Array.isArray(c) && c.length === 3 && c.every((v) => whole(v, 0, 255));
    const classes = Array.isArray(A.classNames) ? A.classNames.length : 0;
    if (classes < 1 || classes > 10 || !A.classNames.every((x) => typeof x === 'string')) return 'no class names';
    if (!Array.isArray(A.classColours) || A.classColours.length !== classes ||
        !A.classColours.every((c) => Array.isArray(c) && c.length === 2 && colour(c[0]) && colour(c[1])) ||
        !colour(A.noRuleColour)) {
      return 'no class colours';
    }
    if (!Array.isArray(A.rule) || A.rule.length < 1 || A.rule.length > 65536) return 'no rules';
    const n = A.rule.length;
    for (let i = 0; i < n; ++i) {
      if (!whole(A.rule[i], 0, 65535) || (i > 0 && A.rule[i] <= A.rule[i - 1])) return `rule ${i} is not in order`;
    }
    if (typeof A.cls !== 'string' || A.cls.length !== n || !new RegExp(`^[0-${classes - 1}]*$`).test(A.cls)) {
      return 'the classes are not whole';
    }
    if (typeof A.mirror !== 'string' || A.mirror.length !== n || !/^[01]*$/.test(A.mirror)) return 'the mirror flags are not whole';
    if (!Array.isArray(A.columns)) return 'no list of columns';
    const keys = new Set();
    for (const c of A.columns) {
      if (c === null || typeof c !== 'object' || typeof c.key !== 'string' || typeof c.label !== 'string' ||
          !whole(c.decimals, 0, 9) || keys.has(c.key) || c.key === 'ones' || c.key === 'rule') {
        return 'the list of columns is not whole';
      }
      keys.add(c.key);
      const col = A[c.key];
      if (!Array.isArray(col) || col.length !== n) return `${c.key} does not have ${n} entries`;
      const [lo, hi] = NEEDED[c.key] || [-Number.MAX_SAFE_INTEGER, Number.MAX_SAFE_INTEGER];
      for (let i = 0; i < n; ++i) if (!whole(col[i], lo, hi)) return `${c.key} of rule ${A.rule[i]} is not a number`;
    }
    for (const [k, [, , decimals]] of Object.entries(NEEDED)) {
      const c = A.columns.find((x) => x.key === k);
      if (!c || c.decimals !== decimals) return `no column ${k}`;
    }
    if (A.agreement !== undefined && !keys.has('agreement')) return 'agreement is not in the list of columns';
    if (!Array.isArray(A.csv) || A.csv.length < 1) return 'no list of the CSV columns';
    for (const c of A.csv) {
      if (!Array.isArray(c) || c.length !== 2 || typeof c[0] !== 'string' || !/^[A-Za-z0-9_]+$/.test(c[0]) ||
          typeof c[1] !== 'string') {
        return 'the list of the CSV columns is not whole';
      }
      const v = A[c[1]];
      const perRule = perRuleValues(c[1], v, n);
      const constant = typeof v === 'number' || (typeof v === 'string' && !perRule);
      if (!MADE.includes(c[1]) && !perRule && !constant) return `no values of the CSV column ${c[0]}`;
    }
    if (A.scatter !== undefined && (!Array.isArray(A.scatter) || A.scatter.length !== 2)) return 'no scatter pair';
    return null;
  }

  const A = window.ZELCA_ATLAS;
  const why = damage(A);
  if (why !== null) {
    refuse(why);
    return;
  }
  try {
    show(A);
  } catch (e) {
    refuse(String(e && e.message ? e.message : e));
  }

  // Everything the page shows of a whole atlas.
  function show(A) {
    const n = A.rule.length;
    const K = A.classNames.length;
    // In one pass: the row of each rule in the data, each rule's class and
    // the count of each class, and the number of 1 digits of each rule (a
    // column of the page's own).
    const index = new Int32Array(65536).fill(-1);
    const cls = new Uint8Array(n);
    const ones = new Uint8Array(n);
    const counts = new Array(K).fill(0);
    const rules = A.rule, classText = A.cls;
    for (let i = 0; i < n; ++i) {
      const rule = rules[i];
      index[rule] = i;
      const c = classText.charCodeAt(i) - 48;
      cls[i] = c;
      ++counts[c];
      let r = rule - ((rule >> 1) & 0x5555);
      r = (r & 0x3333) + ((r >> 2) & 0x3333);
      r = (r + (r >> 4)) & 0x0f0f;
      ones[i] = (r + (r >> 8)) & 0x1f;
    }
    const columns = A.columns.map((c) => ({ key: c.key, label: c.label, decimals: c.decimals, values: A[c.key] }));
    columns.push({ key: 'ones', label: 'number of 1 digits', decimals: 0, values: ones });
    const column = (key) => columns.find((c) => c.key === key) || null;
    const agreement = column('agreement');
    // A column's value as a number, and as text with its decimals.
    const real = (c, i) => (c.decimals === 0 ? c.values[i] : c.values[i] / 10 ** c.decimals);
    function fixed(v, decimals) {
      if (decimals === 0) return String(v);
      const s = String(Math.abs(v)).padStart(decimals + 1, '0');
      return `${v < 0 ? '-' : ''}${s.slice(0, s.length - decimals)}.${s.slice(s.length - decimals)}`;
    }

    const shown = new Uint8Array(n).fill(1);
    let shownCount = n;
    const classOn = A.classNames.map(() => true);
    let selected = -1;     // the chosen rule's row in the data, -1: none
    let selectedRule = -1; // the chosen rule (also one not in the atlas)
    const state = { drawnAt: null, plots: null, axes: null, zoom: 2, marked: -1 };
    window.zelcaAtlas = state;

    // --- The options line and the legend --------------------------------------
    $('options').textContent =
      `${A.rows} x ${A.cols}, start ${A.start}, ` +
      (typeof A.seeds === 'string' && A.seeds !== String(A.seed) ? `seeds ${A.seeds} (majority class)` : `seed ${A.seed}`) +
      `, at most ${A.generations} generations, ${n} rules`;
    A.classNames.forEach((name, c) => {
      const item = document.createElement('div');
      const swatch = document.createElement('span');
      swatch.style.background = `rgb(${A.classColours[c][1].join(',')})`;
      item.append(swatch, `${name} (${counts[c]})`);
      $('legend').append(item);
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = true;
      box.id = `class-${name}`;
      box.addEventListener('change', () => {
        classOn[c] = box.checked;
        filter();
      });
      label.append(box, ` ${name} `);
      $('classes').append(label);
    });

    // --- The map ----------------------------------------------------------------
    // The colours of the map file: a class's colour at live share 0 and 1,
    // shaded linearly by the rule's mean live share; made once.
    const colours = new Uint8Array(n * 3);
    const lows = new Float64Array(K * 3), spans = new Float64Array(K * 3);
    A.classColours.forEach(([lo, hi], c) => {
      for (let k = 0; k < 3; ++k) {
        lows[c * 3 + k] = lo[k];
        spans[c * 3 + k] = hi[k] - lo[k];
      }
    });
    const meanLive = A.meanLive;
    for (let i = 0; i < n; ++i) {
      const s = meanLive[i] / 1e6, c = cls[i] * 3;
      colours[i * 3] = Math.round(lows[c] + spans[c] * s);
      colours[i * 3 + 1] = Math.round(lows[c + 1] + spans[c + 1] * s);
      colours[i * 3 + 2] = Math.round(lows[c + 2] + spans[c + 2] * s);
    }
    const map = $('map');
    const view = $('mapView');
    const ctx = map.getContext('2d');
    const image = ctx.createImageData(256, 256);

    function drawMap() {
      const px = image.data;
      const none = A.noRuleColour;
      for (let r = 0; r < 65536; ++r) {
        const i = index[r], o = r * 4;
        if (i < 0) {
          px[o] = none[0];
          px[o + 1] = none[1];
          px[o + 2] = none[2];
        } else if (shown[i]) {
          px[o] = colours[i * 3];
          px[o + 1] = colours[i * 3 + 1];
          px[o + 2] = colours[i * 3 + 2];
        } else {
          px[o] = Math.round(colours[i * 3] * 0.15);
          px[o + 1] = Math.round(colours[i * 3 + 1] * 0.15);
          px[o + 2] = Math.round(colours[i * 3 + 2] * 0.15);
        }
        px[o + 3] = 255;
      }
      state.marked = selectedRule;
      if (selectedRule >= 0) {
        // A cross of white pixels around the chosen rule.
        const x = selectedRule % 256, y = selectedRule >> 8;
        for (let d = 2; d <= 4; ++d) {
          for (const [dx, dy] of [[d, 0], [-d, 0], [0, d], [0, -d]]) {
            const xx = x + dx, yy = y + dy;
            if (xx < 0 || xx > 255 || yy < 0 || yy > 255) continue;
            const o = (yy * 256 + xx) * 4;
            px[o] = px[o + 1] = px[o + 2] = 255;
          }
        }
      }
      ctx.putImageData(image, 0, 0);
    }

    // The axes beside the map's view: the columns above, the rows at the
    // left, numbered where they are in the view at its zoom and scroll.
    function drawAxes() {
      const z = state.zoom;
      const top = $('mapTop'), left = $('mapLeft');
      const w = view.clientWidth, h = view.clientHeight;
      const step = [1, 2, 4, 8, 16, 32, 64].find((s) => s * z >= 44);
      const ticks = { columns: [], rows: [] };
      const g = top.getContext('2d');
      g.clearRect(0, 0, top.width, top.height);
      g.fillStyle = g.strokeStyle = '#d0d0d0';
      g.font = '11px monospace';
      g.textAlign = 'center';
      g.textBaseline = 'top';
      g.textAlign = 'left';
      g.fillText('column', 1, 0);
      g.textAlign = 'center';
      const first = Math.floor(view.scrollLeft / z), last = Math.min(255, Math.floor((view.scrollLeft + w - 1) / z));
      for (let c = Math.ceil(first / step) * step; c <= last; c += step) {
        const at = 1 + (c + 0.5) * z - view.scrollLeft;  // 1: the view's border
        g.fillRect(Math.round(at), 25, 1, 5);
        g.fillText(String(c), Math.min(Math.max(at, 8), w - 8), 12);
        ticks.columns.push({ value: c, at });
      }
      const l = left.getContext('2d');
      l.clearRect(0, 0, left.width, left.height);
      l.fillStyle = '#d0d0d0';
      l.font = '11px monospace';
      l.textAlign = 'right';
      l.textBaseline = 'middle';
      l.save();
      l.translate(8, 40);
      l.rotate(-Math.PI / 2);
      l.textAlign = 'center';
      l.fillText('row', 0, 0);
      l.restore();
      const rfirst = Math.floor(view.scrollTop / z), rlast = Math.min(255, Math.floor((view.scrollTop + h - 1) / z));
      for (let r = Math.ceil(rfirst / step) * step; r <= rlast; r += step) {
        const at = 1 + (r + 0.5) * z - view.scrollTop;
        l.fillRect(37, Math.round(at), 7, 1);
        l.fillText(String(r), 35, Math.min(Math.max(at, 6), h - 6));
        ticks.rows.push({ value: r, at });
      }
      state.axes = ticks;
    }
    view.addEventListener('scroll', drawAxes);

    const zoomBox = $('zoom');
    for (let z = 2; z <= 8; ++z) zoomBox.append(new Option(String(z), String(z), z === 2, z === 2));
    // A zoom keeps the chosen rule (else the middle of the view) where it was.
    function setZoom(z) {
      const old = state.zoom;
      const cx = selectedRule >= 0 ? (selectedRule % 256) + 0.5 : (view.scrollLeft + view.clientWidth / 2) / old;
      const cy = selectedRule >= 0 ? (selectedRule >> 8) + 0.5 : (view.scrollTop + view.clientHeight / 2) / old;
      state.zoom = z;
      map.style.width = `${256 * z}px`;
      map.style.height = `${256 * z}px`;
      view.scrollLeft = cx * z - view.clientWidth / 2;
      view.scrollTop = cy * z - view.clientHeight / 2;
      zoomBox.value = String(z);
      drawAxes();
    }
    zoomBox.addEventListener('change', () => setZoom(Number(zoomBox.value)));

    // Scrolls the chosen rule into the middle of the view when it is not
    // inside it.
    function reveal(r) {
      const z = state.zoom;
      const x = (r % 256) * z, y = (r >> 8) * z;
      const inside = x >= view.scrollLeft && x + z <= view.scrollLeft + view.clientWidth &&
        y >= view.scrollTop && y + z <= view.scrollTop + view.clientHeight;
      if (!inside) {
        view.scrollLeft = x + z / 2 - view.clientWidth / 2;
        view.scrollTop = y + z / 2 - view.clientHeight / 2;
      }
      drawAxes();
    }

    function number(el) {
      return el.value === '' ? null : Number(el.value);
    }

    function filter() {
      const pmin = number($('pmin'));
      const pmax = number($('pmax'));
      const sym = number($('sym'));
      const amin = agreement ? number($('amin')) : null;
      let k = 0;
      for (let i = 0; i < n; ++i) {
        let on = classOn[cls[i]];
        if (on && pmin !== null) on = A.period[i] >= pmin;
        if (on && pmax !== null) on = A.period[i] <= pmax;
        if (on && sym !== null) on = A.symmetry[i] === sym;
        if (on && amin !== null) on = real(agreement, i) >= amin;
        shown[i] = on ? 1 : 0;
        k += shown[i];
      }
      shownCount = k;
      $('shown').textContent = `${k} of ${n} rules shown`;
      $('export').disabled = k === 0;
      drawMap();
      drawPlots();
    }
    for (const id of ['pmin', 'pmax', 'sym', 'amin']) $(id).addEventListener('input', filter);
    if (agreement) $('aminLabel').hidden = false;

    function digits(rule) {
      return rule.toString(2).padStart(16, '0');
    }

    // The text of atlas.csv's column (by its source key) for a rule's row.
    function fieldText(source, i) {
      if (source === 'digits') return digits(A.rule[i]);
      if (source === 'cls') return A.classNames[cls[i]];
      const c = column(source);
      if (c) return fixed(c.values[i], c.decimals);
      const v = A[source];
      if (perRuleValues(source, v, n)) return String(v[i]);
      return String(v);
    }

    // The details of a rule: what every atlas has, then any other column of
    // atlas.csv that is the rule's own.
    const described = new Set(['rule', 'digits', 'cls', 'transient', 'period', 'run', 'finalLive', 'meanLive',
      'sdLive', 'symmetry', 'mirror']);
    const extra = A.csv.filter(([, source]) => {
      const v = A[source];
      return !described.has(source) && perRuleValues(source, v, n);
    });
    for (const c of A.columns) {
      if (!described.has(c.key) && !extra.some(([, source]) => source === c.key)) extra.push([c.key, c.key]);
    }
    function describe(i) {
      const share = (v) => fixed(v, 6);
      return [
        `rule       ${A.rule[i]}`,
        `digits     ${digits(A.rule[i])}`,
        `class      ${A.classNames[cls[i]]}`,
        `period     ${A.period[i]}`,
        `transient  ${A.transient[i]}`,
        `run        ${A.run[i]} generations`,
        `live share ${share(A.finalLive[i])} at the end, mean ${share(A.meanLive[i])}, sd ${share(A.sdLive[i])}`,
        `symmetry   class ${A.symmetry[i]}${A.mirror[i] === '1' ? ', its own mirror' : ''}`,
        ...extra.map(([name, source]) => `${name.padEnd(10)} ${fieldText(source, i)}`),
      ].join('\n');
    }

    function ruleAt(event) {
      const box = map.getBoundingClientRect();
      const x = Math.floor(((event.clientX - box.left) / box.width) * 256);
      const y = Math.floor(((event.clientY - box.top) / box.height) * 256);
      if (x < 0 || x > 255 || y < 0 || y > 255) return -1;
      return y * 256 + x;
    }
    function hoverText(r) {
      const i = r >= 0 ? index[r] : -1;
      return i >= 0 ? describe(i) : r >= 0 ? `rule ${r}: not in this atlas` : '';
    }

    map.addEventListener('mousemove', (event) => {
      $('hover').textContent = hoverText(ruleAt(event));
    });
    map.addEventListener('mouseleave', () => {
      $('hover').textContent = '';
    });
    map.addEventListener('click', (event) => {
      const r = ruleAt(event);
      if (r >= 0) choose(r);
    });
    function search() {
      const r = number($('search'));
      if (r === null || !Number.isInteger(r) || r < 0 || r > 65535) {
        $('details').textContent = 'A rule number is 0 to 65535.';
        return;
      }
      choose(r);
      reveal(r);
    }
    $('go').addEventListener('click', search);
    $('search').addEventListener('keydown', (e) => {
      if (e.key === 'Enter') search();
    });

    // --- The CSV of the rules shown -------------------------------------------
    // atlas.csv's header and lines, for the rules the filters show.
    function shownCsv() {
      const lines = [A.csv.map(([name]) => name).join(',')];
      for (let i = 0; i < n; ++i) {
        if (shown[i]) lines.push(A.csv.map(([, source]) => fieldText(source, i)).join(','));
      }
      return lines.join('\n') + '\n';
    }
    $('export').addEventListener('click', () => {
      const url = URL.createObjectURL(new Blob([shownCsv()], { type: 'text/csv' }));
      const a = document.createElement('a');
      a.href = url;
      a.download = 'atlas-shown.csv';
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    });

    // --- The plots of the rules shown -----------------------------------------
    const P = window.ZelcaPlots;
    const hi = (c) => A.classColours[c][1];
    // Bins of whole numbers by powers of two: [0], [1], [2, 3], [4, 7], ...
    // (from 1 when zero is not counted), up to the largest value counted.
    function powerBins(values, from) {
      const bins = [];
      if (from === 0) bins.push({ lo: 0, hi: 0, count: 0 });
      for (let e = 0; e <= 31; ++e) bins.push({ lo: 2 ** e, hi: 2 ** (e + 1) - 1, count: 0 });
      let last = 0;
      for (const v of values) {
        const b = v === 0 ? 0 : 31 - Math.clz32(v) + (from === 0 ? 1 : 0);
        ++bins[b].count;
        last = Math.max(last, b);
      }
      return bins.slice(0, Math.max(last + 1, from === 0 ? 4 : 3));
    }
    const binText = (b) => P.tickText(b.lo);
    const binRange = (b) => (b.lo === b.hi ? String(b.lo) : `${b.lo} to ${b.hi}`);

    const scatterX = $('scatterX'), scatterY = $('scatterY');
    for (const c of columns) {
      scatterX.append(new Option(c.label, c.key));
      scatterY.append(new Option(c.label, c.key));
    }
    const pair = A.scatter && column(A.scatter[0]) && column(A.scatter[1]) ? A.scatter : [columns[0].key, columns[Math.min(1, columns.length - 1)].key];
    scatterX.value = pair[0];
    scatterY.value = pair[1];
    for (const el of [scatterX, scatterY, $('scatterLogX'), $('scatterLogY')]) el.addEventListener('change', drawPlots);

    let hits = null;
    function drawPlots() {
      const plots = {};
      // The share of each class against the number of 1 digits.
      const byOnes = Array.from({ length: 17 }, () => new Array(K).fill(0));
      const totals = new Array(17).fill(0);
      const periods = [], transients = [];
      const order = new Int32Array(shownCount);
      for (let i = 0, j = 0; i < n; ++i) {
        if (!shown[i]) continue;
        ++byOnes[ones[i]][cls[i]];
        ++totals[ones[i]];
        order[j++] = i;
        // Only a run that repeats has a period and a transient.
        if (A.period[i] >= 1) {
          periods.push(A.period[i]);
          transients.push(A.transient[i]);
        }
      }
      plots.ones = { totals, counts: byOnes };
      const h1 = P.lines($('plotOnes'), {
        title: `The share of each class by the number of 1 digits (${shownCount} rules)`,
        x: { min: 0, max: 16, label: 'number of 1 digits of the rule' },
        y: { min: 0, max: 1, label: 'share of the rules' },
        series: A.classNames.map((_, c) => ({
          colour: hi(c),
          values: totals.map((t, k) => (t === 0 ? null : byOnes[k][c] / t)),
        })),
      });
      // Histograms: bins by powers of two, the counts on a log scale.
      plots.period = { bins: powerBins(periods, 1) };
      plots.transient = { bins: powerBins(transients, 0) };
      const noRepeat = shownCount - periods.length;
      const h2 = P.bars($('plotPeriod'), {
        title: `Periods of the ${periods.length} rules that repeat`,
        bins: plots.period.bins.map((b) => ({ text: binText(b), count: b.count })),
        xLabel: 'period (bins from 1, 2, 4, 8, ...)',
        yLabel: 'rules (log)',
        logY: true,
      });
      const h3 = P.bars($('plotTransient'), {
        title: `Transients of the ${transients.length} rules that repeat`,
        bins: plots.transient.bins.map((b) => ({ text: binText(b), count: b.count })),
        xLabel: 'transient (bins from 0, 1, 2, 4, ...)',
        yLabel: 'rules (log)',
        logY: true,
        colour: '#c8a0e0',
      });
      // Two columns against each other, a point a rule in its class's colour.
      const cx = column(scatterX.value), cy = column(scatterY.value);
      const xs = new Float64Array(n), ys = new Float64Array(n);
      const fx = 10 ** -cx.decimals, fy = 10 ** -cy.decimals, vx = cx.values, vy = cy.values;
      for (let j = 0; j < order.length; ++j) {
        const i = order[j];
        xs[i] = vx[i] * fx;
        ys[i] = vy[i] * fy;
      }
      const logX = $('scatterLogX').checked, logY = $('scatterLogY').checked;
      const h4 = P.points($('plotScatter'), {
        title: `${cy.label} against ${cx.label}`,
        x: { label: cx.label, log: logX },
        y: { label: cy.label, log: logY },
        xs, ys, order,
        kind: cls,
        palette: A.classNames.map((_, c) => hi(c)),
      });
      plots.scatter = { x: cx.key, y: cy.key, logX, logY, rules: order.length };
      hits = { h1, h2, h3, h4, noRepeat };
      state.plots = plots;
    }

    // Pointer over the plots: the numbers under it; on the scatter the rule,
    // which a click chooses.
    $('plotOnes').addEventListener('mousemove', (e) => {
      const k = hits.h1.xAt(e);
      const p = state.plots.ones;
      $('onesReadout').textContent = k === null ? '' : `${k} ones, ${p.totals[k]} rules: ` +
        A.classNames.map((name, c) => `${name} ${p.totals[k] ? ((100 * p.counts[k][c]) / p.totals[k]).toFixed(1) : 0}%`).join(', ');
    });
    for (const [id, key, what, h] of [['plotPeriod', 'period', 'period', 'h2'], ['plotTransient', 'transient', 'transient', 'h3']]) {
      $(id).addEventListener('mousemove', (e) => {
        const b = hits[h].binAt(e);
        const bin = b >= 0 ? state.plots[key].bins[b] : null;
        $(`${key}Readout`).textContent = bin ? `${what} ${binRange(bin)}: ${bin.count} rules` +
          (hits.noRepeat ? ` (${hits.noRepeat} shown do not repeat)` : '') : '';
      });
    }
    const scatter = $('plotScatter');
    scatter.addEventListener('mousemove', (e) => {
      const i = hits.h4.pointAt(e);
      const cx = column(scatterX.value), cy = column(scatterY.value);
      $('scatterReadout').textContent = i < 0 ? '' : `rule ${A.rule[i]} (${A.classNames[cls[i]]}): ` +
        `${cx.label} ${fixed(cx.values[i], cx.decimals)}, ${cy.label} ${fixed(cy.values[i], cy.decimals)}`;
      scatter.style.cursor = i < 0 ? 'default' : 'pointer';
    });
    scatter.addEventListener('click', (e) => {
      const i = hits.h4.pointAt(e);
      if (i >= 0) {
        choose(A.rule[i]);
        reveal(A.rule[i]);
      }
    });
    // Where a rule's point is on the scatter (page pixels), for a pointer to go to.
    state.scatterPoint = (rule) => {
      const i = index[rule];
      if (i < 0 || !shown[i]) return null;
      const p = hits.h4.place(i);
      const box = scatter.getBoundingClientRect();
      return { x: box.left + ((p.x - 0.5) * box.width) / scatter.width, y: box.top + ((p.y - 0.5) * box.height) / scatter.height };
    };

    // --- The chosen rule: details, link, preview, address ---------------------
    // The pattern of a pattern start: the RLE's runs without its header.
    const startBody = A.startRle.split('\n').filter((l) => l !== '' && l[0] !== '#' && !/^x\s*=/.test(l)).join('');

    function explorerLink(i) {
      const q = new URLSearchParams({ vert: A.rows, horiz: A.cols, rule: A.rule[i], seed: A.seed });
      if (A.startIsPattern) {
        q.set('start', 'pattern');
        q.set('rle', startBody);
      } else {
        q.set('start', A.start);
      }
      q.set('gen', A.run[i]);
      q.set('zoom', A.rows > 100 || A.cols > 100 ? 4 : 8);
      return `${A.explorer}?${q}`;
    }

    // The explorer's address resolved against the page; null unless it is a
    // page address (http, https or file): nothing else is linked or loaded.
    const explorerUrl = (() => {
      try {
        const u = new URL(A.explorer, document.baseURI);
        return ['http:', 'https:', 'file:'].includes(u.protocol) && !/[\s"'<>\\`]/.test(A.explorer) ? u : null;
      } catch (e) {
        return null;
      }
    })();

    // The address says the chosen rule; a new entry in the history is not
    // made for it.
    function setHash(r) {
      const hash = `#rule=${r}`;
      if (location.hash === hash) return;
      try {
        history.replaceState(history.state, '', hash);
      } catch (e) {
        location.replace(hash);
      }
    }

    function choose(r) {
      select(r);
      setHash(r);
    }

    function select(r) {
      selectedRule = r;
      const i = index[r];
      if (i < 0) {
        selected = -1;
        ++run;  // an older preview stops
        $('details').textContent = `rule ${r}: not in this atlas`;
        $('open').hidden = true;
        drawMap();
        return;
      }
      selected = i;
      $('details').textContent = describe(i);
      if (explorerUrl !== null) {
        $('open').href = explorerLink(i);
        $('open').hidden = false;
      }
      drawMap();
      preview(i);
    }

    // The explorer's module sits beside the explorer page.
    const moduleUrl = explorerUrl === null ? null : new URL('zelca-explorer.js', explorerUrl).href;
    let modulePromise = null;
    function loadModule() {
      if (modulePromise) return modulePromise;
      if (moduleUrl === null) return Promise.reject(new Error(`the explorer address '${A.explorer}' is not a page's address`));
      modulePromise = new Promise((resolve, reject) => {
        const s = document.createElement('script');
        s.src = moduleUrl;
        s.onload = () => {
          if (typeof window.ZelcaExplorer !== 'function') reject(new Error('no engine module'));
          else window.ZelcaExplorer().then(resolve, reject);
        };
        s.onerror = () => reject(new Error(`cannot load ${moduleUrl}`));
        document.head.append(s);
      });
      return modulePromise;
    }

    let run = 0;  // the preview being played; a new choice ends the old one
    async function preview(i) {
      const mine = ++run;
      const status = $('previewStatus');
      const canvas = $('preview');
      status.textContent = 'loading the engine...';
      let m;
      try {
        m = await loadModule();
      } catch (e) {
        if (mine === run) status.textContent = `No preview: ${e.message}`;
        return;
      }
      if (mine !== run) return;
      // Generation 0 is the atlas's own start configuration.
      const bytes = new TextEncoder().encode(A.startRle);
      const buf = m._zx_input(bytes.length);
      m.HEAPU8.set(bytes, buf);
      if (!m._zx_read_rle()) {
        status.textContent = `No preview: ${m.UTF8ToString(m._zx_error())}`;
        return;
      }
      m._zx_set_rule(A.rule[i]);
      const rows = m._zx_rows(), cols = m._zx_cols();
      const zoom = Math.max(1, Math.floor(316 / Math.max(rows, cols)));
      canvas.width = cols;
      canvas.height = rows;
      canvas.style.width = `${cols * zoom}px`;
      canvas.style.height = `${rows * zoom}px`;
      canvas.hidden = false;
      const c2 = canvas.getContext('2d');
      const img = c2.createImageData(cols, rows);
      const last = A.run[i];
      const showGeneration = () => {
        const cells = new Uint8Array(m.HEAP8.buffer, m._zx_cells(), m._zx_stride() * rows);
        for (let v = 0; v < rows; ++v) {
          for (let h = 0; h < cols; ++h) {
            const live = cells[v * m._zx_stride() + h] !== 0;
            const o = (v * cols + h) * 4;
            img.data[o] = img.data[o + 1] = img.data[o + 2] = live ? 255 : 0;
            img.data[o + 3] = 255;
          }
        }
        c2.putImageData(img, 0, 0);
        status.textContent = `rule ${A.rule[i]}, generation ${m._zx_generation()} of ${last}, ${m._zx_population()} live`;
        canvas.dataset.generation = String(m._zx_generation());
        canvas.dataset.rule = String(A.rule[i]);
      };
      showGeneration();
      const tick = () => {
        if (mine !== run || m._zx_generation() >= last) return;
        m._zx_step(1);
        showGeneration();
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }

    // A rule in the address (#rule=N) is chosen, and the map shows it.
    function fromHash() {
      const m = /^#rule=(\d+)$/.exec(location.hash);
      if (!m) return;
      const r = Number(m[1]);
      if (r > 65535) {
        $('details').textContent = 'A rule number is 0 to 65535.';
        return;
      }
      if (r !== selectedRule) select(r);
      reveal(r);
    }
    window.addEventListener('hashchange', fromHash);

    setZoom(2);
    filter();
    fromHash();
    state.drawnAt = performance.now();
  }
})();
