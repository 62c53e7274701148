// The page's service worker: it keeps the page's files, each under its content
// hash, so that a later visit downloads nothing and starts with no server. A
// new build's worker fetches only the files whose hash changed (an unchanged
// one is answered 304 by its ETag), checks each against its hash, and once it
// takes over removes what the old build had. The list below is written by
// cmake/web_offline.cmake at each build.
const FILES = /* FILES */ [];
const BUILD = '/* BUILD */';
const CACHE = 'stackgame-files';
const scope = new URL(self.registration.scope);
const keyOf = (f) => new URL(`${f.url}?sha256=${f.hash}`, scope).href;

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const f of FILES) {
      const key = keyOf(f);
      if (await cache.match(key, { ignoreVary: true })) continue;
      const reply = await fetch(new URL(f.url, scope), { cache: 'no-cache' });
      if (!reply.ok) throw new Error(`${f.url}: HTTP ${reply.status}`);
      // The server may already hold a newer build than this list: keep only what the list names.
      const body = await reply.clone().arrayBuffer();
      if ((await sha256(body)) !== f.hash) throw new Error(`${f.url}: not the file of build ${BUILD}`);
      await cache.put(key, new Response(body, { headers: { 'Content-Type': reply.headers.get('Content-Type') || '' } }));
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const keep = new Set(FILES.map(keyOf));
    for (const request of await cache.keys()) if (!keep.has(request.url)) await cache.delete(request);
    await self.clients.claim();
  })());
});

// The page asks a waiting worker to take over once it has all its own files.
self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
  else if (event.data === 'build' && event.source) event.source.postMessage({ build: BUILD });
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
    return;
  // The page's address may carry any query (?automation, a share link's parameters): the same file.
  const path = url.pathname.slice(scope.pathname.length) || 'stackgame.html';
  const f = FILES.find((x) => x.url === path);
  if (!f) return;  // not one of the page's files: the network, as without a worker
  event.respondWith((async () => {
    const hit = await caches.match(keyOf(f), { cacheName: CACHE, ignoreVary: true });
    return hit || fetch(event.request);
  })());
});
