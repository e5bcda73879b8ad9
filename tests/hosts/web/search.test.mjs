// The search beside the screen: typed words find places as they are typed,
// a place chosen (Enter, a tap) is where the program goes by its own keys
// from whatever screen it is on, the page's address names places (#3:120)
// and opens there, and the keys stay the program's outside the field. The
// places come from the search itself, so no line number of the texts is
// written here.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  PATIENCE,
  countSounds,
  launch,
  openPage,
  patient,
  reachMenu,
  shownRows,
  siteAddress,
  typeAtOnce,
  typeQuery,
  waitingForKey,
} from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// The viewer's window: its rows (3..22 of the screen, from column 6).
async function windowRows(page) {
  return (await shownRows(page)).slice(2, 22).map((row) => row.slice(5, 74).trimEnd());
}

// Once the program stands at the place and waits for a key: the place's
// line heads the window, or, too near the end for that, is on the topic's
// last page (End changes nothing there).
async function expectAt(page, place, step) {
  await page.waitForFunction(() => document.body.dataset.route === 'arrived', { timeout: PATIENCE });
  await waitingForKey(page);
  const rows = await windowRows(page);
  if (rows[0] === place.line) return;
  assert.ok(rows.includes(place.line), `${step}: ${JSON.stringify(place)} is not in the window:\n${rows.join('\n')}`);
  await page.keyboard.press('End');
  await waitingForKey(page);
  assert.deepEqual(await windowRows(page), rows, `${step}: ${place.link} is not on the last page`);
}

const QUERY = 'ферритин';

describe('the search beside the screen', { concurrency: true }, () => {
  test('Ctrl+F leads to the field, the places come as the words are typed, and Enter goes to the first', async () => {
    const page = await openPage(browser);
    await reachMenu(page);
    await waitingForKey(page);
    const menu = await shownRows(page);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyF');
    await page.keyboard.up('Control');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'find');
    // As typed: fewer places for more of the word, never more.
    let earlier = Infinity;
    for (const typed of ['фе', 'ферр', QUERY]) {
      const found = await typeQuery(page, typed);
      const total = await page.$eval('#found-count', (e) => Number(/\d+/.exec(e.textContent)[0]));
      assert.ok(total <= earlier && found.length <= total, `${typed}: ${total} places after ${earlier}`);
      earlier = total;
    }
    // The typing went to the field, not to the program.
    assert.deepEqual(await shownRows(page), menu);
    const [first] = await typeQuery(page, QUERY);
    await page.keyboard.press('Enter');
    await expectAt(page, first, 'Enter');
    assert.equal(await page.evaluate(() => location.hash), first.link);
    // The keys are the program's again: Esc goes back to the menu.
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('text').textContent.includes('=RUNA='));
    assert.deepEqual(page.errors, []);
  });

  test('a place chosen is reached from every screen: the opening picture, a topic, its help, the menu\'s help', async () => {
    const starts = [
      ['the opening picture', async () => {}],
      ['another topic, further on', async (page) => {
        await reachMenu(page);
        await typeAtOnce(page, ['ArrowDown', 'Enter']);
        await waitingForKey(page);
        await typeAtOnce(page, ['PageDown']);
      }],
      ['a topic\'s help', async (page) => {
        await reachMenu(page);
        await typeAtOnce(page, ['End', 'ArrowUp', 'Enter']);
        await waitingForKey(page);
        await typeAtOnce(page, ['F1']);
      }],
      ['the menu\'s help', async (page) => {
        await reachMenu(page);
        await typeAtOnce(page, ['F1']);
      }],
    ];
    await Promise.all(
      starts.map(async ([from, reach], i) => {
        const page = await openPage(browser);
        await reach(page);
        const found = await typeQuery(page, QUERY);
        // A different place each time, chosen by a tap on it.
        const place = found[i % found.length];
        await page.click(`#found li:nth-child(${(i % found.length) + 1}) a`);
        await expectAt(page, place, from);
        assert.deepEqual(page.errors, [], from);
      }),
    );
  });

  test('a place is reached after the program has ended, and from its closing picture', async () => {
    for (const how of ['ended', 'the closing picture']) {
      const page = await openPage(browser);
      await reachMenu(page);
      await typeAtOnce(page, ['Escape']);
      if (how === 'ended') {
        // The closing picture drawn, then a key ends the run.
        await waitingForKey(page);
        await typeAtOnce(page, [' ']);
        await page.waitForFunction(() => document.body.dataset.state === 'ended');
      }
      const [first] = await typeQuery(page, QUERY);
      await page.keyboard.press('Enter');
      await expectAt(page, first, how);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', how);
      assert.deepEqual(page.errors, [], how);
    }
  });

  test('the address names a place: the page opens there, and goes there when it changes', async () => {
    const finder = await openPage(browser);
    const found = await typeQuery(finder, QUERY);
    assert.ok(found.length >= 2, 'two places to go to');
    const [first, second] = found;
    const page = patient(await (await browser.createBrowserContext()).newPage());
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    await page.goto(`${await siteAddress()}${first.link}`);
    await expectAt(page, first, 'the deep link');
    await page.evaluate((link) => {
      document.body.dataset.route = '';
      location.hash = link;
    }, second.link);
    await expectAt(page, second, 'a new address');
    assert.deepEqual(page.errors, []);
  });

  test('Esc leaves the field for the screen, "/" and the PC\'s keys stay the program\'s, a copied place is its link', async () => {
    const page = await openPage(browser, { prepare: (p) => p.evaluateOnNewDocument(countSounds) });
    await page.click('#canvas');
    await reachMenu(page);
    await waitingForKey(page);
    const menu = await shownRows(page);
    // "/" is a key of the program's, which the menu does not know: a beep.
    const before = await page.evaluate(() => window.sounded);
    await page.keyboard.press('Slash');
    await page.waitForFunction((n) => window.sounded === n + 1, { timeout: PATIENCE }, before);
    // The row's own key leads to the field; Esc there leaves it, and the
    // menu, which Esc would have left for the closing picture, stands.
    await page.click('#find-key');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'find');
    const found = await typeQuery(page, QUERY);
    const copied = await page.evaluate(() => {
      const event = new ClipboardEvent('copy', { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
      document.getElementById('find').dispatchEvent(event);
      return event.clipboardData.getData('text/plain');
    });
    assert.equal(copied, new URL(found[0].link, await page.evaluate(() => location.href)).href);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    assert.equal(await page.$eval('#found', (l) => l.hidden), true);
    await waitingForKey(page);
    assert.deepEqual(await shownRows(page), menu);
    assert.equal(await page.evaluate(() => window.sounded), before + 1);
    // And the keyboard is the program's: Enter opens the first topic.
    await page.keyboard.press('Enter');
    await page.waitForFunction((rows) => document.getElementById('text').textContent !== rows, {}, menu.join(''));
    assert.deepEqual(page.errors, []);
  });
});
