// The web page's figures, measured in headless Chromium: the bytes a first
// visit transfers from a server that compresses nothing (python's
// http.server), the first frame and the loading line on a slow network,
// what the page loads (compressed), load to first frame, processor time
// idle in the menu, keydown to the frame on the canvas, the pace of the
// two pictures, and the search beside the screen as a query is typed.
// Printed, and written with the machine to docs/benchmarks-web.md; with
// RUNA_SITE_BEFORE set to an earlier build of the site, the figures that
// compare are measured for it too, beside.
// Usage: RUNA_SITE=build-web/site node bench/web/web_bench.mjs [markdown file]
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { launch, noteFrames, onSlowNetwork, reachMenu, siteAddress, sleep, SITE } from '../../tests/hosts/web/harness.mjs';

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const kb = (bytes) => (bytes / 1024).toFixed(1);

async function freshPage(browser, viewport = { width: 1400, height: 1000 }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  return { context, page };
}

// Every file the page asks for while it loads and starts, once each
// (the service worker's own copies of them are not a second load).
async function loadedFiles(browser) {
  const { context, page } = await freshPage(browser);
  const files = new Set();
  page.on('request', (request) => {
    // The program's glue is run from a blob of its unpacked bytes.
    if (!request.url().startsWith('http')) return;
    const url = new URL(request.url());
    files.add(url.pathname === '/' ? '/index.html' : url.pathname);
  });
  await page.goto(await siteAddress());
  await page.waitForFunction(() => document.body.dataset.state === 'running');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await sleep(500);
  await context.close();
  return [...files].sort().map((name) => {
    const bytes = fs.readFileSync(path.join(SITE, name));
    return {
      name: name.slice(1),
      bytes: bytes.length,
      gzip: zlib.gzipSync(bytes, { level: 9 }).length,
      brotli: zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
    };
  });
}

// python3 -m http.server on `folder` behind a counting relay: the address,
// and the bytes the server has sent through it so far.
async function countedPythonServer(folder) {
  const python = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    const look = (chunk) => {
      seen += chunk;
      const found = /port (\d+)/.exec(seen);
      if (found) resolve(Number(found[1]));
    };
    python.stdout.on('data', look);
    python.stderr.on('data', look);
    python.once('exit', () => reject(new Error('python3 -m http.server stopped')));
  });
  let sent = 0;
  const relay = net.createServer((client) => {
    const upstream = net.connect(port, '127.0.0.1');
    upstream.on('data', (chunk) => {
      sent += chunk.length;
    });
    client.pipe(upstream).pipe(client);
    const end = () => {
      client.destroy();
      upstream.destroy();
    };
    client.on('error', end);
    upstream.on('error', end);
    client.on('close', end);
    upstream.on('close', end);
  });
  await new Promise((resolve) => relay.listen(0, '127.0.0.1', resolve));
  return {
    address: `http://127.0.0.1:${relay.address().port}/`,
    sent: () => sent,
    close: () => {
      relay.close();
      python.kill();
    },
  };
}

const settled = () =>
  new Promise((resolve) => {
    const look = () => {
      const s = document.getElementById('status');
      if (!s || s.hidden || document.body.dataset.state !== 'loading') resolve();
      else setTimeout(look, 50);
    };
    look();
  });

// A first visit from python's http.server, nothing cached: every byte the
// server sent until the page runs with its texts and its offline copy kept.
async function firstVisitBytes(browser, folder) {
  const server = await countedPythonServer(folder);
  try {
    const { context, page } = await freshPage(browser);
    await page.goto(server.address);
    await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: 30000 });
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
    });
    await page.evaluate(settled);
    await sleep(1000);
    await context.close();
    return server.sent();
  } finally {
    server.close();
  }
}

// On the slow network, nothing cached: navigation to the first frame, and
// to the first paint (the loading line, where the page has one).
async function slowNetwork(browser, address, loads) {
  const frames = [];
  const paints = [];
  for (let i = 0; i < loads; i++) {
    const { context, page } = await freshPage(browser);
    await onSlowNetwork(page);
    await page.goto(address, { waitUntil: 'domcontentloaded', timeout: 120000 });
    await page.waitForFunction(() => performance.getEntriesByName('runa-first-frame').length > 0, { timeout: 120000, polling: 50 });
    const [frame, paint, line] = await page.evaluate(() => [
      performance.getEntriesByName('runa-first-frame')[0].startTime,
      performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
      Boolean(document.getElementById('status')),
    ]);
    frames.push(frame);
    if (line && paint !== undefined) paints.push(paint);
    await context.close();
  }
  return { frame: median(frames), line: paints.length ? median(paints) : undefined };
}

// Navigation to the first frame, nothing cached, on each of `addresses` in
// turn, `loads` times: taken in turns, so that what else the machine does
// weighs on all alike.
async function coldInTurns(browser, addresses, loads) {
  const times = addresses.map(() => []);
  for (let i = 0; i < loads; i++)
    for (const [k, address] of addresses.entries()) {
      const { context, page } = await freshPage(browser);
      await page.goto(address);
      await page.waitForFunction(() => performance.getEntriesByName('runa-first-frame').length > 0, { polling: 20 });
      times[k].push(await page.evaluate(() => performance.getEntriesByName('runa-first-frame')[0].startTime));
      await context.close();
    }
  return times;
}

// From the start of navigation to the first frame drawn on the canvas,
// each load in a fresh context (nothing cached), and again with the
// service worker's copy.
async function firstFrames(browser, loads) {
  const cold = [];
  for (let i = 0; i < loads; i++) {
    const { context, page } = await freshPage(browser);
    await page.goto(await siteAddress());
    cold.push(await page.evaluate(() =>
      new Promise((resolve) => {
        const look = () => {
          const [mark] = performance.getEntriesByName('runa-first-frame');
          if (mark) resolve(mark.startTime);
          else setTimeout(look, 20);
        };
        look();
      })));
    await context.close();
  }
  const { context, page } = await freshPage(browser);
  await page.goto(await siteAddress());
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
  });
  const warm = [];
  for (let i = 0; i < loads; i++) {
    await page.reload();
    await page.waitForFunction(() => performance.getEntriesByName('runa-first-frame').length > 0);
    warm.push(await page.evaluate(() => performance.getEntriesByName('runa-first-frame')[0].startTime));
  }
  await context.close();
  return { cold, warm };
}

// Processor time of the page's renderer process over `seconds` in the
// menu, which waits for a key: the scheduler's own count for each of its
// threads (nanoseconds; the process's clock ticks are 10 ms), and the
// browser's count for all its processes.
function threadTime(pid) {
  let ns = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      ns += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    } catch (e) {
      // a thread that ended meanwhile
    }
  }
  return ns / 1e9;
}

async function rendererIds(session) {
  return new Set((await session.send('SystemInfo.getProcessInfo')).processInfo.filter((p) => p.type === 'renderer').map((p) => p.id));
}

// The renderer process of the page that `open` opens, and its time over
// `seconds`. Which process it is, among those the browser started with it
// (it keeps a spare one ready), shows when the page runs a loop for 60 ms.
async function idleTime(browser, seconds, open) {
  const session = await browser.target().createCDPSession();
  const before = await rendererIds(session);
  const { context, page } = await open();
  const started = [...(await rendererIds(session))].filter((id) => !before.has(id));
  const busyBefore = started.map(threadTime);
  await page.evaluate(() => {
    const from = performance.now();
    while (performance.now() - from < 60);
  });
  const gained = started.map((pid, i) => threadTime(pid) - busyBefore[i]);
  const ours = [started[gained.indexOf(Math.max(...gained))]];
  await sleep(1000);
  const sample = () => ours.reduce((sum, pid) => sum + threadTime(pid), 0);
  // The page's main thread as the browser counts it: script and all tasks.
  const pageSession = await page.createCDPSession();
  await pageSession.send('Performance.enable');
  const metrics = async () =>
    Object.fromEntries((await pageSession.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const start = sample();
  const startMetrics = await metrics();
  const from = performance.now();
  await sleep(seconds * 1000);
  const cpu = sample() - start;
  const endMetrics = await metrics();
  const elapsed = (performance.now() - from) / 1000;
  await context.close();
  return {
    cpu,
    elapsed,
    processes: ours.length,
    script: endMetrics.ScriptDuration - startMetrics.ScriptDuration,
    tasks: endMetrics.TaskDuration - startMetrics.TaskDuration,
  };
}

async function idleInMenu(browser, seconds) {
  const menu = await idleTime(browser, seconds, async () => {
    const { context, page } = await freshPage(browser);
    await page.goto(await siteAddress());
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await reachMenu(page);
    await sleep(1000);
    return { context, page };
  });
  // A page with nothing on it, for what the browser itself costs.
  const blank = await idleTime(browser, seconds, async () => {
    const { context, page } = await freshPage(browser);
    await page.goto('data:text/html,<title>blank</title>');
    await sleep(1000);
    return { context, page };
  });
  return { menu, blank };
}

// Keydown (the event's own time stamp) to the frame on the canvas that
// shows the key's effect: the bar moving in the menu.
async function keyToFrame(browser, presses) {
  const { context, page } = await freshPage(browser);
  await page.goto(await siteAddress());
  await page.waitForFunction(() => document.body.dataset.state === 'running');
  await reachMenu(page);
  await page.evaluate(() => {
    window.bench = { keys: [], frames: [], ticks: [] };
    window.addEventListener('keydown', (e) => window.bench.keys.push(e.timeStamp), { capture: true });
    document.getElementById('canvas').addEventListener('runa-frame', (e) => window.bench.frames.push(e.detail.time));
    const tick = (t) => {
      window.bench.ticks.push(t);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  for (let i = 0; i < presses; i++) {
    await page.keyboard.press(i % 2 ? 'ArrowUp' : 'ArrowDown');
    await sleep(120);
  }
  const { keys, frames, ticks } = await page.evaluate(() => window.bench);
  await context.close();
  const latencies = [];
  const framesWaited = [];
  for (const key of keys) {
    const frame = frames.find((f) => f >= key);
    if (frame === undefined) continue;
    latencies.push(frame - key);
    framesWaited.push(ticks.filter((t) => t > key && t <= frame).length);
  }
  const intervals = ticks.slice(1).map((t, i) => t - ticks[i]);
  return { latencies, framesWaited, frameInterval: median(intervals) };
}

// The opening picture from its first frame to its last caption (seven
// seconds of pauses on the PC), and the farewell from Esc to its last frame.
async function pictures(browser) {
  const { context, page } = await freshPage(browser);
  // The captions are read once a picture pauses, after its frame.
  await page.evaluateOnNewDocument(noteFrames);
  await page.goto(await siteAddress());
  await page.waitForFunction(() => window.frameTimes.some(([, last]) => last), { timeout: 30000, polling: 50 });
  const times = await page.evaluate(() => window.frameTimes);
  const intro = (times.find(([, last]) => last)[0] - times[0][0]) / 1000;
  await sleep(1500);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.getElementById('text').textContent.includes('Когда прочтете'));
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.getElementById('text').textContent.includes('=RUNA='));
  await sleep(300);
  const pressed = await page.evaluate(() => {
    window.farewell = [];
    document.getElementById('canvas').addEventListener('runa-frame', (e) => window.farewell.push(e.detail.time));
    return performance.now();
  });
  await page.keyboard.press('Escape');
  await sleep(3500);
  const farewellFrames = await page.evaluate(() => window.farewell);
  await context.close();
  return { intro, farewell: (farewellFrames.at(-1) - pressed) / 1000, farewellFrames: farewellFrames.length };
}

// The search beside the screen, as a person types: each query put into
// the field, from the input event to the list of places drawn (the search
// over all fifteen topics in the program's WebAssembly, the places and
// their lines), a dozen rounds of the queries.
async function searching(browser) {
  const { context, page } = await freshPage(browser);
  await page.goto(await siteAddress());
  await page.waitForFunction(() => document.body.dataset.search === 'ready', { timeout: 30000 });
  const times = await page.evaluate(() => {
    const field = document.getElementById('find');
    field.focus();
    const queries = ['ф', 'фе', 'фер', 'ферр', 'ферри', 'феррит', 'феррити', 'ферритин', 'калий повышен', 'K2-ЭДТА',
      'С-пептид', 'гиперальдостеронизм', 'норма', 'с'];
    const out = [];
    for (let round = 0; round < 12; round++)
      for (const q of queries) {
        field.value = q;
        const from = performance.now();
        field.dispatchEvent(new Event('input'));
        out.push(performance.now() - from);
      }
    return out;
  });
  await context.close();
  return times;
}

function describeMachine() {
  const cpus = os.cpus();
  const chromium = execFileSync(process.env.RUNA_CHROMIUM || '/usr/bin/chromium', ['--version']).toString().trim();
  let system = '';
  try {
    system = /PRETTY_NAME="([^"]+)"/.exec(fs.readFileSync('/etc/os-release', 'utf8'))[1];
  } catch (e) {
    system = os.type();
  }
  return [
    ['processor', cpus[0]?.model.trim() || 'unknown'],
    ['cores', String(cpus.length)],
    ['memory', `${(os.totalmem() / 2 ** 30).toFixed(1)} GiB`],
    ['system', system],
    ['browser', `${chromium}, headless`],
    ['node.js', process.version],
    // What else the machine was doing weighs on every time here.
    ['load average at the end (1, 5, 15 min)', os.loadavg().map((l) => l.toFixed(1)).join(', ')],
    ['date', new Date().toISOString().replace('T', ' ').slice(0, 16) + ' UTC'],
  ];
}

// The server runs as a process of its own, as a real one would: the
// browser's requests do not wait for this process's work.
async function startServer() {
  const server = spawn(process.execPath, [new URL('../../hosts/web/serve.mjs', import.meta.url).pathname, SITE, '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    server.stdout.on('data', (chunk) => {
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(chunk));
      if (found) resolve(found[0]);
    });
    server.once('exit', () => reject(new Error('the server stopped')));
  });
  process.env.RUNA_SITE_URL = url;
  return server;
}

const server = await startServer();
const browser = await launch();
try {
  const before = process.env.RUNA_SITE_BEFORE;
  const bytes = await firstVisitBytes(browser, SITE);
  const bytesBefore = before ? await firstVisitBytes(browser, before) : undefined;
  const slow = await slowNetwork(browser, process.env.RUNA_SITE_URL, 3);
  let slowBefore;
  let coldBefore;
  let coldNow;
  if (before) {
    const earlier = spawn(process.execPath, [new URL('../../hosts/web/serve.mjs', import.meta.url).pathname, before, '0'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const url = await new Promise((resolve) => {
      earlier.stdout.on('data', (chunk) => {
        const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(chunk));
        if (found) resolve(found[0]);
      });
    });
    slowBefore = await slowNetwork(browser, url, 3);
    [coldNow, coldBefore] = await coldInTurns(browser, [process.env.RUNA_SITE_URL, url], 9);
    earlier.kill();
  }
  const files = await loadedFiles(browser);
  const { cold, warm } = await firstFrames(browser, 7);
  const idle = await idleInMenu(browser, 10);
  const keys = await keyToFrame(browser, 40);
  const paced = await pictures(browser);
  const typed = await searching(browser);

  const total = (k) => files.reduce((sum, f) => sum + f[k], 0);
  const share = (t) => `${((t.cpu / t.elapsed) * 100).toFixed(3)} % of a core (${(t.cpu * 1000).toFixed(1)} ms in ${t.elapsed.toFixed(1)} s)`;
  const within = keys.latencies.filter((l) => l <= keys.frameInterval).length;
  const was = (value) => (before ? ` (before: ${value})` : '');
  const seconds = (ms) => (ms === undefined ? 'none' : `${(ms / 1000).toFixed(2)} s`);
  const rows = [
    ['bytes a first visit transfers from python\'s http.server (compressing nothing)', `${kb(bytes)} KB${was(before ? `${kb(bytesBefore)} KB` : '')}`, 'at most 200 KB'],
    ['first frame at 400 ms latency and 50 KB/s, nothing cached (median of 3)', `${seconds(slow.frame)}${was(before ? seconds(slowBefore.frame) : '')}`, 'at most 3 s'],
    ['the loading line painted, same network', `${seconds(slow.line)}${was(before ? seconds(slowBefore.line) : '')}`, 'within 0.5 s'],
    ['compressed size of all the page loads (gzip -9)', `${kb(total('gzip'))} KB`, ''],
    ['the same, brotli', `${kb(total('brotli'))} KB`, ''],
    ['load to first frame from 127.0.0.1, nothing cached (median of 7)', `${median(cold).toFixed(0)} ms`, 'at most 80 ms'],
    ...(before ? [['the same, taken in turns with the page before (median of 9 each)', `${median(coldNow).toFixed(0)} ms (before: ${median(coldBefore).toFixed(0)} ms)`, '']] : []),
    ['load to first frame, from the offline copy (median of 7)', `${median(warm).toFixed(0)} ms`, ''],
    ['processor time idle in the menu (the page\'s renderer process)', `${share(idle.menu)}`, 'at most 0.1 %'],
    ['the same for a blank page, for comparison', `${share(idle.blank)}`, ''],
    ['the menu page\'s main thread meanwhile: script / all tasks', `${(idle.menu.script * 1000).toFixed(2)} / ${(idle.menu.tasks * 1000).toFixed(2)} ms`, ''],
    ['keydown to the frame on the canvas (median / worst)', `${median(keys.latencies).toFixed(1)} / ${Math.max(...keys.latencies).toFixed(1)} ms`, `within one animation frame (${keys.frameInterval.toFixed(1)} ms)`],
    ['keys shown within one animation frame', `${within} of ${keys.latencies.length}`, ''],
    ['opening picture, first frame to last caption', `${paced.intro.toFixed(2)} s`, 'about 7 s (8 s with its last pause)'],
    ['farewell, Esc to its last frame', `${paced.farewell.toFixed(2)} s (${paced.farewellFrames} frames)`, '1 to 2 s'],
    ['the search: a query typed to its places listed (median / worst)', `${median(typed).toFixed(2)} / ${Math.max(...typed).toFixed(2)} ms`, `within one animation frame (${keys.frameInterval.toFixed(1)} ms)`],
  ];
  const machine = describeMachine();

  let out = '# Benchmarks of the web page\n\n';
  out += 'Measured by `make bench` (`bench/web/web_bench.mjs`) in headless Chromium on the site of `make web`, ';
  out += 'served from 127.0.0.1 (by `hosts/web/serve.mjs`, and by python\'s http.server where said). ';
  out += 'The slow network is Chromium\'s own throttling. Sizes are of the files as served, compressed here as a web server would.';
  if (before) out += ' "Before" is the page of the first edition, measured in the same run.';
  out += '\n\n';
  out += '## Machine\n\n' + machine.map(([k, v]) => `- ${k}: ${v}`).join('\n') + '\n\n';
  out += '## Figures\n\n| figure | measured | goal |\n|---|---:|---|\n';
  out += rows.map((r) => `| ${r.join(' | ')} |`).join('\n') + '\n\n';
  out += '## What the page loads\n\n| file | bytes | gzip -9 | brotli |\n|---|---:|---:|---:|\n';
  out += files.map((f) => `| ${f.name} | ${f.bytes} | ${f.gzip} | ${f.brotli} |`).join('\n');
  out += `\n| all | ${total('bytes')} | ${total('gzip')} | ${total('brotli')} |\n`;
  process.stdout.write(out);
  const target = process.argv[2];
  if (target) fs.writeFileSync(target, out);
} finally {
  await browser.close();
  server.kill();
}
