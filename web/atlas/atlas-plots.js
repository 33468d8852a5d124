// The atlas page's plots, drawn on canvases: a frame with axes, numbered
// ticks and labels, and three kinds of plot inside it (lines over whole
// numbers, bars over bins, points of two columns). Each returns what the
// page needs to answer the pointer: the bar or the point under it.
// Nothing here knows the atlas; it sets window.ZelcaPlots.
(function () {
  'use strict';

  const INK = '#d0d0d0';
  const GRID = '#3a3a3a';
  const BACK = '#262626';
  const FONT = '11px monospace';
  const MARGIN = { left: 58, right: 12, top: 24, bottom: 40 };

  // A number as a tick shows it: whole numbers in full up to 10^5, then in
  // powers of ten; fractions with as few decimals as they need.
  function tickText(v) {
    if (v === 0) return '0';
    const a = Math.abs(v);
    if (Number.isInteger(v) && a < 1e5) return String(v);
    if (a >= 1e5) {
      const e = Math.floor(Math.log10(a) + 1e-9);
      const m = v / 10 ** e;
      return `${Math.abs(m - Math.round(m)) < 1e-9 ? Math.round(m) : m.toFixed(1)}e${e}`;
    }
    return String(Number(v.toPrecision(3)));
  }

  // About `count` ticks between lo and hi at 1, 2 or 5 times a power of ten.
  function niceTicks(lo, hi, count) {
    if (!(hi > lo)) return [lo];
    const raw = (hi - lo) / Math.max(1, count);
    const p = 10 ** Math.floor(Math.log10(raw));
    const step = [1, 2, 5, 10].map((k) => k * p).find((s) => s >= raw) || 10 * p;
    const out = [];
    for (let v = Math.ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-9; v += step) {
      out.push(Math.abs(v) < step * 1e-9 ? 0 : Number(v.toPrecision(12)));
    }
    return out;
  }

  // The scale of an axis: values (or their symmetric logarithm, which also
  // takes 0 and negative values) onto the pixels from p0 to p1.
  const symlog = (v) => Math.sign(v) * Math.log10(1 + Math.abs(v));
  function scale(lo, hi, p0, p1, log) {
    const t = log ? symlog : (v) => v;
    let a = t(lo), b = t(hi);
    if (!(b > a)) {
      a -= 0.5;
      b += 0.5;
    }
    const k = (p1 - p0) / (b - a);
    const map = (v) => p0 + (t(v) - a) * k;
    // Ticks: on a log axis 0 and the powers of ten in range (when there are
    // at least two of them), else evenly spread values.
    let ticks = null;
    if (log) {
      const inside = [];
      for (let e = 0; e <= 12; ++e) {
        for (const v of [10 ** e, -(10 ** e)]) if (v >= lo && v <= hi) inside.push(v);
      }
      if (lo <= 0 && hi >= 0) inside.push(0);
      if (inside.length >= 2) ticks = inside.sort((x, y) => x - y);
    }
    if (ticks === null) ticks = niceTicks(lo === hi ? lo - 0.5 : lo, lo === hi ? hi + 0.5 : hi, 5);
    // For a loop over many values: pixel = p0 + (t(v) - a) * k.
    return { map, ticks, p0, a, k, log: !!log };
  }

  // The frame: background, title, the plot area. Returns the area's edges.
  function frame(canvas, title) {
    const g = canvas.getContext('2d');
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.fillStyle = BACK;
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.font = FONT;
    g.fillStyle = INK;
    g.textAlign = 'left';
    g.textBaseline = 'top';
    g.fillText(title, 6, 5);
    const area = { x0: MARGIN.left, y0: MARGIN.top, x1: canvas.width - MARGIN.right, y1: canvas.height - MARGIN.bottom };
    return { g, area };
  }

  // The two axes with their ticks ([{at: pixel, text}]) and labels.
  function axes(g, area, xTicks, yTicks, xLabel, yLabel) {
    g.strokeStyle = GRID;
    g.lineWidth = 1;
    for (const t of yTicks) {
      g.beginPath();
      g.moveTo(area.x0, Math.round(t.at) + 0.5);
      g.lineTo(area.x1, Math.round(t.at) + 0.5);
      g.stroke();
    }
    g.strokeStyle = INK;
    g.beginPath();
    g.moveTo(area.x0 + 0.5, area.y0);
    g.lineTo(area.x0 + 0.5, area.y1 + 0.5);
    g.lineTo(area.x1, area.y1 + 0.5);
    g.stroke();
    g.fillStyle = INK;
    g.font = FONT;
    g.textAlign = 'center';
    g.textBaseline = 'top';
    for (const t of xTicks) {
      g.beginPath();
      g.moveTo(Math.round(t.at) + 0.5, area.y1);
      g.lineTo(Math.round(t.at) + 0.5, area.y1 + 4);
      g.stroke();
      g.fillText(t.text, t.at, area.y1 + 6);
    }
    g.fillText(xLabel, (area.x0 + area.x1) / 2, area.y1 + 22);
    g.textAlign = 'right';
    g.textBaseline = 'middle';
    for (const t of yTicks) {
      g.beginPath();
      g.moveTo(area.x0 - 4, Math.round(t.at) + 0.5);
      g.lineTo(area.x0, Math.round(t.at) + 0.5);
      g.stroke();
      g.fillText(t.text, area.x0 - 6, t.at);
    }
    g.save();
    g.translate(12, (area.y0 + area.y1) / 2);
    g.rotate(-Math.PI / 2);
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.fillText(yLabel, 0, 0);
    g.restore();
  }

  const rgb = (c) => `rgb(${c[0]},${c[1]},${c[2]})`;

  // Canvas pixels of a pointer event.
  function at(canvas, event) {
    const box = canvas.getBoundingClientRect();
    return {
      x: ((event.clientX - box.left) / box.width) * canvas.width,
      y: ((event.clientY - box.top) / box.height) * canvas.height,
    };
  }

  // Lines over the whole numbers x.min..x.max: series [{colour, values}],
  // a value null where a series has no point. Returns the x under a pixel.
  function lines(canvas, o) {
    const { g, area } = frame(canvas, o.title);
    const sx = scale(o.x.min, o.x.max, area.x0 + 8, area.x1 - 8, false);
    const sy = scale(o.y.min, o.y.max, area.y1, area.y0, false);
    const xTicks = [];
    for (let v = o.x.min; v <= o.x.max; v += o.x.step || 1) xTicks.push({ at: sx.map(v), text: tickText(v) });
    axes(g, area, xTicks, sy.ticks.map((v) => ({ at: sy.map(v), text: tickText(v) })), o.x.label, o.y.label);
    for (const s of o.series) {
      // A light halo under each line, so that a black or a white one shows.
      for (const [width, colour] of [[4, '#8a8a8a'], [2, rgb(s.colour)]]) {
        g.strokeStyle = colour;
        g.lineWidth = width;
        g.beginPath();
        let open = false;
        s.values.forEach((v, k) => {
          if (v === null) {
            open = false;
            return;
          }
          const px = sx.map(o.x.min + k), py = sy.map(v);
          if (open) g.lineTo(px, py);
          else g.moveTo(px, py);
          open = true;
        });
        g.stroke();
      }
      g.fillStyle = rgb(s.colour);
      g.strokeStyle = '#8a8a8a';
      g.lineWidth = 1;
      s.values.forEach((v, k) => {
        if (v === null) return;
        g.beginPath();
        g.arc(sx.map(o.x.min + k), sy.map(v), 3, 0, 2 * Math.PI);
        g.fill();
        g.stroke();
      });
    }
    return {
      xAt(event) {
        const p = at(canvas, event);
        if (p.x < area.x0 || p.x > area.x1 || p.y < area.y0 || p.y > area.y1) return null;
        const k = Math.round(o.x.min + ((p.x - sx.map(o.x.min)) / (sx.map(o.x.min + 1) - sx.map(o.x.min))));
        return k >= o.x.min && k <= o.x.max ? k : null;
      },
    };
  }

  // Bars of bins [{text, count}], the counts on a log scale when o.logY
  // (a count of 1 stands 2 pixels high). Returns the bin under a pixel.
  function bars(canvas, o) {
    const { g, area } = frame(canvas, o.title);
    const n = Math.max(1, o.bins.length);
    const most = Math.max(1, ...o.bins.map((b) => b.count));
    let yTicks, y;
    if (o.logY) {
      const top = Math.max(1, Math.ceil(Math.log10(most) - 1e-9));
      y = (c) => area.y1 - (Math.log10(Math.max(1, c)) / top) * (area.y1 - area.y0);
      yTicks = [];
      for (let e = 0; e <= top; ++e) yTicks.push({ at: y(10 ** e), text: tickText(10 ** e) });
    } else {
      const sy = scale(0, most, area.y1, area.y0, false);
      y = sy.map;
      yTicks = sy.ticks.map((v) => ({ at: y(v), text: tickText(v) }));
    }
    const w = (area.x1 - area.x0) / n;
    // Bin texts thinned out to fit.
    const every = Math.max(1, Math.ceil((n * 34) / (area.x1 - area.x0)));
    const xTicks = [];
    o.bins.forEach((b, k) => {
      if (k % every === 0) xTicks.push({ at: area.x0 + (k + 0.5) * w, text: b.text });
    });
    axes(g, area, xTicks, yTicks, o.xLabel, o.yLabel);
    g.fillStyle = o.colour || '#8cb4e0';
    o.bins.forEach((b, k) => {
      if (b.count === 0) return;
      const top = Math.min(y(b.count), area.y1 - 2);
      g.fillRect(area.x0 + k * w + 1, top, Math.max(1, w - 2), area.y1 - top);
    });
    return {
      binAt(event) {
        const p = at(canvas, event);
        if (p.x < area.x0 || p.x > area.x1 || p.y < area.y0 || p.y > area.y1) return -1;
        const k = Math.floor((p.x - area.x0) / w);
        return k >= 0 && k < o.bins.length ? k : -1;
      },
    };
  }

  // Points (xs[i], ys[i]) for i in o.order (an Int32Array), 2 by 2 pixels of
  // the colour palette[kind[i]], a later point over an earlier one. Returns
  // the point under a pixel (the nearest within 4 pixels) and the pixel of a
  // point.
  function points(canvas, o) {
    const { g, area } = frame(canvas, o.title);
    const { xs, ys, order, kind } = o;
    let xlo = Infinity, xhi = -Infinity, ylo = Infinity, yhi = -Infinity;
    for (let j = 0; j < order.length; ++j) {
      const x = xs[order[j]], y = ys[order[j]];
      if (x < xlo) xlo = x;
      if (x > xhi) xhi = x;
      if (y < ylo) ylo = y;
      if (y > yhi) yhi = y;
    }
    if (o.order.length === 0) xlo = xhi = ylo = yhi = 0;
    const sx = scale(xlo, xhi, area.x0 + 4, area.x1 - 4, o.x.log);
    const sy = scale(ylo, yhi, area.y1 - 4, area.y0 + 4, o.y.log);
    g.fillStyle = '#5c5c5c';
    g.fillRect(area.x0 + 1, area.y0, area.x1 - area.x0 - 1, area.y1 - area.y0);
    axes(g, area, sx.ticks.map((v) => ({ at: sx.map(v), text: tickText(v) })),
      sy.ticks.map((v) => ({ at: sy.map(v), text: tickText(v) })), o.x.label + (o.x.log ? ' (log)' : ''),
      o.y.label + (o.y.log ? ' (log)' : ''));
    const W = canvas.width, H = canvas.height;
    const owner = new Int32Array(W * H).fill(-1);
    const image = g.getImageData(0, 0, W, H);
    // The pixels as 32-bit words, the palette in their byte order.
    const words = new Uint32Array(image.data.buffer);
    const packed = new Uint32Array(o.palette.length);
    const bytes = new Uint8Array(packed.buffer);
    o.palette.forEach((c, k) => bytes.set([c[0], c[1], c[2], 255], k * 4));
    const place = (i) => ({ x: Math.round(sx.map(xs[i])), y: Math.round(sy.map(ys[i])) });
    const lx = sx.log, ly = sy.log;
    for (let j = 0; j < order.length; ++j) {
      const i = order[j];
      const vx = lx ? symlog(xs[i]) : xs[i], vy = ly ? symlog(ys[i]) : ys[i];
      const x = Math.round(sx.p0 + (vx - sx.a) * sx.k), y = Math.round(sy.p0 + (vy - sy.a) * sy.k);
      if (x < 1 || y < 1 || x >= W || y >= H) continue;
      const c = packed[kind[i]];
      const q = y * W + x;
      owner[q] = owner[q - 1] = owner[q - W] = owner[q - W - 1] = i;
      words[q] = words[q - 1] = words[q - W] = words[q - W - 1] = c;
    }
    g.putImageData(image, 0, 0);
    return {
      pointAt(event) {
        const p = at(canvas, event);
        const x0 = Math.floor(p.x), y0 = Math.floor(p.y);
        let best = -1, bestD = Infinity;
        for (let dy = -4; dy <= 4; ++dy) {
          for (let dx = -4; dx <= 4; ++dx) {
            const x = x0 + dx, y = y0 + dy;
            if (x < 0 || y < 0 || x >= W || y >= H || owner[y * W + x] < 0) continue;
            const d = dx * dx + dy * dy;
            if (d < bestD) {
              bestD = d;
              best = owner[y * W + x];
            }
          }
        }
        return best;
      },
      place,
    };
  }

  window.ZelcaPlots = { lines, bars, points, tickText };
})();
