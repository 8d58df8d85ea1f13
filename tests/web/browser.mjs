// A headless browser driven over its DevTools pipe (no network port is opened), for the browser
// test and the web benchmark: start it, open a page as a phone, touch it, read its console.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The browser from $PINFOLD_CHROMIUM, else the first chromium found on PATH.
export function findChromium() {
  if (process.env.PINFOLD_CHROMIUM) return process.env.PINFOLD_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (./scripts/bootstrap --web installs it, or set PINFOLD_CHROMIUM)');
}

export class Browser {
  static async launch() {
    const b = new Browser();
    b.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pinfold-browser-'));
    const args = [
      '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-extensions', '--mute-audio', `--user-data-dir=${b.profile}`, '--remote-debugging-pipe',
      'about:blank',
    ];
    // The browser refuses to start as root with its sandbox on; users are not root.
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    b.proc = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    b.stderr = '';
    b.proc.stderr.on('data', (d) => { b.stderr = (b.stderr + d).slice(-4000); });
    b.out = b.proc.stdio[3];
    b.nextId = 1;
    b.pending = new Map();
    b.listeners = [];
    let buf = Buffer.alloc(0);
    b.proc.stdio[4].on('data', (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      for (let end = buf.indexOf(0); end >= 0; end = buf.indexOf(0)) {
        const msg = JSON.parse(buf.subarray(0, end).toString('utf8'));
        buf = buf.subarray(end + 1);
        b.dispatch(msg);
      }
    });
    b.exited = new Promise((resolve) => b.proc.on('exit', resolve));
    await b.send('Browser.getVersion');
    return b;
  }

  dispatch(msg) {
    if (msg.id !== undefined) {
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message}`));
      else p.resolve(msg.result);
      return;
    }
    for (const l of this.listeners) l(msg);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.out.write(JSON.stringify(msg) + '\0');
    });
  }

  // A new tab as a phone's screen: width x height CSS pixels, touch only.
  async newPhonePage(width, height) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: true });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch {
      // already gone
    }
    if (this.proc.exitCode === null) this.proc.kill('SIGKILL');
    await Promise.race([this.exited, new Promise((r) => setTimeout(r, 3000))]);
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    } catch {
      // a browser helper still writing; the folder is in the temporary directory
    }
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    this.errors = [];
    browser.listeners.push((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === 'Runtime.consoleAPICalled') {
        const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
        this.console.push(text);
      } else if (msg.method === 'Runtime.exceptionThrown') {
        const d = msg.params.exceptionDetails;
        this.errors.push((d.exception && d.exception.description) || d.text);
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`in the page: ${r.exceptionDetails.text} (${expression.slice(0, 80)})`);
    return r.result.value;
  }

  // The game's answer to Module.pinfoldQuery(what), parsed; null before the game runs.
  async query(what) {
    const text = await this.eval(`(window.Module && Module.pinfoldQuery) ? Module.pinfoldQuery(${JSON.stringify(what)}) : "null"`);
    return JSON.parse(text);
  }

  // Both return once the new document has loaded: the browser answers before the old one is gone,
  // and an evaluation sent meanwhile fails ("Inspected target navigated or closed"), which on a
  // loaded machine happened often enough to fail the test.
  async navigate(url) {
    const loaded = this.nextLoad();
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    const loaded = this.nextLoad();
    await this.send('Page.reload', { ignoreCache: false });
    await loaded;
  }

  // The next load event of this page, or the end of timeoutMs (the checks that follow then say
  // what is missing).
  nextLoad(timeoutMs = 20000) {
    return new Promise((resolve) => {
      const listeners = this.browser.listeners;
      const done = () => {
        clearTimeout(timer);
        const i = listeners.indexOf(onEvent);
        if (i >= 0) listeners.splice(i, 1);
        resolve();
      };
      const onEvent = (msg) => {
        if (msg.sessionId === this.sessionId && msg.method === 'Page.loadEventFired') done();
      };
      const timer = setTimeout(done, timeoutMs);
      listeners.push(onEvent);
    });
  }

  // Polls check() until it returns something truthy; fails with what() after timeoutMs.
  async waitFor(check, what, timeoutMs = 20000) {
    const end = Date.now() + timeoutMs;
    let last;
    for (;;) {
      last = await check();
      if (last) return last;
      if (Date.now() > end) {
        const tail = this.console.slice(-15).join('\n  ');
        throw new Error(`timed out after ${timeoutMs} ms waiting for ${typeof what === 'function' ? what() : what}\n` +
                        `page errors: ${this.errors.join(' | ') || 'none'}\nlast console lines:\n  ${tail}`);
      }
      await sleep(50);
    }
  }

  async touch(type, x, y) {
    const touchPoints = type === 'touchEnd' ? [] : [{ x, y, id: 0, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  async tap(x, y) {
    await this.touch('touchStart', x, y);
    await sleep(60);
    await this.touch('touchEnd', x, y);
  }

  // A finger from one point to another in steps, as a swipe.
  async swipe(from, to, steps = 6, stepMs = 25) {
    await this.touch('touchStart', from[0], from[1]);
    for (let i = 1; i <= steps; ++i) {
      await sleep(stepMs);
      const t = i / steps;
      await this.touch('touchMove', from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t);
    }
    await sleep(stepMs);
    await this.touch('touchEnd', to[0], to[1]);
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }
}

// Replaces the game's stored record for the page's origin before the game loads: ints and strings
// as the preference store writes them. The page is left on a blank page of that origin.
export async function seedRecord(page, origin, record) {
  await page.navigate(new URL('seed-record', origin).href);
  await page.waitFor(async () => (await page.eval('location.pathname')) === '/seed-record', 'a page of the origin');
  const text = JSON.stringify(record);
  await page.eval(`localStorage.setItem("pinfold:file:/pinfold/prefs.json", btoa(${JSON.stringify(text)}))`);
}

export function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}
