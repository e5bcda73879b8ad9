// The journey in the other two browser engines: Firefox ESR and WebKit (as
// WebKitGTK's MiniBrowser; every iPhone browser is WebKit). Each step is
// compared cell for cell, glyphs and pixels, with the same keys on the
// headless host, and the screen is checked whole and 4:3 in its window.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { launchFirefox, launchWebKit } from './engines.mjs';
import { PATIENCE, expectScreen, oracle, patient, reachMenu, siteAddress, waitingForKey } from './harness.mjs';

const ENGINES = {
  'Firefox ESR': async () => {
    const browser = await launchFirefox();
    const page = patient(await browser.newPage());
    await page.setViewport({ width: 1200, height: 900 });
    return { page, close: () => browser.close() };
  },
  WebKit: launchWebKit,
};

async function screenStands(page) {
  const m = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return {
      clientWidth: document.documentElement.clientWidth,
      scrollWidth: document.documentElement.scrollWidth,
      ratio: window.devicePixelRatio,
      left: r.left,
      right: r.right,
      width: r.width,
      height: r.height,
      backing: [canvas.width, canvas.height],
      keys: [...document.querySelectorAll('#keys button')].map((b) => [b.getBoundingClientRect().width, b.getBoundingClientRect().height]),
    };
  });
  assert.ok(m.scrollWidth <= m.clientWidth, `scrolls sideways: ${JSON.stringify(m)}`);
  assert.ok(m.left >= 0 && m.right <= m.clientWidth + 0.5, `cut off: ${JSON.stringify(m)}`);
  const [W, H] = m.backing;
  assert.ok(Math.abs(W * 3 - H * 4) <= 4, `${W} x ${H} is not 4:3`);
  assert.ok(Math.abs(W - m.width * m.ratio) <= 1, `${W} device pixels on ${m.width * m.ratio}`);
  for (const [w, h] of m.keys) assert.ok(w >= 44 && h >= 44, `a key of ${w} x ${h}`);
}

describe('the other engines', { concurrency: true }, () => {
  for (const [name, open] of Object.entries(ENGINES)) {
    test(`${name}: intro, credits, menu, a topic, PgDn, F1, Esc, Esc and the farewell, as on the headless host`, async () => {
      const keys = ['Space', 'Space', 'ArrowDown', 'Enter', 'PageDown', 'F1', 'Escape', 'Escape', 'Escape'];
      const run = oracle(keys);
      const { page, close } = await open();
      try {
        await page.goto(await siteAddress());
        await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: PATIENCE });
        await reachMenu(page);
        await expectScreen(page, run.waits[2], run.font, `${name}: the menu`);
        await screenStands(page);
        const steps = ['the bar on the second entry', 'the second topic', 'PgDn: its second page', 'F1: the viewer help', 'Esc: the topic again', 'Esc: the menu', 'Esc: the farewell'];
        for (let i = 0; i < steps.length; i++) {
          await waitingForKey(page);
          await page.keyboard.press(keys[i + 2]);
          await expectScreen(page, run.waits[i + 3], run.font, `${name}: ${steps[i]}`);
        }
      } finally {
        await close();
      }
    });
  }
});
