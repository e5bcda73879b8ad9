// The PC's screen on the page: each frame the program presents drawn on the
// canvas (by the program's own renderer) and written into the invisible
// text layer over it; scaled by whole numbers to the window.
const WIDTH = 640;
const HEIGHT = 400;
const MEMORY_SIZE = 16384;
const TEXT_SIZE = 16384;
// The PC's blink: 16 frames on, 16 off, at 70 frames a second.
const BLINK_MS = 229;

export class Screen {
  constructor(canvas, textLayer, live) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.textLayer = textLayer;
    this.live = live;
    this.memory = new Uint8Array(MEMORY_SIZE);
    this.graphics = 0;
    // The frame the text layer was last made from.
    this.last = new Uint8Array(MEMORY_SIZE);
    this.lastGraphics = 1;
    this.presented = false;
    // A frame waits to be drawn; an animation frame is asked for; the
    // canvas was drawn in the animation frame now being made.
    this.dirty = false;
    this.ticking = false;
    this.drewInFrame = false;
    this.unstretched = new Set();
    this.blinkOn = true;
    this.blinkTimer = 0;
    this.rows = [];
    this.frames = 0;
    for (let r = 0; r < 25; r++) {
      textLayer.appendChild(document.createElement('div'));
      this.rows.push('');
    }
  }

  // The program's renderer and the buffers it draws through.
  attach(runa) {
    this.runa = runa;
    this.scratch = runa._malloc(MEMORY_SIZE);
    this.pixels = runa._malloc(WIDTH * HEIGHT * 4);
    this.textOut = runa._malloc(TEXT_SIZE);
  }

  // A text frame (a key's answer, mostly) goes on the canvas at once, and
  // so into the animation frame being made; more frames within the same
  // animation frame, and the graphics screen's (up to 150 a second), are
  // drawn once at the next.
  present(address, graphics) {
    this.memory.set(this.runa.HEAPU8.subarray(address, address + MEMORY_SIZE));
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
    runa._runa_draw(this.scratch, this.graphics, this.blinkOn ? 1 : 0, this.pixels);
    const image = new ImageData(new Uint8ClampedArray(runa.HEAPU8.buffer, this.pixels, WIDTH * HEIGHT * 4), WIDTH, HEIGHT);
    this.context.putImageData(image, 0, 0);
    this.frames++;
    if (this.frames === 1) performance.mark('runa-first-frame');
    this.showText();
    this.keepBlinking(runa._runa_blinking(this.scratch, this.graphics) !== 0);
    this.canvas.dispatchEvent(new CustomEvent('runa-frame', { detail: { frame: this.frames, time: performance.now() } }));
  }

  showText() {
    const length = this.runa._runa_text(this.scratch, this.graphics, this.textOut, TEXT_SIZE);
    const rows = this.runa.UTF8ToString(this.textOut, length).split('\n');
    const changed = [];
    const spoken = [];
    for (let r = 0; r < 25; r++) {
      const text = rows[r] || '';
      const retyped = text !== this.rows[r];
      if (retyped) {
        this.rows[r] = text;
        this.textLayer.children[r].textContent = text;
        changed.push(r);
      }
      // A screen reader hears the rows that changed, in their letters or
      // their colours (the bar of a menu moving).
      if ((retyped || this.recoloured(r)) && text.trim() !== '') spoken.push(text.trim());
    }
    this.last.set(this.memory);
    this.lastGraphics = this.graphics;
    this.stretchLater(changed);
    if (spoken.length > 0) this.live.textContent = spoken.join('\n');
  }

  recoloured(r) {
    if (this.graphics || this.lastGraphics) return false;
    for (let i = r * 160 + 1; i < r * 160 + 160; i += 2) if (this.memory[i] !== this.last[i]) return true;
    return false;
  }

  keepBlinking(blinking) {
    if (blinking && !this.blinkTimer) {
      this.blinkTimer = setInterval(() => {
        this.blinkOn = !this.blinkOn;
        this.redraw();
      }, BLINK_MS);
    } else if (!blinking && this.blinkTimer) {
      clearInterval(this.blinkTimer);
      this.blinkTimer = 0;
      this.blinkOn = true;
    }
  }

  // The largest whole multiple of the screen's pixels that fits the
  // window less `below` CSS pixels, counted in the display's own pixels so
  // that it stays crisp.
  fit(below) {
    const ratio = window.devicePixelRatio || 1;
    const across = window.innerWidth * ratio;
    const down = Math.max(0, window.innerHeight - below) * ratio;
    const scale = Math.max(1, Math.floor(Math.min(across / WIDTH, down / HEIGHT)));
    this.canvas.style.width = `${(WIDTH * scale) / ratio}px`;
    this.canvas.style.height = `${(HEIGHT * scale) / ratio}px`;
    this.fitText();
  }

  // Each row of the text layer as tall as a row of cells and stretched to
  // the screen's width, so that a selection covers the cells it shows.
  // Rows are measured one by one: the font that has the box lines and the
  // Cyrillic letters may not be the one that has the digits.
  fitText() {
    const rowHeight = this.canvas.getBoundingClientRect().height / 25;
    this.textLayer.style.fontSize = `${rowHeight * 0.8}px`;
    this.textLayer.style.lineHeight = `${rowHeight}px`;
    for (const row of this.textLayer.children) row.style.height = `${rowHeight}px`;
    this.stretchLater([...Array(25).keys()]);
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
