// Keeps the site for use offline: every file is cached when the worker is
// installed, and served from the cache of this build. The files the page
// has just loaded come from the browser's HTTP cache, so that a first visit
// fetches each file once; the page is kept under its folder's address too.
const BUILD = '@BUILD@';
const FILES = @FILES@;

async function precache() {
  const cache = await caches.open(BUILD);
  await Promise.all(FILES.map(async (name) => {
    const response = await fetch(new Request(name, { cache: 'force-cache' }));
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    if (name === 'index.html') await cache.put('./', response.clone());
    await cache.put(name, response);
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== BUILD).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  event.respondWith(caches.open(BUILD).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
