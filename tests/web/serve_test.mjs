// The page server: it listens on the loopback address unless told otherwise, and serves nothing
// outside its folder however the path is spelled.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';

import { parseArgs, resolveInside, serve } from '../../scripts/web_serve.mjs';

function fixture() {
  const top = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'pinfold-serve-')));
  const root = path.join(top, 'site');
  fs.mkdirSync(path.join(root, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(root, 'index.html'), 'page');
  fs.writeFileSync(path.join(root, 'sub', 'a.js'), 'js');
  fs.writeFileSync(path.join(root, '.hidden'), 'dot');
  fs.writeFileSync(path.join(top, 'secret.txt'), 'secret');
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(root, 'link.txt'));
  return { top, root };
}

test('command line: loopback and 8080 unless told, bad values refused', () => {
  assert.deepEqual(parseArgs(['dir']), { dir: 'dir', port: 8080, host: '127.0.0.1' });
  assert.deepEqual(parseArgs(['dir', '--port', '9000', '--host', '0.0.0.0']), { dir: 'dir', port: 9000, host: '0.0.0.0' });
  for (const bad of [['dir', '--port', 'x'], ['dir', '--port', '70000'], ['dir', '--port'], ['dir', '--what'], [], ['a', 'b']])
    assert.throws(() => parseArgs(bad), undefined, bad.join(' '));
});

test('paths resolve inside the folder only', () => {
  const { top, root } = fixture();
  const cases = [
    ['/', path.join(root, 'index.html')],
    ['/index.html?x=1#y', path.join(root, 'index.html')],
    ['/sub/a.js', path.join(root, 'sub', 'a.js')],
    ['/sub/', null],                       // no index there, no listing
    ['/sub', null],                        // a folder is not a file
    ['/../secret.txt', null],
    ['/sub/../../secret.txt', null],
    ['/%2e%2e/secret.txt', null],
    ['/..%2fsecret.txt', null],
    ['/%2e%2e%5csecret.txt', null],
    ['/link.txt', null],                   // a link out of the folder
    ['/.hidden', null],
    ['/%00index.html', null],
    ['/%zz', null],
    ['/missing.js', null],
  ];
  for (const [url, want] of cases) assert.equal(resolveInside(root, url), want, url);
  fs.rmSync(top, { recursive: true, force: true });
});

test('served over HTTP: files, types, gzip, refusals', async () => {
  const { top, root } = fixture();
  const server = await new Promise((resolve) => {
    const s = serve({ dir: root, port: 0, host: '127.0.0.1' }, (url) => resolve({ s, url }));
  });
  assert.equal(server.s.address().address, '127.0.0.1');
  const get = (p, opts = {}) => new Promise((resolve, reject) => {
    const req = http.request(new URL(server.url), { path: p, ...opts }, (res) => {
      const chunks = [];
      res.on('data', (d) => chunks.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
  const page = await get('/');
  assert.equal(page.status, 200);
  assert.equal(page.body.toString(), 'page');
  assert.match(page.headers['content-type'], /text\/html/);
  const zipped = await get('/sub/a.js', { headers: { 'Accept-Encoding': 'gzip' } });
  assert.equal(zipped.headers['content-encoding'], 'gzip');
  const zlib = await import('node:zlib');
  assert.equal(zlib.gunzipSync(zipped.body).toString(), 'js');
  assert.equal((await get('/../secret.txt')).status, 404);
  assert.equal((await get('/link.txt')).status, 404);
  assert.equal((await get('/', { method: 'POST' })).status, 405);
  server.s.close();
  fs.rmSync(top, { recursive: true, force: true });
});
