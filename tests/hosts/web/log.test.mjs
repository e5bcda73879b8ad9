// The log kept in the browser loses no record: two tabs failing at once
// both keep theirs; storage that is full or that the browser does not
// allow is said plainly on the page, the record offered for download, and
// the program reports its log could not be written, as on a full disk; each
// copy of the site keeps a log of its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serve } from '../../../hosts/web/serve.mjs';
import { PATIENCE, SITE, cp866Text, isFile, keptLog, launch, oracle, patient, reachMenu, siteAddress, typeAtOnce } from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const clock = (text) => text.replace(/\d\d-\d\d-\d{4}/g, 'DD-MM-YYYY').replace(/\d\d:\d\d:\d\d/g, 'hh:mm:ss');
const RECORD = () => oracle(['Space', 'Space', 'Enter'], { without: ['runabaza.dat'] });

// A page of `context` on `address` whose site has lost its index, so that
// opening a topic fails; downloads it offers are caught.
async function failingPage(context, address) {
  const page = patient(await context.newPage());
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width: 1200, height: 900 });
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (isFile(request.url(), 'runabaza.dat')) request.respond({ status: 404, body: 'not found' });
    else request.continue();
  });
  await page.evaluateOnNewDocument(() => {
    window.saved = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (!this.href.startsWith('blob:')) return click.call(this);
      const name = this.download;
      fetch(this.href)
        .then((r) => r.arrayBuffer())
        .then((b) => window.saved.push([name, Array.from(new Uint8Array(b))]));
    };
  });
  await page.goto(address || (await siteAddress()));
  await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: PATIENCE });
  // A tab shows (and draws) only in front.
  await page.bringToFront();
  await reachMenu(page);
  return page;
}

// Polled, not by animation frames: a tab behind the other has none.
const ended = (page) => page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: PATIENCE, polling: 50 });
const fail = async (page) => {
  await page.keyboard.press('Enter');
  await ended(page);
};

const shown = (page) => page.$eval('#text', (e) => e.textContent);

describe('the log', { concurrency: true }, () => {
  test('two tabs failing at once keep both records', async () => {
    const run = RECORD();
    const context = await browser.createBrowserContext();
    const one = await failingPage(context);
    const two = await failingPage(context);
    // Enter in both at once (typed into each page, in front or not).
    await Promise.all([one, two].map((page) => typeAtOnce(page, ['Enter'])));
    await Promise.all([one, two].map(ended));
    const kept = await keptLog(one);
    assert.equal(kept.length, 2 * run.log.length, 'both records, whole');
    assert.equal(clock(cp866Text(Buffer.from(kept))), clock(cp866Text(Buffer.concat([run.log, run.log]))));
    await context.close();
  });

  test('storage full: said on the page, the log offered for download, the program told its log was not written', async () => {
    const run = RECORD();
    const context = await browser.createBrowserContext();
    const page = await failingPage(context);
    // Something else of the origin has filled its storage: room is left
    // for one record, not two.
    const left = await page.evaluate((record) => {
      let n = 0;
      for (const size of [1 << 20, 1 << 16, 1 << 12, 1 << 8, 16, 1]) {
        try {
          for (;;) localStorage.setItem(`other ${n++}`, 'x'.repeat(size));
        } catch (e) {
          // full at this size: on to smaller
        }
      }
      // Free one record's room and a little: the key and the record.
      let freed = 0;
      for (let i = n; i >= 0 && freed < record + 64; i--) {
        const v = localStorage.getItem(`other ${i}`);
        if (v === null) continue;
        freed += v.length + `other ${i}`.length;
        localStorage.removeItem(`other ${i}`);
      }
      return freed;
    }, run.log.length);
    assert.ok(left < 2 * run.log.length, `${left} characters free`);
    await fail(page);
    // The first record is kept.
    assert.equal((await keptLog(page)).length, run.log.length);
    assert.equal(await page.$('[data-kind="log"]'), null);
    // The second is not: the page says so and offers the log with both.
    await page.click('#restart');
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await page.waitForFunction(() => !document.getElementById('text').textContent.includes('=RUNA='));
    await reachMenu(page);
    await fail(page);
    const notice = await page.$eval('[data-kind="log"]', (e) => e.textContent);
    assert.match(notice, /Журнал ошибок не сохранён: в хранилище браузера для этого сайта не осталось места/);
    assert.match(await shown(page), /Ошибка 61 при записи runa-!!!\.err/);
    await page.click('[data-kind="log"] button');
    await page.waitForFunction(() => window.saved.length === 1);
    const [[name, bytes]] = await page.evaluate(() => window.saved);
    assert.equal(name, 'runa-!!!.err');
    assert.equal(clock(cp866Text(Buffer.from(bytes))), clock(cp866Text(Buffer.concat([run.log, run.log]))));
    // What storage had stays as it was.
    assert.equal((await keptLog(page)).length, run.log.length);
    await context.close();
  });

  test('storage the browser does not allow: said at once and at the failure, the record offered', async () => {
    const run = RECORD();
    // All site data blocked, as a person can set it in the browser.
    const blocked = await launch([], { preferences: { profile: { default_content_setting_values: { cookies: 2 } } } });
    try {
      const page = await failingPage(blocked.defaultBrowserContext());
      await page.waitForSelector('[data-kind="storage"]', { timeout: PATIENCE });
      assert.match(await page.$eval('[data-kind="storage"]', (e) => e.textContent), /не разрешает этому сайту хранить данные/);
      await fail(page);
      assert.match(await page.$eval('[data-kind="log"]', (e) => e.textContent), /Журнал ошибок не сохранён: браузер не разрешает этому сайту хранить данные/);
      assert.match(await shown(page), /Ошибка 70 при записи runa-!!!\.err/);
      assert.equal(await page.evaluate(() => document.body.dataset.status), String(run.status));
      await page.click('[data-kind="log"] button');
      await page.waitForFunction(() => window.saved.length === 1);
      const [[, bytes]] = await page.evaluate(() => window.saved);
      assert.equal(clock(cp866Text(Buffer.from(bytes))), clock(cp866Text(run.log)));
    } finally {
      await blocked.close();
    }
  });

  test('each copy of the site on one server keeps its own log', async () => {
    const run = RECORD();
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'runa-copies-'));
    for (const copy of ['a', 'b']) fs.cpSync(SITE, path.join(root, copy), { recursive: true });
    const server = await serve(root);
    const origin = `http://127.0.0.1:${server.address().port}`;
    const context = await browser.createBrowserContext();
    try {
      const a = await failingPage(context, `${origin}/a/`);
      await fail(a);
      const b = await failingPage(context, `${origin}/b/`);
      assert.equal(await keptLog(b), null, 'the other copy has no log');
      assert.equal(await b.$eval('#log', (e) => e.hidden), true);
      assert.equal((await keptLog(a)).length, run.log.length);
    } finally {
      await context.close();
      server.close();
      fs.rmSync(root, { recursive: true, force: true });
    }
  });
});
