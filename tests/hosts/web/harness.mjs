// The page in headless Chromium, and what it should show: the same program
// on the headless host (the oracle), read back through code tables of the
// tests' own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { serve } from '../../../hosts/web/serve.mjs';

export const SITE = process.env.RUNA_SITE;
export const ORACLE = process.env.RUNA_ORACLE;
const CHROMIUM = process.env.RUNA_CHROMIUM || '/usr/bin/chromium';
if (!SITE) throw new Error('RUNA_SITE (the built site) must be set');

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How long a wait for the page to come to a state may take before the test
// gives up: a safety net for a machine loaded with other work (several
// browsers at once among them), never the measure of anything. A step that
// takes a second on an idle machine took over twenty in WebKit on two
// cores busy with the sanitizer's tests.
export const PATIENCE = 120000;

// Every wait and every navigation of `page` that names no time-out of its
// own gives up only after PATIENCE (puppeteer's own is thirty seconds).
export function patient(page) {
  page.setDefaultTimeout(PATIENCE);
  page.setDefaultNavigationTimeout(PATIENCE);
  return page;
}

// ---- The browser ----------------------------------------------------------

// One browser with its own fresh profile; `extra` adds switches,
// `preferences` the profile's settings (what a person set in the browser).
export async function launch(extra = [], { preferences } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'runa-chromium-'));
  if (preferences) {
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify(preferences));
  }
  const args = [
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    ...extra,
  ];
  // The sandbox needs user namespaces that root does not get.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, userDataDir: profile, args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The slow network the page is made for (a phone far from its mast): 400
// ms each way and 50 KB/s, by Chromium's own throttling, for `page` from
// its next load on. The loading line is tested on it and the first frame
// measured on it.
export async function onSlowNetwork(page) {
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: 400,
    downloadThroughput: 50 * 1024,
    uploadThroughput: 50 * 1024,
  });
}

let serving = null;
// The site, served from this process unless RUNA_SITE_URL names a server.
export async function siteAddress() {
  if (process.env.RUNA_SITE_URL) return process.env.RUNA_SITE_URL;
  if (!serving) serving = serve(SITE);
  const server = await serving;
  server.unref();
  return `http://127.0.0.1:${server.address().port}/`;
}

// What this process's server has sent with a body: [path, bytes] each.
export async function served() {
  await siteAddress();
  return (await serving).sent;
}

// A new page on the site; `prepare` runs on the page before it loads (to
// block a file, say), `loaded` once it has loaded, before the program has
// begun (while a file it waits for is held back, say). The page's own
// errors fail the test.
export async function openPage(browser, { viewport = { width: 1400, height: 1000 }, prepare, loaded } = {}) {
  const context = await browser.createBrowserContext();
  const page = patient(await context.newPage());
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') page.errors.push(m.text());
  });
  await page.setViewport(viewport);
  if (prepare) await prepare(page);
  await page.goto(await siteAddress());
  if (loaded) await loaded(page);
  // A page that failed to start says why at once, rather than as a wait
  // for a start that never comes.
  await page.waitForFunction(() => ['running', 'failed'].includes(document.body.dataset.state), { timeout: PATIENCE });
  const failure = await page.evaluate(() => document.body.dataset.state === 'failed' && document.getElementById('failure')?.textContent);
  assert.equal(failure, false, `the page did not start: ${failure} (its errors: ${page.errors.join('; ') || 'none'})`);
  return page;
}

// ---- The oracle -------------------------------------------------------------

// Keys by the name puppeteer gives them, as the PC's keyboard reports them
// (a table of the tests' own, not the page's).
export const PC_KEYS = {
  Space: 'c32',
  Enter: 'c13',
  Escape: 'c27',
  PageDown: 'x81',
  PageUp: 'x73',
  ArrowDown: 'x80',
  ArrowUp: 'x72',
  Home: 'x71',
  End: 'x79',
  F1: 'x59',
  F5: 'x63',
  F9: 'x67',
  F10: 'x68',
};

const oracleRuns = new Map();
// The headless run with `keys`, one at each wait for a key.
export function oracle(keys, { without = [] } = {}) {
  if (!ORACLE) throw new Error('RUNA_ORACLE (runa_web_oracle of the test build) must be set');
  const args = [SITE];
  for (const name of without) args.push('--without', name);
  for (const key of keys) args.push(PC_KEYS[key] || key);
  const id = args.join(' ');
  if (!oracleRuns.has(id)) {
    const run = JSON.parse(execFileSync(ORACLE, args, { maxBuffer: 64 << 20 }).toString());
    for (const wait of [...run.waits, run.final]) {
      if (wait) wait.memory = Buffer.from(wait.memory, 'hex');
    }
    run.printed = Buffer.from(run.printed, 'hex');
    run.log = Buffer.from(run.log, 'hex');
    oracleRuns.set(id, run);
  }
  return oracleRuns.get(id);
}

// ---- Reading the screen -----------------------------------------------------

// The PC's pictures for the control codes, and CP866 for the rest.
const LOW = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
const ibm866 = new TextDecoder('ibm866');
export function glyph(byte) {
  if (byte < 32) return LOW[byte];
  if (byte === 127) return '⌂';
  return ibm866.decode(Uint8Array.of(byte));
}

// CP866 bytes as text, the way a printer spooler gets them: a zero byte is
// a blank, line ends stay.
export function cp866Text(bytes) {
  let out = '';
  for (const b of bytes) out += b === 0 ? ' ' : b === 13 || b === 10 ? String.fromCharCode(b) : glyph(b);
  return out;
}

// The header's date (columns 9..18) and time (71..78) on row 1 differ
// between two runs.
export const clockCell = (row, column) => row === 1 && ((column >= 9 && column <= 18) || (column >= 71 && column <= 78));

export function expectedRows(memory) {
  const rows = [];
  for (let r = 1; r <= 25; r++) {
    let text = '';
    for (let k = 1; k <= 80; k++) text += clockCell(r, k) ? '·' : glyph(memory[(r - 1) * 160 + (k - 1) * 2]);
    rows.push(text);
  }
  return rows;
}

export async function shownRows(page) {
  return page.$$eval('#text > div', (rows) => rows.map((row) => row.textContent));
}

function masked(rows) {
  return rows.map((row, r) => [...row].map((ch, k) => (clockCell(r + 1, k + 1) ? '·' : ch)).join(''));
}

// The frame's own pixels, RGBA, 640 x 400: what the canvas shows scaled.
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const canvas = document.getElementById('frame');
    const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < bytes.length; i += 32768) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    return btoa(binary);
  });
  return Buffer.from(data, 'base64');
}

const PC_COLOURS = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55,
  0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
const CGA = [0, 11, 13, 15];

function pixelAt(rgba, x, y) {
  const i = (y * 640 + x) * 4;
  return (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
}

const hex6 = (c) => c.toString(16).padStart(6, '0');

// The pixels that differ from what the PC's monitor would show for the
// display memory: each text cell in its glyph and colours (a blinking one
// in either half of its blink), each graphics pixel doubled.
export function differingPixels(rgba, expected, font, report = []) {
  const memory = expected.memory;
  let differing = 0;
  const note = (text) => {
    if (++differing <= 8) report.push(text);
  };
  if (expected.graphics) {
    for (let y = 0; y < 200; y++)
      for (let x = 0; x < 320; x++) {
        const byte = memory[(y & 1 ? 8192 : 0) + (y >> 1) * 80 + (x >> 2)];
        const want = PC_COLOURS[CGA[(byte >> ((3 - (x & 3)) * 2)) & 3]];
        for (let d = 0; d < 4; d++) {
          const got = pixelAt(rgba, 2 * x + (d & 1), 2 * y + (d >> 1));
          if (got !== want) note(`pixel (${x}, ${y}) shows ${hex6(got)}, expected ${hex6(want)}`);
        }
      }
    return differing;
  }
  for (let r = 1; r <= 25; r++)
    for (let k = 1; k <= 80; k++) {
      if (clockCell(r, k)) continue;
      const code = memory[(r - 1) * 160 + (k - 1) * 2];
      const attribute = memory[(r - 1) * 160 + (k - 1) * 2 + 1];
      const fg = PC_COLOURS[attribute & 15];
      const bg = PC_COLOURS[(attribute >> 4) & 7];
      const blinking = (attribute & 0x80) !== 0;
      for (let y = 0; y < 16; y++)
        for (let x = 0; x < 8; x++) {
          const lit = (font[code][y] & (0x80 >> x)) !== 0;
          const got = pixelAt(rgba, (k - 1) * 8 + x, (r - 1) * 16 + y);
          const ok = lit ? got === fg || (blinking && got === bg) : got === bg;
          if (!ok) note(`cell (${r}, ${k}) pixel (${x}, ${y}) shows ${hex6(got)}, expected ${hex6(lit ? fg : bg)}`);
        }
    }
  return differing;
}

// Waits until the page shows `expected` (a wait of the oracle) cell for
// cell: the text layer's characters, then every pixel of the canvas.
export async function expectScreen(page, expected, font, step, timeout = PATIENCE) {
  const started = Date.now();
  let rows = [];
  if (!expected.graphics) {
    const want = expectedRows(expected.memory);
    for (;;) {
      rows = masked(await shownRows(page));
      if (rows.join('\n') === want.join('\n')) break;
      if (Date.now() - started > timeout) assert.deepEqual(rows, want, `${step}: the text layer`);
      await sleep(20);
    }
  }
  for (;;) {
    const report = [];
    const differing = differingPixels(await canvasPixels(page), expected, font, report);
    if (differing === 0) return;
    if (Date.now() - started > timeout) assert.fail(`${step}: ${differing} pixels differ\n${report.join('\n')}`);
    await sleep(50);
  }
}

// The log this copy of the site keeps in the browser's storage, as bytes;
// null when there is none.
export async function keptLog(page) {
  return page.evaluate(() => {
    const s = localStorage.getItem(`runa-!!!.err ${new URL('./', location.href).pathname}`);
    return s === null ? null : Array.from(s, (c) => c.charCodeAt(0));
  });
}

// A site file as the page asks for it: shipped compressed, or plain.
export const isFile = (url, name) => new RegExp(`/${name.replace(/[.]/g, '\\.')}(\\.gz)?$`).test(new URL(url).pathname);

// Run in a page before it loads: each sound the page starts (a tone or a
// beep) counted in window.sounded.
export function countSounds() {
  window.sounded = 0;
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) {
    window.sounded++;
    return start.apply(this, args);
  };
}

// Run in a page before it loads: when each frame went on the canvas, and
// whether it held the opening picture's last caption, in
// window.frameTimes; caught on its way down to the canvas, by a listener
// there before the page's first frame.
export function noteFrames() {
  window.frameTimes = [];
  for (const kind of ['runa-frame', 'runa-text'])
    document.addEventListener(
      kind,
      (e) => window.frameTimes.push([e.detail.time, document.getElementById('text').textContent.includes('Для начала работы')]),
      true,
    );
}

// ---- Keys ------------------------------------------------------------------

// Until the program waits for a key and nothing else (the page marks such
// a wait), so that the next key is taken by that wait.
export async function waitingForKey(page, timeout = PATIENCE) {
  await page.waitForFunction(() => document.body.dataset.waiting === 'key', { timeout });
}

// Keys sent in one go, as a person typing fast: the program sees them all
// waiting at once.
export async function typeAtOnce(page, keys) {
  await page.evaluate((names) => {
    for (const key of names) window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  }, keys);
}

const texts = (page) => page.$eval('#text', (e) => e.textContent);

const MENU = '=RUNA=';
const CREDITS = 'Когда прочтете, нажмите любую клавишу !';

// Past the opening picture and the credits to the menu. A key that comes in
// one of the picture's pauses only ends that pause, so the picture gets a
// pair at once, which mostly ends it; whatever it led to (the credits, the
// menu, or the picture's last wait for a key, should the pair have ended
// pauses only) is waited for before the next key, one at a time, so that no
// key is ever left over for the menu.
export async function reachMenu(page) {
  const state = () =>
    page.evaluate(
      (menu, credits) => {
        const text = document.getElementById('text').textContent;
        if (text.includes(menu)) return 'menu';
        if (text.includes(credits)) return 'credits';
        return document.body.dataset.waiting === 'key' ? 'picture waiting' : 'picture';
      },
      MENU,
      CREDITS,
    );
  const changed = (from) =>
    page.waitForFunction(
      (was, menu, credits) => {
        const text = document.getElementById('text').textContent;
        const now = text.includes(menu)
          ? 'menu'
          : text.includes(credits)
            ? 'credits'
            : document.body.dataset.waiting === 'key'
              ? 'picture waiting'
              : 'picture';
        return now !== was;
      },
      { timeout: PATIENCE },
      from,
      MENU,
      CREDITS,
    );
  let paired = false;
  for (;;) {
    const now = await state();
    if (now === 'menu') return;
    if (now === 'picture' && !paired) {
      paired = true;
      await typeAtOnce(page, [' ', ' ']);
      await changed(now);
    } else if (now === 'picture') {
      await changed(now);
    } else {
      await waitingForKey(page);
      await typeAtOnce(page, [' ']);
      await changed(now);
    }
  }
}

// The places the search beside the screen lists for `query`, typed into
// its field, as the list shows them: where (its link) and the first of
// their lines.
export async function typeQuery(page, query) {
  await page.click('#find', { clickCount: 3 });
  await page.keyboard.type(query);
  await page.waitForFunction(
    (q) => document.getElementById('find').value === q && document.querySelectorAll('#found li').length > 0,
    { timeout: PATIENCE },
    query,
  );
  return page.$$eval('#found li a', (links) =>
    links.map((a) => ({ link: a.getAttribute('href'), line: a.querySelector('.line').textContent })),
  );
}
