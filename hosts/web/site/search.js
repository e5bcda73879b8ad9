// The search beside the screen: «Найти в справочнике», a field that a key of
// the row and Ctrl+F also lead to. What the words find shows as they are
// typed (the program's own search, compiled with it); a place chosen with
// Enter or a tap is handed to `go`, which takes the program there by its
// keys, and named in the page's address (#3:120), as is each place in the
// list, so that a place copied is a link to it. Esc, or a place chosen,
// returns the keyboard to the PC's screen.

// As many places as the list shows.
const SHOWN = 50;

export class Search {
  constructor({ form, field, list, count, key, go }) {
    Object.assign(this, { form, field, list, count, go });
    this.runa = null;
    this.index = 0;
    this.hits = [];
    this.active = -1;
    field.addEventListener('input', () => this.update());
    field.addEventListener('focus', () => this.update());
    field.addEventListener('keydown', (event) => this.keydown(event));
    field.addEventListener('copy', (event) => this.copyActive(event));
    form.addEventListener('submit', (event) => event.preventDefault());
    // The key in the row leads to the field without ever holding the focus.
    key.addEventListener('pointerdown', (event) => event.preventDefault());
    key.addEventListener('click', () => this.open());
    // Ctrl+F is the page's search, before anything else sees the key.
    window.addEventListener(
      'keydown',
      (event) => {
        if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.code === 'KeyF') {
          event.preventDefault();
          event.stopImmediatePropagation();
          this.open();
        }
      },
      { capture: true },
    );
  }

  attach(runa) {
    this.runa = runa;
    this.outSize = 1 << 18;
    this.out = runa._malloc(this.outSize);
  }

  // A place as the address names it ("3:120"), or null. Called straight:
  // while the program waits, ccall would give a promise.
  placeOf(text) {
    if (!this.runa || text.length > 16) return null;
    const packed = this.withString(text, (pointer) => this.runa._runa_place(pointer));
    return packed < 0 ? null : { topic: packed >> 16, line: packed & 0xffff };
  }

  // The texts in `directory`, once they have all come.
  indexTexts(directory) {
    if (this.index) this.runa._runa_index_free(this.index);
    this.index = this.withString(directory, (pointer) => this.runa._runa_index(pointer));
    // For those who watch the page (its tests, its benchmark).
    document.body.dataset.search = 'ready';
    if (document.activeElement === this.field) this.update();
  }

  withString(text, use) {
    const size = text.length * 4 + 1;
    const pointer = this.runa._malloc(size);
    try {
      this.runa.stringToUTF8(text, pointer, size);
      return use(pointer);
    } finally {
      this.runa._free(pointer);
    }
  }

  find(query) {
    let length = this.withString(query, (q) => this.runa._runa_find(this.index, q, SHOWN, this.out, this.outSize));
    while (length === 0 && this.outSize < 1 << 24) {
      this.runa._free(this.out);
      this.outSize *= 4;
      this.out = this.runa._malloc(this.outSize);
      length = this.withString(query, (q) => this.runa._runa_find(this.index, q, SHOWN, this.out, this.outSize));
    }
    return JSON.parse(this.runa.UTF8ToString(this.out, length));
  }

  open() {
    this.field.focus();
    this.field.select();
  }

  // Back to the PC's screen: the list folded, the keys the program's again.
  leave() {
    this.fold();
    this.field.blur();
  }

  fold() {
    this.list.hidden = true;
    this.field.setAttribute('aria-expanded', 'false');
    this.field.removeAttribute('aria-activedescendant');
  }

  update() {
    const query = this.field.value.trim();
    this.list.replaceChildren();
    this.hits = [];
    this.active = -1;
    if (!query) {
      this.count.textContent = '';
      this.fold();
      return;
    }
    if (!this.index) {
      this.count.textContent = 'Тексты ещё загружаются…';
      this.fold();
      return;
    }
    const found = this.find(query);
    this.hits = found.hits;
    this.count.textContent =
      found.total === 0
        ? 'Ничего не найдено'
        : `Найдено мест: ${found.total}${found.total > this.hits.length ? `, показаны первые ${this.hits.length}` : ''}`;
    this.hits.forEach((hit, i) => this.list.appendChild(this.item(hit, i)));
    this.list.hidden = this.hits.length === 0;
    this.field.setAttribute('aria-expanded', String(this.hits.length > 0));
    if (this.hits.length > 0) this.activate(0);
  }

  static link(hit) {
    return `#${hit.topic}:${hit.line}`;
  }

  item(hit, i) {
    const li = document.createElement('li');
    li.id = `found-${i}`;
    li.setAttribute('role', 'option');
    const a = document.createElement('a');
    a.href = Search.link(hit);
    a.tabIndex = -1;
    const where = document.createElement('span');
    where.className = 'where';
    where.textContent = `${hit.title}, строка ${hit.line}`;
    a.appendChild(where);
    for (const line of hit.lines) a.appendChild(Search.lineOf(line));
    // A tap or a click chooses; the link itself stays for copying.
    a.addEventListener('click', (event) => {
      event.preventDefault();
      this.choose(i);
    });
    li.appendChild(a);
    return li;
  }

  // A line of the text with the words found marked.
  static lineOf({ text, marks }) {
    const line = document.createElement('span');
    line.className = 'line';
    let at = 0;
    for (const [start, end] of marks) {
      line.appendChild(document.createTextNode(text.slice(at, start)));
      const mark = document.createElement('mark');
      mark.textContent = text.slice(start, end);
      line.appendChild(mark);
      at = end;
    }
    line.appendChild(document.createTextNode(text.slice(at)));
    return line;
  }

  // The place under the bar; `scroll`: brought into the list's view (the
  // first, as the list is made, is there already, and asking would lay the
  // page out at every key typed).
  activate(i, scroll = false) {
    const items = this.list.children;
    if (this.active >= 0 && items[this.active]) items[this.active].setAttribute('aria-selected', 'false');
    this.active = i;
    const item = items[i];
    item.setAttribute('aria-selected', 'true');
    this.field.setAttribute('aria-activedescendant', item.id);
    if (scroll) item.scrollIntoView({ block: 'nearest' });
  }

  keydown(event) {
    const n = this.hits.length;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (n === 0) return;
      if (this.list.hidden) {
        this.list.hidden = false;
        this.field.setAttribute('aria-expanded', 'true');
      }
      this.activate(event.key === 'ArrowDown' ? Math.min(this.active + 1, n - 1) : Math.max(this.active - 1, 0), true);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (n > 0) this.choose(Math.max(this.active, 0));
    } else if (event.key === 'Escape') {
      event.preventDefault();
      this.leave();
    }
  }

  // Copying with nothing of the field selected copies the place under
  // the bar, as a link to it.
  copyActive(event) {
    if (this.field.selectionStart !== this.field.selectionEnd || this.active < 0) return;
    event.preventDefault();
    event.clipboardData.setData('text/plain', new URL(Search.link(this.hits[this.active]), location.href).href);
  }

  choose(i) {
    const hit = this.hits[i];
    const link = Search.link(hit);
    if (location.hash !== link) history.pushState(null, '', link);
    this.leave();
    this.go({ topic: hit.topic, line: hit.line });
  }
}
