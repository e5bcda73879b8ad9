// The page's server answers any request a browser can send without
// stopping, and gives nothing from outside its folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from '../../../hosts/web/serve.mjs';

let outside;
let server;
let base;
before(async () => {
  outside = fs.mkdtempSync(path.join(os.tmpdir(), 'runa-serve-'));
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'not for the web');
  fs.mkdirSync(path.join(outside, 'site'));
  fs.writeFileSync(path.join(outside, 'site', 'index.html'), '<p>RUNA</p>');
  server = await serve(path.join(outside, 'site'));
  base = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  server?.close();
  fs.rmSync(outside, { recursive: true, force: true });
});

test('requests that are not a file of the site are refused, and the server goes on', async () => {
  const refused = [
    ['/%00', 400],
    ['/index.html%00.js', 400],
    ['/%E0%A4%A', 400],
    ['/..%2fsecret.txt', 404],
    ['/%2e%2e/secret.txt', 404],
    ['/..%5csecret.txt', 404],
  ];
  for (const [address, status] of refused) {
    const answer = await fetch(base + address);
    assert.equal(answer.status, status, address);
    assert.doesNotMatch(await answer.text(), /not for the web/, address);
  }
  const page = await fetch(`${base}/`);
  assert.equal(page.status, 200);
  assert.equal(await page.text(), '<p>RUNA</p>');
});
