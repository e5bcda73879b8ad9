// The page around the screen: the on-screen keys, the keys the browser
// would keep, the text layer and printing without a print dialog.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { PATIENCE, cp866Text, expectScreen, isFile, keptLog, launch, openPage, oracle, reachMenu, shownRows } from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const canvasBox = (page) =>
  page.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    const style = getComputedStyle(c);
    return { left: r.left, top: r.top, width: r.width, height: r.height, rendering: style.imageRendering };
  });

// Each test has a page of its own: they run side by side, mostly waiting
// on the program's own pauses.
describe('the page around the screen', { concurrency: true }, () => {
  test('the on-screen keys work as the keyboard and never take the focus', async () => {
    const run = oracle(['Space', 'Space', 'ArrowDown', 'F1', 'Escape', 'Enter', 'PageDown']);
    const page = await openPage(browser);
    await reachMenu(page);
    const steps = [
      ['↓', 3, 'the bar on the second entry'],
      ['F1 Помощь', 4, 'the menu help'],
      ['Esc', 5, 'the menu again'],
      ['Enter', 6, 'the second topic'],
      ['PgDn', 7, 'its second page'],
    ];
    for (const [label, wait, step] of steps) {
      const [button] = await page.$$(`xpath/.//nav[@id="keys"]/button[normalize-space(.)="${label}"]`);
      assert.ok(button, label);
      await button.click();
      await expectScreen(page, run.waits[wait], run.font, step);
      assert.equal(await page.evaluate(() => document.activeElement === document.body), true, `${label} took the focus`);
    }
    assert.deepEqual(page.errors, []);
  });

  test('keys the browser keeps for itself reach the program, Alt+1 is F1, and a typed у prints as F9 does', async () => {
    const keys = ['Space', 'Space', 'Enter', 'F5', 'F10', 'Enter', 'F1', 'Escape', 'c227', 'F9'];
    const run = oracle(keys);
    const page = await openPage(browser, {
      prepare: (p) =>
        p.evaluateOnNewDocument(() => {
          window.loadedOnce = true;
          window.printedJobs = [];
          window.print = () => window.printedJobs.push(document.getElementById('printout').textContent);
          window.refused = [];
          // Registered after the page's own listener: it sees what the page did.
          window.addEventListener('load', () =>
            window.addEventListener('keydown', (e) => window.refused.push([e.key, e.defaultPrevented])),
          );
        }),
    });
    await reachMenu(page);
    await page.keyboard.press('Enter');
    await expectScreen(page, run.waits[3], run.font, 'the first topic');
    // F5 would reload the page, F10 open the browser's menu.
    await page.keyboard.press('F5');
    await expectScreen(page, run.waits[4], run.font, 'F5: a key the viewer does not know');
    await page.keyboard.press('F10');
    await expectScreen(page, run.waits[5], run.font, 'F10: back in the menu');
    assert.equal(await page.evaluate(() => window.loadedOnce), true, 'F5 reloaded the page');
    await page.keyboard.press('Enter');
    await expectScreen(page, run.waits[6], run.font, 'the first topic again');
    // Alt+1 is F1, for keyboards and browsers that keep F1.
    await page.keyboard.down('Alt');
    await page.keyboard.press('Digit1');
    await page.keyboard.up('Alt');
    await expectScreen(page, run.waits[7], run.font, 'Alt+1: the viewer help');
    await page.keyboard.press('Escape');
    await expectScreen(page, run.waits[8], run.font, 'the topic');
    // у types 227 in CP866, the string the program gives F9: typed, it
    // prints the topic as F9 does, as on the PC and the headless host.
    const session = await page.createCDPSession();
    for (const type of ['keyDown', 'keyUp'])
      await session.send('Input.dispatchKeyEvent', { type, key: 'у', code: 'KeyE', text: type === 'keyDown' ? 'у' : undefined });
    await page.waitForFunction(() => window.printedJobs.length > 0);
    await expectScreen(page, run.waits[9], run.font, 'у: printed');
    await page.keyboard.press('F9');
    await page.waitForFunction(() => window.printedJobs.length > 1);
    await expectScreen(page, run.waits[10], run.font, 'F9: printed again');
    assert.equal(run.jobs, 2);
    const job = cp866Text(run.printed.subarray(0, run.printed.length / 2)).replace(/\r\n/g, '\n');
    assert.deepEqual(await page.evaluate(() => window.printedJobs), [job, job]);
    const refused = await page.evaluate(() => window.refused);
    for (const key of ['F5', 'F10', 'Enter', 'Escape', '1', 'у']) {
      const seen = refused.filter(([k]) => k === key);
      assert.ok(seen.length > 0 && seen.every(([, prevented]) => prevented), `${key}: ${JSON.stringify(seen)}`);
    }
    assert.deepEqual(page.errors, []);
  });

  test('the text layer holds the rows as text to select, and tells a screen reader the rows that changed', async () => {
    const run = oracle(['Space', 'Space', 'ArrowDown']);
    const page = await openPage(browser);
    await reachMenu(page);
    await expectScreen(page, run.waits[2], run.font, 'the menu');
    const rows = await shownRows(page);
    assert.equal(rows.length, 25);
    for (const row of rows) assert.equal([...row].length, 80);
    // Invisible over the canvas, but selectable: row 7 holds the first entry.
    const layer = await page.$eval('#text', (e) => {
      const style = getComputedStyle(e);
      const canvas = document.getElementById('canvas').getBoundingClientRect();
      const r = e.getBoundingClientRect();
      return { colour: style.color, userSelect: style.userSelect, same: r.left === canvas.left && r.top === canvas.top && r.width === canvas.width && r.height === canvas.height };
    });
    assert.deepEqual(layer, { colour: 'rgba(0, 0, 0, 0)', userSelect: 'text', same: true });
    const selected = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('text').children[6]);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      return getSelection().toString();
    });
    assert.match(selected, /║ Гемограмма +║/);
    // Each row of the layer covers its row of cells.
    const rowBoxes = await page.$$eval('#text > div', (divs) => divs.map((d) => d.getBoundingClientRect()).map((r) => [r.top, r.height, r.width]));
    const box = await canvasBox(page);
    rowBoxes.forEach(([top, height, width], r) => {
      assert.ok(Math.abs(top - (box.top + (r * box.height) / 25)) < 0.5, `row ${r + 1} top`);
      assert.ok(Math.abs(height - box.height / 25) < 0.5, `row ${r + 1} height`);
      assert.ok(Math.abs(width - box.width) < 2, `row ${r + 1} width ${width}`);
    });
    // With a selection, Ctrl+C copies instead of reaching the program.
    const copyPrevented = await page.evaluate(() => {
      const e = new KeyboardEvent('keydown', { key: 'c', code: 'KeyC', ctrlKey: true, bubbles: true, cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    });
    assert.equal(copyPrevented, false);
    assert.equal(await page.$eval('#live', (e) => e.getAttribute('aria-live')), 'polite');
    await page.evaluate(() => getSelection().removeAllRanges());
    await page.keyboard.press('ArrowDown');
    await expectScreen(page, run.waits[3], run.font, 'the bar on the second entry');
    assert.equal(await page.$eval('#live', (e) => e.textContent), 'Белки крови, 2 из 16');
    assert.deepEqual(page.errors, []);
  });

  test('without a print dialog each printed topic is saved as a text file', async () => {
    const run = oracle(['Space', 'Space', 'Enter', 'F9', 'F9']);
    assert.equal(run.jobs, 2);
    const page = await openPage(browser, {
      prepare: (p) =>
        p.evaluateOnNewDocument(() => {
          window.print = undefined;
          window.saved = [];
          const click = HTMLAnchorElement.prototype.click;
          HTMLAnchorElement.prototype.click = function () {
            if (this.href.startsWith('blob:')) {
              const name = this.download;
              fetch(this.href)
                .then((r) => r.text())
                .then((text) => window.saved.push([name, text]));
              return;
            }
            click.call(this);
          };
        }),
    });
    await reachMenu(page);
    await page.keyboard.press('Enter');
    await expectScreen(page, run.waits[3], run.font, 'the first topic');
    await page.keyboard.press('F9');
    await page.keyboard.press('F9');
    await page.waitForFunction(() => window.saved.length === 2);
    const saved = await page.evaluate(() => window.saved);
    const job = cp866Text(run.printed.subarray(0, run.printed.length / 2)).replace(/\r\n/g, '\n');
    assert.deepEqual(saved, [
      ['runa-print-1.txt', job],
      ['runa-print-2.txt', job],
    ]);
    assert.deepEqual(page.errors, []);
  });

  test('a run that cannot be started again says so instead of leaving the last screen standing', async () => {
    const page = await openPage(browser, {
      prepare: async (p) => {
        await p.setBypassServiceWorker(true);
        // The program's start fails once asked to: as a trap of the
        // WebAssembly machine or a disk that cannot be laid out would.
        await p.evaluateOnNewDocument(() => {
          let create;
          Object.defineProperty(window, 'createRuna', {
            configurable: true,
            get: () => create,
            set: (real) => {
              create = (options) =>
                real(options).then((runa) => {
                  const ccall = runa.ccall;
                  runa.ccall = (name, ...rest) =>
                    name === 'runa_start' && window.failStart ? Promise.reject(new Error('сбой запуска')) : ccall(name, ...rest);
                  return runa;
                });
            },
          });
        });
        await p.setRequestInterception(true);
        p.on('request', (request) => {
          if (isFile(request.url(), 'runabaza.dat')) request.respond({ status: 404, body: 'not found' });
          else request.continue();
        });
      },
    });
    await reachMenu(page);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
    await page.evaluate(() => {
      window.failStart = true;
    });
    await page.click('#restart');
    await page.waitForFunction(() => document.body.dataset.state === 'failed', { timeout: PATIENCE });
    assert.match(await page.$eval('#failure', (e) => e.textContent), /не удалось запустить: сбой запуска/);
    assert.equal(await page.$eval('#failure button', (e) => e.textContent), 'Перезагрузить страницу');
    assert.equal(await page.$eval('#keys', (e) => e.hidden), true);
    assert.deepEqual(page.errors.filter((e) => !e.includes('404')), []);
  });

  test('the log kept in the browser takes a new record by the rules of the file on disk', async () => {
    const run = oracle(['Space', 'Space', 'Enter'], { without: ['runabaza.dat'] });
    // An earlier log: CP866 bytes, a 26 with data after it (kept), and
    // end-of-file marks at its very end (written over).
    const earlier = [..."OLD", 26, ..."X ", 0x8e, 0xe8, 0xa8, 0xa1, 0xaa, 0xa0, 13, 10];
    const seeded = [...earlier, 26, 26].map((c) => (typeof c === 'string' ? c.charCodeAt(0) : c));
    const page = await openPage(browser, {
      prepare: async (p) => {
        await p.setBypassServiceWorker(true);
        await p.evaluateOnNewDocument((bytes) => {
          if (!sessionStorage.getItem('seeded')) {
            localStorage.setItem('runa-!!!.err', String.fromCharCode(...bytes));
            sessionStorage.setItem('seeded', '1');
          }
        }, seeded);
        await p.setRequestInterception(true);
        p.on('request', (request) => {
          if (isFile(request.url(), 'runabaza.dat')) request.respond({ status: 404, body: 'not found' });
          else request.continue();
        });
      },
    });
    // The log there before the run is offered already.
    assert.equal(await page.$eval('#log', (e) => e.hidden), false);
    await reachMenu(page);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
    const kept = await keptLog(page);
    // The one log earlier versions kept for every copy on the origin is
    // this copy's now, and kept once.
    assert.equal(await page.evaluate(() => localStorage.getItem('runa-!!!.err')), null);
    const prefix = earlier.map((c) => (typeof c === 'string' ? c.charCodeAt(0) : c));
    assert.deepEqual(kept.slice(0, prefix.length), prefix);
    assert.equal(kept.length, prefix.length + run.log.length);
    const clock = (text) => text.replace(/\d\d-\d\d-\d{4}/g, 'DD-MM-YYYY').replace(/\d\d:\d\d:\d\d/g, 'hh:mm:ss');
    assert.equal(clock(cp866Text(Buffer.from(kept.slice(prefix.length)))), clock(cp866Text(run.log)));
  });
});
