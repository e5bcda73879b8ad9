// Loading as found from outside: a slow network, servers that compress
// nothing or unpack for the browser, files that do not come or come as
// something else. Something in Russian shows at once; the opening picture
// starts before the data files have come, and a data file the program opens
// while it is still coming is waited for; every failure says what failed
// and offers a reload, with the keys hidden.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import zlib from 'node:zlib';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { PATIENCE, SITE, expectScreen, isFile, launch, onSlowNetwork, oracle, patient, reachMenu, siteAddress } from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const state = (page) => page.$eval('body', (b) => b.dataset.state);

// A page on the site that `answer` may answer for: (request) => a response
// to give, or undefined to let the request through. Not yet loaded.
async function newPage({ answer, site } = {}) {
  const context = await browser.createBrowserContext();
  const page = patient(await context.newPage());
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width: 1200, height: 900 });
  if (answer) {
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      const given = await answer(request);
      if (given) request.respond(given);
      else request.continue();
    });
  }
  page.site = site || (await siteAddress());
  page.done = () => context.close();
  return page;
}

describe('loading', { concurrency: true }, () => {
  test('on a slow network the loading line shows at once and says how far the program and the texts have come', async () => {
    const page = await newPage();
    await onSlowNetwork(page);
    await page.evaluateOnNewDocument(() => {
      // What the loading line said.
      window.said = [];
      document.addEventListener('DOMContentLoaded', () => {
        const line = document.getElementById('status');
        new MutationObserver(() => window.said.push(line.hidden ? '' : line.textContent)).observe(line, {
          childList: true,
          subtree: true,
          characterData: true,
          attributes: true,
        });
      });
    });
    // At once: the page's own first bytes hold the line, in Russian, before
    // any script, with the keys hidden (how soon it is painted on such a
    // network is a figure of the benchmark).
    const html = await (await fetch(page.site)).text();
    const line = html.indexOf('<p id="status" role="status">Загрузка программы…</p>');
    assert.ok(line > 0 && line < html.indexOf('<script'), 'the loading line comes first');
    assert.match(html, /<nav id="keys"[^>]* hidden>/);
    // The line, and the script that asks for the program, in what such a
    // network brings first (Chromium's throttling brings 1494 bytes): the
    // program is not asked for only once the page's style and loader have
    // come.
    const bytes = Buffer.from(html);
    const asking = bytes.indexOf('</script>', bytes.indexOf('runaEarly'));
    assert.ok(bytes.indexOf('runaEarly') > bytes.indexOf('id="status"') && asking > 0 && asking <= 1494, `the program asked for at byte ${asking}`);
    await page.goto(page.site, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => performance.getEntriesByName('runa-first-frame').length > 0, { timeout: PATIENCE });
    await page.waitForFunction(() => document.getElementById('status').hidden, { timeout: PATIENCE });
    const said = await page.evaluate(() => window.said.filter((s) => s !== ''));
    assert.ok(said.some((s) => /^Загрузка программы: \d+ из \d+ КБ/.test(s)), said.join(' | '));
    assert.ok(said.some((s) => /^Загрузка справочных текстов: \d+ из \d+ КБ/.test(s)), said.join(' | '));
    assert.equal(await state(page), 'running');
    assert.deepEqual(page.errors, []);
    await page.done();
  });

  test('the opening picture starts with no data file come, and a topic opened while its text is still coming waits for it', async () => {
    const run = oracle(['Space', 'Space', 'Enter']);
    const holding = () => {
      let release;
      const held = new Promise((resolve) => {
        release = resolve;
      });
      return { held, release };
    };
    const others = holding();
    const lecture = holding();
    const page = await newPage({
      answer: async (request) => {
        if (isFile(request.url(), 'runalect.dat')) await lecture.held;
        if (isFile(request.url(), 'runabaza.dat') || isFile(request.url(), 'runahelp.dat')) await others.held;
        return undefined;
      },
    });
    await page.goto(page.site);
    // None of the three has come, and the opening picture is drawn.
    await page.waitForFunction(() => performance.getEntriesByName('runa-first-frame').length > 0, { timeout: PATIENCE });
    assert.equal(await page.$eval('#status', (e) => e.hidden), false, 'the loading line is gone with the texts still coming');
    others.release();
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await reachMenu(page);
    await page.keyboard.press('Enter');
    // The program is in the lecture file's opening, which waits for it.
    await page.waitForFunction(() => document.body.dataset.waiting === 'file');
    lecture.release();
    await expectScreen(page, run.waits[3], run.font, 'the first topic, its text come late');
    assert.deepEqual(page.errors, []);
    await page.done();
  });

  test('from a server that compresses nothing (python\'s http.server) the compressed files come, and are unpacked', async () => {
    const run = oracle(['Space', 'Space', 'End', 'Enter']);
    const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', SITE], { stdio: ['ignore', 'pipe', 'pipe'] });
    try {
      const address = await new Promise((resolve, reject) => {
        let seen = '';
        const look = (chunk) => {
          seen += chunk;
          const found = /port (\d+)/.exec(seen);
          if (found) resolve(`http://127.0.0.1:${found[1]}/`);
        };
        server.stdout.on('data', look);
        server.stderr.on('data', look);
        server.once('exit', () => reject(new Error('python3 -m http.server stopped')));
      });
      const asked = [];
      const page = await newPage({ site: address });
      page.on('request', (r) => asked.push(new URL(r.url()).pathname));
      await page.goto(page.site);
      await page.waitForFunction(() => document.body.dataset.state === 'running');
      await reachMenu(page);
      await page.keyboard.press('End');
      await page.keyboard.press('Enter');
      await expectScreen(page, run.waits[4], run.font, 'the last topic');
      for (const name of ['runa.wasm', 'runa.js', 'runalect.dat']) {
        assert.ok(asked.includes(`/${name}.gz`), `${name}.gz asked for: ${asked}`);
        assert.ok(!asked.includes(`/${name}`), `${name} asked for plain`);
      }
      assert.deepEqual(page.errors, []);
      await page.done();
    } finally {
      server.kill();
    }
  });

  test('a server that unpacks the compressed files for the browser (Content-Encoding) is understood too', async () => {
    const run = oracle(['Space', 'Space', 'Enter']);
    const page = await newPage({
      answer: (request) => {
        const name = new URL(request.url()).pathname.slice(1);
        if (!name.endsWith('.gz')) return undefined;
        // What the browser has once it undid the server's gzip: the plain bytes.
        return { status: 200, contentType: 'application/octet-stream', body: zlib.gunzipSync(fs.readFileSync(path.join(SITE, name))) };
      },
    });
    await page.goto(page.site);
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await reachMenu(page);
    await page.keyboard.press('Enter');
    await expectScreen(page, run.waits[3], run.font, 'the first topic');
    assert.deepEqual(page.errors, []);
    await page.done();
  });

  // The page's own files, answered wrongly as found.
  const broken = [
    ['page.js', { status: 404, body: 'not found' }, /Страницу не удалось загрузить: файл page\.js: сервер ответил 404 \(файл не найден\)/],
    ['page.js', { status: 200, contentType: 'text/html', body: '<html>oops</html>' }, /файл page\.js: сервер прислал вместо него страницу \(text\/html\)/],
    ['page.js', { status: 200, contentType: 'application/gzip', body: 'not packed, not a script' }, /Страницу не удалось загрузить: файл page\.js: файл повреждён/],
    ['runa.wasm', { status: 404, body: 'not found' }, /Программу не удалось загрузить: файл runa\.wasm: сервер ответил 404/],
    ['runa.wasm', { status: 200, contentType: 'application/octet-stream', body: 'not a program at all' }, /файл runa\.wasm: файл повреждён/],
    ['runa.js', { status: 500, body: 'oops' }, /Программу не удалось загрузить: файл runa\.js: сервер ответил 500 \(ошибка сервера\)/],
  ];
  for (const [file, given, said] of broken) {
    test(`${file} answered ${given.status}${given.contentType ? ` as ${given.contentType}` : ''}: said in Russian, a reload offered, no keys`, async () => {
      const page = await newPage({ answer: (request) => (isFile(request.url(), file) ? given : undefined) });
      await page.goto(page.site);
      await page.waitForFunction(() => document.body.dataset.state === 'failed', { timeout: PATIENCE });
      const message = await page.$eval('#failure', (e) => e.textContent);
      assert.match(message, said);
      assert.doesNotMatch(message, /[A-Za-z]{4,}\(|expected|magic|Error/, 'an English message');
      assert.equal(await page.$eval('#failure button', (e) => e.textContent), 'Перезагрузить страницу');
      assert.equal(await page.$eval('#keys', (e) => e.hidden), true);
      assert.equal(await page.$eval('#status', (e) => e.hidden), true);
      // The reload loads the page again.
      await page.evaluate(() => {
        window.beforeReload = true;
      });
      await Promise.all([page.waitForNavigation(), page.click('#failure button')]);
      assert.equal(await page.evaluate(() => window.beforeReload), undefined);
      await page.done();
    });
  }

  for (const [file, status] of [
    ['runalect.dat', 404],
    ['runahelp.dat', 500],
  ]) {
    test(`${file} answered ${status}: the program goes on as with the file missing, and the page says which`, async () => {
      const run = oracle(['Space', 'Space', 'Enter', 'F1'], { without: [file] });
      const page = await newPage({ answer: (request) => (isFile(request.url(), file) ? { status, body: 'no' } : undefined) });
      await page.goto(page.site);
      await page.waitForFunction(() => document.body.dataset.state === 'running');
      await page.waitForSelector('[data-kind="data"]', { timeout: PATIENCE });
      const notice = await page.$eval('[data-kind="data"]', (e) => e.textContent);
      assert.match(notice, new RegExp(`файл ${file.replace('.', '\\.')}: сервер ответил ${status}`));
      assert.match(notice, /Перезагрузить страницу/);
      await reachMenu(page);
      await page.keyboard.press('Enter');
      await expectScreen(page, run.waits[3], run.font, 'the first topic');
      await page.keyboard.press('F1');
      await expectScreen(page, run.waits[4], run.font, 'the viewer help');
      // Beside the screen, never on it.
      const [notes, screen] = await page.evaluate(() =>
        ['beside', 'screen'].map((id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return [r.left, r.top, r.right, r.bottom];
        }),
      );
      assert.ok(notes[0] >= screen[2] || notes[1] >= screen[3], `${notes} on ${screen}`);
      await page.done();
    });
  }
});
