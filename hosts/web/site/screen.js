// The PC's screen on the page: each frame the program presents drawn by
// the program's own renderer into the frame (its 640 x 400 pixels), then
// onto the canvas at the size the layout gave it, in whole device pixels:
// scaled by whole numbers where that fills the box, else scaled up by whole
// numbers and smoothed down to the exact fit, so that it stays crisp at any
// size. The screen's text lies invisible over it, for selection and for
// screen readers, which hear what changed for a person.
const TEXT_SIZE = 16384;
// A picture that has drawn no frame for this long has paused.
const SETTLE_MS = 50;

export class Screen {
  constructor({ canvas, textLayer, live, facts }) {
    [this.width, this.height] = facts.image;
    this.rows = facts.rows;
    this.memorySize = facts.memory;
    this.blinkMs = facts.blinkMs;
    // The frame's own pixels lie under the canvas, made here rather than
    // in the page, whose first packet has the loading line to bring.
    const frame = document.createElement('canvas');
    frame.id = 'frame';
    frame.setAttribute('aria-hidden', 'true');
    canvas.after(frame);
    this.frame = frame;
    frame.width = this.width;
    frame.height = this.height;
    this.frameContext = frame.getContext('2d', { alpha: false });
    this.canvas = canvas;
    this.box = canvas.parentElement;
    this.context = canvas.getContext('2d', { alpha: false });
    this.upscaled = document.createElement('canvas');
    this.textLayer = textLayer;
    this.live = live;
    this.memory = new Uint8Array(this.memorySize);
    this.graphics = 0;
    // The frame last drawn on the canvas, whose text the layer shows.
    this.drawn = new Uint8Array(this.memorySize);
    this.drawnGraphics = 0;
    // The frame a screen reader was last told of.
    this.spokenMemory = null;
    this.spokenGraphics = 0;
    this.presented = false;
    // A frame waits to be drawn; an animation frame is asked for; the
    // canvas was drawn in the animation frame now being made.
    this.dirty = false;
    this.ticking = false;
    this.drewInFrame = false;
    this.unstretched = new Set();
    this.blinkOn = true;
    this.blinkTimer = 0;
    this.shown = [];
    this.frames = 0;
    for (let r = 0; r < this.rows; r++) {
      textLayer.appendChild(document.createElement('div'));
      this.shown.push(null);
    }
  }

  // The program's renderer and the buffers it draws through.
  attach(runa) {
    this.runa = runa;
    this.scratch = runa._malloc(this.memorySize);
    this.previous = runa._malloc(this.memorySize);
    this.pixels = runa._malloc(this.width * this.height * 4);
    this.textOut = runa._malloc(TEXT_SIZE);
  }

  // A text frame (a key's answer, mostly) goes on the canvas at once, and
  // so into the animation frame being made; more frames within the same
  // animation frame, and the graphics screen's (up to 150 a second), are
  // drawn once at the next.
  present(address, graphics) {
    this.memory.set(this.runa.HEAPU8.subarray(address, address + this.memorySize));
    this.graphics = graphics;
    this.presented = true;
    this.dirty = true;
    if ((!graphics || this.frames === 0) && !this.drewInFrame) this.draw();
    else this.redraw();
  }

  redraw() {
    this.dirty = true;
    this.nextFrame();
  }

  nextFrame() {
    if (this.ticking) return;
    this.ticking = true;
    requestAnimationFrame(() => {
      this.ticking = false;
      this.drewInFrame = false;
      if (this.dirty) this.draw();
    });
  }

  draw() {
    if (!this.presented) return;
    this.dirty = false;
    this.drewInFrame = true;
    this.nextFrame();
    const runa = this.runa;
    runa.HEAPU8.set(this.memory, this.scratch);
    this.drawn.set(this.memory);
    this.drawnGraphics = this.graphics;
    runa._runa_draw(this.scratch, this.graphics, this.blinkOn ? 1 : 0, this.pixels);
    const bytes = new Uint8ClampedArray(runa.HEAPU8.buffer, this.pixels, this.width * this.height * 4);
    this.frameContext.putImageData(new ImageData(bytes, this.width, this.height), 0, 0);
    this.frames++;
    clearTimeout(this.settling);
    if (this.graphics) {
      // A picture drawing itself (up to 150 frames a second): each frame
      // shown as its own pixels scaled by the browser, and once it pauses,
      // the last one crisp on the canvas, with its captions read back from
      // its pixels. Doing all of it for every frame would slow the picture
      // down, and its first frame would come later.
      this.box.classList.add('moving');
      this.settling = setTimeout(() => this.settle(), SETTLE_MS);
    } else {
      this.settle();
    }
    if (this.frames === 1) performance.mark('runa-first-frame');
    this.canvas.dispatchEvent(new CustomEvent('runa-frame', { detail: { frame: this.frames, time: performance.now() } }));
  }

  // The frame drawn last, crisp, and its text.
  settle() {
    this.paint();
    this.box.classList.remove('moving');
    this.showText();
    this.keepBlinking(this.runa._runa_blinking(this.scratch, this.drawnGraphics) !== 0);
    this.canvas.dispatchEvent(new CustomEvent('runa-text', { detail: { frame: this.frames, time: performance.now() } }));
  }

  // The frame on the canvas, whose own pixels are the device's.
  paint() {
    const { canvas, context, width, height } = this;
    if (canvas.width === 0 || canvas.height === 0) return;
    const across = Math.ceil(canvas.width / width);
    const down = Math.ceil(canvas.height / height);
    if (canvas.width === across * width && canvas.height === down * height) {
      context.imageSmoothingEnabled = false;
      context.drawImage(this.frame, 0, 0, canvas.width, canvas.height);
      return;
    }
    const up = this.upscaled;
    if (up.width !== across * width || up.height !== down * height) {
      up.width = across * width;
      up.height = down * height;
      this.upContext = up.getContext('2d', { alpha: false });
    }
    this.upContext.imageSmoothingEnabled = false;
    this.upContext.drawImage(this.frame, 0, 0, up.width, up.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'low';
    context.drawImage(up, 0, 0, canvas.width, canvas.height);
  }

  // The box the layout gave the screen, in device pixels.
  fit({ width, height }) {
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.canvas.classList.toggle('exact', width % this.width === 0 && height % this.height === 0);
      // A picture still moving is painted once it pauses.
      if (this.presented && !this.box.classList.contains('moving')) this.paint();
    }
    this.fitText();
  }

  showText() {
    const runa = this.runa;
    const length = runa._runa_text(this.scratch, this.drawnGraphics, this.textOut, TEXT_SIZE);
    const rows = runa.UTF8ToString(this.textOut, length).split('\n');
    const changed = [];
    for (let r = 0; r < this.rows; r++) {
      const text = rows[r] || '';
      if (text === this.shown[r]) continue;
      this.shown[r] = text;
      setRow(this.textLayer.children[r], text);
      changed.push(r);
    }
    this.stretchLater(changed);
    this.speak();
  }

  // What a person would notice changed, said once; the first frame is the
  // page itself, read as it stands.
  speak() {
    const runa = this.runa;
    if (this.spokenMemory) {
      runa.HEAPU8.set(this.spokenMemory, this.previous);
      const length = runa._runa_spoken(this.previous, this.spokenGraphics, this.scratch, this.drawnGraphics, this.textOut, TEXT_SIZE);
      const said = runa.UTF8ToString(this.textOut, length);
      if (said !== '') this.live.textContent = said;
    } else {
      this.spokenMemory = new Uint8Array(this.memorySize);
    }
    this.spokenMemory.set(this.drawn);
    this.spokenGraphics = this.drawnGraphics;
  }

  keepBlinking(blinking) {
    if (blinking && !this.blinkTimer) {
      this.blinkTimer = setInterval(() => {
        this.blinkOn = !this.blinkOn;
        this.redraw();
      }, this.blinkMs);
    } else if (!blinking && this.blinkTimer) {
      clearInterval(this.blinkTimer);
      this.blinkTimer = 0;
      this.blinkOn = true;
    }
  }

  // Each row of the text layer as tall as a row of cells and stretched to
  // the screen's width, so that a selection covers the cells it shows.
  // Rows are measured one by one: the font that has the box lines and the
  // Cyrillic letters may not be the one that has the digits.
  fitText() {
    const rowHeight = this.canvas.getBoundingClientRect().height / this.rows;
    this.textLayer.style.fontSize = `${rowHeight * 0.8}px`;
    this.textLayer.style.lineHeight = `${rowHeight}px`;
    for (const row of this.textLayer.children) row.style.height = `${rowHeight}px`;
    this.stretchLater([...Array(this.rows).keys()]);
  }

  // Measuring rows costs a layout: it is done after the frame is out.
  stretchLater(indexes) {
    if (indexes.length === 0) return;
    if (this.unstretched.size === 0) setTimeout(() => this.stretchRows(), 0);
    for (const r of indexes) this.unstretched.add(r);
  }

  stretchRows() {
    const width = this.canvas.getBoundingClientRect().width;
    const rows = [...this.unstretched].map((r) => this.textLayer.children[r]);
    this.unstretched.clear();
    for (const row of rows) row.style.transform = '';
    const natural = rows.map((row) => row.getBoundingClientRect().width);
    rows.forEach((row, i) => {
      row.style.transform = natural[i] > 0 ? `scaleX(${width / natural[i]})` : '';
    });
  }
}

// What is drawn rather than written (the frame's lines, the shadow's
// blocks) is there to select but not to be read aloud.
const DRAWN = /[\u2500-\u259f\u25a0]+/g;

function setRow(row, text) {
  row.textContent = '';
  let at = 0;
  for (const match of text.matchAll(DRAWN)) {
    if (match.index > at) row.appendChild(document.createTextNode(text.slice(at, match.index)));
    const span = document.createElement('span');
    span.setAttribute('aria-hidden', 'true');
    span.textContent = match[0];
    row.appendChild(span);
    at = match.index + match[0].length;
  }
  if (at < text.length) row.appendChild(document.createTextNode(text.slice(at)));
}
