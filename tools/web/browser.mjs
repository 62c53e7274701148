// Headless Chromium driven over the DevTools protocol, with the page served by
// tools/web/serve.py: shared by the browser test (tests/web_e2e) and the page
// load benchmark (bench/web_page_load.mjs). Node 20 needs --experimental-websocket.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

// How long a wait on the page may take before it is a failure: far above the
// normal time (a hall in about 1 s), since a loaded machine is many times slower.
export const PATIENCE_MS = 180000;

// The first line a child prints that matches `re`, within `ms`.
export function lineOf(stream, re, ms, what) {
  return new Promise((resolve, reject) => {
    const rl = createInterface({ input: stream });
    const timer = setTimeout(() => reject(new Error(`no ${what} within ${ms} ms`)), ms);
    rl.on('line', (line) => {
      const m = line.match(re);
      if (m) {
        clearTimeout(timer);
        resolve(m);
      }
    });
  });
}

export class Cdp {
  constructor(url) {
    this.ws = new WebSocket(url);
    this.next = 1;
    this.waiting = new Map();
    this.logs = [];
    this.listeners = [];  // each gets every event the browser sends: { method, params }
    this.ws.onmessage = (e) => {
      const msg = JSON.parse(e.data);
      if (msg.method) for (const l of this.listeners) l(msg);
      if (msg.method === 'Runtime.consoleAPICalled')
        this.logs.push(msg.params.args.map((a) => a.value).join(' '));
      const w = msg.id && this.waiting.get(msg.id);
      if (!w) return;
      this.waiting.delete(msg.id);
      if (msg.error) w.reject(new Error(msg.error.message));
      else w.resolve(msg.result);
    };
  }
  open() {
    return new Promise((resolve, reject) => {
      this.ws.onopen = resolve;
      this.ws.onerror = () => reject(new Error('cannot reach the browser'));
    });
  }
  send(method, params = {}) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => {
      // A browser that stops answering is a failure that says what it was asked, not a hang.
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`no answer from the browser to ${method} within ${PATIENCE_MS / 1000} s` +
                         (params.expression ? ` (${params.expression.slice(0, 120)})` : '')));
      }, PATIENCE_MS);
      timer.unref();
      this.waiting.set(id, {
        resolve: (v) => { clearTimeout(timer); resolve(v); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
    });
  }
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
    return r.result.value;
  }
}

// Serves `buildDir` and opens a fresh headless Chromium on about:blank.
// Returns { pageUrl, cdp, newTab, close, stopServer, restartServer, requests }.
export async function openBrowser(buildDir, { width = 540, height = 960 } = {}) {
  const children = [];
  const profile = mkdtempSync(join(tmpdir(), 'stackgame-chromium-'));
  // Stops the browser and the server, then removes the browser's profile.
  const close = async () => {
    await Promise.all(children.map((c) => c.exitCode !== null || c.signalCode !== null ? null
      : new Promise((resolve) => { c.once('exit', resolve); c.kill('SIGKILL'); })));
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
    } catch {
      // A stray child may still write there; the system's temporary folder is cleaned anyway.
    }
  };
  process.on('exit', () => {
    for (const c of children) if (c.exitCode === null) c.kill('SIGKILL');
  });
  // The server's request log: one "GET /path status" line per request.
  const requestLog = join(profile, 'requests.log');
  let server = null;
  const startServer = async (port = 0) => {
    server = spawn('python3', [join(here, 'serve.py'), buildDir, '--port', String(port), '--log', requestLog],
                   { stdio: ['ignore', 'pipe', 'inherit'] });
    children.push(server);
    return (await lineOf(server.stdout, /^http:\/\/\S+$/, PATIENCE_MS, 'server address'))[0];
  };
  const pageUrl = await startServer();
  // The server goes away (as when the player is offline) and comes back on the same address.
  const stopServer = () => new Promise((resolve) => {
    if (server.exitCode !== null || server.signalCode !== null) return resolve();
    server.once('exit', resolve);
    server.kill('SIGKILL');
  });
  const restartServer = async () => {
    await stopServer();
    await startServer(new URL(pageUrl).port);
  };
  const requests = () => (existsSync(requestLog) ? readFileSync(requestLog, 'utf8').split('\n').filter(Boolean) : []);
  const chromium = spawn(
    process.env.STACKGAME_CHROMIUM || 'chromium',
    [
      '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      '--autoplay-policy=no-user-gesture-required', '--no-first-run', 'about:blank',
    ],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  children.push(chromium);
  const [, port] = await lineOf(chromium.stderr, /DevTools listening on ws:\/\/127\.0\.0\.1:(\d+)\//, PATIENCE_MS,
                                'DevTools address from chromium');
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const attach = async (target) => {
    const c = new Cdp(target.webSocketDebuggerUrl);
    await c.open();
    await c.send('Page.enable');
    await c.send('Runtime.enable');
    return c;
  };
  const cdp = await attach(targets.find((t) => t.type === 'page'));
  // Another tab of the same browser (same profile, same storage), on about:blank.
  const newTab = async () => attach(await (await fetch(`http://127.0.0.1:${port}/json/new?about:blank`,
                                                         { method: 'PUT' })).json());
  return { pageUrl, cdp, newTab, close, stopServer, restartServer, requests };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Evaluation errors that only mean the page is between two documents.
const navigating = /context was destroyed|Cannot find context|Inspected target navigated|uniqueContextId not found/i;

// Polls `expression` in the page (by the wall clock, every 50 ms) until `done(value)` holds and
// returns the value. Gives up after `ms` with an error saying what it waited for and the last
// value seen; `failed(value)` ends the wait at once with the same kind of error.
export async function waitFor(cdp, what, expression, done, { ms = PATIENCE_MS, failed = () => false } = {}) {
  const start = Date.now();
  let last;
  for (;;) {
    try {
      last = await cdp.eval(expression);
      if (done(last)) return last;
      if (failed(last)) throw new PageFailed(`${what}: the page failed (${JSON.stringify(last)})`);
    } catch (e) {
      if (e instanceof PageFailed || !navigating.test(e.message)) throw e;
      last = `(between documents: ${e.message})`;
    }
    if (Date.now() - start > ms) {
      throw new Error(`waited ${(ms / 1000).toFixed(0)} s for ${what}; last seen ${JSON.stringify(last)}; ` +
                      `the page's log: ${cdp.logs.slice(-20).join(' | ')}`);
    }
    await sleep(50);
  }
}

class PageFailed extends Error {}

// Waits for the page's first hall frame (stackgame.phase "hall") and the rest of its assets behind it
// (stackgame.rest "in": the match can start); throws when it fails or takes over `ms`.
export async function waitForHall(cdp, ms, what) {
  await waitFor(cdp, `the first hall frame ${what} (stackgame.phase "hall", stackgame.rest "in")`,
                'window.stackgame ? stackgame.phase + " " + stackgame.detail + " rest " + stackgame.rest : "none"',
                (p) => p.startsWith('hall') && p.endsWith('rest in'), { ms, failed: (p) => p.startsWith('failed') });
}
