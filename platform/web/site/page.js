// The page's side of the web host: it lays out the PC's disk (the data
// files and the log), shows the frames the program presents, hands it the
// keys, sounds its speaker, prints its jobs and says how a run ended.
'use strict';

(() => {
  const DIR = '/runa';
  const boot = window.runaBoot;
  const LOG_NAME = 'runa-!!!.err';
  const LOG_KEY = 'runa-!!!.err';
  const WIDTH = 640;
  const HEIGHT = 400;
  const MEMORY_SIZE = 16384;
  const TEXT_SIZE = 16384;
  // The PC's blink: 16 frames on, 16 off, at 70 frames a second.
  const BLINK_MS = 229;

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const textLayer = $('text');
  const live = $('live');

  let runa = null;
  let scratch = 0;
  let pixels = 0;
  let textOut = 0;
  let keyName = 0;
  let keyCode = 0;
  let state = 'loading';

  const setState = (s) => {
    state = s;
    document.body.dataset.state = s;
  };

  // ---- Frames ------------------------------------------------------------

  const screen = {
    memory: new Uint8Array(MEMORY_SIZE),
    graphics: 0,
    // The frame the text layer was last made from.
    last: new Uint8Array(MEMORY_SIZE),
    lastGraphics: 1,
    presented: false,
    // A frame waits to be drawn; an animation frame is asked for; the
    // canvas was drawn in the animation frame now being made.
    dirty: false,
    ticking: false,
    drewInFrame: false,
    unstretched: new Set(),
    blinkOn: true,
    blinkTimer: 0,
    rows: [],
    columns: 0,
    frames: 0,
  };

  for (let r = 0; r < 25; r++) {
    const row = document.createElement('div');
    textLayer.appendChild(row);
    screen.rows.push('');
  }

  // A text frame (a key's answer, mostly) goes on the canvas at once, and
  // so into the animation frame being made; more frames within the same
  // animation frame, and the graphics screen's (up to 150 a second), are
  // drawn once at the next.
  function present(address, graphics) {
    screen.memory.set(runa.HEAPU8.subarray(address, address + MEMORY_SIZE));
    screen.graphics = graphics;
    screen.presented = true;
    screen.dirty = true;
    if ((!graphics || screen.frames === 0) && !screen.drewInFrame) draw();
    else requestDraw();
  }

  function requestDraw() {
    screen.dirty = true;
    nextFrame();
  }

  function nextFrame() {
    if (screen.ticking) return;
    screen.ticking = true;
    requestAnimationFrame(() => {
      screen.ticking = false;
      screen.drewInFrame = false;
      if (screen.dirty) draw();
    });
  }

  function draw() {
    if (!screen.presented) return;
    screen.dirty = false;
    screen.drewInFrame = true;
    nextFrame();
    const heap = runa.HEAPU8;
    heap.set(screen.memory, scratch);
    runa._runa_draw(scratch, screen.graphics, screen.blinkOn ? 1 : 0, pixels);
    const image = new ImageData(new Uint8ClampedArray(runa.HEAPU8.buffer, pixels, WIDTH * HEIGHT * 4), WIDTH, HEIGHT);
    context.putImageData(image, 0, 0);
    screen.frames++;
    if (screen.frames === 1) performance.mark('runa-first-frame');
    showText();
    keepBlinking(runa._runa_blinking(scratch, screen.graphics) !== 0);
    canvas.dispatchEvent(new CustomEvent('runa-frame', { detail: { frame: screen.frames, time: performance.now() } }));
  }

  function showText() {
    const length = runa._runa_text(scratch, screen.graphics, textOut, TEXT_SIZE);
    const rows = runa.UTF8ToString(textOut, length).split('\n');
    const changed = [];
    const spoken = [];
    for (let r = 0; r < 25; r++) {
      const text = rows[r] || '';
      const retyped = text !== screen.rows[r];
      if (retyped) {
        screen.rows[r] = text;
        textLayer.children[r].textContent = text;
        changed.push(r);
      }
      // A screen reader hears the rows that changed, in their letters or
      // their colours (the bar of a menu moving).
      if ((retyped || recoloured(r)) && text.trim() !== '') spoken.push(text.trim());
    }
    screen.last.set(screen.memory);
    screen.lastGraphics = screen.graphics;
    stretchLater(changed);
    if (spoken.length > 0) live.textContent = spoken.join('\n');
  }

  function recoloured(r) {
    if (screen.graphics || screen.lastGraphics) return false;
    for (let i = r * 160 + 1; i < r * 160 + 160; i += 2) if (screen.memory[i] !== screen.last[i]) return true;
    return false;
  }

  function keepBlinking(blinking) {
    if (blinking && !screen.blinkTimer) {
      screen.blinkTimer = setInterval(() => {
        screen.blinkOn = !screen.blinkOn;
        requestDraw();
      }, BLINK_MS);
    } else if (!blinking && screen.blinkTimer) {
      clearInterval(screen.blinkTimer);
      screen.blinkTimer = 0;
      screen.blinkOn = true;
    }
  }

  // The largest whole multiple of the screen's pixels that fits the
  // window, counted in the display's own pixels so that it stays crisp.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const below = $('keys').offsetHeight + ($('ended').hidden ? 0 : $('ended').offsetHeight) + 24;
    const across = window.innerWidth * ratio;
    const down = Math.max(0, window.innerHeight - below) * ratio;
    const scale = Math.max(1, Math.floor(Math.min(across / WIDTH, down / HEIGHT)));
    canvas.style.width = `${(WIDTH * scale) / ratio}px`;
    canvas.style.height = `${(HEIGHT * scale) / ratio}px`;
    fitText();
  }

  // Each row of the text layer as tall as a row of cells and stretched to
  // the screen's width, so that a selection covers the cells it shows.
  // Rows are measured one by one: the font that has the box lines and the
  // Cyrillic letters may not be the one that has the digits.
  function fitText() {
    const height = canvas.getBoundingClientRect().height;
    const rowHeight = height / 25;
    textLayer.style.fontSize = `${rowHeight * 0.8}px`;
    textLayer.style.lineHeight = `${rowHeight}px`;
    for (const row of textLayer.children) row.style.height = `${rowHeight}px`;
    stretchLater([...Array(25).keys()]);
  }

  // Measuring rows costs a layout: it is done after the frame is out.
  function stretchLater(indexes) {
    if (indexes.length === 0) return;
    if (screen.unstretched.size === 0) setTimeout(stretchRows, 0);
    for (const r of indexes) screen.unstretched.add(r);
  }

  function stretchRows() {
    const width = canvas.getBoundingClientRect().width;
    const rows = [...screen.unstretched].map((r) => textLayer.children[r]);
    screen.unstretched.clear();
    for (const row of rows) row.style.transform = '';
    const natural = rows.map((row) => row.getBoundingClientRect().width);
    rows.forEach((row, i) => {
      row.style.transform = natural[i] > 0 ? `scaleX(${width / natural[i]})` : '';
    });
  }

  window.addEventListener('resize', () => {
    fit();
    requestDraw();
  });

  // ---- Keys --------------------------------------------------------------

  const keys = [];
  let waiter = null;

  // Called straight, not through ccall: while the program waits, ccall
  // would give a promise.
  function mapKey(key, code, flags) {
    if (!runa || key.length > 16 || code.length > 32) return -1;
    runa.stringToUTF8(key, keyName, 64);
    runa.stringToUTF8(code, keyCode, 64);
    return runa._runa_map_key(keyName, keyCode, flags);
  }

  function pushKey(packed) {
    keys.push(packed);
    if (waiter) waiter(1);
  }

  function copying(event) {
    const selected = String(window.getSelection ? window.getSelection() : '') !== '';
    return selected && event.ctrlKey && (event.code === 'KeyC' || event.key === 'Insert');
  }

  window.addEventListener('keydown', (event) => {
    if (event.isComposing || event.metaKey) return;
    sound.allow();
    if (state !== 'running' || copying(event)) return;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (altGraph ? 8 : 0);
    const packed = mapKey(event.key, event.code, flags);
    if (packed < 0) return;
    // The browser keeps full screen and its developer tools.
    if (event.key !== 'F11' && event.key !== 'F12') event.preventDefault();
    pushKey(packed);
  });

  for (const button of document.querySelectorAll('#keys button')) {
    // The keys never take the focus, so the keyboard keeps working.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      sound.allow();
      if (state !== 'running') return;
      const packed = mapKey(button.dataset.key, '', 0);
      if (packed >= 0) pushKey(packed);
    });
  }

  // Browsers stretch a timer set from inside a timer (to 4 ms once they
  // nest): each wait sets its timer from a fresh task instead.
  const hop = new MessageChannel();
  const hopped = [];
  hop.port1.onmessage = () => hopped.shift()();
  const afterHop = (callback) => {
    hopped.push(callback);
    hop.port2.postMessage(0);
  };

  // Settles with 1 when a key arrives, 0 at the deadline (performance.now()
  // milliseconds; a negative one waits for a key alone).
  function wait(deadline) {
    return new Promise((resolve) => {
      let timer = 0;
      const settle = (how) => {
        if (waiter !== settle) return;
        waiter = null;
        clearTimeout(timer);
        resolve(how);
      };
      waiter = settle;
      if (keys.length > 0) {
        settle(1);
        return;
      }
      if (deadline < 0) return;
      afterHop(() => {
        if (waiter !== settle) return;
        // Whole milliseconds, rounded down: the host asks again for what
        // is left of the last one.
        timer = setTimeout(() => settle(0), Math.max(0, Math.floor(deadline - performance.now())));
      });
    });
  }

  function takeKey() {
    return keys.length > 0 ? keys.shift() : -1;
  }

  // ---- Sound -------------------------------------------------------------

  // Web Audio may start only after the person has done something on the
  // page (until then the speaker is silent); a running context costs
  // processor time, so it is suspended whenever nothing sounds.
  const activated = () => !navigator.userActivation || navigator.userActivation.hasBeenActive;
  const sound = {
    context: null,
    end: 0,
    idle: 0,
    allow() {
      if (this.context || !activated()) return;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      this.context = new Context();
      this.context.suspend();
    },
    play(frequency, seconds) {
      this.allow();
      const audio = this.context;
      if (!audio || !(seconds > 0)) return;
      if (audio.state !== 'running') audio.resume().catch(() => {});
      const start = Math.max(audio.currentTime, this.end);
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'square';
      oscillator.frequency.value = Math.min(frequency, audio.sampleRate / 2);
      gain.gain.value = 0.06;
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start(start);
      oscillator.stop(start + seconds);
      this.end = start + seconds;
      clearTimeout(this.idle);
      this.idle = setTimeout(() => {
        if (audio.currentTime >= this.end) audio.suspend();
      }, (this.end - audio.currentTime) * 1000 + 200);
    },
  };

  // ---- Printing ----------------------------------------------------------

  const jobs = [];
  let printing = false;
  let printed = 0;

  function print(text) {
    jobs.push(text.replace(/\r\n/g, '\n'));
    if (!printing) setTimeout(nextJob, 0);
    printing = true;
  }

  function nextJob() {
    const text = jobs.shift();
    if (text === undefined) {
      printing = false;
      return;
    }
    printed++;
    $('printout').textContent = text;
    if (typeof window.print === 'function') window.print();
    else download(new Blob([text], { type: 'text/plain;charset=utf-8' }), `runa-print-${printed}.txt`);
    setTimeout(nextJob, 0);
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // ---- The disk: data files and the log ---------------------------------

  function loadLog() {
    try {
      const kept = localStorage.getItem(LOG_KEY);
      if (kept === null) return null;
      const bytes = new Uint8Array(kept.length);
      for (let i = 0; i < kept.length; i++) bytes[i] = kept.charCodeAt(i) & 255;
      return bytes;
    } catch (e) {
      return null;
    }
  }

  function keepLog(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    try {
      localStorage.setItem(LOG_KEY, text);
    } catch (e) {
      console.warn('runa: the log could not be kept in the browser', e);
    }
  }

  function offerLog(bytes) {
    const link = $('log-link');
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    if (!bytes || bytes.length === 0) {
      $('log').hidden = true;
      return;
    }
    // The bytes as the PC wrote them, in CP866.
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    $('log').hidden = false;
  }

  // A file the site lacks is missing on the PC's disk too, and the program
  // meets it as it would there.
  function layOut(files) {
    const FS = runa.FS;
    if (!FS.analyzePath(DIR).exists) FS.mkdir(DIR);
    const put = (name, bytes) => {
      const path = `${DIR}/${name}`;
      if (FS.analyzePath(path).exists) FS.unlink(path);
      if (bytes) FS.writeFile(path, bytes);
    };
    for (const [name, bytes] of files) put(name, bytes);
    const log = loadLog();
    put(LOG_NAME, log);
    offerLog(log);
  }

  function readLog() {
    const path = `${DIR}/${LOG_NAME}`;
    return runa.FS.analyzePath(path).exists ? runa.FS.readFile(path) : null;
  }

  // ---- A run -------------------------------------------------------------

  function ended(status, report) {
    const message = $('ended-message');
    message.textContent =
      status === 0
        ? 'Работа с программой закончена (код завершения 0).'
        : `Программа остановлена: ${report || 'ошибка'} (код завершения ${status}).`;
    document.body.dataset.status = String(status);
  }

  async function run(files) {
    layOut(await files);
    if (!$('ended').hidden) {
      $('ended').hidden = true;
      fit();
    }
    setState('running');
    await runa.ccall('runa_start', 'number', ['string'], [DIR], { async: true });
    keys.length = 0;
    const log = readLog();
    if (log) keepLog(log);
    offerLog(log);
    setState('ended');
    $('ended').hidden = false;
    fit();
    $('restart').focus();
  }

  $('restart').addEventListener('click', () => {
    if (state === 'ended') run(boot.fetchData());
  });

  const page = { present, takeKey, wait, beep: () => sound.play(800, 0.25), tone: (f, s) => sound.play(f, s), print, ended };

  async function start() {
    runa = await createRuna({
      page,
      instantiateWasm(imports, receive) {
        boot.program
          .then((program) => WebAssembly.instantiate(program, imports))
          .then((instance) => receive(instance))
          .catch(failed);
        return {};
      },
    });
    scratch = runa._malloc(MEMORY_SIZE);
    pixels = runa._malloc(WIDTH * HEIGHT * 4);
    textOut = runa._malloc(TEXT_SIZE);
    keyName = runa._malloc(64);
    keyCode = runa._malloc(64);
    await run(boot.data);
  }

  function failed(e) {
    setState('failed');
    $('ended-message').textContent = `Программу не удалось запустить: ${e && e.message ? e.message : e}`;
    $('ended').hidden = false;
    $('restart').hidden = true;
  }

  fit();
  start().catch(failed);

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  }
})();
