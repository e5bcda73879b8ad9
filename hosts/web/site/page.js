// The page's side of the web host: the program started as soon as it is
// here (the data files arriving meanwhile), its screen, keys, speaker,
// printer and files, what stands beside the screen (the search and the
// notices), the places the page's address and its search want the program
// taken to, and how a run ended.
import { Disk } from './disk.js';
import { Keys, listen, makeButtons } from './keys.js';
import { Layout } from './layout.js';
import { Notices } from './notices.js';
import { Printer } from './printer.js';
import { Screen } from './screen.js';
import { Search } from './search.js';
import { Speaker } from './speaker.js';

// The page's script has started: the loader counts on it.
window.runaPage = true;
const DIR = '/runa';
const boot = window.runaBoot;
const { facts } = boot;
const $ = (id) => document.getElementById(id);

const notices = new Notices($('notices'));
const screen = new Screen({ canvas: $('canvas'), textLayer: $('text'), live: $('live'), facts });
const keys = new Keys();
const speaker = new Speaker();
const printer = new Printer($('printout'));
makeButtons($('keys'), facts.keys);
// The search's own key in the row, for touch screens.
const findKey = document.createElement('button');
findKey.type = 'button';
findKey.id = 'find-key';
findKey.textContent = 'Найти';
findKey.setAttribute('aria-label', 'Найти в справочнике');
$('keys').appendChild(findKey);
// The screen, the key row and what stands beside, laid out now and kept so.
new Layout({
  page: $('page'),
  stage: $('stage'),
  screen: $('screen'),
  keys: $('keys'),
  beside: $('beside'),
  aspect: facts.aspect,
  onFit: (size) => screen.fit(size),
});
let runa = null;
let disk = null;
let state = 'loading';
// The place the program is to be taken to at its next wait, and one that
// waits for the next run (the closing picture stood when it was wanted).
let wanted = null;
let nextRun = null;

// A place to take the program to, from wherever it is: a running program
// is woken for it, an ended one started again.
function go(place) {
  wanted = place;
  document.body.dataset.route = 'going';
  if (state === 'running') keys.wake();
  else if (state === 'ended') run(boot.fetchData()).catch(failed);
}

const search = new Search({
  form: $('search'),
  field: $('find'),
  list: $('found'),
  count: $('found-count'),
  key: findKey,
  go,
});

// The place the page's address names (#3:120), when it names one.
function addressed() {
  return runa && location.hash.length > 1 ? search.placeOf(decodeURIComponent(location.hash.slice(1))) : null;
}
window.addEventListener('hashchange', () => {
  const place = addressed();
  if (place) go(place);
});

// The keys show only while the program can take them (their place is
// kept meanwhile).
function setState(s) {
  if (boot.failure) s = 'failed';
  state = s;
  document.body.dataset.state = s;
  $('keys').hidden = s !== 'running';
}
boot.onFailure(() => setState('failed'));

listen(keys, $('keys'), {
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

async function run(data) {
  notices.watchData(data);
  disk.layOut(data);
  disk.allArrived().then((directory) => search.indexTexts(directory));
  $('ended').hidden = true;
  setState('running');
  await runa.ccall('runa_start', 'number', ['string'], [DIR], { async: true });
  keys.clear();
  disk.ended();
  if (nextRun) {
    // Ended on the way to a place: a new run goes there.
    wanted = nextRun;
    nextRun = null;
    await run(boot.fetchData());
    return;
  }
  setState('ended');
  $('ended').hidden = false;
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
  opening: (name, appending) => disk.opening(name, appending),
  closedAppended: (name) => disk.closedAppended(name),
  ended,
  // The place wanted, as topic x 65536 + line (-1 for none), taken once.
  wanted: () => {
    if (!wanted) return -1;
    const { topic, line } = wanted;
    wanted = null;
    return topic * 65536 + line;
  },
  // Where a way to a place ended; for those who watch the page (its
  // tests), whether it arrived.
  routed: (topic, line, arrived, endsRun) => {
    if (endsRun) nextRun = { topic, line };
    document.body.dataset.route = arrived ? 'arrived' : endsRun ? 'restarting' : 'lost';
  },
};

function failed(e) {
  boot.failed(new Error(`Программу не удалось запустить: ${e && e.message ? e.message : e}.`));
}

// The glue is made ready while the machine code may still be compiling.
async function start() {
  const createRuna = await boot.glue;
  runa = await createRuna({
    page,
    // The standard streams are the disk's to set up, later (disk.js).
    noFSInit: true,
    instantiateWasm(imports, receive) {
      // A program that did not come is the loader's to say.
      boot.program
        .then(({ module }) => WebAssembly.instantiate(module, imports))
        .then((instance) => receive(instance))
        .catch((e) => boot.failure || failed(e));
      return {};
    },
  });
  performance.mark('runa-created');
  screen.attach(runa);
  keys.attach(runa);
  search.attach(runa);
  wanted = addressed() || wanted;
  if (wanted) document.body.dataset.route = 'going';
  disk = new Disk(runa.FS, DIR, { facts, notices, link: $('log-link'), box: $('log') });
  boot.firstFrame.then(() => setTimeout(() => disk.standardStreams(), 0));
  await run(boot.data);
}

// A program that did not come has said so already.
boot.glue.then(() => start().catch((e) => boot.failure || failed(e)), () => {});

// Once everything has come (and so does not compete with the program and
// its texts for the network), the site is kept for offline use.
const arrived = () => Promise.all([...boot.data.values()]);

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  arrived().then(() => {
    const hadController = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker
      .register('sw.js')
      .then(() => {
        // A new version kept for the next visit, while this one runs.
        navigator.serviceWorker.addEventListener('controllerchange', () => {
          if (hadController) notices.newVersion();
        });
      })
      .catch((e) => notices.noOfflineCopy(e));
  });
}
