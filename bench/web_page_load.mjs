// The page's two figures in headless Chromium: the download (each file as the
// local server sends it, gzip-compressed) and the time from the page's start
// to its first hall frame, over several loads in one browser (the first one
// compiles the program; later ones may reuse the browser's compiled copy).
//
// node --experimental-websocket bench/web_page_load.mjs [WEB_BUILD_DIR] [LOADS]
import http from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = process.argv[2] || join(here, '..', 'build', 'web');
const loads = Number(process.argv[3] || 5);
const { openBrowser, waitForHall } = await import(join(here, '..', 'tools', 'web', 'browser.mjs'));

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

const browser = await openBrowser(buildDir);
try {
  const { pageUrl, cdp } = browser;
  const base = pageUrl.replace(/stackgame\.html$/, '');
  let total = 0;
  console.log('download, as served:');
  for (const f of ['stackgame.html', 'stackgame.js', 'stackgame.wasm', 'stackgame.data']) {
    const { bytes, encoding } = await wireBytes(base + f);
    total += bytes;
    console.log(`  ${f.padEnd(16)} ${(bytes / 1e6).toFixed(2).padStart(6)} MB (${encoding})`);
  }
  console.log(`  ${'total'.padEnd(16)} ${(total / 1e6).toFixed(2).padStart(6)} MB`);

  const times = [];
  for (let i = 0; i < loads; i++) {
    await cdp.send('Page.navigate', { url: 'about:blank' });
    await cdp.send('Page.navigate', { url: `${pageUrl}?no-debug-overlay` });
    await waitForHall(cdp, 60000, `on load ${i + 1}`);
    times.push(await cdp.eval('stackgame.hallMs'));
  }
  const later = times.slice(1).sort((a, b) => a - b);
  console.log(`page start to first hall frame: first load ${times[0].toFixed(0)} ms` +
              (later.length ? `, median of the next ${later.length} ${later[later.length >> 1].toFixed(0)} ms` : '') +
              ` (all: ${times.map((t) => t.toFixed(0)).join(', ')})`);
} finally {
  await browser.close();
}
