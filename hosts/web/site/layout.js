// Where the screen, the key row and what stands beside the screen go: the
// screen whole, in the PC display's 4:3 shape, as large as the window
// allows above the key row, at any width, density and zoom, on whole device
// pixels; beside it, to the right where a column fits, else under the keys.
const GAP = 8;
// The narrowest column beside the screen (a notice, a search and its results).
const SIDE = 280;
// The widest it is made, the screen and it centred together.
const SIDE_MOST = 360;

export class Layout {
  constructor({ page, stage, screen, keys, beside, aspect, onFit }) {
    Object.assign(this, { page, stage, screen, keys, beside, aspect, onFit });
    this.pending = false;
    const again = () => this.later();
    window.addEventListener('resize', again);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', again);
    // A change of zoom or density without a resize (a window moved to
    // another monitor).
    this.watchDensity();
    // What stands beside the screen grows and shrinks (a notice, a search).
    if (window.ResizeObserver) {
      const observer = new ResizeObserver(again);
      observer.observe(beside);
      observer.observe(document.documentElement);
    }
    page.classList.add('laid');
    this.fit();
  }

  watchDensity() {
    if (!window.matchMedia) return;
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    const changed = () => {
      query.removeEventListener('change', changed);
      this.watchDensity();
      this.later();
    };
    query.addEventListener('change', changed);
  }

  later() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.fit();
    });
  }

  // The largest box of the display's shape within `width` x `height` CSS
  // pixels, in whole device pixels.
  box(width, height) {
    const ratio = window.devicePixelRatio || 1;
    const [across, down] = this.aspect;
    const w = Math.max(0, Math.floor(width * ratio));
    const h = Math.max(0, Math.floor(height * ratio));
    if (w * down <= h * across) return { w, h: Math.floor((w * down) / across), ratio };
    return { w: Math.floor((h * across) / down), h, ratio };
  }

  // The key row's height when it is `width` CSS pixels wide, with its gap.
  // Its place is kept while it is hidden (the program not yet there, or
  // ended), so that the screen keeps its size when the keys come.
  keysHeight(width) {
    this.keys.style.width = `${width}px`;
    return this.keys.offsetHeight + GAP;
  }

  besideHeight(width) {
    this.beside.style.width = `${width}px`;
    return this.beside.offsetHeight > 0 ? this.beside.offsetHeight + GAP : 0;
  }

  // The screen's box with the key row under it, within `width` x
  // `height`: the row as wide as the column, so its height does not hang
  // on the screen's.
  column(width, height) {
    const keysHeight = this.keysHeight(width);
    return { box: this.box(width, height - keysHeight), keysWidth: width, keysHeight };
  }

  fit() {
    const width = document.documentElement.clientWidth;
    const height = window.innerHeight;
    const ratio = window.devicePixelRatio || 1;
    const snap = (x) => Math.round(x * ratio) / ratio;
    const inner = width - 2 * GAP;
    // Beside the screen where the screen, bound by the height, leaves room.
    let wide = this.column(inner, height - 2 * GAP);
    let sideBelow = true;
    if (inner - wide.box.w / ratio >= SIDE + GAP) {
      wide = this.column(inner - SIDE - GAP, height - 2 * GAP);
      sideBelow = false;
    } else {
      wide = this.column(inner, height - 2 * GAP - this.besideHeight(inner));
    }
    const { box, keysWidth, keysHeight } = wide;
    const w = box.w / ratio;
    const h = box.h / ratio;
    const used = h + keysHeight;
    let left;
    let top;
    if (sideBelow) {
      // From the top, what stands beside the screen under it.
      left = snap(GAP + (inner - w) / 2);
      top = GAP;
    } else {
      const sideWidth = Math.min(inner - Math.max(w, keysWidth) - GAP, SIDE_MOST);
      const span = Math.max(w, keysWidth) + GAP + sideWidth;
      left = snap(GAP + (inner - span) / 2 + (Math.max(w, keysWidth) - w) / 2);
      top = snap(GAP + Math.max(0, (height - 2 * GAP - used) / 2));
      this.beside.style.width = `${sideWidth}px`;
    }
    Object.assign(this.screen.style, { left: `${left}px`, top: `${top}px`, width: `${w}px`, height: `${h}px` });
    Object.assign(this.keys.style, {
      left: `${left + (w - keysWidth) / 2}px`,
      top: `${top + h + GAP}px`,
      width: `${keysWidth}px`,
    });
    let bottom = top + used;
    if (sideBelow) {
      this.beside.style.left = `${GAP + (inner - Math.min(inner, Math.max(w, 2 * SIDE))) / 2}px`;
      this.beside.style.width = `${Math.min(inner, Math.max(w, 2 * SIDE))}px`;
      this.beside.style.top = `${bottom + (keysHeight ? 0 : GAP)}px`;
      bottom += this.beside.offsetHeight + GAP;
    } else {
      this.beside.style.left = `${left + w + GAP + (Math.max(w, keysWidth) - w) / 2}px`;
      this.beside.style.top = `${top}px`;
      bottom = Math.max(bottom, top + this.beside.offsetHeight);
    }
    this.page.style.height = `${Math.max(height, bottom + GAP)}px`;
    this.sideBelow = sideBelow;
    this.onFit({ width: box.w, height: box.h, ratio });
  }
}
