// The page in headless Chromium as README shows it: the main menu with the
// bar on the third topic, at 1280 x 900. Needs the site of `make web` and
// the browser tests' packages (tests/hosts/web, npm ci).
// Usage: RUNA_SITE=build-web/site node scripts/web-screenshot.mjs docs/web-menu.png
import { launch, openPage, reachMenu, sleep } from '../tests/hosts/web/harness.mjs';

const target = process.argv[2];
if (!target) {
  console.error('usage: node scripts/web-screenshot.mjs <file.png>');
  process.exit(2);
}
const browser = await launch();
try {
  const page = await openPage(browser, { viewport: { width: 1280, height: 900 } });
  await reachMenu(page);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await sleep(300);
  await page.screenshot({ path: target });
} finally {
  await browser.close();
}
