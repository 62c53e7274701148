// Headless Chromium driven over the DevTools protocol, with the page served by
// tools/web/serve.py: shared by the browser test (tests/web_e2e) and the page
// load benchmark (bench/web_page_load.mjs). Node 20 needs --experimental-websocket.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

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
    this.ws.onmessage = (e) => {
      const msg = JSON.parse(e.data);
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
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
    return r.result.value;
  }
}

// Serves `buildDir` and opens a fresh headless Chromium on about:blank.
// Returns { pageUrl, cdp, close }.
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
  const server = spawn('python3', [join(here, 'serve.py'), buildDir, '--port', '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  children.push(server);
  const [pageUrl] = await lineOf(server.stdout, /^http:\/\/\S+$/, 10000, 'server address');
  const chromium = spawn(
    process.env.STACKGAME_CHROMIUM || 'chromium',
    [
      '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      '--autoplay-policy=no-user-gesture-required', '--no-first-run', 'about:blank',
    ],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  children.push(chromium);
  const [, port] = await lineOf(chromium.stderr, /DevTools listening on ws:\/\/127\.0\.0\.1:(\d+)\//, 30000,
                                'DevTools address from chromium');
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const cdp = new Cdp(targets.find((t) => t.type === 'page').webSocketDebuggerUrl);
  await cdp.open();
  await cdp.send('Page.enable');
  await cdp.send('Runtime.enable');
  return { pageUrl, cdp, close };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits for the page's first hall frame (stackgame.phase "hall"); throws when it fails or takes over `ms`.
export async function waitForHall(cdp, ms, what) {
  for (let t = 0; t < ms; t += 50) {
    const p = await cdp.eval('window.stackgame ? stackgame.phase + " " + stackgame.detail : "none"');
    if (p.startsWith('hall')) return;
    if (p.startsWith('failed')) throw new Error(`the page failed to start: ${p}`);
    await sleep(50);
  }
  throw new Error(`no hall within ${ms / 1000} s ${what}; the page's log: ${cdp.logs.slice(-20).join(' | ')}`);
}
