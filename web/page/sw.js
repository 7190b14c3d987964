// The page's service worker: the page's own files network first, so that every load online is
// the version on the server, and from the cache when the network fails, so that the page works
// offline as last loaded. Requests to any other site are left to the browser.

const CACHE = "kotoami-page";
const FILES = [
  "./",
  "page.css",
  "page.js",
  "kotoami/index.js",
  "kotoami/kotoami-engine.mjs",
  "manifest.webmanifest",
  "kotoami.svg",
  "icon-192.png",
  "icon-512.png",
];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

async function networkFirst(request) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request, { cache: "no-cache" });
    if (response.ok) await cache.put(request, response.clone());
    return response;
  } catch (error) {
    const cached = await cache.match(request, { ignoreSearch: true });
    if (cached) return cached;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const { request } = event;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(networkFirst(request));
});
