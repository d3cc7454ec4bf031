// grolk's service worker: keeps the site's files so that the page opens
// without a connection. Every request goes to the network first and
// refreshes the kept copy, so a new version of the site replaces the kept
// one on the next visit; only when the network fails is the kept copy used.
'use strict';

const cacheName = 'grolk-site';
// The site's files, as the build lists them; './' is the folder's own page.
const siteFiles = ['./', ...'@site_file_names@'.split(' ')];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
                      .then((cache) => cache.addAll(siteFiles))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

// The network's answer, kept for later; without a network, the kept one
// (a page with any parameters is the same page).
async function fetchAndKeep(request) {
  const cache = await caches.open(cacheName);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(request, response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(request, {ignoreSearch: request.mode === 'navigate'});
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(fetchAndKeep(event.request));
});
