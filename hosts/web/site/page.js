// The page's side of the web host: the program started on a disk laid out
// from the site, its screen, keys, speaker and printer, and how a run ended.
import { Disk } from './disk.js';
import { Keys, listen } from './keys.js';
import { Printer } from './printer.js';
import { Screen } from './screen.js';
import { Speaker } from './speaker.js';

const DIR = '/runa';
const boot = window.runaBoot;
const $ = (id) => document.getElementById(id);

const screen = new Screen($('canvas'), $('text'), $('live'));
const keys = new Keys();
const speaker = new Speaker();
const printer = new Printer($('printout'));
let runa = null;
let disk = null;
let state = 'loading';

function setState(s) {
  state = s;
  document.body.dataset.state = s;
}

function fit() {
  const ended = $('ended');
  screen.fit($('keys').offsetHeight + (ended.hidden ? 0 : ended.offsetHeight) + 24);
}

window.addEventListener('resize', () => {
  fit();
  screen.redraw();
});

listen(keys, document.querySelectorAll('#keys button'), {
  taking: () => state === 'running',
  touched: () => speaker.allow(),
});

function ended(status, report) {
  $('ended-message').textContent =
    status === 0
      ? 'Работа с программой закончена (код завершения 0).'
      : `Программа остановлена: ${report || 'ошибка'} (код завершения ${status}).`;
  document.body.dataset.status = String(status);
}

async function run(files) {
  disk.layOut(await files);
  if (!$('ended').hidden) {
    $('ended').hidden = true;
    fit();
  }
  setState('running');
  await runa.ccall('runa_start', 'number', ['string'], [DIR], { async: true });
  keys.clear();
  disk.keepLog();
  setState('ended');
  $('ended').hidden = false;
  fit();
  $('restart').focus();
}

$('restart').addEventListener('click', () => {
  if (state === 'ended') run(boot.fetchData()).catch(failed);
});

// What the program's host calls (hosts/web/web_host.cpp).
const page = {
  present: (address, graphics) => screen.present(address, graphics),
  takeKey: () => keys.take(),
  // While the program waits for a key alone, the page says so, for those
  // who watch it (its tests) to know when a key is the program's own.
  wait: (deadline) => {
    if (deadline < 0) document.body.dataset.waiting = 'key';
    return keys.wait(deadline).finally(() => delete document.body.dataset.waiting);
  },
  beep: () => speaker.beep(),
  tone: (frequency, seconds) => speaker.play(frequency, seconds),
  print: (text) => printer.print(text),
  ended,
};

function failed(e) {
  setState('failed');
  $('ended-message').textContent = `Программу не удалось запустить: ${e && e.message ? e.message : e}`;
  $('ended').hidden = false;
  $('restart').hidden = true;
}

async function start() {
  runa = await createRuna({
    page,
    // The program was being compiled while the page loaded.
    instantiateWasm(imports, receive) {
      boot.program
        .then((program) => WebAssembly.instantiate(program, imports))
        .then((instance) => receive(instance))
        .catch(failed);
      return {};
    },
  });
  screen.attach(runa);
  keys.attach(runa);
  disk = new Disk(runa.FS, DIR, { box: $('log'), link: $('log-link') });
  await run(boot.data);
}

fit();
start().catch(failed);

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
}
