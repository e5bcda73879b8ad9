// Serves a folder on 127.0.0.1 as any static web server would: the site
// of `make web`, for `make web-run` and the browser tests. Like nginx and
// Apache it tells each file's version (Last-Modified, ETag) and answers a
// browser that has it already with 304; every answer with a body is noted
// in the server's `sent` (path, bytes).
// Usage: node serve.mjs <folder> [port]   (port 0: any free one)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.dat': 'application/octet-stream',
};

export function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const sent = [];
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch (e) {
      name = undefined;
    }
    // A NUL in a path makes node's fs throw, which would stop the server.
    if (name === undefined || name.includes('\0')) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.stat(file, (failed, stat) => {
      if (failed || !stat.isFile()) {
        response.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
        return;
      }
      const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
      const headers = {
        'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
        'cache-control': 'no-cache',
        'last-modified': stat.mtime.toUTCString(),
        etag: tag,
      };
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, headers).end();
        return;
      }
      fs.readFile(file, (error, data) => {
        if (error) {
          response.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
          return;
        }
        response.writeHead(200, headers);
        if (request.method !== 'HEAD') sent.push([name, data.length]);
        response.end(request.method === 'HEAD' ? undefined : data);
      });
    });
  });
  server.sent = sent;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.mjs <folder> [port]');
    process.exit(2);
  }
  const server = await serve(folder, port === undefined ? 8080 : Number(port));
  console.log(`RUNA is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops it)`);
}
