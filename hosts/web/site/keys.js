// The keys the person presses, as the PC's keyboard reports them (mapped
// by the program's own table), queued for the program; and the program's
// waits, which a key or a deadline ends.
// What a wait settles with when the page wakes it (web_host.cpp).
const WOKEN = 2;

export class Keys {
  constructor() {
    this.queue = [];
    this.waiter = null;
    // Browsers stretch a timer set from inside a timer (to 4 ms once they
    // nest): each wait sets its timer from a fresh task instead.
    this.hop = new MessageChannel();
    this.hopped = [];
    this.hop.port1.onmessage = () => this.hopped.shift()();
  }

  attach(runa) {
    this.runa = runa;
    this.keyName = runa._malloc(64);
    this.keyCode = runa._malloc(64);
  }

  // The PC key (ASCII code + 256 x scan code) for a keydown's key and
  // code, -1 for none. Called straight, not through ccall: while the
  // program waits, ccall would give a promise.
  map(key, code, flags) {
    if (!this.runa || key.length > 16 || code.length > 32) return -1;
    this.runa.stringToUTF8(key, this.keyName, 64);
    this.runa.stringToUTF8(code, this.keyCode, 64);
    return this.runa._runa_map_key(this.keyName, this.keyCode, flags);
  }

  push(packed) {
    this.queue.push(packed);
    if (this.waiter) this.waiter(1);
  }

  take() {
    return this.queue.length > 0 ? this.queue.shift() : -1;
  }

  clear() {
    this.queue.length = 0;
  }

  // Ends the program's wait without a key, so that its host looks at the
  // page again (a place is wanted).
  wake() {
    if (this.waiter) this.waiter(WOKEN);
  }

  // Settles with 1 when a key arrives, 0 at the deadline (performance.now()
  // milliseconds; a negative one waits for a key alone), WOKEN by wake().
  wait(deadline) {
    return new Promise((resolve) => {
      let timer = 0;
      const settle = (how) => {
        if (this.waiter !== settle) return;
        this.waiter = null;
        clearTimeout(timer);
        resolve(how);
      };
      this.waiter = settle;
      if (this.queue.length > 0) {
        settle(1);
        return;
      }
      if (deadline < 0) return;
      this.afterHop(() => {
        if (this.waiter !== settle) return;
        // Whole milliseconds, rounded down: the host asks again for what
        // is left of the last one.
        timer = setTimeout(() => settle(0), Math.max(0, Math.floor(deadline - performance.now())));
      });
    });
  }

  afterHop(callback) {
    this.hopped.push(callback);
    this.hop.port2.postMessage(0);
  }
}

// A key typed with a selection standing copies it instead.
function copying(event) {
  const selected = String(window.getSelection ? window.getSelection() : '') !== '';
  return selected && event.ctrlKey && (event.code === 'KeyC' || event.key === 'Insert');
}

// The row of keys beside the screen, from the program's own list: the key
// each stands for, its label, and its name for a screen reader where the
// label is a sign.
export function makeButtons(row, list) {
  for (const [key, label, spoken] of list) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = key;
    button.textContent = label;
    if (spoken) button.setAttribute('aria-label', spoken);
    row.appendChild(button);
  }
}

// A key typed into a field of the page (the search) is the field's.
function typing(event) {
  const target = event.target;
  return target instanceof Element && target.closest('input, textarea, [contenteditable="true"]') !== null;
}

// The keyboard and the on-screen keys feed `keys` while `taking()` says
// so; `touched` runs for every press (the browser lets sound out after one).
// Keys that mean nothing to the PC (F11, F12, the browser's own) are left
// to the browser, and so are keys typed into the page's own fields.
export function listen(keys, row, { taking, touched }) {
  const buttons = row.querySelectorAll('button[data-key]');
  // Capturing: the page hears a key before anything else of it does.
  window.addEventListener('keydown', (event) => {
    if (event.isComposing || event.metaKey) return;
    touched();
    if (!taking() || event.defaultPrevented || copying(event) || typing(event)) return;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (altGraph ? 8 : 0);
    const packed = keys.map(event.key, event.code, flags);
    if (packed < 0) return;
    event.preventDefault();
    keys.push(packed);
  }, { capture: true });
  for (const button of buttons) {
    // The keys never take the focus, so the keyboard keeps working.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      touched();
      if (!taking()) return;
      const packed = keys.map(button.dataset.key, '', 0);
      if (packed >= 0) keys.push(packed);
    });
  }
}
