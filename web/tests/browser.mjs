// The page served on 127.0.0.1, and Debian's Chromium, headless, with a
// fresh profile: what the browser tests and the benchmark share.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {chromium} from 'playwright-core';

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png'};

// Serves the files of root on a free port of 127.0.0.1.
export async function servePage(root) {
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (name.endsWith('/')) {
      name += 'index.html';
    }
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    // As python3 -m http.server does, with the file's time: the browser may
    // keep a compiled module for the next load.
    response.writeHead(200, {'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
      'last-modified': fs.statSync(file).mtime.toUTCString()});
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, origin: `http://127.0.0.1:${server.address().port}`};
}

// A browser context over a profile of its own (the --user-data-dir).
export function launchChromium(profile) {
  return chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: {width: 1280, height: 900},
    acceptDownloads: true,
    // The page's own policy forbids the evaluation that the scripts' waits use.
    bypassCSP: true,
  });
}
