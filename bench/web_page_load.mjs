// The page's figures in headless Chromium, for one build or two side by side in one
// run (loads of the builds alternate, so both meet the same machine): the download
// (each file as the local server sends it, gzip-compressed), and the time from
// navigation to the first hall frame on a first visit, on this machine and as a
// phone meets it through the DevTools protocol's emulation (360 x 640 at DPR 3,
// the CPU 4x slower, a 4G link of 1,100 KB/s with 85 ms latency). Every load is a
// first visit: the origin's storage and worker are cleared and the cache is off.
//
// node --experimental-websocket bench/web_page_load.mjs [--loads N] WEB_BUILD_DIR [WEB_BUILD_DIR...]
import http from 'node:http';
import { existsSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
let loads = 5;
const dirs = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--loads') loads = Number(args[++i]);
  else if (/^\d+$/.test(args[i])) loads = Number(args[i]);  // the older form: DIR LOADS
  else dirs.push(args[i]);
}
if (!dirs.length) dirs.push(join(here, '..', 'build', 'web'));
const { openBrowser, waitFor } = await import(join(here, '..', 'tools', 'web', 'browser.mjs'));

const fourG = { offline: false, latency: 85, downloadThroughput: 1100 * 1024, uploadThroughput: 1100 * 1024 };
const phone = { width: 360, height: 640, deviceScaleFactor: 3, mobile: true };
const conditions = [
  { name: 'localhost, first visit', cpu: 1 },
  { name: 'phone (360 x 640, DPR 3), CPU 4x slower', screen: phone, cpu: 4 },
  { name: 'phone, 4G (1,100 KB/s, 85 ms)', screen: phone, net: fourG, cpu: 1 },
  { name: 'phone, 4G and CPU 4x slower', screen: phone, net: fourG, cpu: 4 },
];
// The first package is what the page needs before its hall; the rest follows it.
const firstFiles = ['stackgame.html', 'stackgame.js', 'stackgame.wasm', 'stackgame.data'];
const restFiles = ['stackgame-rest.js', 'stackgame-rest.data'];

// Bytes on the wire for one file, asking for gzip as a browser does.
function wireBytes(url) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: { 'Accept-Encoding': 'gzip' } }, (res) => {
      let n = 0;
      res.on('data', (c) => { n += c.length; });
      res.on('end', () => resolve({ bytes: n, encoding: res.headers['content-encoding'] || 'identity' }));
    }).on('error', reject);
  });
}
const mb = (b) => (b / 1e6).toFixed(2).padStart(6);
const label = (dir) => basename(dir.replace(/\/+$/, '')) === 'web' ? dir : basename(dir);

// One first visit under `c`: navigation to the first hall frame and to the rest of the assets,
// and the bytes that arrived before the hall.
async function firstVisit(b, c) {
  const { cdp, pageUrl } = b;
  await cdp.send('Page.navigate', { url: 'about:blank' });
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(pageUrl).origin, storageTypes: 'all' });
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.setBypassServiceWorker', { bypass: true });
  await cdp.send('Network.emulateNetworkConditions',
                 c.net || { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: c.cpu });
  if (c.screen) await cdp.send('Emulation.setDeviceMetricsOverride', c.screen);
  else await cdp.send('Emulation.clearDeviceMetricsOverride');
  await cdp.send('Page.navigate', { url: `${pageUrl}?no-debug-overlay` });
  // An older build has no second package: its hall is all there is.
  await waitFor(cdp, `the hall under "${c.name}"`,
                'window.stackgame ? stackgame.phase + " " + (stackgame.rest || "in") : "none"',
                (p) => p === 'hall in', { failed: (p) => p.startsWith('failed') });
  return cdp.eval(`(() => {
    const hall = stackgame.hallMs;
    let before = 0;
    for (const e of performance.getEntries())
      if ('transferSize' in e && e.responseEnd <= hall) before += e.transferSize;
    return { hall, rest: stackgame.restMs || hall, before };
  })()`);
}

const builds = [];
try {
  for (const dir of dirs) {
    if (!existsSync(join(dir, 'stackgame.html'))) throw new Error(`no web build in ${dir}`);
    const b = await openBrowser(dir);
    await b.cdp.send('Network.enable');
    builds.push({ dir, ...b, times: conditions.map(() => []) });
  }

  console.log('download, as served (gzip where it is smaller):');
  for (const b of builds) {
    const base = b.pageUrl.replace(/stackgame\.html$/, '');
    const sizes = {};
    for (const f of [...firstFiles, ...restFiles]) {
      if (existsSync(join(b.dir, f))) sizes[f] = (await wireBytes(base + f)).bytes;
    }
    const sum = (list) => list.reduce((s, f) => s + (sizes[f] || 0), 0);
    console.log(`  ${label(b.dir)}: ${Object.entries(sizes).map(([f, n]) => `${f} ${mb(n).trim()}`).join(', ')} MB`);
    console.log(`    before the hall ${mb(sum(firstFiles)).trim()} MB, the rest ${mb(sum(restFiles)).trim()} MB, ` +
                `all ${mb(sum([...firstFiles, ...restFiles])).trim()} MB`);
  }

  for (let ci = 0; ci < conditions.length; ci++) {
    for (let i = 0; i < loads; i++) {
      for (const b of builds) b.times[ci].push(await firstVisit(b, conditions[ci]));
    }
  }

  const median = (v) => [...v].sort((x, y) => x - y)[v.length >> 1];
  const cell = (runs, key) => {
    const v = runs.map((r) => r[key] / 1000);
    return `${median(v).toFixed(2)} s (${Math.min(...v).toFixed(2)}-${Math.max(...v).toFixed(2)})`;
  };
  console.log(`\nnavigation to the first hall frame / to every asset in, median (min-max) of ${loads} first visits:`);
  console.log(`| conditions | ${builds.map((b) => `${label(b.dir)}: hall | all in`).join(' | ')} |`);
  console.log(`|---|${builds.map(() => '---|---').join('|')}|`);
  conditions.forEach((c, ci) => {
    console.log(`| ${c.name} | ${builds.map((b) => `${cell(b.times[ci], 'hall')} | ${cell(b.times[ci], 'rest')}`)
      .join(' | ')} |`);
  });
  console.log('\nbytes that arrived before the hall (the page\'s own count), median:');
  for (const b of builds) {
    const before = b.times.flat().map((r) => r.before);
    console.log(`  ${label(b.dir)}: ${mb(median(before)).trim()} MB`);
  }
} finally {
  for (const b of builds) await b.close();
}
