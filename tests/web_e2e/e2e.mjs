// The browser build in a real browser, as a player meets it: headless
// Chromium loads the page from a local server, the hall comes up, a match is
// played through the page's automation function (the player drops wide and
// loses), the result's continue button goes back to the hall, and after a
// reload of the page the record (gold, matches played) is still there. The
// browser's back gesture pauses a match and leaves the page where it is.
// Screenshots of the hall and of a match go to the output folder.
//
// node --experimental-websocket e2e.mjs WEB_BUILD_DIR OUT_DIR
// Prints "ok   ..." / "FAIL ..." per check and "N passed, N failed" last.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, symlinkSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [buildDir, outDir] = process.argv.slice(2);
if (!buildDir || !outDir) {
  console.error('usage: e2e.mjs WEB_BUILD_DIR OUT_DIR');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const { openBrowser, waitFor, waitForHall, PATIENCE_MS } = await import(join(here, '..', '..', 'tools', 'web', 'browser.mjs'));
let passed = 0;
let failed = 0;

function check(name, cond, detail) {
  if (cond) passed++;
  else failed++;
  console.log((cond ? 'ok   ' : 'FAIL ') + name + (!cond && detail !== undefined ? ` (${JSON.stringify(detail)})` : ''));
}

// What the test is doing, for the message when the whole run takes too long.
let at = 'opening the browser';
const section = (name) => { at = name; };

let browser = null;
async function finish(message) {
  if (message) {
    console.log('FAIL ' + message);
    failed++;
  }
  if (browser) await browser.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

// The page is served from a folder of links to the build, so that the test can make a new build
// of it (a changed page, its worker written again) without touching the real one.
const served = mkdtempSync(join(tmpdir(), 'stackgame-served-'));
const pageFiles = ['stackgame.html', 'stackgame.js', 'stackgame.wasm', 'stackgame.data', 'stackgame-rest.js',
                   'stackgame-rest.data', 'sw.js',
                   'manifest.webmanifest', 'icons', 'http_check.html', 'http_check.js', 'http_check.wasm', 'generated'];
for (const f of pageFiles) if (existsSync(join(buildDir, f))) symlinkSync(resolve(buildDir, f), join(served, f));
process.on('exit', () => rmSync(served, { recursive: true, force: true }));

async function main() {
  browser = await openBrowser(served);
  const { pageUrl, cdp } = browser;

  const ask = async (cmd) => {
    const line = await cdp.eval(`stackgame.command(${JSON.stringify(JSON.stringify(cmd))})`);
    const a = JSON.parse(line);
    if (!a.ok) throw new Error(`${JSON.stringify(cmd)} answered ${line}`);
    return a;
  };
  const screenshot = async (file) => {
    const shot = await cdp.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(outDir, file), Buffer.from(shot.data, 'base64'));
  };
  const player = (s) => s.competitors.find((c) => c.isPlayer);

  // The engine's HTTP through the browser's fetch (web/http_check.cpp), against this server.
  section('checking the HTTP page');
  // The page says when every request has finished; a slow machine only makes that later.
  // The browser's own account of each transfer, to see that an aborted one really stops.
  const transfers = new Map();
  const watch = ({ method, params }) => {
    if (method === 'Network.requestWillBeSent') transfers.set(params.requestId, { url: params.request.url });
    const t = transfers.get(params && params.requestId);
    if (t && method === 'Network.loadingFinished') t.end = 'finished';
    if (t && method === 'Network.loadingFailed') t.end = params.canceled ? 'canceled' : `failed: ${params.errorText}`;
  };
  cdp.listeners.push(watch);
  await cdp.send('Network.enable');
  await cdp.send('Page.navigate', { url: pageUrl.replace(/stackgame\.html$/, 'http_check.html') });
  let http = null;
  try {
    http = await waitFor(cdp, 'the HTTP check page to finish every request (window.httpCheck.phase "done")',
                         'window.httpCheck ? JSON.parse(JSON.stringify(window.httpCheck)) : null',
                         (h) => h && h.phase === 'done', { failed: (h) => h && h.phase === 'failed' });
  } catch (e) {
    console.log('FAIL ' + e.message);
    failed++;
  }
  const line = (name) => ((http && http.lines) || []).find((l) => l.startsWith(name + ' ')) || '';
  check('http: every request finishes', http && http.done && http.lines.every((l) => l.includes(' done=1')), http);
  check('http: a page comes back whole, with its headers', /ok=1 .*code=200 bytes=[1-9]\d* .*type=text\/html/.test(line('page')),
        line('page'));
  check('http: a missing file is an HTTP error, not a network one', /ok=0 net=0 http=1 code=404/.test(line('missing')),
        line('missing'));
  check('http: a picture decodes into a texture', /ok=1 .*texture=128x128/.test(line('texture')), line('texture'));
  check('http: a reply that is no picture is said so', /ok=0 net=0 http=0 code=200 .*error=cannot use the reply as a picture/
        .test(line('notapicture')), line('notapicture'));
  check('http: only http and https are fetched', /ok=0 net=1 .*error=only http/.test(line('scheme')), line('scheme'));
  check('http: a header with a line break is refused', /ok=0 net=1 .*error=header "X-Test"/.test(line('smuggled')),
        line('smuggled'));
  check('http: a refused connection is a network error', /ok=0 net=1 http=0 code=0/.test(line('refused')), line('refused'));
  check('http: an aborted request ends as aborted', /ok=0 net=1 .*error=aborted/.test(line('aborted')), line('aborted'));
  // Left running, the transfer's callbacks would write into the request's freed memory.
  const wasm = () => [...transfers.values()].filter((t) => t.url.endsWith('/stackgame.wasm'));
  for (const start = Date.now(); wasm().some((t) => !t.end) && Date.now() - start < PATIENCE_MS;)
    await new Promise((r) => setTimeout(r, 50));
  check('http: the browser stops the aborted transfer', wasm().length === 1 && wasm()[0].end === 'canceled',
        [...transfers.values()]);
  cdp.listeners.splice(cdp.listeners.indexOf(watch), 1);
  await cdp.send('Network.disable');

  // The server tags each file with its content hash: asked again with the tag, it sends no body.
  section("checking the server's ETag");
  const seen = browser.requests().length;
  const statuses = await cdp.eval(`(async () => {
    const out = [];
    for (let i = 0; i < 2; i++) {
      const r = await fetch('stackgame.wasm?etag-check', { cache: 'no-cache' });
      out.push([r.status, r.headers.get('ETag'), (await r.arrayBuffer()).byteLength]);
    }
    return out;
  })()`);
  // Its own address, so the aborted request above, which the server may log late, is not counted.
  const wasmAsked = browser.requests().slice(seen).filter((l) => l.startsWith('GET /stackgame.wasm?etag-check '))
    .map((l) => l.split(' ').slice(2).join(' '));
  check('a file comes with an ETag, and the browser gets it whole both times',
        statuses.every(([code, tag, n]) => code === 200 && /^"[0-9a-f]{32}-gzip"$/.test(tag) && n > 1e6), statuses);
  check('asked again, the unchanged file is answered 304 (not sent again)',
        wasmAsked.length === 2 && wasmAsked[0] === '200 -' && wasmAsked[1] === `304 ${statuses[0][1]}`, wasmAsked);

  await startFailures();

  // The first visit comes through a share link: an ad platform's parameters around the page's own.
  section('loading the game from a share link');
  const logsBefore = cdp.logs.length;
  await cdp.send('Page.navigate',
                 { url: `${pageUrl}?utm_source=wechat&automation&seed=3&fbclid=IwAR0x&no-debug-overlay&from=` });
  await waitForHall(cdp, PATIENCE_MS, 'after the first load, from a share link');
  // A fresh record's hall comes up from the first package; the second follows it.
  const firstOrder = await cdp.eval('[stackgame.hallMs, stackgame.restMs]');
  check('a fresh record\'s hall shows before the rest of the assets is in', firstOrder[0] < firstOrder[1], firstOrder);
  const ignoredLines = cdp.logs.slice(logsBefore).filter((l) => l.includes('parameters the page does not use'));
  check('a share link\'s own parameters are ignored with one console line naming them',
        ignoredLines.length === 1 && /utm_source, fbclid, from$/.test(ignoredLines[0]), ignoredLines);
  const gl = await cdp.eval(
    'document.getElementById("canvas").getContext("webgl2") ? "webgl2" : "none"');
  check('the page draws with WebGL 2', gl === 'webgl2', gl);
  await ask({ cmd: 'frames', n: 30 });
  let s = await ask({ cmd: 'state' });
  check('the page starts in the hall', s.status === 'Hall', s.status);
  const gold0 = s.record.Gold;
  const games0 = s.record.NumGames;
  check('a first visit has played no match', games0 === 0, s.record);
  await screenshot('web-hall.png');

  const tap = await ask({ cmd: 'click', name: 'StartBtn' });
  check('the click lands on the start button', (tap.hit || '').endsWith('StartBtn'), tap.hit);
  s = await ask({ cmd: 'state' });
  check('the click starts a match with four seats', s.status === 'Play' && s.competitors.length === 4,
        [s.status, s.competitors.length]);

  section('playing a match through automation');
  // The player drops every brick far off the pile until the match is decided.
  let turns = 0;
  let shot = false;
  for (let i = 0; i < 2000; i++) {
    s = await ask({ cmd: 'state' });
    if (s.status !== 'Play') break;
    const me = player(s);
    if (me && me.status === 'TurnOn') {
      await ask({ cmd: 'seconds', s: 3.2 });
      const joy = await ask({ cmd: 'find', name: 'UIPlay/JoystickArea/JoyStick' });
      if (joy.rect) {
        const [x, y, w, h] = joy.rect;
        const cx = x + w / 2;
        const cy = y + h / 2;
        const before = player(await ask({ cmd: 'state' }));
        await ask({ cmd: 'pointer', phase: 'down', x: cx, y: cy });
        for (let k = 1; k <= 10; k++) {
          await ask({ cmd: 'frames', n: 2 });
          await ask({ cmd: 'pointer', phase: 'move', x: cx + 25 * k, y: cy });
        }
        await ask({ cmd: 'frames', n: 30 });
        if (turns === 0) {
          const moved = player(await ask({ cmd: 'state' }));
          check("dragging the joystick moves the player's competitor right", moved.x - before.x > 0.5,
                [before.x, moved.x]);
        }
        await ask({ cmd: 'pointer', phase: 'up', x: cx + 250, y: cy });
        turns++;
        if (!shot) {
          await ask({ cmd: 'frames', n: 20 });
          await screenshot('web-match.png');
          shot = true;
        }
      }
    }
    await ask({ cmd: 'frames', n: 10 });
  }
  check('the player played turns', turns > 0, turns);
  check('the match is decided and the result is up', s.status === 'OverLoading', s.status);
  // A player knocked out first sees it on the HUD for a moment; then the result window opens.
  for (let i = 0; i < 120; i++) {
    const back = await ask({ cmd: 'find', name: 'Info/BackBtn' });
    if (back.found && back.active && String(back.path).includes('UIOver')) break;
    await ask({ cmd: 'frames', n: 10 });
  }
  await ask({ cmd: 'seconds', s: 0.6 });
  const texts = (await ask({ cmd: 'texts' })).texts;
  check('the result offers to continue', texts.includes('继续'), texts);

  const back = await ask({ cmd: 'click', name: 'BackBtn' });
  check('the tap lands on continue', (back.hit || '').includes('BackBtn'), back.hit);
  s = await ask({ cmd: 'state' });
  check('continue goes back to the hall', s.status === 'Hall', s.status);
  const gold1 = s.record.Gold;
  check('the match is counted', s.record.NumGames === games0 + 1, s.record);
  check('the result paid gold', gold1 > gold0, [gold0, gold1]);
  await ask({ cmd: 'frames', n: 5 });

  section('reloading the page');
  // The store reaches the browser's storage on its own; the reload waits until that write is done.
  await waitFor(cdp, "the store's write to the browser's storage (Module.stackgameStore.busy false)",
                'JSON.stringify(Module.stackgameStore || null)', (t) => {
                  const st = JSON.parse(t);
                  return st && !st.busy && st.written + st.failed > 0;
                });
  await cdp.eval('stackgame.phase = "reloading", true');
  await cdp.send('Page.reload', { ignoreCache: true });
  await waitForHall(cdp, PATIENCE_MS, 'after the reload');
  const savedOrder = await cdp.eval('[stackgame.hallMs, stackgame.restMs]');
  check('a saved record (any skin in the hall) starts once the rest is in', savedOrder[1] < savedOrder[0], savedOrder);
  await ask({ cmd: 'frames', n: 30 });
  s = await ask({ cmd: 'state' });
  check('after a reload the page is in the hall again', s.status === 'Hall', s.status);
  check('the reloaded page still has the gold', s.record.Gold === gold1, [gold1, s.record.Gold]);
  check('the reloaded page still counts the match', s.record.NumGames === games0 + 1, s.record);
  const store = await cdp.eval('JSON.stringify(Module.stackgameStore)');
  check('the store was read back from the browser', JSON.parse(store).failed === 0, store);

  section("driving the game with the browser's mouse and touch events");
  // The browser's own input: a mouse click on the start button, then a finger on the joystick.
  // Events reach the game on the page's next frame; time moves by command.
  const centre = (rect) => [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2];
  const nextFrame = () => cdp.eval('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
  const [bx, by] = centre((await ask({ cmd: 'find', name: 'StartBtn' })).rect);
  for (const type of ['mousePressed', 'mouseReleased']) {
    await cdp.send('Input.dispatchMouseEvent', { type, x: bx, y: by, button: 'left', clickCount: 1 });
    await nextFrame();
    await ask({ cmd: 'frames', n: 1 });
  }
  s = await ask({ cmd: 'state' });
  check('a mouse click on the start button starts a match', s.status === 'Play', s.status);
  s = null;
  for (let i = 0; i < 120 && !(s && player(s).status === 'TurnOn'); i++) {
    if (s) await ask({ cmd: 'frames', n: 10 });
    s = await ask({ cmd: 'state' });
  }
  if (player(s).status === 'TurnOn') {
    await ask({ cmd: 'seconds', s: 3.2 });
    const before = player(await ask({ cmd: 'state' }));
    const [jx, jy] = centre((await ask({ cmd: 'find', name: 'UIPlay/JoystickArea/JoyStick' })).rect);
    const touch = async (type, x) => {
      await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y: jy }] });
      await nextFrame();
      await ask({ cmd: 'frames', n: 2 });
    };
    await touch('touchStart', jx);
    for (let k = 1; k <= 10; k++) await touch('touchMove', jx + 15 * k);
    await ask({ cmd: 'frames', n: 30 });
    const moved = player(await ask({ cmd: 'state' }));
    check("a finger dragging the joystick moves the player's competitor right", moved.x - before.x > 0.5,
          [before.x, moved.x]);
    await touch('touchEnd', jx + 150);
    await ask({ cmd: 'seconds', s: 1 });
    s = await ask({ cmd: 'state' });
    check('lifting the finger ends the turn', player(s).status !== 'TurnOn', player(s).status);
  } else {
    check("the player's turn comes in the second match", false, player(s).status);
  }

  // The browser's back gesture is the game's back key, and the page stays.
  const address = await cdp.eval('location.href');
  const stepBack = async () => {
    await cdp.eval('history.back(), true');
    for (let i = 0; i < 20; i++) await nextFrame();
    await ask({ cmd: 'frames', n: 20 });
  };
  await stepBack();
  check('the back gesture in a match opens the pause', (await ask({ cmd: 'texts' })).texts.includes('返回大厅'));
  await stepBack();
  check('a second one closes it again', !(await ask({ cmd: 'texts' })).texts.includes('返回大厅'));
  check('and the page stays', (await cdp.eval('location.href')) === address && (await cdp.eval('stackgame.phase')) === 'hall');
  await twoTabs();
  await offline();
  await withoutStorage();
  await lostContext();
  await finish();
}

// The build named by the worker in a folder (cmake/web_offline.cmake writes it).
const buildOf = (dir) => readFileSync(join(dir, 'sw.js'), 'utf8').match(/const BUILD = '([0-9a-f]+)'/)[1];
const fileNames = ['stackgame.html', 'stackgame.js', 'stackgame.wasm', 'stackgame.data', 'stackgame-rest.js',
                   'stackgame-rest.data', 'manifest.webmanifest',
                   'icons/icon-192.png', 'icons/icon-512.png'];
// The page's files the server sent with a body since `from` (its request log).
const downloads = (from) => browser.requests().slice(from).map((l) => l.split(' ')).filter((w) => w[2] === '200')
  .map((w) => w[1].replace(/^\/|\?.*$/g, '')).filter((f) => fileNames.includes(f));

// Installable and offline: the manifest, and a service worker that keeps the page's files.
async function offline() {
  const { cdp } = browser;
  section('checking the manifest');
  const manifest = await cdp.send('Page.getAppManifest');
  const m = JSON.parse(manifest.data || '{}');
  check('the page has a web app manifest with no errors', manifest.errors.length === 0 && m.name === '叠叠乐大作战',
        [manifest.url, manifest.errors, m.name]);
  check('the manifest asks for a portrait, full-screen app', m.display === 'fullscreen' && m.orientation === 'portrait',
        [m.display, m.orientation]);
  const icons = await cdp.eval(`Promise.all(${JSON.stringify((m.icons || []).map((i) => [i.src, i.sizes]))}
    .map(([src, sizes]) => new Promise((done) => {
      const img = new Image();
      img.onload = () => done([src, sizes, img.naturalWidth + 'x' + img.naturalHeight]);
      img.onerror = () => done([src, sizes, 'none']);
      img.src = src;
    })))`);
  check('the manifest\'s icons (192 and 512) are pictures of their stated sizes',
        icons.length === 2 && icons.every(([, sizes, got]) => sizes === got) &&
          icons.map(([, sizes]) => sizes).join() === '192x192,512x512', icons);

  section('waiting for the service worker to keep the page');
  const build1 = buildOf(served);
  await waitFor(cdp, `the service worker to keep build ${build1} (stackgame.offline "ready")`,
                'stackgame.offline + " " + stackgame.offlineBuild', (v) => v === `ready ${build1}`);
  section('a second visit');
  let from = browser.requests().length;
  await cdp.eval('stackgame.phase = "reloading", true');
  await cdp.send('Page.reload');
  await waitForHall(cdp, PATIENCE_MS, 'on a second visit');
  check('a second visit downloads none of the page\'s files', downloads(from).length === 0, downloads(from));
  check('a second visit is served by the service worker',
        await cdp.eval('!!navigator.serviceWorker.controller'), 'no controller');

  section('a visit with the server gone');
  await browser.stopServer();
  const goldBefore = JSON.parse(await cdp.eval(`stackgame.command('{"cmd":"state"}')`)).record.Gold;
  await cdp.eval('stackgame.phase = "reloading", true');
  await cdp.send('Page.reload');
  await waitForHall(cdp, PATIENCE_MS, 'with the server stopped');
  const s = JSON.parse(await cdp.eval(`stackgame.command('{"cmd":"state"}')`));
  check('with the server gone the page starts and plays with its record', s.status === 'Hall' &&
        s.record.Gold === goldBefore, [s.status, goldBefore, s.record.Gold]);

  // A new build: the page changes, the rest does not; its worker is written again by the build's own step.
  section('a new build');
  const page = join(served, 'stackgame.html');
  const text = readFileSync(page, 'utf8').replace('<title>', '<meta name="stackgame-build" content="2"><title>');
  unlinkSync(page);
  writeFileSync(page, text);
  const swLink = join(served, 'sw.js');
  unlinkSync(swLink);
  execFileSync('cmake', [`-DDIR=${served}`, `-DTEMPLATE=${join(here, '..', '..', 'web', 'sw.js')}`, '-P',
                         join(here, '..', '..', 'cmake', 'web_offline.cmake')]);
  const build2 = buildOf(served);
  await browser.restartServer();
  from = browser.requests().length;
  await cdp.eval('stackgame.phase = "reloading", true');
  await cdp.send('Page.reload');
  await waitForHall(cdp, PATIENCE_MS, 'on the visit that finds a new build');
  await waitFor(cdp, `the new build ${build2} to take over from ${build1} (stackgame.offlineBuild)`,
                'stackgame.offline + " " + stackgame.offlineBuild', (v) => v === `ready ${build2}`);
  check('the new build downloads only the file that changed, once', downloads(from).join() === 'stackgame.html',
        downloads(from));
  const kept = await cdp.eval(`caches.open('stackgame-files').then((c) => c.keys()).then((k) => k.map((r) => r.url))`);
  const wanted = readFileSync(join(served, 'sw.js'), 'utf8').match(/url: '[^']+', hash: '[0-9a-f]+'/g)
    .map((e) => e.replace(/url: '([^']+)', hash: '([0-9a-f]+)'/, '$1?sha256=$2'));
  check('the old build\'s files are removed, the new one\'s kept',
        kept.length === wanted.length && wanted.every((w) => kept.some((k) => k.endsWith('/' + w))), kept);
  from = browser.requests().length;
  await cdp.eval('stackgame.phase = "reloading", true');
  await cdp.send('Page.reload');
  await waitForHall(cdp, PATIENCE_MS, 'on the visit after the new build took over');
  check('the next visit runs the new build', await cdp.eval(
    '!!document.querySelector(\'meta[name="stackgame-build"]\')'), 'the old page');
  check('and downloads nothing', downloads(from).length === 0, downloads(from));
}

// Two tabs of the page: the one opened second waits with a notice until the player asks to play
// there; the first then stops and hands over, and what either earned is in the other.
async function twoTabs() {
  section('opening a second tab');
  const { pageUrl, cdp: a } = browser;
  const b = await browser.newTab();
  const askIn = async (tab, cmd) => {
    const a = JSON.parse(await tab.eval(`stackgame.command(${JSON.stringify(JSON.stringify(cmd))})`));
    if (!a.ok) throw new Error(`${JSON.stringify(cmd)} answered ${JSON.stringify(a)}`);
    return a;
  };
  const phase = (tab, want, what) =>
    waitFor(tab, `${what} (stackgame.phase "${want}")`, 'window.stackgame ? stackgame.phase : "none"',
            (p) => p === want, { failed: (p) => p === 'failed' });
  const notice = (tab) => tab.eval(`(() => {
    const e = document.getElementById('elsewhere');
    return getComputedStyle(e).display === 'none' ? '' : e.innerText.replace(/\\s+/g, ' ');
  })()`);
  // A real click on the notice's button, where it is on the screen.
  const playHere = async (tab) => {
    await tab.send('Page.bringToFront');
    const [x, y] = await tab.eval(`(() => {
      const r = document.getElementById('playHere').getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    })()`);
    for (const type of ['mousePressed', 'mouseReleased'])
      await tab.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  };
  const gold = async (tab) => (await askIn(tab, { cmd: 'state' })).record.Gold;

  await b.send('Page.navigate', { url: `${pageUrl}?automation&no-debug-overlay` });
  await phase(b, 'elsewhere', 'the second tab to see that the first one plays');
  check('the second tab says the game is open in another tab', (await notice(b)).includes('游戏已在另一个标签页中打开'),
        await notice(b));
  const refused = JSON.parse(await b.eval('stackgame.command(\'{"cmd":"state"}\')'));
  check('the waiting tab plays nothing', refused.ok === false, refused);

  // The first tab earns while the second waits.
  const earnedInA = (await gold(a)) + 400;
  await askIn(a, { cmd: 'prefs', set: 'Gold', int: earnedInA });
  check('the first tab still plays while the second waits', (await askIn(a, { cmd: 'state' })).status !== undefined);

  section('the second tab taking over');
  await playHere(b);
  await phase(a, 'stopped', 'the first tab to stop once the second plays');
  await waitForHall(b, PATIENCE_MS, 'in the second tab, after "play here"');
  check('the second tab starts with what the first one earned', (await gold(b)) === earnedInA,
        [earnedInA, await gold(b)]);
  check('the first tab says the game is open in another tab', (await notice(a)).includes('游戏已在另一个标签页中打开'),
        await notice(a));
  const stopped = JSON.parse(await a.eval('stackgame.command(\'{"cmd":"state"}\')'));
  check('the first tab plays no more', stopped.ok === false && /another tab/.test(stopped.error), stopped);

  // The second tab earns too, then the first asks to play again.
  const earnedInB = earnedInA + 150;
  await askIn(b, { cmd: 'prefs', set: 'Gold', int: earnedInB });
  section('the first tab taking back over');
  await playHere(a);
  await phase(b, 'stopped', 'the second tab to stop once the first plays again');
  await waitForHall(a, PATIENCE_MS, 'in the first tab, after its "play here"');
  check('the first tab plays again with what the second one earned', (await gold(a)) === earnedInB,
        [earnedInB, await gold(a)]);

  section('reloading after the hand-overs');
  await waitFor(a, "the first tab's store write (Module.stackgameStore.busy false)",
                'JSON.stringify(Module.stackgameStore || null)', (t) => {
                  const st = JSON.parse(t);
                  return st && !st.busy;
                });
  await a.eval('stackgame.phase = "reloading", true');
  await a.send('Page.reload', { ignoreCache: true });
  await waitForHall(a, PATIENCE_MS, 'after reloading the first tab');
  check('after a reload the gold of both tabs is kept', (await gold(a)) === earnedInB, [earnedInB, await gold(a)]);
  b.ws.close();
}

// A page whose files do not all arrive: each missing one ends the start with one line in the
// page's style, inside the screen, and stackgame.phase "failed" (not an endless "加载中…").
// Runs before the service worker keeps the files, so the server's 404 is what the page meets.
async function startFailures() {
  const { pageUrl, cdp } = browser;
  const failure = () => cdp.eval(`(() => {
    const l = document.getElementById('label');
    const r = l.getBoundingClientRect();
    const style = getComputedStyle(l);
    return { text: l.innerText, left: r.left, right: r.right, height: r.height, width: innerWidth,
             lineHeight: parseFloat(style.lineHeight), shown: getComputedStyle(document.getElementById('loading')).display,
             failure: stackgame.failure, detail: stackgame.detail };
  })()`);
  for (const file of ['stackgame.wasm', 'stackgame.js', 'stackgame.data']) {
    section(`loading the page without ${file}`);
    const link = join(served, file);
    unlinkSync(link);
    try {
      await cdp.send('Page.navigate', { url: `${pageUrl}?automation&no-debug-overlay` });
      await waitFor(cdp, `the page without ${file} to fail (stackgame.phase "failed")`,
                    'window.stackgame ? stackgame.phase : "none"', (p) => p === 'failed');
      const f = await failure();
      check(`without ${file} the page says the files did not arrive, in one line`,
            f.text === '无法启动：游戏文件下载失败，请检查网络后刷新' && f.failure === 'download' &&
              f.height <= f.lineHeight * 1.2 && f.shown !== 'none', f);
      check(`without ${file} the line stays inside the screen`, f.left >= 0 && f.right <= f.width, f);
      if (file === 'stackgame.data') {
        const shot = await cdp.send('Page.captureScreenshot', { format: 'png' });
        writeFileSync(join(outDir, 'web-failed.png'), Buffer.from(shot.data, 'base64'));
      }
    } finally {
      symlinkSync(resolve(buildDir, file), link);
    }
  }
}

// A browser that keeps nothing for the page: no IndexedDB at all, or storage that refuses it
// (opening throws, as with storage blocked; or the open request fails on its own). The page
// plays, says "无法保存进度" once in the game's tip, automation's sets say they are not kept,
// and the record the browser holds from before is untouched when storage is back.
async function withoutStorage() {
  const { cdp } = browser;
  const cases = [
    { name: 'no IndexedDB', script: "Object.defineProperty(window, 'indexedDB', { value: undefined });",
      why: /no IndexedDB/ },
    { name: 'storage blocked', script: `IDBFactory.prototype.open = function () {
        throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };`,
      why: /refused this page: .*denied permission/ },
    // A real request that fails: asked for an older version than the one on disk.
    { name: 'the open request failing', script: `(() => { const open = IDBFactory.prototype.open;
        IDBFactory.prototype.open = function (name) { return open.call(this, name, 1); }; })();`,
      why: /refused this page/ },
  ];
  const stateOf = async () => JSON.parse(await cdp.eval(`stackgame.command('{"cmd":"state"}')`));
  const goldBefore = (await stateOf()).record.Gold;
  const texts = async () => JSON.parse(await cdp.eval(`stackgame.command('{"cmd":"texts"}')`)).texts;
  for (const c of cases) {
    section(`a visit with ${c.name}`);
    const { identifier } = await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source: c.script });
    try {
      await cdp.eval('stackgame.phase = "reloading", true');
      await cdp.send('Page.reload');
      await waitForHall(cdp, PATIENCE_MS, `with ${c.name}`);
      await cdp.eval(`stackgame.command('{"cmd":"frames","n":30}')`);
      const shown = await texts();
      check(`with ${c.name} the page plays and says once that progress cannot be saved`,
            shown.filter((t) => t === '无法保存进度').length === 1, shown);
      const store = JSON.parse(await cdp.eval('JSON.stringify(Module.stackgameStore)'));
      check(`with ${c.name} the store says why nothing is kept`, store.kept === false && c.why.test(store.why), store);
      const set = JSON.parse(await cdp.eval(`stackgame.command('{"cmd":"prefs","set":"Gold","int":${goldBefore + 999}}')`));
      check(`with ${c.name} a set answers that it is not kept`,
            set.ok === false && /'Gold' is set for this run only: /.test(set.error) && c.why.test(set.error), set);
      const s = await stateOf();
      check(`with ${c.name} the set still holds for the visit`, s.record.Gold === goldBefore + 999,
            [goldBefore + 999, s.record.Gold]);
      await cdp.eval(`stackgame.command('{"cmd":"seconds","s":5}')`);
      await cdp.eval(`stackgame.command('{"cmd":"prefs","set":"Gold","int":${goldBefore + 1}}')`);
      await cdp.eval(`stackgame.command('{"cmd":"frames","n":30}')`);
      check(`with ${c.name} the notice is not shown again`, !(await texts()).includes('无法保存进度'), await texts());
    } finally {
      await cdp.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
    }
    await cdp.eval('stackgame.phase = "reloading", true');
    await cdp.send('Page.reload');
    await waitForHall(cdp, PATIENCE_MS, `with storage back after ${c.name}`);
    const back = await stateOf();
    check(`after ${c.name} the saved record is there, untouched`, back.record.Gold === goldBefore,
          [goldBefore, back.record.Gold]);
    await cdp.eval(`stackgame.command('{"cmd":"frames","n":30}')`);
    check(`after ${c.name}, with storage, no notice`, !(await texts()).includes('无法保存进度'));
  }
}

// The browser takes the WebGL context away (WEBGL_lose_context) and gives it back: the screen
// is blank while it is gone, and the same frame is drawn again once it is back.
async function lostContext() {
  const { cdp } = browser;
  section('losing the WebGL context');
  const shot = async () => (await cdp.send('Page.captureScreenshot', { format: 'png' })).data;
  const frames = (n) => cdp.eval(`stackgame.command('{"cmd":"frames","n":${n}}')`);
  const nextFrames = () => cdp.eval('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
  await frames(30);
  await nextFrames();
  const before = await shot();
  await cdp.eval(`(() => {
    const canvas = document.getElementById('canvas');
    window.contextEvents = [];
    for (const type of ['webglcontextlost', 'webglcontextrestored'])
      canvas.addEventListener(type, (e) => window.contextEvents.push(type + (e.defaultPrevented ? ' prevented' : '')));
    window.loseContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
    loseContext.loseContext();
    return true;
  })()`);
  await waitFor(cdp, 'the context to be lost (webglcontextlost)', 'window.contextEvents.join()',
                (e) => e.includes('webglcontextlost'));
  await nextFrames();
  const lost = await shot();
  const events = await cdp.eval('window.contextEvents.join()');
  check('the game keeps the lost context restorable', events === 'webglcontextlost prevented', events);
  check('while the context is gone the frame is not drawn', lost !== before);
  await cdp.eval('loseContext.restoreContext(), true');
  await waitFor(cdp, 'the context to come back (webglcontextrestored)', 'window.contextEvents.join()',
                (e) => e.includes('webglcontextrestored'));
  await nextFrames();
  const restored = await shot();
  check('once the context is back the same frame is drawn again, with time stopped', restored === before);
  await frames(30);
  const s = JSON.parse(await cdp.eval(`stackgame.command('{"cmd":"click","name":"StartBtn"}')`));
  await frames(30);
  const st = JSON.parse(await cdp.eval(`stackgame.command('{"cmd":"state"}')`));
  check('and the game goes on: a match starts', s.ok && st.status === 'Play', [s, st.status]);
  const playing = await shot();
  check('with a new frame on the screen', playing !== restored);
  writeFileSync(join(outDir, 'web-restored.png'), Buffer.from(playing, 'base64'));
}

// Below run.sh's own limit, so that this message, with where the test was, comes first.
const guard = setTimeout(() => finish(`the browser test ran over 1740 s (while ${at})`), 1740000);
guard.unref();
main().catch((e) => finish(e.message));
