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
  // The screen's shape while the page's script is on its way (page.css).
  const [across, down] = facts.aspect;
  document.documentElement.style.setProperty('--across', across);
  document.documentElement.style.setProperty('--down', down);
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

  // The program's files, asked for by the page's first bytes, by the name
  // they were asked for under; each taken once.
  const early = window.runaEarly || {};

  // A file as it comes: its bytes counted into `part` as they arrive,
  // unpacked as they come where it is shipped compressed. `read` takes the
  // stream of the file's contents and whether it was shipped compressed;
  // what it throws is said as a failure of the connection or of the file.
  async function load(name, part, read) {
    const url = shippedName(name);
    part.total += shipped[url] || 0;
    let response;
    try {
      const asked = early[url];
      delete early[url];
      response = await (asked || fetch(url));
    } catch (e) {
      throw new LoadFailure(name, 'нет связи с сервером');
    }
    if (!response.ok) throw answered(name, response.status);
    // A page where a file should be: what many servers answer for one
    // they do not have.
    const type = (response.headers.get('content-type') || '').split(';')[0].trim();
    if (type === 'text/html') throw new LoadFailure(name, 'сервер прислал вместо него страницу (text/html)');
    const body = counted(response.body, part);
    try {
      return await read(url === name ? body.stream : await unpacked(body.stream), url !== name);
    } catch (e) {
      throw new LoadFailure(name, body.cut ? 'связь прервалась' : 'файл повреждён');
    }
  }

  // A response's body as it comes, each piece counted; `cut` says whether
  // the connection broke before its end.
  function counted(source, part) {
    const reader = source.getReader();
    const body = { cut: false };
    body.stream = new ReadableStream({
      async pull(controller) {
        let next;
        try {
          next = await reader.read();
        } catch (e) {
          body.cut = true;
          throw e;
        }
        if (next.done) {
          controller.close();
          return;
        }
        part.got += next.value.length;
        show();
        controller.enqueue(next.value);
      },
      cancel: (why) => reader.cancel(why),
    });
    return body;
  }

  // A compressed file's contents as they come. A server that unpacked the
  // file itself (it sent it with a Content-Encoding) has left nothing to
  // unpack: gzip's first two bytes tell.
  async function unpacked(stream) {
    const reader = stream.getReader();
    const first = [];
    let length = 0;
    let ended = false;
    while (length < 2 && !ended) {
      const next = await reader.read();
      if (next.done) ended = true;
      else if (next.value.length > 0) {
        first.push(next.value);
        length += next.value.length;
      }
    }
    const head = first.length === 1 ? first[0] : joined(first, length);
    const whole = new ReadableStream({
      start(controller) {
        if (length > 0) controller.enqueue(head);
        if (ended) controller.close();
      },
      async pull(controller) {
        const next = await reader.read();
        if (next.done) controller.close();
        else controller.enqueue(next.value);
      },
      cancel: (why) => reader.cancel(why),
    });
    return head[0] === 0x1f && head[1] === 0x8b ? whole.pipeThrough(new DecompressionStream('gzip')) : whole;
  }

  function joined(chunks, length) {
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  const bytesOf = async (stream) => new Uint8Array(await new Response(stream).arrayBuffer());
  const textOf = (stream) => new Response(stream).text();
  // A script run as the page's own, at the top level.
  const run = (text) => (0, eval)(text);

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

  // The program: its machine code compiled as it comes, its glue script
  // run as soon as it is here.
  const code = load('runa.wasm', parts.program, (stream) => {
    if (!WebAssembly.compileStreaming) return bytesOf(stream).then((bytes) => WebAssembly.compile(bytes));
    return WebAssembly.compileStreaming(new Response(stream, { headers: { 'content-type': 'application/wasm' } }));
  });
  const glue = load('runa.js', parts.program, async (stream) => {
    run(await textOf(stream));
    if (typeof window.createRuna !== 'function') throw new Error('no program in the glue');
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
      after.then(() => load(name, parts.texts, async (stream, packed) => {
        // Text records are shipped compressed as their lines alone.
        const bytes = await bytesOf(stream);
        return packed && facts.textFiles.includes(name) ? records(bytes) : bytes;
      })).then(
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
  const pageScript = load('page.js', parts.program, async (stream) => {
    run(await textOf(stream));
    if (!window.runaPage) throw new Error('no page in the script');
  });
  pageScript.catch((e) => failed(new Error(`Страницу не удалось загрузить: ${e instanceof LoadFailure ? e.message : 'она повреждена'}.`)));

  show();
  return {
    facts,
    program,
    glue,
    firstFrame,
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
