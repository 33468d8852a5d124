// The page around the program: the canvas and its scale, the console text
// area, the command line from the query string, and the queue of mouse and
// keyboard events that the program's backend takes whenever it yields.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const consoleArea = document.getElementById('console');
  const statusLine = document.getElementById('status');
  const restart = document.getElementById('restart');
  const ctx = canvas.getContext('2d', { alpha: false });
  const params = new URLSearchParams(location.search);

  // --- The command line: ?vert=..&horiz=..&rule=..&seed=..&speed=.. -------
  // The numbers are passed as they stand (the program reads them as its
  // command line does); a missing one before a given one counts as 0, which
  // takes the default. A rule from 1 to 65535 in plain digits is --rule, so
  // that one above 32767 starts with the 65536-rule range on; any other
  // rule (0, a negative or a malformed number) stays the third number, with
  // its default and messages. "--" ends the options, so no value can be one.
  function ruleOption(v) {
    return v !== null && /^[0-9]{1,5}$/.test(v) && Number(v) >= 1 && Number(v) <= 65535;
  }
  function commandLine() {
    const args = [];
    if (params.has('seed')) args.push('--seed=' + params.get('seed'));
    if (params.has('speed')) args.push('--speed=' + params.get('speed'));
    const rule = params.get('rule');
    if (ruleOption(rule)) args.push('--rule=' + rule);
    const numbers = ['vert', 'horiz'].map((k) => params.get(k));
    if (!ruleOption(rule)) numbers.push(rule);
    let last = -1;
    numbers.forEach((v, i) => { if (v !== null) last = i; });
    if (last >= 0) {
      args.push('--');
      for (let i = 0; i <= last; ++i) args.push(numbers[i] === null ? '0' : numbers[i]);
    }
    return args;
  }

  // --- Scale: ?scale=N, or the largest whole number that fits the window ---
  // The rest of the page (console, status line, options line, gaps and the
  // page's padding) is measured as it is laid out, so the whole page fits
  // the window without scrolling.
  function fitScale() {
    const asked = parseInt(params.get('scale') || '', 10);
    if (asked >= 1 && asked <= 16) return asked;
    const main = document.querySelector('main');
    const rest = main.getBoundingClientRect().height - canvas.getBoundingClientRect().height;
    const s = Math.min(Math.floor((document.documentElement.clientWidth - 16) / 640),
                       Math.floor((window.innerHeight - Math.ceil(rest)) / 480));
    return Math.max(1, s);
  }
  function applyScale() {
    const s = fitScale();
    canvas.style.width = 640 * s + 'px';
    canvas.style.height = 480 * s + 'px';
  }
  applyScale();
  window.addEventListener('resize', applyScale);

  // --- The console ----------------------------------------------------------
  function print(text) {
    consoleArea.value += text + '\n';
    consoleArea.scrollTop = consoleArea.scrollHeight;
  }
  function status(text) { statusLine.textContent = text; }

  // --- The host state the backend talks to ---------------------------------
  const host = {
    events: [],            // five numbers an event: type, x, y, button, key
    open: false,           // the graphics screen is open
    ended: null,           // set by the program's end
    pointer: { visible: false, x: 0, y: 0 },  // as drawn in the last frame
    frames: 0,
    times: {},             // moments (performance.now()) for measurements
    consoleKeys: [],
    consoleWaiter: null,
  };
  window.zelcaPage = host;

  const held = [false, false, false];

  function push(type, x, y, button, key) {
    const q = host.events;
    // Consecutive moves: only the last one matters.
    if (type === 0 && q.length >= 5 && q[q.length - 5] === 0) {
      q[q.length - 4] = x;
      q[q.length - 3] = y;
      return;
    }
    q.push(type, x, y, button, key);
    const wake = window.Module && window.Module.zelcaHost.wake;
    if (wake) wake();
  }

  function at(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * 640 / r.width);
    const y = Math.floor((e.clientY - r.top) * 480 / r.height);
    return [Math.min(639, Math.max(0, x)), Math.min(479, Math.max(0, y))];
  }

  // Mouse buttons of the page (0 left, 1 middle, 2 right) as the driver's
  // (0 left, 1 right, 2 middle).
  const driverButton = [0, 2, 1];

  function consoleKey(code) {
    if (host.consoleWaiter) {
      const w = host.consoleWaiter;
      host.consoleWaiter = null;
      host.times.consoleKey = performance.now();
      w(code);
    } else {
      host.consoleKeys.push(code);
    }
  }

  // --- A confined pointer ------------------------------------------------------
  // While the driver holds the pointer in an area narrower than the screen
  // (a run, drawing, sizing, the slider), a hand that goes beyond it would
  // have to travel all the way back before the drawn pointer moved again.
  // The window brings the host's pointer back to the clamped place; a page
  // cannot, so from that moment it follows the mouse's motion instead
  // (`hand.relative`): the pointer moves by the motion from the clamped
  // place, kept inside the area, with the page's motion deltas anywhere on
  // the page. A click that leaves the pointer held asks for the browser's
  // pointer lock, so that the motion goes on beyond the page's edges too.
  // Once the area is the whole screen again the pointer follows the hand's
  // place as before.
  const hand = { relative: false, x: 0, y: 0, x0: 0, x1: 639, y0: 0, y1: 479, lockAfter: 0 };
  // A click's lock waits this long for the click to have let the pointer go
  // (a click that stops a run or ends a dialog): no lock taken for nothing.
  const kLockDelayMs = 250;
  function narrow() { return hand.x0 > 0 || hand.y0 > 0 || hand.x1 < 639 || hand.y1 < 479; }
  function locked() { return document.pointerLockElement === canvas; }
  function lock() {
    if (locked() || !canvas.requestPointerLock) return;
    try {
      const asked = canvas.requestPointerLock();
      if (asked && asked.catch) asked.catch(() => {});
    } catch (err) { /* refused: the motion deltas serve */ }
  }
  function release() {
    hand.relative = false;
    hand.lockAfter = 0;
    if (locked()) document.exitPointerLock();
  }
  function clampTo(x, y) {
    return [Math.min(hand.x1, Math.max(hand.x0, x)), Math.min(hand.y1, Math.max(hand.y0, y))];
  }
  // Follows the motion from (x, y), where the driver holds the pointer.
  function holdAt(x, y) {
    hand.relative = true;
    hand.x = x;
    hand.y = y;
  }
  // The driver's area, after every frame.
  function pointerRange(x0, x1, y0, y1) {
    Object.assign(hand, { x0, x1, y0, y1 });
    if (!narrow()) {
      if (hand.relative) release();
      return;
    }
    if (hand.lockAfter !== 0 && performance.now() >= hand.lockAfter) {
      hand.lockAfter = 0;
      if (hand.relative) lock();
    }
  }
  // Where a mouse event puts the driver's pointer; null: nowhere (the hand
  // is off the canvas and no area holds it).
  function place(e) {
    if (hand.relative) {
      const r = canvas.getBoundingClientRect();
      [hand.x, hand.y] = clampTo(hand.x + (e.movementX || 0) * 640 / r.width,
                                 hand.y + (e.movementY || 0) * 480 / r.height);
      return [Math.floor(hand.x), Math.floor(hand.y)];
    }
    const [x, y] = at(e);
    if (narrow()) {
      const [cx, cy] = clampTo(x, y);
      if (cx !== x || cy !== y) {  // beyond the area: held at its edge
        holdAt(cx, cy);
        return [cx, cy];
      }
    }
    return e.target === canvas || held.some((h) => h) ? [x, y] : null;
  }

  window.addEventListener('mousedown', (e) => {
    if (!host.open || e.button > 2) return;
    if (e.target !== canvas && !hand.relative) return;
    e.preventDefault();
    canvas.focus();
    const b = driverButton[e.button];
    held[b] = true;
    const [x, y] = place(e) || at(e);
    push(0, x, y, 0, 0);
    push(1, x, y, b, 0);
  });
  window.addEventListener('mouseup', (e) => {
    if (e.button > 2) return;
    const b = driverButton[e.button];
    if (!held[b]) return;
    held[b] = false;
    if (!host.open) return;
    const [x, y] = place(e) || at(e);
    push(0, x, y, 0, 0);
    push(2, x, y, b, 0);
    if (hand.relative) hand.lockAfter = performance.now() + kLockDelayMs;
  });
  window.addEventListener('mousemove', (e) => {
    if (!host.open) return;
    const p = place(e);
    if (p) push(0, p[0], p[1], 0, 0);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Before the screen opens a click anywhere is the key the program waits for.
  document.addEventListener('mousedown', (e) => {
    if (!host.open && !host.ended && e.target !== restart && e.target !== consoleArea) consoleKey(13);
  });

  // Keys as the PC reports them: a character code, or 0x100 + scan code for
  // an extended key.
  const named = {
    Enter: 13, Escape: 27, Backspace: 8, Tab: 9,
    F1: 0x100 + 59, F2: 0x100 + 60, F3: 0x100 + 61, F4: 0x100 + 62, F5: 0x100 + 63,
    F6: 0x100 + 64, F7: 0x100 + 65, F8: 0x100 + 66, F9: 0x100 + 67, F10: 0x100 + 68,
    F11: 0x100 + 133, F12: 0x100 + 134,
    ArrowUp: 0x100 + 72, ArrowDown: 0x100 + 80, ArrowLeft: 0x100 + 75, ArrowRight: 0x100 + 77,
    Home: 0x100 + 71, End: 0x100 + 79, PageUp: 0x100 + 73, PageDown: 0x100 + 81,
    Insert: 0x100 + 82, Delete: 0x100 + 83,
  };
  function pcKey(e) {
    if (e.ctrlKey || e.metaKey || e.altKey) return 0;  // the browser's own shortcuts
    if (e.key.length === 1) {
      const c = e.key.charCodeAt(0);
      return c >= 32 && c < 127 ? c : 0;
    }
    return named[e.key] || 0;
  }
  document.addEventListener('keydown', (e) => {
    if (host.ended) return;
    const code = pcKey(e);
    if (code === 0) return;
    e.preventDefault();
    if (host.open) {
      push(3, 0, 0, 0, code);
    } else if (e.target !== consoleArea) {
      // Any key starts the program; the prompt does not use its value, and
      // an Escape would leave the console reader waiting for a sequence.
      consoleKey(code < 127 && code !== 27 ? code : 13);
    }
  });

  restart.addEventListener('click', () => location.reload());

  // --- What the backend calls -------------------------------------------------
  host.screen = (open) => {
    host.open = open;
    if (!open) release();
    canvas.classList.toggle('open', open);
    canvas.classList.toggle('closed', !open);
    if (open) {
      host.times.screenOpen = performance.now();
      host.frames = 0;
      status('');
      canvas.focus();
    }
  };
  host.putRows = (image, y0, pointerVisible, px, py) => {
    ctx.putImageData(image, 0, y0);
    host.pointer = { visible: pointerVisible, x: px, y: py };
    if (host.frames++ === 0) host.times.desktop = performance.now();
  };
  host.consoleKey = () => new Promise((resolve) => {
    if (host.times.prompt === undefined) host.times.prompt = performance.now();
    if (host.consoleKeys.length > 0) {
      host.times.consoleKey = performance.now();
      resolve(host.consoleKeys.shift());
      return;
    }
    status('Press a key or click to begin.');
    host.consoleWaiter = (code) => { status(''); resolve(code); };
  });
  host.ended = null;
  host.end = (code) => {
    host.ended = { code };
    host.open = false;
    release();
    canvas.classList.remove('open');
    canvas.classList.add('closed');
    statusLine.textContent = 'The program has ended. ';
    const small = document.createElement('small');
    small.textContent = '(exit code ' + code + ')';
    statusLine.appendChild(small);
    restart.classList.add('shown');
  };
  host.pointerRange = pointerRange;
  // The driver put the pointer at (x, y): a motion went beyond the area that
  // holds it (held; the page's idea of the area was not yet the driver's),
  // or the program set it, which matters only while motion is followed.
  host.pointerAt = (x, y, held) => {
    if (held || hand.relative) holdAt(x, y);
  };
  host.hand = () => ({ ...hand, locked: locked() });
  host.generation = () => (Module.calledRun ? Module._zelca_web_generation() : 0);

  window.Module = {
    arguments: commandLine(),
    canvas,
    print,
    printErr: print,
    zelcaHost: {
      events: host.events,
      screen: (open) => host.screen(open),
      putRows: (...a) => host.putRows(...a),
      pointerRange: (...a) => host.pointerRange(...a),
      pointerAt: (...a) => host.pointerAt(...a),
      consoleKey: () => host.consoleKey(),
      ended: (code) => host.end(code),
    },
    onAbort: (what) => {
      host.ended = { code: -1, error: String(what) };
      status('The program stopped with an error: ' + what);
      restart.classList.add('shown');
    },
  };
})();
