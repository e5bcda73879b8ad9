// Whole journeys through the program in the browser, each step compared
// cell for cell with what the same keys make the program draw on the
// headless host, and what its speaker sounds meanwhile.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { PATIENCE, cp866Text, expectScreen, isFile, keptLog, launch, noteFrames, openPage, oracle, reachMenu, waitingForKey } from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const ended = (page) => page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: PATIENCE });

// Each test has a page of its own: they run side by side, mostly waiting
// on the program's own pauses.
describe('journeys', { concurrency: true }, () => {
  test('intro, credits, menu, a topic, PgDn, F1, Esc, F9, Esc and the farewell, each step as on the headless host', async () => {
    const keys = ['Space', 'Space', 'Enter', 'PageDown', 'F1', 'Escape', 'F9', 'Escape', 'Escape', 'Space'];
    const run = oracle(keys);
    assert.equal(run.waits.length, keys.length);
    assert.equal(run.status, 0);
    const steps = [
      'the opening picture drawn to its end',
      'the credits',
      'the main menu',
      'the first topic',
      'PgDn: its second page',
      'F1: the viewer help',
      'Esc: the topic as it was',
      'F9: printed, the topic still shown',
      'Esc: the menu with its bar where it was',
      'Esc: the farewell drawn to its end',
    ];

    const page = await openPage(browser, {
      prepare: async (p) => {
        await p.evaluateOnNewDocument(() => {
          window.print = () => {
            window.printedJobs = (window.printedJobs || []).concat(document.getElementById('printout').textContent);
          };
        });
        await p.evaluateOnNewDocument(noteFrames);
      },
    });
    // No key: the opening picture runs its whole course at the PC's pace;
    // its last caption comes after seven seconds of pauses.
    await page.waitForFunction(() => window.frameTimes.some(([, last]) => last), { timeout: PATIENCE });
    const times = await page.evaluate(() => window.frameTimes);
    const introSeconds = (times.find(([, last]) => last)[0] - times[0][0]) / 1000;
    assert.ok(introSeconds >= 6.9, `the last caption came ${introSeconds} s after the first frame: the pauses were cut short`);
    await expectScreen(page, run.waits[0], run.font, steps[0]);
    // Its last pause (a second) must be over before the key is its own.
    await waitingForKey(page);

    for (let i = 1; i < steps.length; i++) {
      const begun = Date.now();
      await page.keyboard.press(keys[i - 1]);
      await expectScreen(page, run.waits[i], run.font, steps[i]);
      if (i === steps.length - 1) {
        const seconds = (Date.now() - begun) / 1000;
        assert.ok(seconds >= 1.6, `the farewell drew itself in ${seconds} s: faster than 150 frames a second`);
      }
    }

    // The print job: the topic's lines as the printer port got them.
    const jobs = await page.evaluate(() => window.printedJobs || []);
    assert.equal(jobs.length, run.jobs);
    assert.equal(jobs[0], cp866Text(run.printed).replace(/\r\n/g, '\n'));

    // The last key ends the run normally, and the page says so.
    await page.keyboard.press(keys.at(-1));
    await ended(page);
    assert.equal(await page.$eval('body', (b) => b.dataset.status), '0');
    assert.match(await page.$eval('#ended-message', (e) => e.textContent), /код завершения 0/);
    assert.equal(await page.$eval('#ended', (e) => e.hidden), false);
    assert.deepEqual(page.errors, []);
  });

  test('an error run with the index missing: the same screens, the report, the log, and a run started again', async () => {
    const run = oracle(['Space', 'Space', 'Enter'], { without: ['runabaza.dat'] });
    assert.equal(run.status, 63);
    const page = await openPage(browser, {
      prepare: async (p) => {
        // The offline copy would hold the file: this site has lost it.
        await p.setBypassServiceWorker(true);
        await p.setRequestInterception(true);
        p.on('request', (request) => {
          if (isFile(request.url(), 'runabaza.dat')) request.respond({ status: 404, body: 'not found' });
          else request.continue();
        });
      },
    });
    await reachMenu(page);
    await expectScreen(page, run.waits[2], run.font, 'the main menu');
    await page.keyboard.press('Enter');
    await ended(page);
    await expectScreen(page, run.final, run.font, 'the error line over the menu');
    assert.equal(await page.$eval('body', (b) => b.dataset.status), String(run.status));
    const message = await page.$eval('#ended-message', (e) => e.textContent);
    assert.ok(message.includes(run.report.trimEnd()), message);
    assert.match(message, /код завершения 63/);

    // The log: kept in the browser, offered as CP866 bytes, the record the
    // headless host wrote but for the date and time of the run.
    const kept = await keptLog(page);
    assert.ok(kept, 'the log is kept');
    const clock = (text) => text.replace(/\d\d-\d\d-\d{4}/g, 'DD-MM-YYYY').replace(/\d\d:\d\d:\d\d/g, 'hh:mm:ss');
    assert.equal(clock(cp866Text(Buffer.from(kept))), clock(cp866Text(run.log)));
    assert.equal(await page.$eval('#log', (e) => e.hidden), false);
    const offered = await page.$eval('#log-link', async (a) => Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer())));
    assert.deepEqual(offered, kept);
    assert.equal(await page.$eval('#log-link', (a) => a.getAttribute('download')), 'runa-!!!.err');

    // Started again (the index still missing), the same failure adds a
    // second record after the first.
    await page.click('#restart');
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    // The new run starts with the opening picture.
    await page.waitForFunction(() => !document.getElementById('text').textContent.includes('=RUNA='));
    await reachMenu(page);
    await page.keyboard.press('Enter');
    await ended(page);
    const both = await keptLog(page);
    assert.equal(both.length, 2 * kept.length);
    assert.deepEqual(both.slice(0, kept.length), kept);
    assert.deepEqual(page.errors.filter((e) => !e.includes('404')), []);
  });

  test('the speaker sounds through Web Audio once the page may, and the audio stops when silent', async () => {
    // The opening picture's tones and a beep for a key the menu does not know.
    const run = oracle(['Space', 'Space', 'c120']);
    const tones = run.sounds.filter((s) => !s.beep);
    assert.equal(tones.length, 8);
    assert.equal(run.sounds.filter((s) => s.beep).length, 1);
    // Until the person has touched the page the browser lets no sound out;
    // the page is touched before the program may begin (its machine code is
    // held back until then: the first tone comes with the first frame,
    // before the texts are even asked for), so every tone is heard as the
    // headless host recorded it.
    let release;
    const touched = new Promise((resolve) => {
      release = resolve;
    });
    const page = await openPage(browser, {
      prepare: async (p) => {
        await p.evaluateOnNewDocument(() => {
          window.sounded = [];
          window.contexts = [];
          const Real = window.AudioContext;
          window.AudioContext = class extends Real {
            constructor(...args) {
              super(...args);
              window.contexts.push(this);
            }
          };
          const start = OscillatorNode.prototype.start;
          const stop = OscillatorNode.prototype.stop;
          OscillatorNode.prototype.start = function (when) {
            this.startedAt = when;
            return start.call(this, when);
          };
          OscillatorNode.prototype.stop = function (when) {
            window.sounded.push({ frequency: this.frequency.value, seconds: when - this.startedAt });
            return stop.call(this, when);
          };
        });
        await p.setRequestInterception(true);
        p.on('request', (request) => {
          if (isFile(request.url(), 'runa.wasm')) touched.then(() => request.continue());
          else request.continue();
        });
      },
      loaded: async (p) => {
        await p.mouse.click(5, 5);
        release();
      },
    });
    // Durations read back as the end of a tone less its start, in the
    // audio clock's own seconds: to a tenth of a millisecond.
    const rounded = (s) => [s.frequency, Number(s.seconds.toFixed(4))];
    // The opening picture to its end, then a key at each wait, one at a
    // time, so that no key is left over for the menu to beep at.
    await page.waitForFunction(() => document.getElementById('text').textContent.includes('Version 2.00'), { timeout: PATIENCE });
    await waitingForKey(page);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('text').textContent.includes('Когда прочтете'), { timeout: PATIENCE });
    await waitingForKey(page);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('text').textContent.includes('=RUNA='), { timeout: PATIENCE });
    await waitingForKey(page);
    const heard = await page.evaluate(() => window.sounded);
    assert.deepEqual(heard.map(rounded), tones.map(rounded));
    await page.keyboard.press('KeyX');
    await page.waitForFunction((n) => window.sounded.length === n + 1, { timeout: PATIENCE }, heard.length);
    assert.deepEqual(rounded(await page.evaluate(() => window.sounded.at(-1))), [800, 0.25]);
    await page.waitForFunction(() => window.contexts.length === 1 && window.contexts[0].state === 'suspended', { timeout: PATIENCE });
    assert.deepEqual(page.errors, []);
  });
});
