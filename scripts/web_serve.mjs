// Serves the browser build's folder: node scripts/web_serve.mjs DIR [--port P] [--host H]
// Listens on 127.0.0.1 unless a host is given; serves only files inside DIR (no listings, no
// dot-files, nothing outside it through "..", links or encoded slashes); compresses what the
// browser accepts gzip for. Prints "serving DIR at http://HOST:PORT/" once it listens.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

export function parseArgs(argv) {
  const opt = { dir: null, port: 8080, host: '127.0.0.1' };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--port') {
      const v = value();
      const p = Number(v);
      if (!/^\d+$/.test(v) || p < 0 || p > 65535) throw new Error(`--port: '${v}' is not a port number (0 to 65535)`);
      opt.port = p;
    } else if (a === '--host') {
      opt.host = value();
      if (!opt.host) throw new Error('--host: empty host');
    } else if (a.startsWith('-')) {
      throw new Error(`unknown option '${a}' (known: --port P, --host H)`);
    } else if (!opt.dir) {
      opt.dir = a;
    } else {
      throw new Error(`one folder only ('${opt.dir}', then '${a}')`);
    }
  }
  if (!opt.dir) throw new Error('which folder to serve?');
  return opt;
}

// The file a request path names inside root, or null when it names nothing servable there.
export function resolveInside(root, urlPath) {
  let p;
  try {
    p = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (p.includes('\0') || p.includes('\\')) return null;
  if (p.endsWith('/')) p += 'index.html';
  const parts = p.split('/').filter((s) => s.length > 0);
  if (parts.some((s) => s === '..' || s.startsWith('.'))) return null;
  const file = path.resolve(root, ...parts);
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  let real;
  try {
    real = fs.realpathSync(file);
  } catch {
    return null;
  }
  if (!real.startsWith(root + path.sep)) return null;
  try {
    if (!fs.statSync(real).isFile()) return null;
  } catch {
    return null;
  }
  return real;
}

export function serve(opt, onListening) {
  const root = fs.realpathSync(path.resolve(opt.dir));
  const server = http.createServer((req, res) => {
    // Isolated from other origins: the page's clock then reads to a few microseconds, which the
    // frame figures need (the game itself still runs on one thread).
    const head = {
      'X-Content-Type-Options': 'nosniff',
      'Cache-Control': 'no-cache',
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { ...head, Allow: 'GET, HEAD' });
      res.end();
      return;
    }
    const file = resolveInside(root, req.url || '/');
    if (!file) {
      res.writeHead(404, { ...head, 'Content-Type': 'text/plain' });
      res.end('not found\n');
      return;
    }
    head['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    if (gzip) {
      head['Content-Encoding'] = 'gzip';
      head['Vary'] = 'Accept-Encoding';
    }
    res.writeHead(200, head);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const body = fs.createReadStream(file);
    body.on('error', () => res.destroy());
    if (gzip) body.pipe(zlib.createGzip({ level: 6 })).pipe(res);
    else body.pipe(res);
  });
  server.listen(opt.port, opt.host, () => {
    const a = server.address();
    const host = a.family === 'IPv6' ? `[${a.address}]` : a.address;
    if (onListening) onListening(`http://${host}:${a.port}/`, server);
  });
  return server;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  let opt;
  try {
    opt = parseArgs(process.argv.slice(2));
  } catch (e) {
    console.error(`web_serve: ${e.message}`);
    process.exit(2);
  }
  const server = serve(opt, (url) => console.log(`serving ${opt.dir} at ${url}`));
  server.on('error', (e) => {
    console.error(`web_serve: cannot listen on ${opt.host}:${opt.port}: ${e.message}`);
    process.exit(1);
  });
}
