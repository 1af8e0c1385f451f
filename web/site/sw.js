// Keeps the site for use offline: every file is cached when the worker is
// installed, and served from the cache of this build; the page is kept under
// its folder's address too. On a first visit the files the page has just
// loaded are taken from the browser's HTTP cache, so that each is fetched
// once; a new build's worker asks the server again, as the HTTP cache may
// still hold the files of the build before. The first build's worker takes
// over at once; a new one waits until the page asks it to (its Reload
// control) or no page of the build before is left open, so that a page is
// served its own build's files alone.
const BUILD = '@BUILD@';
const FILES = @FILES@;

async function precache() {
  const firstVisit = (await caches.keys()).length === 0;
  const cache = await caches.open(BUILD);
  await Promise.all(FILES.map(async (name) => {
    const response = await fetch(new Request(name, { cache: firstVisit ? 'force-cache' : 'no-cache' }));
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    if (name === 'index.html') await cache.put('./', response.clone());
    await cache.put(name, response);
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache().then(() => self.registration.active || self.skipWaiting()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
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
