// The atlas page: the map of the rules drawn from the atlas's data
// (atlas-data.js sets window.ZELCA_ATLAS), the filters, the details of the
// rule under the pointer, and a click's preview: the rule's run computed by
// the explorer's engine module, with a link to the explorer page.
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

  // Why the data cannot be the atlas's; null when it is whole.
  function damage(A) {
    if (A === null || typeof A !== 'object') return 'window.ZELCA_ATLAS is not set';
    const whole = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
    if (!whole(A.rows, 1, 158) || !whole(A.cols, 1, 158)) return 'no size of the universe';
    if (!whole(A.seed, 0, 4294967295) || !whole(A.generations, 0, 4294967295)) return 'no seed or generations';
    for (const k of ['start', 'startRle', 'explorer']) if (typeof A[k] !== 'string') return `no ${k}`;
    if (typeof A.startIsPattern !== 'boolean') return 'no startIsPattern';
    const colour = (c) => Array.isArray(c) && c.length === 3 && c.every((v) => whole(v, 0, 255));
    if (!Array.isArray(A.classNames) || A.classNames.length !== 5 || !A.classNames.every((x) => typeof x === 'string')) {
      return 'no class names';
    }
    if (!Array.isArray(A.classColours) || A.classColours.length !== 5 ||
        !A.classColours.every((c) => Array.isArray(c) && c.length === 2 && colour(c[0]) && colour(c[1])) ||
        !colour(A.noRuleColour)) {
      return 'no class colours';
    }
    if (!Array.isArray(A.rule) || A.rule.length < 1 || A.rule.length > 65536) return 'no rules';
    const n = A.rule.length;
    for (let i = 0; i < n; ++i) {
      if (!whole(A.rule[i], 0, 65535) || (i > 0 && A.rule[i] <= A.rule[i - 1])) return `rule ${i} is not in order`;
    }
    const columns = { transient: 4294967295, period: 4294967295, run: 4294967295, finalLive: 1e6, meanLive: 1e6,
      sdLive: 1e6, symmetry: 65535 };
    for (const [k, hi] of Object.entries(columns)) {
      const col = A[k];
      if (!Array.isArray(col) || col.length !== n) return `${k} does not have ${n} entries`;
      for (let i = 0; i < n; ++i) if (!whole(col[i], 0, hi)) return `${k} of rule ${A.rule[i]} is not a number`;
    }
    if (typeof A.cls !== 'string' || A.cls.length !== n || !/^[0-4]*$/.test(A.cls)) return 'the classes are not whole';
    if (typeof A.mirror !== 'string' || A.mirror.length !== n || !/^[01]*$/.test(A.mirror)) return 'the mirror flags are not whole';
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
    const index = new Int32Array(65536).fill(-1);  // rule -> its row in the data
    for (let i = 0; i < n; ++i) index[A.rule[i]] = i;

    const shown = new Uint8Array(n).fill(1);
    const classOn = A.classNames.map(() => true);
    let selected = -1;

    // --- The options line and the legend --------------------------------------
    $('options').textContent =
      `${A.rows} x ${A.cols}, start ${A.start}, seed ${A.seed}, at most ${A.generations} generations, ${n} rules`;
    const legend = $('legend');
    const classes = $('classes');
    A.classNames.forEach((name, c) => {
      const item = document.createElement('div');
      const swatch = document.createElement('span');
      swatch.style.background = `rgb(${A.classColours[c][1].join(',')})`;
      item.append(swatch, `${name} (${countOf(c)})`);
      legend.append(item);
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
      classes.append(label);
    });
    function countOf(c) {
      let k = 0;
      for (let i = 0; i < n; ++i) k += A.cls.charCodeAt(i) - 48 === c ? 1 : 0;
      return k;
    }

    // --- The map ----------------------------------------------------------------
    const map = $('map');
    const scale = 2;
    map.style.width = `${256 * scale}px`;
    map.style.height = `${256 * scale}px`;
    const ctx = map.getContext('2d');
    const image = ctx.createImageData(256, 256);

    function colourOf(i) {
      // The colours of the map file: a class's colour at live share 0 and 1,
      // shaded linearly by the rule's mean live share.
      const [lo, hi] = A.classColours[A.cls.charCodeAt(i) - 48];
      const s = A.meanLive[i] / 1e6;
      return [0, 1, 2].map((k) => Math.round(lo[k] + (hi[k] - lo[k]) * s));
    }

    function draw() {
      const px = image.data;
      for (let r = 0; r < 65536; ++r) {
        const i = index[r];
        let c = A.noRuleColour;
        if (i >= 0) {
          c = colourOf(i);
          if (!shown[i]) c = c.map((v) => Math.round(v * 0.15));
        }
        px[r * 4] = c[0];
        px[r * 4 + 1] = c[1];
        px[r * 4 + 2] = c[2];
        px[r * 4 + 3] = 255;
      }
      if (selected >= 0) {
        // A cross of white pixels around the chosen rule.
        const r = A.rule[selected];
        const x = r % 256, y = r >> 8;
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

    function number(el) {
      return el.value === '' ? null : Number(el.value);
    }

    function filter() {
      const pmin = number($('pmin'));
      const pmax = number($('pmax'));
      const sym = number($('sym'));
      let k = 0;
      for (let i = 0; i < n; ++i) {
        const c = A.cls.charCodeAt(i) - 48;
        let on = classOn[c];
        if (on && pmin !== null) on = A.period[i] >= pmin;
        if (on && pmax !== null) on = A.period[i] <= pmax;
        if (on && sym !== null) on = A.symmetry[i] === sym;
        shown[i] = on ? 1 : 0;
        k += shown[i];
      }
      $('shown').textContent = `${k} of ${n} rules shown`;
      draw();
    }
    for (const id of ['pmin', 'pmax', 'sym']) $(id).addEventListener('input', filter);

    function digits(rule) {
      return rule.toString(2).padStart(16, '0');
    }

    function describe(i) {
      const share = (v) => (v / 1e6).toFixed(6);
      return [
        `rule       ${A.rule[i]}`,
        `digits     ${digits(A.rule[i])}`,
        `class      ${A.classNames[A.cls.charCodeAt(i) - 48]}`,
        `period     ${A.period[i]}`,
        `transient  ${A.transient[i]}`,
        `run        ${A.run[i]} generations`,
        `live share ${share(A.finalLive[i])} at the end, mean ${share(A.meanLive[i])}, sd ${share(A.sdLive[i])}`,
        `symmetry   class ${A.symmetry[i]}${A.mirror[i] === '1' ? ', its own mirror' : ''}`,
      ].join('\n');
    }

    function ruleAt(event) {
      const box = map.getBoundingClientRect();
      const x = Math.floor(((event.clientX - box.left) / box.width) * 256);
      const y = Math.floor(((event.clientY - box.top) / box.height) * 256);
      if (x < 0 || x > 255 || y < 0 || y > 255) return -1;
      return y * 256 + x;
    }

    map.addEventListener('mousemove', (event) => {
      const r = ruleAt(event);
      const i = r >= 0 ? index[r] : -1;
      $('hover').textContent = i >= 0 ? describe(i) : r >= 0 ? `rule ${r}: not in this atlas` : '';
    });
    map.addEventListener('mouseleave', () => {
      $('hover').textContent = '';
    });
    map.addEventListener('click', (event) => {
      const r = ruleAt(event);
      if (r >= 0) select(r);
    });
    function search() {
      const r = number($('search'));
      if (r === null || !Number.isInteger(r) || r < 0 || r > 65535) {
        $('details').textContent = 'A rule number is 0 to 65535.';
        return;
      }
      select(r);
    }
    $('go').addEventListener('click', search);
    $('search').addEventListener('keydown', (e) => {
      if (e.key === 'Enter') search();
    });

    // --- The chosen rule: details, link, preview ------------------------------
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

    function select(r) {
      const i = index[r];
      if (i < 0) {
        selected = -1;
        $('details').textContent = `rule ${r}: not in this atlas`;
        $('open').hidden = true;
        draw();
        return;
      }
      selected = i;
      $('details').textContent = describe(i);
      if (explorerUrl !== null) {
        $('open').href = explorerLink(i);
        $('open').hidden = false;
      }
      draw();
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

    let run = 0;  // the preview being played; a new click ends the old one
    async function preview(i) {
      const mine = ++run;
      const status = $('previewStatus');
      const canvas = $('preview');
      status.textContent = 'loading the engine...';
      let m;
      try {
        m = await loadModule();
      } catch (e) {
        status.textContent = `No preview: ${e.message}`;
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
      const show = () => {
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
      show();
      const tick = () => {
        if (mine !== run || m._zx_generation() >= last) return;
        m._zx_step(1);
        show();
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }

    filter();
    // A rule in the address (#rule=N) is chosen at once.
    const hash = /rule=(\d+)/.exec(location.hash);
    if (hash) select(Number(hash[1]));
  }
})();
