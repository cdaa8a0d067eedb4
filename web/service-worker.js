// Keeps the game playable with no network after the first visit: every file of this build is stored at
// install and served from the store; a new build (another BUILD_ID) stores its own files and drops the old.
//
// A host that sends no cache headers lets the browser keep the previous build's files as fresh, and a new
// worker storing those would pin the old build (or a mix of old and new files) for good. So the game's
// files are asked for by addresses that name their content (the page asks for the same ones, so the first
// visit downloads them once), and the others are fetched past the HTTP cache. A new build is taken at the
// next launch: the running game has all its files already and is never switched under the player.
'use strict';
const BUILD_ID = '@ISLE_BUILD_ID@';
const CACHE = 'islestack-' + BUILD_ID;
const PAGES = ['./', 'index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const GAME = ['islestack.js?v=@ISLE_JS_VERSION@', 'islestack.wasm?v=@ISLE_WASM_VERSION@',
              'islestack.data?v=@ISLE_DATA_VERSION@'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(PAGES.map((name) => new Request(name, { cache: 'reload' })).concat(GAME)))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('islestack-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // What this build did not store is fetched, never stored: it could belong to another build.
  // A page's address may carry a query (a shared link's); a game file's query is its content.
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: request.mode === 'navigate' })
    .then((hit) => hit || fetch(request))));
});
