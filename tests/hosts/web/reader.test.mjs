// What a screen reader gets, read from the browser's accessibility tree:
// what changed for a person (in the menu the entry under the bar and its
// place, in a topic the lines that came into view), never the frame's box
// characters, nothing twice; the screen's text without its drawing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { PATIENCE, countSounds, expectScreen, launch, openPage, oracle, reachMenu } from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const DRAWN = /[\u2500-\u259f\u25a0]/;

// The text the accessibility tree holds under the element with `id`.
async function heard(session, id) {
  const { root } = await session.send('DOM.getDocument', { depth: 0 });
  const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector: `#${id}` });
  const { node } = await session.send('DOM.describeNode', { nodeId });
  const { nodes } = await session.send('Accessibility.getPartialAXTree', { backendNodeId: node.backendNodeId, fetchRelatives: false });
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const { nodes: all } = await session.send('Accessibility.getFullAXTree');
  const tree = new Map(all.map((n) => [n.nodeId, n]));
  const start = all.find((n) => n.backendDOMNodeId === node.backendNodeId) || byId.values().next().value;
  const texts = [];
  const walk = (n) => {
    if (!n || n.ignored) return;
    if (n.role?.value === 'StaticText' && n.name?.value) texts.push(n.name.value);
    for (const child of n.childIds || []) walk(tree.get(child));
  };
  walk(start);
  return texts.join('');
}

test('a screen reader hears the entry under the bar, the lines that came into view, and never the frame', async () => {
  const run = oracle(['Space', 'Space', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'End', 'Home', 'Enter', 'ArrowDown']);
  const page = await openPage(browser, {
    prepare: (p) =>
      p.evaluateOnNewDocument(() => {
        // What the live region held as each frame went on the canvas.
        window.liveAt = [];
        document.addEventListener('runa-frame', () => window.liveAt.push(document.getElementById('live').textContent), true);
      }),
  });
  const session = await page.createCDPSession();
  await session.send('Accessibility.enable');
  await session.send('DOM.enable');
  // The page's first frame is the page itself, read as it stands, not a
  // copy of it spoken.
  assert.equal(await page.evaluate(() => window.liveAt[0]), '');
  await reachMenu(page);
  await expectScreen(page, run.waits[2], run.font, 'the menu');
  const steps = [
    ['ArrowDown', 3, 'Белки крови, 2 из 16'],
    ['ArrowDown', 4, 'Остаточный азот и его компоненты, 3 из 16'],
    ['ArrowUp', 5, 'Белки крови, 2 из 16'],
    ['End', 6, 'Выход в систему, 16 из 16'],
    ['Home', 7, 'Гемограмма, 1 из 16'],
  ];
  for (const [key, wait, expected] of steps) {
    await page.keyboard.press(key);
    await expectScreen(page, run.waits[wait], run.font, key);
    assert.equal(await heard(session, 'live'), expected, key);
  }
  // A topic opened: its lines, none of the frame.
  await page.keyboard.press('Enter');
  await expectScreen(page, run.waits[8], run.font, 'the first topic');
  const opened = await heard(session, 'live');
  assert.match(opened, /Гемограмма/);
  assert.doesNotMatch(opened, DRAWN);
  // One line down: the one line that came into view.
  await page.keyboard.press('ArrowDown');
  await expectScreen(page, run.waits[9], run.font, 'one line down');
  const line = await heard(session, 'live');
  assert.ok(line.length > 0 && line.length <= 69 && !line.includes('\n'), JSON.stringify(line));
  assert.doesNotMatch(line, DRAWN);
  // The screen's own text, for reading it whole, has its words but not its drawing.
  const screen = await heard(session, 'text');
  assert.match(screen, /Гемограмма/);
  assert.doesNotMatch(screen, DRAWN);
  assert.deepEqual(page.errors, []);
});

test('F11 and F12 stay the browser\'s: not taken from it, and the program hears nothing of them', async () => {
  const page = await openPage(browser, {
    prepare: async (p) => {
      await p.evaluateOnNewDocument(countSounds);
      await p.evaluateOnNewDocument(() => {
        window.seen = [];
        window.addEventListener('load', () =>
          window.addEventListener('keydown', (e) => window.seen.push([e.key, e.shiftKey, e.ctrlKey, e.defaultPrevented])),
        );
      });
    },
  });
  await page.click('#canvas');
  await reachMenu(page);
  await page.waitForFunction(() => document.body.dataset.waiting === 'key');
  const before = await page.evaluate(() => window.sounded);
  const shown = await page.$eval('#text', (e) => e.textContent);
  for (const [key, modifier] of [['F11'], ['F12'], ['F11', 'Shift'], ['F12', 'Control']]) {
    if (modifier) await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    if (modifier) await page.keyboard.up(modifier);
  }
  // A key the menu does not know beeps: the F-keys before it did not.
  await page.keyboard.press('KeyX');
  await page.waitForFunction((n) => window.sounded === n + 1, { timeout: PATIENCE }, before);
  assert.equal(await page.$eval('#text', (e) => e.textContent), shown);
  const seen = await page.evaluate(() => window.seen.filter(([key]) => key === 'F11' || key === 'F12'));
  assert.equal(seen.length, 4);
  for (const [key, , , prevented] of seen) assert.equal(prevented, false, `${key} was taken from the browser`);
  assert.deepEqual(page.errors, []);
});
