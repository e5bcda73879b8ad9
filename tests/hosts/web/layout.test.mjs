// The screen's size and shape in every window: phones as their browsers
// lay a page out (device emulation), narrow and wide windows, densities
// and zooms. Whole, 4:3, as large as the window allows above the key row,
// never a sideways scroll, crisp; the keys big enough to touch; what
// stands beside the screen never on it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { PATIENCE, expectScreen, launch, openPage, oracle, reachMenu } from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// How the page stands: the screen's box in CSS and device pixels, the key
// row, what stands beside, and how crisp the canvas is against the frame.
async function measure(page) {
  return page.evaluate(() => {
    const rect = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const canvas = document.getElementById('canvas');
    const frame = document.getElementById('frame');
    const W = canvas.width;
    const H = canvas.height;
    const out = canvas.getContext('2d').getImageData(0, 0, W, H).data;
    const src = frame.getContext('2d').getImageData(0, 0, frame.width, frame.height).data;
    const sw = frame.width;
    const sh = frame.height;
    // Each device pixel against the frame's pixel under its centre: the
    // same colour (crisp), or a blend of it with the next one across or
    // down (smoothed), never anything else. Where a whole frame pixel
    // covers two or more device pixels, a blend across is never wider
    // than one device pixel, nor one down taller: no blur.
    const colour = (x, y) => {
      const j = (Math.max(0, Math.min(sh - 1, y)) * sw + Math.max(0, Math.min(sw - 1, x))) * 4;
      return [src[j], src[j + 1], src[j + 2]];
    };
    const blends = (c, a, b) => {
      let k = 0;
      for (let i = 1; i < 3; i++) if (Math.abs(b[i] - a[i]) > Math.abs(b[k] - a[k])) k = i;
      if (b[k] === a[k]) return c.every((v, i) => Math.abs(v - a[i]) <= 2);
      const t = (c[k] - a[k]) / (b[k] - a[k]);
      return t >= -0.02 && t <= 1.02 && c.every((v, i) => Math.abs(v - (a[i] + t * (b[i] - a[i]))) <= 3);
    };
    let exact = 0;
    let foreign = 0;
    let widestAcross = 0;
    let tallestDown = 0;
    const runDown = new Array(W).fill(0);
    for (let y = 0; y < H; y++) {
      const sy = Math.min(sh - 1, Math.floor(((y + 0.5) * sh) / H));
      let runAcross = 0;
      for (let x = 0; x < W; x++) {
        const sx = Math.min(sw - 1, Math.floor(((x + 0.5) * sw) / W));
        const i = (y * W + x) * 4;
        const c = [out[i], out[i + 1], out[i + 2]];
        const here = colour(sx, sy);
        let across = false;
        let down = false;
        if (c.every((v, k) => v === here[k])) {
          exact++;
        } else {
          // Told apart only where one way alone explains the colour.
          const a = blends(c, here, colour(sx - 1, sy)) || blends(c, here, colour(sx + 1, sy));
          const d = blends(c, here, colour(sx, sy - 1)) || blends(c, here, colour(sx, sy + 1));
          across = a && !d;
          down = d && !a;
          // A corner: blended both ways.
          let corner = false;
          if (!a && !d)
            for (const dx of [-1, 1])
              for (const dy of [-1, 1]) {
                const a = colour(sx + dx, sy);
                const b = colour(sx, sy + dy);
                const d = colour(sx + dx, sy + dy);
                const lo = [0, 1, 2].map((k) => Math.min(here[k], a[k], b[k], d[k]));
                const hi = [0, 1, 2].map((k) => Math.max(here[k], a[k], b[k], d[k]));
                if (c.every((v, k) => v >= lo[k] - 2 && v <= hi[k] + 2)) corner = true;
              }
          if (!a && !d && !corner) foreign++;
        }
        runAcross = across ? runAcross + 1 : 0;
        runDown[x] = down ? runDown[x] + 1 : 0;
        widestAcross = Math.max(widestAcross, runAcross);
        tallestDown = Math.max(tallestDown, runDown[x]);
      }
    }
    return {
      clientWidth: document.documentElement.clientWidth,
      scrollWidth: document.documentElement.scrollWidth,
      innerHeight: window.innerHeight,
      ratio: window.devicePixelRatio,
      screen: rect(document.getElementById('screen')),
      canvas: rect(canvas),
      backing: [W, H],
      exact: exact / (W * H),
      foreign,
      widestAcross,
      tallestDown,
      keys: rect(document.getElementById('keys')),
      buttons: [...document.querySelectorAll('#keys button')].map(rect),
      beside: rect(document.getElementById('beside')),
    };
  });
}

const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

function check(m, what) {
  assert.ok(m.scrollWidth <= m.clientWidth, `${what}: scrolls sideways (${m.scrollWidth} > ${m.clientWidth})`);
  const c = m.canvas;
  assert.ok(c.left >= 0 && c.right <= m.clientWidth + 0.5, `${what}: the screen is cut off (${c.left} .. ${c.right} of ${m.clientWidth})`);
  // The canvas's own pixels are the device's, in the 4:3 shape.
  const [W, H] = m.backing;
  assert.ok(Math.abs(W - c.width * m.ratio) <= 1 && Math.abs(H - c.height * m.ratio) <= 1, `${what}: ${W} x ${H} on ${c.width * m.ratio} x ${c.height * m.ratio}`);
  assert.ok(Math.abs(W * 3 - H * 4) <= 4, `${what}: ${W} x ${H} is not 4:3`);
  // As large as the window allows: bound by the width, or by the height
  // less the key row (and less what stands under it).
  const sideBelow = m.beside.top >= c.bottom;
  const keysHeight = m.keys.height + 8;
  const below = sideBelow && m.beside.height > 0 ? m.beside.height + 8 : 0;
  const across = m.clientWidth - 16 - (sideBelow ? 0 : m.beside.width + 8);
  const down = m.innerHeight - 16 - keysHeight - below;
  const largest = Math.min(across, (down * 4) / 3);
  assert.ok(c.width >= largest - 2, `${what}: the screen is ${c.width} wide, room for ${largest}`);
  // Crisp: whole pixels of the frame where the scale is whole, and where it
  // is not, blends only at the edges of the frame's pixels.
  assert.equal(m.foreign, 0, `${what}: pixels of colours the frame does not have there`);
  const whole = W % 640 === 0 && H % 400 === 0;
  if (whole) assert.equal(m.exact, 1, `${what}: a whole scale, yet blended`);
  else assert.ok(m.exact < 1, `${what}: a scale that is not whole, shown unsmoothed (uneven pixels)`);
  if (W >= 2 * 640) assert.ok(m.widestAcross <= 1, `${what}: blurred across, ${m.widestAcross} device pixels`);
  if (H >= 2 * 400) assert.ok(m.tallestDown <= 1, `${what}: blurred down, ${m.tallestDown} device pixels`);
  for (const b of m.buttons) {
    assert.ok(b.width >= 44 && b.height >= 44, `${what}: a key of ${b.width} x ${b.height}`);
    assert.ok(b.left >= 0 && b.right <= m.clientWidth + 0.5, `${what}: a key off the screen`);
    assert.ok(!overlap(b, c), `${what}: a key on the screen`);
  }
  if (m.beside.height > 0) assert.ok(!overlap(m.beside, c), `${what}: the notices stand on the screen`);
}

describe('the screen in every window', { concurrency: true }, () => {
  // Phones as found: the layout their browsers make at load, with touch.
  for (const [width, height, deviceScaleFactor] of [
    [412, 915, 2.625],
    [393, 873, 2.75],
    [390, 844, 3],
    [360, 800, 3],
    [320, 568, 2],
  ]) {
    test(`a phone of ${width} x ${height} at ${deviceScaleFactor}`, async () => {
      const run = oracle(['Space', 'Space']);
      const page = await openPage(browser, { viewport: { width, height, deviceScaleFactor, isMobile: true, hasTouch: true } });
      await reachMenu(page);
      await expectScreen(page, run.waits[2], run.font, 'the menu');
      check(await measure(page), `${width} x ${height} at ${deviceScaleFactor}`);
      assert.deepEqual(page.errors, []);
    });
  }

  test('windows from narrow to wide, densities and zooms, on one page resized', async () => {
    const run = oracle(['Space', 'Space']);
    const page = await openPage(browser, { viewport: { width: 1400, height: 1000 } });
    await reachMenu(page);
    // Browser zoom z: the window's CSS size divided by z, its density times z.
    const zoomed = (width, height, z) => ({ width: Math.round(width / z), height: Math.round(height / z), deviceScaleFactor: z });
    const windows = [
      { width: 512, height: 740, deviceScaleFactor: 1 },
      { width: 320, height: 480, deviceScaleFactor: 1 },
      { width: 1366, height: 768, deviceScaleFactor: 1 },
      { width: 1024, height: 768, deviceScaleFactor: 1 },
      { width: 1920, height: 1080, deviceScaleFactor: 1 },
      // 3200 x 2400 device pixels: five and six times the frame's, whole.
      { width: 1616, height: 1316, deviceScaleFactor: 2 },
      zoomed(1366, 768, 0.5),
      zoomed(1366, 768, 1.5),
      zoomed(1366, 768, 3),
      { width: 1400, height: 1000, deviceScaleFactor: 2 },
    ];
    for (const viewport of windows) {
      await page.setViewport(viewport);
      const what = `${viewport.width} x ${viewport.height} at ${viewport.deviceScaleFactor}`;
      // Laid out again when the change reaches the page.
      await page.waitForFunction(
        (ratio, width) =>
          window.devicePixelRatio === ratio &&
          document.documentElement.clientWidth === width &&
          Math.abs(document.getElementById('canvas').width - document.getElementById('canvas').getBoundingClientRect().width * ratio) <= 1,
        { timeout: PATIENCE },
        viewport.deviceScaleFactor,
        viewport.width,
      );
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      check(await measure(page), what);
      await expectScreen(page, run.waits[2], run.font, `the menu at ${what}`);
    }
    assert.deepEqual(page.errors, []);
  });

  test('the opening picture is 4:3 too: its discs are round', async () => {
    const page = await openPage(browser, { viewport: { width: 1200, height: 900 } });
    // The first disc, with its letter in it (row 13 of the captions).
    await page.waitForFunction(() => document.getElementById('text').children[12].textContent.trim() !== '', { timeout: PATIENCE });
    const shape = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      // Around its centre, (108, 100) of the 320 x 200 pixels, what is lit.
      const fx = canvas.width / 320;
      const fy = canvas.height / 200;
      let [left, right, top, bottom] = [Infinity, -Infinity, Infinity, -Infinity];
      for (let y = Math.floor(85 * fy); y < Math.ceil(116 * fy); y++)
        for (let x = Math.floor(93 * fx); x < Math.ceil(124 * fx); x++) {
          const i = (y * canvas.width + x) * 4;
          if (data[i] + data[i + 1] + data[i + 2] < 200) continue;
          left = Math.min(left, x);
          right = Math.max(right, x);
          top = Math.min(top, y);
          bottom = Math.max(bottom, y);
        }
      return { across: right - left + 1, down: bottom - top + 1 };
    });
    const aspect = shape.across / shape.down;
    assert.ok(Math.abs(aspect - 1) < 0.08, `the disc is ${shape.across} x ${shape.down} device pixels`);
});
});
