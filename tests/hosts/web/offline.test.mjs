// The page once opened works without a network, and can be installed.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { PATIENCE, expectScreen, launch, oracle, patient, reachMenu, served, siteAddress, typeQuery } from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// The places the search lists for `query`, once the texts are in.
async function places(page, query) {
  await page.waitForFunction(() => document.body.dataset.search === 'ready', { timeout: PATIENCE });
  const found = await typeQuery(page, query);
  await page.keyboard.press('Escape');
  return found;
}

test('a page opened once starts again without a network, texts and all, each file downloaded once', async () => {
  const run = oracle(['Space', 'Space', 'End', 'ArrowUp', 'Enter']);
  const address = await siteAddress();
  const before = (await served()).length;
  const context = await browser.createBrowserContext();
  const page = patient(await context.newPage());
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 1400, height: 1000 });
  await page.goto(address);
  // The service worker has kept the site and looks after the page.
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
  });
  const kept = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith(`runa ${location.origin}/ `)));
    return (await cache.keys()).map((r) => new URL(r.url).pathname);
  });
  for (const file of ['/', '/page.js.gz', '/runa.js.gz', '/runa.wasm.gz', '/runabaza.dat.gz', '/runalect.dat.gz', '/runahelp.dat.gz'])
    assert.ok(kept.includes(file), `${file} is kept: ${kept}`);
  // The offline copy is what the page had downloaded: nothing twice.
  const bodies = (await served()).slice(before).map(([name]) => name);
  for (const name of new Set(bodies)) assert.equal(bodies.filter((n) => n === name).length, 1, `${name} sent twice: ${bodies}`);
  assert.ok(bodies.includes('/runa.wasm.gz'), bodies.join(' '));
  const online = await places(page, 'ферритин');

  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: PATIENCE });
  await reachMenu(page);
  // End is the menu's last entry, which leaves the program; the topic is
  // the one above it.
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  // The last topic: its text comes from the lecture file the worker kept.
  await expectScreen(page, run.waits[5], run.font, 'the last topic, offline');
  // The search finds in the kept texts what it found online.
  assert.deepEqual(await places(page, 'ферритин'), online);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the manifest makes the page an installable app', async () => {
  // The browser's own profile: a separate context counts as incognito,
  // where nothing installs.
  const page = patient(await browser.newPage());
  await page.goto(await siteAddress());
  await page.evaluate(() => navigator.serviceWorker.ready);
  const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
  assert.equal(manifest.short_name, 'RUNA');
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.start_url, './');
  assert.ok(manifest.icons.length > 0);
  // The installed app goes by the page's own name: both from the one
  // definition of what RUNA is.
  assert.equal(manifest.name, await page.title());
  assert.match(manifest.name, /^RUNA — справочная система по лабораторным показателям крови/);
  const session = await page.createCDPSession();
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  await page.close();
});
