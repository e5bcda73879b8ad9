// Begun as the page's first bytes arrive: the program fetched and compiled,
// then the data files, each shipped compressed and unpacked here (so a
// server that compresses nothing still sends little), while the loading
// line says what is coming and how far it has come. Whatever fails to load
// is said in Russian, with a reload.
'use strict';
window.runaBoot = (() => {
  // The program's own facts and the sizes of the files as shipped, which
  // the build writes into the page before this.
  const { facts, shipped } = window.runaSite;
  const status = document.getElementById('status');
  const unpacking = typeof DecompressionStream === 'function';
  const KB = (bytes) => Math.max(1, Math.round(bytes / 1024));

  // A load that failed, in words: which file, and what the server or the
  // network said.
  class LoadFailure extends Error {
    constructor(file, why) {
      super(`файл ${file}: ${why}`);
      this.file = file;
      this.why = why;
    }
  }
  const HTTP_WORDS = { 403: 'доступ запрещён', 404: 'файл не найден', 410: 'файл удалён', 500: 'ошибка сервера', 502: 'ошибка сервера', 503: 'сервер недоступен', 504: 'сервер не ответил' };
  const answered = (file, code) =>
    new LoadFailure(file, `сервер ответил ${code}${HTTP_WORDS[code] ? ` (${HTTP_WORDS[code]})` : ''}`);

  // What is coming, in two parts: the program, then the texts.
  const parts = {
    program: { words: 'Загрузка программы', got: 0, total: 0, done: false },
    texts: { words: 'Загрузка справочных текстов', got: 0, total: 0, done: false },
  };
  let stopped = false;
  function show() {
    if (stopped) return;
    const part = parts.program.done ? parts.texts : parts.program;
    if (part.done) {
      status.hidden = true;
      status.textContent = '';
      return;
    }
    const total = Math.max(part.total, part.got);
    status.textContent = `${part.words}: ${KB(part.got)} из ${KB(total)} КБ…`;
  }

  // The name as the site ships it: compressed, where this browser unpacks.
  const shippedName = (name) => (unpacking && shipped[`${name}.gz`] !== undefined ? `${name}.gz` : name);

  // A file's bytes, unpacked; its bytes counted into `part` as they come.
  async function load(name, part) {
    const url = shippedName(name);
    part.total += shipped[url] || 0;
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      throw new LoadFailure(name, 'нет связи с сервером');
    }
    if (!response.ok) throw answered(name, response.status);
    // A page where a file should be: what many servers answer for one
    // they do not have.
    const type = (response.headers.get('content-type') || '').split(';')[0].trim();
    if (type === 'text/html') throw new LoadFailure(name, 'сервер прислал вместо него страницу (text/html)');
    let bytes;
    try {
      const reader = response.body.getReader();
      const chunks = [];
      let length = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        length += value.length;
        part.got += value.length;
        show();
      }
      bytes = new Uint8Array(length);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
    } catch (e) {
      throw new LoadFailure(name, 'связь прервалась');
    }
    if (url === name) return bytes;
    try {
      // A server that unpacked the file itself (it sent it with a
      // Content-Encoding) has left nothing to unpack.
      let unpacked = bytes;
      if (bytes[0] === 0x1f && bytes[1] === 0x8b) {
        const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
        unpacked = new Uint8Array(await new Response(stream).arrayBuffer());
      }
      return facts.textFiles.includes(name) ? records(unpacked) : unpacked;
    } catch (e) {
      throw new LoadFailure(name, 'файл повреждён');
    }
  }

  // A file of text records from its lines alone, each ended by a line
  // feed: each line filled out with blanks to the line field, then the
  // record end, as the data tool wrote them.
  function records(lines) {
    let count = 0;
    for (const b of lines) if (b === 10) count++;
    if (lines.length > 0 && lines[lines.length - 1] !== 10) throw new Error('a line without its end');
    const field = facts.lineField;
    const length = field + facts.recordEnd.length;
    const out = new Uint8Array(count * length).fill(32);
    let from = 0;
    for (let r = 0; r < count; r++) {
      const to = lines.indexOf(10, from);
      if (to - from > field) throw new Error('a line longer than its field');
      out.set(lines.subarray(from, to), r * length);
      out.set(facts.recordEnd, r * length + field);
      from = to + 1;
    }
    return out;
  }

  // The failure the page shows in place of the program; the first one
  // counts.
  let failure = null;
  const failureListeners = [];
  function failed(reason) {
    if (failure) return;
    failure = reason;
    stopped = true;
    status.hidden = true;
    document.body.dataset.state = 'failed';
    const box = document.createElement('div');
    box.className = 'notice';
    box.id = 'failure';
    box.setAttribute('role', 'alert');
    const text = document.createElement('p');
    text.textContent = reason.message;
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Перезагрузить страницу';
    again.addEventListener('click', () => location.reload());
    box.append(text, again);
    document.getElementById('notices').prepend(box);
    for (const listener of failureListeners) listener(reason);
  }
  const programFailed = (e) =>
    failed(new Error(`Программу не удалось загрузить: ${e instanceof LoadFailure ? e.message : 'она повреждена'}.`));

  // The program: its glue script and its machine code, compiled as soon as
  // it is all here.
  // Each begun as soon as it is here: the machine code compiled, the glue
  // script run.
  const code = load('runa.wasm', parts.program).then(async (wasm) => {
    try {
      return await WebAssembly.compile(wasm);
    } catch (e) {
      throw new LoadFailure('runa.wasm', 'файл повреждён');
    }
  });
  const glue = load('runa.js', parts.program).then(async (script) => {
    const url = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
    await new Promise((resolve, reject) => {
      const element = document.createElement('script');
      element.src = url;
      element.onload = resolve;
      element.onerror = () => reject(new LoadFailure('runa.js', 'файл повреждён'));
      document.head.appendChild(element);
    });
    URL.revokeObjectURL(url);
    if (typeof window.createRuna !== 'function') throw new LoadFailure('runa.js', 'файл повреждён');
    return window.createRuna;
  });
  const program = Promise.all([glue, code]).then(([createRuna, module]) => {
    parts.program.done = true;
    show();
    performance.mark('runa-program-ready');
    return { createRuna, module };
  });
  program.catch(programFailed);

  // The screen's first frame, drawn.
  const firstFrame = new Promise((resolve) => document.addEventListener('runa-frame', resolve, { once: true, capture: true }));

  // The data files, once the program is in and has drawn its first frame
  // (they do not compete with it); each settles with its bytes or with why
  // it did not come.
  function fetchData() {
    const after = program.then(() => firstFrame, () => new Promise(() => {}));
    parts.texts.done = false;
    parts.texts.got = 0;
    parts.texts.total = 0;
    const files = facts.dataFiles.map((name) => [
      name,
      after.then(() => load(name, parts.texts)).then(
        (bytes) => ({ bytes }),
        (e) => ({ failure: e instanceof LoadFailure ? e : new LoadFailure(name, 'не загружен') }),
      ),
    ]);
    Promise.all(files.map(([, arrived]) => arrived)).then(() => {
      parts.texts.done = true;
      show();
    });
    return new Map(files);
  }

  // The page's own script, run once it is here; its own failures while it
  // starts are the page's failure too.
  const pageScript = load('page.js', parts.program).then(async (bytes) => {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
    let broken = false;
    const caught = (event) => {
      if (event.filename === url) broken = true;
    };
    window.addEventListener('error', caught);
    await new Promise((resolve) => {
      const element = document.createElement('script');
      element.src = url;
      element.onload = resolve;
      element.onerror = resolve;
      document.body.appendChild(element);
    });
    window.removeEventListener('error', caught);
    URL.revokeObjectURL(url);
    if (broken || !window.runaPage) throw new LoadFailure('page.js', 'файл повреждён');
  });
  pageScript.catch((e) => failed(new Error(`Страницу не удалось загрузить: ${e instanceof LoadFailure ? e.message : 'она повреждена'}.`)));

  show();
  return {
    facts,
    program,
    glue,
    data: fetchData(),
    fetchData,
    failed,
    onFailure: (listener) => {
      if (failure) listener(failure);
      else failureListeners.push(listener);
    },
    get failure() {
      return failure;
    },
  };
})();
