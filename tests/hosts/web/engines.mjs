// The other browser engines the page must work in, driven as the tests
// drive Chromium: Firefox ESR through puppeteer-core over WebDriver BiDi,
// and WebKit (the engine of every iPhone browser) as WebKitGTK's
// MiniBrowser under WebKitWebDriver, on a virtual X display of its own.
// Each gives a page with the few calls the journey needs: goto, evaluate,
// waitForFunction, $eval, $$eval and keyboard.press.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { PATIENCE } from './harness.mjs';

const FIREFOX = process.env.RUNA_FIREFOX || '/usr/bin/firefox-esr';
const WEBKIT_DRIVER = process.env.RUNA_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.RUNA_MINIBROWSER || findMiniBrowser();

function findMiniBrowser() {
  for (const dir of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']) {
    for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
      const file = path.join(dir, api, 'MiniBrowser');
      if (fs.existsSync(file)) return file;
    }
  }
  return undefined;
}

export async function launchFirefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'runa-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX,
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      // No network but the page's own, and no first-run pages.
      'network.captive-portal-service.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'app.update.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
    },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// ---- WebKit: a WebDriver client of the few commands used --------------------

const freePort = () =>
  new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

// The WebDriver names of the keys the journey presses.
const KEYS = {
  Space: ' ',
  Enter: '\uE007',
  Escape: '\uE00C',
  PageDown: '\uE00F',
  PageUp: '\uE00E',
  End: '\uE010',
  Home: '\uE011',
  ArrowUp: '\uE013',
  ArrowDown: '\uE015',
  F1: '\uE031',
  F9: '\uE039',
  F10: '\uE03A',
};

class WebDriverPage {
  constructor(base, session) {
    this.base = base;
    this.session = session;
    this.keyboard = { press: (key) => this.press(key) };
  }

  async command(method, what, body) {
    const response = await fetch(`${this.base}/session/${this.session}${what}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${what}: ${answer.value?.message || response.status}`);
    return answer.value;
  }

  goto(url) {
    return this.command('POST', '/url', { url });
  }

  // fn runs in the page with args; what it returns (or resolves to) comes back.
  evaluate(fn, ...args) {
    return this.command('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1))).then(done, (e) => done({ __failed: String(e) }));`,
      args,
    }).then((value) => {
      if (value && value.__failed) throw new Error(value.__failed);
      return value;
    });
  }

  async waitForFunction(fn, options = {}, ...args) {
    const timeout = options.timeout ?? PATIENCE;
    const started = Date.now();
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() - started > timeout) {
        const e = new Error(`Waiting failed: ${timeout}ms exceeded`);
        e.name = 'TimeoutError';
        throw e;
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(new Function('selector', 'fn', '...args', 'return eval(fn)(document.querySelector(selector), ...args);'), selector, String(fn), ...args);
  }

  $$eval(selector, fn, ...args) {
    return this.evaluate(new Function('selector', 'fn', '...args', 'return eval(fn)([...document.querySelectorAll(selector)], ...args);'), selector, String(fn), ...args);
  }

  press(key) {
    const value = KEYS[key] ?? key;
    return this.command('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
    });
  }
}

// MiniBrowser under WebKitWebDriver on a display of its own; close() ends both.
export async function launchWebKit() {
  if (!MINIBROWSER) throw new Error('WebKitGTK\'s MiniBrowser is missing (Debian package webkit2gtk-driver)');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'runa-webkit-'));
  const children = [];
  const display = await new Promise((resolve, reject) => {
    const pipe = fs.openSync(path.join(work, 'display'), 'w');
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', pipe],
    });
    children.push(xvfb);
    xvfb.once('exit', () => reject(new Error('Xvfb stopped')));
    const look = () => {
      const text = fs.readFileSync(path.join(work, 'display'), 'utf8').trim();
      if (text) resolve(`:${text}`);
      else setTimeout(look, 50);
    };
    look();
  });
  const port = await freePort();
  const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`], {
    stdio: 'ignore',
    env: { ...process.env, DISPLAY: display, WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
  });
  children.push(driver);
  const base = `http://127.0.0.1:${port}`;
  const starting = Date.now();
  for (;;) {
    try {
      if ((await fetch(`${base}/status`)).ok) break;
    } catch (e) {
      if (Date.now() - starting > PATIENCE) throw new Error('WebKitWebDriver did not start');
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const opened = await fetch(`${base}/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } },
      },
    }),
  });
  const answer = await opened.json();
  if (!opened.ok) throw new Error(`WebKitWebDriver: ${answer.value?.message}`);
  const page = new WebDriverPage(base, answer.value.sessionId);
  page.errors = [];
  await page.command('POST', '/timeouts', { script: PATIENCE });
  return {
    page,
    close: async () => {
      await fetch(`${base}/session/${page.session}`, { method: 'DELETE' }).catch(() => {});
      for (const child of children.reverse()) child.kill();
      fs.rmSync(work, { recursive: true, force: true });
    },
  };
}
