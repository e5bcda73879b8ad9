// A new version of the site reaches a visitor who has the old one, on a
// server that sends Last-Modified without Cache-Control (python's
// http.server, as nginx and Apache by default; rsync -a keeps the files'
// dates), which lets the browser's HTTP cache keep the old files for days;
// and the first visit downloads each file once.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, test } from 'node:test';

import { PATIENCE, SITE, launch, patient, reachMenu } from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const DAY = 24 * 3600;

function setDates(folder, secondsAgo) {
  const when = Date.now() / 1000 - secondsAgo;
  for (const name of fs.readdirSync(folder)) fs.utimesSync(path.join(folder, name), when, when);
}

// The next version of a site: the first topic's title in capitals, packed
// again, and the service worker's list (the file's digest, the version)
// made anew, as the build would make it.
function nextVersion(from, to) {
  fs.rmSync(to, { recursive: true, force: true });
  fs.cpSync(from, to, { recursive: true });
  const ibm866 = (text) => Buffer.from([...text].map((c) => 0x80 + 'АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ'.indexOf(c.toUpperCase()) + (c === c.toUpperCase() ? 0 : c < 'р' ? 32 : 80)));
  const lecture = fs.readFileSync(path.join(to, 'runalect.dat'));
  const word = ibm866('Гемограмма');
  const at = lecture.indexOf(word);
  assert.ok(at >= 0, 'the word to change is in the lecture file');
  ibm866('ГЕМОГРАММА').copy(lecture, at);
  fs.writeFileSync(path.join(to, 'runalect.dat'), lecture);
  // Shipped as its lines alone, each without its filling blanks and its
  // record end (CR LF), ended by a line feed.
  let lines = '';
  for (let at = 0; at < lecture.length; at += 71) lines += lecture.subarray(at, at + 69).toString('latin1').replace(/ +$/, '') + '\n';
  const packed = zlib.gzipSync(Buffer.from(lines, 'latin1'), { level: 9 });
  fs.writeFileSync(path.join(to, 'runalect.dat.gz'), packed);
  const digest = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
  const old = digest(fs.readFileSync(path.join(from, 'runalect.dat.gz')));
  let worker = fs.readFileSync(path.join(to, 'sw.js'), 'utf8').replace(old, digest(packed));
  worker = worker.replace(/const VERSION = '[0-9a-f]+'/, `const VERSION = '${digest(worker).slice(0, 16)}'`);
  fs.writeFileSync(path.join(to, 'sw.js'), worker);
}

// python3 -m http.server on `folder`, and the requests it answered.
async function pythonServer(folder) {
  const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  server.answered = [];
  let seen = '';
  const address = await new Promise((resolve, reject) => {
    const look = (chunk) => {
      seen += chunk;
      const found = /port (\d+)/.exec(seen);
      if (found) resolve(`http://127.0.0.1:${found[1]}/`);
      for (const m of String(chunk).matchAll(/"GET (\S+) HTTP\/1\.[01]" (\d+)/g)) server.answered.push([m[1], Number(m[2])]);
    };
    server.stdout.on('data', look);
    server.stderr.on('data', look);
    server.once('exit', () => reject(new Error('python3 -m http.server stopped')));
  });
  server.address = address;
  return server;
}

const controlled = (page) =>
  page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
  });

async function firstTopicText(page) {
  await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: PATIENCE });
  await reachMenu(page);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('text').textContent.includes('ВЗЯТИЕ КРОВИ'), { timeout: PATIENCE });
  return page.$eval('#text', (e) => e.textContent);
}

test('a new version reaches an earlier visitor by the second visit, and the first visit downloads each file once', async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'runa-update-'));
  const served = path.join(work, 'site');
  fs.cpSync(SITE, served, { recursive: true });
  setDates(served, 30 * DAY);
  const server = await pythonServer(served);
  // The browser's own profile: its HTTP cache and its service workers last
  // from visit to visit, as a person's do.
  const visit = async () => {
    const page = patient(await browser.newPage());
    await page.setViewport({ width: 1200, height: 900 });
    await page.goto(server.address);
    return page;
  };
  try {
    // The first visit: the old version, kept for offline use.
    let page = await visit();
    await controlled(page);
    assert.doesNotMatch(await firstTopicText(page), /ГЕМОГРАММА/);
    await page.close();
    const counts = new Map();
    for (const [file, status] of server.answered) if (status === 200) counts.set(file, (counts.get(file) || 0) + 1);
    for (const [file, n] of counts) assert.equal(n, 1, `${file} was downloaded ${n} times on the first visit`);
    assert.ok(counts.get('/runa.wasm.gz') === 1 && counts.get('/runalect.dat.gz') === 1, [...counts.keys()].join(' '));

    // The site is replaced by the next version, copied with its dates (a
    // day old: the old files still look fresh to the HTTP cache).
    nextVersion(SITE, path.join(work, 'next'));
    fs.rmSync(served, { recursive: true });
    fs.cpSync(path.join(work, 'next'), served, { recursive: true });
    setDates(served, DAY);

    // The second visit: the old copy runs while the new one is fetched,
    // and the page says a new version is there.
    page = await visit();
    await page.waitForSelector('[data-kind="version"]', { timeout: PATIENCE });
    assert.match(await page.$eval('[data-kind="version"]', (e) => e.textContent), /новая версия/);
    await page.close();

    // The next visit runs the new version, whole.
    page = await visit();
    assert.match(await firstTopicText(page), /ГЕМОГРАММА/);
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      return names.filter((n) => n.startsWith('runa '));
    });
    assert.equal(kept.length, 1, `caches: ${kept}`);
    await page.close();
  } finally {
    server.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
});
