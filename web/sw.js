// The game's service worker: it keeps one build of the page for playing offline.
//
// The site step (tools/web_site.mjs) writes BUILD: the build's id, its page under a name of
// its own, and every file the page loads, each named by its content. A build's files live in a
// cache of that build alone and are answered from there, so the files of two builds are never
// mixed. A new build installs beside the one in use (all its files, or none) and takes over at
// the next launch, once no page of the old one is open: a game is never reloaded under the
// player's fingers. Taking over, it deletes the old build's cache.
const BUILD = null;  // the build, written by the site step
const CACHE = `stackhouse-${BUILD.id}`;
const SCOPE = new URL(self.registration.scope);
const FILES = new Set(BUILD.files);

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll([BUILD.page, ...BUILD.files])));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys().then(keys =>
    Promise.all(keys.filter(k => k.startsWith('stackhouse-') && k !== CACHE).map(k => caches.delete(k)))));
});

// The build's own name for what a request asks, or null for what is not the build's.
function buildName(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== SCOPE.origin || !url.pathname.startsWith(SCOPE.pathname)) return null;
  const name = url.pathname.slice(SCOPE.pathname.length);
  if (request.mode === 'navigate') return name === '' || name === 'index.html' ? BUILD.page : null;
  return FILES.has(name) ? name : null;
}

self.addEventListener('fetch', event => {
  const name = buildName(event.request);
  if (!name) return;
  // A file evicted from the cache comes from the network under the same content name.
  event.respondWith(caches.open(CACHE).then(cache => cache.match(name)).then(hit => hit || fetch(name)));
});
