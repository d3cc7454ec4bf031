// The web page in a real browser: Debian's headless Chromium driven by
// playwright-core, the site folder served from 127.0.0.1. Run by CTest
// with node's test runner (see CMakeLists.txt here for the environment).
'use strict';

const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {chromium} = require('playwright-core');

const siteDir = process.env.GROLK_SITE_DIR;
const chromiumPath = process.env.GROLK_CHROMIUM || '/usr/bin/chromium';
// The poem of the clock reading 12:34:56.78 (seed 45296.78): its first
// stanza is enough to know it.
const seededPoem = fs.readFileSync(process.env.GROLK_SEEDED_POEM_FILE, 'utf8').split('\n');
const firstStanza = seededPoem.slice(0, 4);

const bannerLine = 'GROLK POETRY GENERATOR FOR PC-DOS/MS-DOS';
const hintLine = '(1 for PC/XT, around 35 for a 486 and up to 600 for a Pentium II CPU)';
const openingLine = 'Ahem... *clears throat*';
const farewellLine = 'I hope you survived the Grolk Poetry!';
const restartLine = 'Select (R) to Restart or any other key to end...';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.webmanifest': 'application/manifest+json',
  '.map': 'application/json',
};

// A server of the site folder's files, and nothing outside it, on a port
// of its own (so an origin of its own), each answer with `headers`.
async function startSite(headers = {}) {
  const site = http.createServer((request, response) => {
    const requested = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const relative = path.normalize(requested === '/' ? '/index.html' : requested).slice(1);
    const file = path.join(siteDir, relative);
    if (!file.startsWith(siteDir + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const type = contentTypes[path.extname(file)] || 'application/octet-stream';
    response.writeHead(200, {'Content-Type': type, ...headers});
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve));
  site.url = `http://127.0.0.1:${site.address().port}/`;
  return site;
}

// Stops a server at once, its open connections too.
function stopSite(site) {
  site.close();
  site.closeAllConnections();
}

let server;
let siteUrl;
let context;
// A second browser, for contexts of their own: a phone, a visit without
// a connection.
let browser;
let userDataDir;

before(async () => {
  server = await startSite();
  siteUrl = server.url;
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'grolk-chromium-'));
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const options = {
    executablePath: chromiumPath,
    headless: true,
    // Chromium's sandbox cannot run as root; otherwise it stays on.
    chromiumSandbox: !isRoot,
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
    ],
  };
  context = await chromium.launchPersistentContext(userDataDir, options);
  browser = await chromium.launch(options);
});

after(async () => {
  await context?.close();
  await browser?.close();
  if (server) stopSite(server);
  if (userDataDir) fs.rmSync(userDataDir, {recursive: true, force: true});
});

// Opens the page with the given query, keeping every script error it
// raises; with `clock`, the page's time of day reads that moment. In
// `where` (a browser context, and the site's address), if given.
async function openPage(query = '', clock = null, where = {context, url: siteUrl}) {
  const page = await where.context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  if (clock) await page.addInitScript(fixTimeOfDay, clock);
  await page.addInitScript(recordWrites);
  await page.goto(where.url + query);
  return page;
}

// In the page: every Date made without arguments reads the given local
// time of day. The monotonic clock (performance.now()) is left alone.
function fixTimeOfDay({hours, minutes, seconds, milliseconds}) {
  const RealDate = Date;
  const fixed = new RealDate(2026, 11, 25, hours, minutes, seconds, milliseconds).getTime();
  // eslint-disable-next-line no-global-assign
  Date = class extends RealDate {
    constructor(...given) {
      super(...(given.length ? given : [fixed]));
    }
    static now() {
      return fixed;
    }
  };
}

// In the page: keeps each write of the program with the moment it came,
// once page.js has made grolkPage.
function recordWrites() {
  window.grolkWrites = [];
  document.addEventListener('DOMContentLoaded', () => {
    const write = grolkPage.write;
    grolkPage.write = (bytes) => {
      window.grolkWrites.push({at: performance.now(), text: new TextDecoder().decode(bytes)});
      write(bytes);
    };
  });
}

// The screen's 25 rows as the page shows them, without trailing blanks.
function screenRows(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.xterm-rows > div')].map((row) =>
      row.textContent.replace(/\u00a0/g, ' ').trimEnd()));
}

// Waits until the screen's rows pass `check`; returns them.
async function waitForRows(page, check, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const rows = await screenRows(page);
    if (check(rows)) return rows;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}; the screen:\n${rows.join('\n')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The page's typed lines once `count` of them have ended: a line's end
// follows its last character's delay, later still on a busy machine.
async function waitForTypedLines(page, count, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const lines = typedLines(await page.evaluate(() => window.grolkWrites));
    if (lines.length >= count) return lines;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${count} typed lines; ${lines.length} came`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// True when `lines` stand on consecutive rows, in order.
function hasLines(rows, lines) {
  return rows.some((_, start) => lines.every((line, i) => rows[start + i] === line));
}

function waitForPrompt(page) {
  return waitForRows(page, (rows) => rows[4] === hintLine + '?', 'the prompt');
}

function waitForFarewell(page) {
  return waitForRows(page, (rows) => hasLines(rows, [farewellLine, '', restartLine]), 'the farewell');
}

test('a pass from the prompt: the seeded poem, ESC, the farewell, R and the prompt again',
     {timeout: 60000}, async () => {
  const page = await openPage('', {hours: 12, minutes: 34, seconds: 56, milliseconds: 780});
  await waitForPrompt(page);
  await page.keyboard.type('35');
  await page.keyboard.press('Enter');
  await waitForRows(page, (rows) => rows[3] === openingLine && hasLines(rows, firstStanza),
                    'the opening line and the first stanza');
  // The opening line and the stanza typed at 10.5 ms a character.
  const lines = (await waitForTypedLines(page, 5)).slice(0, 5);
  assertLinesPaced(lines, 10.5, 0.05);
  await page.keyboard.press('Escape');
  await waitForFarewell(page);
  const replay = page.locator('#replay-link');
  assert.equal(await replay.isVisible(), true);
  assert.equal(await replay.getAttribute('href'), '?seed=45296.78&speed=35');
  await page.keyboard.press('R');
  await waitForRows(page, (rows) => rows[0] === bannerLine &&
                                    rows[4] === hintLine + '?', 'the banner and prompt again');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('?speed= and ?seed= skip the prompt and replay the poem; any key but R ends it',
     {timeout: 60000}, async () => {
  const page = await openPage('?speed=35&seed=45296.78');
  const rows = await waitForRows(page, (shown) => hasLines(shown, firstStanza), 'the first stanza');
  assert.equal(rows[0], '(Note: Reading Grolk poetry is known to cause insanity!)');
  assert.equal(rows[3], openingLine);
  assert.equal(await page.locator('#complaint').isVisible(), false);
  await page.keyboard.press('Escape');
  await waitForFarewell(page);
  assert.equal(await page.locator('#replay-link').getAttribute('href'), '?seed=45296.78&speed=35');
  await page.keyboard.press('q');
  await page.locator('#ended').waitFor({state: 'visible'});
  assert.ok(hasLines(await screenRows(page), [farewellLine, '', restartLine]));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a bad ?speed= is refused beside the screen, and the prompt asks instead',
     {timeout: 30000}, async () => {
  const page = await openPage('?speed=0');
  await waitForPrompt(page);
  const complaint = page.locator('#complaint');
  assert.equal(await complaint.isVisible(), true);
  assert.equal(await complaint.textContent(), "grolk: invalid speed '0': give a number from 1 to 600");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// In the page: measures the program's runs, from each wait's end to the
// next wait, until window.longestRunMs() is asked.
function watchRuns() {
  let longest = 0;
  let resumedAt = null;
  const wait = grolkPage.wait;
  grolkPage.wait = (ms) => {
    if (resumedAt !== null) longest = Math.max(longest, performance.now() - resumedAt);
    return wait(ms).then(() => {
      resumedAt = performance.now();
    });
  };
  window.longestRunMs = () => longest;
}

test('a paste of 10,000 characters at the prompt keeps 255, rings the bell and holds no frame up',
     {timeout: 30000}, async (t) => {
  const page = await openPage();
  await waitForPrompt(page);
  await page.evaluate(watchRuns);
  await page.evaluate((text) => {
    const pasted = new DataTransfer();
    pasted.setData('text/plain', text);
    document.querySelector('.xterm-helper-textarea').dispatchEvent(
      new ClipboardEvent('paste', {clipboardData: pasted, bubbles: true, cancelable: true}));
  }, '7'.repeat(10000));
  const sevens = (rows) => rows.join('').split('7').length - 1;
  await waitForRows(page, (rows) => sevens(rows) === 255, '255 characters kept');
  await page.waitForFunction(() => grolkPage.bells > 0);
  await page.waitForTimeout(200);
  assert.equal(sevens(await screenRows(page)), 255);
  // The program gives the browser its thread back within every frame.
  const longestRunMs = await page.evaluate(() => window.longestRunMs());
  t.diagnostic(`the program's longest run: ${longestRunMs.toFixed(1)} ms`);
  assert.ok(longestRunMs < 16, `the program ran for ${longestRunMs} ms on end`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Asserts that each typed line after the first took its characters times
// `msPerCharacter`, within `tolerance` of that (a share), from the line end
// before it and the pause after a line (a quarter of a character's delay)
// to its own line end, which the schedule keeps even after a stall; tells
// the test `t`, if given, each line's figures.
function assertLinesPaced(lines, msPerCharacter, tolerance, t) {
  for (const [i, {characters, endedAt}] of lines.entries()) {
    if (i === 0) continue;
    const durationMs = endedAt - lines[i - 1].endedAt - msPerCharacter / 4;
    const nominalMs = characters * msPerCharacter;
    t?.diagnostic(`${characters} characters: ${durationMs.toFixed(1)} ms, ` +
                  `${(100 * durationMs / nominalMs - 100).toFixed(2)} % from ${nominalMs} ms`);
    assert.ok(Math.abs(durationMs - nominalMs) <= tolerance * nominalMs,
              `${characters} characters took ${durationMs} ms, not ${nominalMs}`);
  }
}

// The lines typed a character at a time (in writes of a few characters
// at most on average, as a stall's characters come together; a write may
// end one line and begin the next): for each, its number of characters
// and the moment of the write of its line end.
function typedLines(writes) {
  const lines = [];
  let line = null;
  for (const {at, text} of writes) {
    const printable = text.replace(/\x1b\[[0-9;?]*[ -\/]*[@-~]/g, '').replace(/\r/g, '');
    printable.split('\n').forEach((segment, index) => {
      if (index > 0) {
        const typed = line && line.writes > 1 && line.characters <= 4 * line.writes;
        if (typed) lines.push({characters: line.characters, endedAt: at});
        line = null;
      }
      if (segment === '') return;
      line = line || {characters: 0, writes: 0};
      line.characters += segment.length;
      line.writes += 1;
    });
  }
  return lines;
}

// The times between consecutive character writes from `sinceMs` on.
function intervalsSince(writes, sinceMs) {
  const times = writes.filter(({at, text}) => at >= sinceMs && /^[^\x1b\r\n]$/.test(text))
                      .map(({at}) => at);
  return times.slice(1).map((at, i) => at - times[i]);
}

// In the page: throttles its timers as those of a hidden tab, until
// window.showTab() shows it again; returns the moment it was hidden.
function hideTab() {
  const visibleSetTimeout = window.setTimeout;
  const visibleClearTimeout = window.clearTimeout;
  const pending = new Map();  // timer id → [callback, when it is due]
  window.setTimeout = (callback, ms = 0) => {
    const dueAt = performance.now() + ms;
    const id = visibleSetTimeout(() => {
      pending.delete(id);
      callback();
    }, Math.ceil(dueAt / 1000) * 1000 - performance.now());
    pending.set(id, [callback, dueAt]);
    return id;
  };
  window.clearTimeout = (id) => {
    pending.delete(id);
    visibleClearTimeout(id);
  };
  window.showTab = () => {
    window.setTimeout = visibleSetTimeout;
    window.clearTimeout = visibleClearTimeout;
    for (const [id, [callback, dueAt]] of pending) {
      visibleClearTimeout(id);
      visibleSetTimeout(callback, dueAt - performance.now());
    }
    return performance.now();
  };
  return performance.now();
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

test('at speed 100 a line takes its characters times 30 ms; a hidden tab types no burst',
     {timeout: 60000}, async (t) => {
  const page = await openPage('?speed=100&seed=45296.78');
  await waitForRows(page, (rows) => hasLines(rows, firstStanza), 'the first stanza', 30000);
  // The opening line and the first stanza's four lines.
  const lines = (await waitForTypedLines(page, 5)).slice(0, 5);
  assertLinesPaced(lines, 30, 0.03, t);
  const writes = await page.evaluate(() => window.grolkWrites);
  const intervals = intervalsSince(writes, 0);
  t.diagnostic(`median interval ${median(intervals).toFixed(2)} ms over ${intervals.length}`);

  // Hidden for three seconds, and shown again. Headless tabs never turn
  // hidden, so the page's timers are throttled as Chromium throttles those
  // of a hidden tab: each fires at the first whole second after it is due;
  // shown again, each fires when it is due. While hidden, a character or
  // two a second; once shown again, the pace of before and no burst of the
  // characters missed.
  const hiddenAt = await page.evaluate(hideTab);
  await page.waitForTimeout(3000);
  const shownAt = await page.evaluate(() => window.showTab());
  await page.waitForTimeout(600);
  const writesAfter = await page.evaluate(() => window.grolkWrites);
  const typedWhileHidden = intervalsSince(writesAfter.filter(({at}) => at < shownAt), hiddenAt).length;
  const after = intervalsSince(writesAfter, shownAt);
  t.diagnostic(`${typedWhileHidden} characters typed while hidden for ${(shownAt - hiddenAt).toFixed(0)} ms; ` +
               `then: ${after.map((ms) => ms.toFixed(1)).join(' ')} ms`);
  assert.ok(typedWhileHidden <= 6, `${typedWhileHidden} characters typed while hidden`);
  assert.ok(after.length >= 10, `only ${after.length} characters after showing again`);
  assert.ok(after.filter((ms) => ms < 20).length <= 1, `a burst: ${after.join(' ')}`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The clock reading whose poem is seededPoem.
const seededClock = {hours: 12, minutes: 34, seconds: 56, milliseconds: 780};

test('on a 390×844 touch screen the on-screen keys stop the poem and start again, ' +
     'and the page never scrolls sideways', {timeout: 60000}, async () => {
  const phone = await browser.newContext({
    viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await openPage('', seededClock, {context: phone, url: siteUrl});
  await page.evaluate(() => {
    window.widestScrollX = 0;
    window.addEventListener('scroll', () => {
      window.widestScrollX = Math.max(window.widestScrollX, window.scrollX);
    });
  });
  await waitForPrompt(page);
  await page.tap('#screen');
  assert.equal(await page.evaluate(() => grolkPage.terminal.textarea.inputMode), 'numeric');
  await page.keyboard.type('35');
  await page.tap('#on-screen-keys [data-key="Enter"]');
  await waitForRows(page, (rows) => hasLines(rows, firstStanza), 'the first stanza');
  // In portrait, then turned to landscape: the screen fills the width, and
  // no more.
  for (const viewport of [null, {width: 844, height: 390}]) {
    if (viewport) await page.setViewportSize(viewport);
    await page.waitForTimeout(200);
    const fit = await page.evaluate(() => ({
      scrollX: window.widestScrollX,
      pageWidth: document.documentElement.scrollWidth,
      screenRight: document.getElementById('screen-frame').getBoundingClientRect().right,
      viewportWidth: window.innerWidth,
    }));
    assert.equal(fit.scrollX, 0);
    assert.ok(fit.pageWidth <= fit.viewportWidth && fit.screenRight <= fit.viewportWidth &&
              fit.screenRight > 0.8 * fit.viewportWidth,
              `the page is ${fit.pageWidth} px wide, the screen ends at ${fit.screenRight} px of ${fit.viewportWidth}`);
  }
  await page.tap('#on-screen-keys [data-key="Escape"]');
  await waitForFarewell(page);
  await page.tap('#on-screen-keys [data-key="R"]');
  await waitForPrompt(page);
  assert.deepEqual(page.errors, []);
  await phone.close();
});

// The page's accessibility tree as Chromium gives it to screen readers:
// its nodes that are not ignored, each as {role, name, node}.
async function accessibilityNodes(page) {
  const session = await page.context().newCDPSession(page);
  const {nodes} = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.filter((node) => !node.ignored)
              .map((node) => ({role: node.role?.value, name: node.name?.value, node}));
}

test('the page explains itself, and a screen reader hears each finished line once, whole',
     {timeout: 60000}, async () => {
  const page = await openPage('', seededClock);
  assert.equal(await page.locator('h1').textContent(), 'grolk');
  assert.match(await page.locator('#about').textContent(), /ESC stops the poem/);
  for (const selector of ['meta[name="description"]', 'meta[property="og:title"]',
                          'meta[property="og:description"]']) {
    assert.ok((await page.locator(selector).getAttribute('content')).length > 20, selector);
  }
  const icon = await page.request.get(siteUrl + await page.locator('link[rel="icon"]').getAttribute('href'));
  assert.equal(icon.ok(), true);

  await waitForPrompt(page);
  await page.keyboard.type('35');
  await page.keyboard.press('Enter');
  await waitForRows(page, (rows) => hasLines(rows, firstStanza), 'the first stanza');
  await page.waitForTimeout(100);
  const nodes = await accessibilityNodes(page);
  assert.ok(nodes.some(({role, name}) => role === 'region' && name === "grolk's screen"));
  const log = nodes.find(({role}) => role === 'log');
  assert.ok(log, 'no live region');
  assert.equal(log.node.properties.find(({name}) => name === 'live')?.value.value, 'polite');
  const spoken = await page.locator('#spoken p').allTextContents();
  const heard = (line) => spoken.filter((text) => text === line).length;
  for (const line of [bannerLine, hintLine + '?', '35', openingLine, ...firstStanza.filter(Boolean)]) {
    assert.equal(heard(line), 1, `"${line}" heard ${heard(line)} times in:\n${spoken.join('\n')}`);
  }
  // The live region's lines are the ones the accessibility tree reads.
  assert.ok(nodes.some(({role, name}) => role === 'StaticText' && name === firstStanza[0]));
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The Content-Security-Policy that README.md gives for the page.
function documentedPolicy() {
  const readme = fs.readFileSync(path.join(__dirname, '..', '..', 'README.md'), 'utf8');
  return readme.match(/^ *Content-Security-Policy: (.+)$/m)[1];
}

test('a page that cannot run says why beside the screen; under the documented policy it runs',
     {timeout: 60000}, async (t) => {
  const failures = [
    {name: 'opened as a file', url: () => 'file://' + path.join(siteDir, 'index.html'),
     says: /python3 -m http\.server/},
    {name: 'a policy without WebAssembly', headers: {'Content-Security-Policy': "default-src 'self'"},
     says: /Content-Security-Policy stops grolk.*wasm-unsafe-eval/},
  ];
  for (const {name, url, headers, says} of failures) {
    const site = headers ? await startSite(headers) : null;
    if (site) t.after(() => stopSite(site));
    const page = await context.newPage();
    await page.goto(url ? url() : site.url);
    const failure = page.locator('#failure');
    await failure.waitFor({state: 'visible', timeout: 10000});
    t.diagnostic(`${name}: ${await failure.textContent()}`);
    assert.match(await failure.textContent(), says, name);
    assert.equal(await page.locator('#loading').isVisible(), false, name);
    if (headers) assert.ok((await failure.textContent()).includes(documentedPolicy()), name);
    await page.close();
  }

  const site = await startSite({'Content-Security-Policy': documentedPolicy()});
  t.after(() => stopSite(site));
  const page = await openPage('', null, {context, url: site.url});
  await waitForPrompt(page);
  assert.equal(await page.locator('#failure').isVisible(), false);
  assert.equal(await page.locator('#loading').isVisible(), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the page can be installed, and after one visit it opens without a connection',
     {timeout: 60000}, async (t) => {
  const site = await startSite();
  t.after(() => stopSite(site));
  const visitor = await browser.newContext();
  t.after(() => visitor.close());
  const page = await openPage('', null, {context: visitor, url: site.url});
  await waitForPrompt(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const session = await visitor.newCDPSession(page);
  const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
  // A context of its own is incognito, where nothing installs; that aside,
  // nothing is missing.
  assert.deepEqual(installabilityErrors.filter(({errorId}) => errorId !== 'in-incognito'), []);
  await session.detach();
  stopSite(site);
  await page.reload();
  await waitForPrompt(page);
  assert.equal(await page.locator('#failure').isVisible(), false);
});

test("the browser keeps its keys, Tab leaves the screen, and focus lost shows and comes back",
     {timeout: 60000}, async () => {
  const page = await openPage('?speed=35&seed=45296.78');
  await waitForRows(page, (rows) => rows[3] === openingLine, 'the opening line');
  // Whether each key was left to the browser: not cancelled by the page
  // once its handlers have run.
  await page.evaluate(() => {
    const seen = [];
    window.addEventListener('keydown', (event) => seen.push(event), true);
    window.keysLeft = () => seen.map((event) => [event.key, !event.defaultPrevented]);
  });
  const browserKeys = ['F5', 'Control+r', 'Control+l', 'Control+f', 'Alt+ArrowLeft', 'F6', 'F11', 'F12',
                       'Control+Shift+I', 'Control+Equal', 'Control+PageDown'];
  for (const key of ['a', 'ArrowUp', ...browserKeys]) await page.keyboard.press(key);
  const left = await page.evaluate(() => window.keysLeft().filter(([key]) => !/^(Control|Shift|Alt)$/.test(key)));
  assert.deepEqual(left.map(([, leftToBrowser]) => leftToBrowser), [false, false, ...browserKeys.map(() => true)],
                   JSON.stringify(left));

  const screenHasFocus = () => page.evaluate(() => document.activeElement === grolkPage.terminal.textarea);
  await page.keyboard.press('Tab');
  assert.equal(await screenHasFocus(), false);
  const note = page.locator('#focus-note');
  assert.equal(await note.isVisible(), true);
  assert.equal(await note.textContent(), 'click or tap to type');
  await page.locator('#screen').click();
  assert.equal(await screenHasFocus(), true);
  assert.equal(await note.isVisible(), false);
  await page.mouse.click(5, 5);
  assert.equal(await note.isVisible(), true);
  await page.locator('#screen').click();
  await waitForRows(page, (rows) => rows[4] !== '', 'the poem');
  await page.keyboard.press('Escape');
  await waitForFarewell(page);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('at speed 1 the poem is the same, its characters written in batches, one a frame at most',
     {timeout: 60000}, async (t) => {
  const page = await openPage('?speed=1&seed=45296.78');
  await waitForRows(page, (rows) => hasLines(rows, firstStanza), 'the first stanza');
  const writes = await page.evaluate(() => window.grolkWrites);
  const characters = writes.reduce((sum, {text}) => sum + text.replace(/\x1b\[[0-9;?]*[ -\/]*[@-~]/g, '').length, 0);
  const spanMs = writes.at(-1).at - writes[0].at;
  t.diagnostic(`${characters} characters in ${writes.length} writes over ${spanMs.toFixed(0)} ms`);
  assert.ok(characters / writes.length >= 10, `${writes.length} writes for ${characters} characters`);
  assert.ok(writes.length <= spanMs / 16 + 10, `${writes.length} writes in ${spanMs} ms`);
  assert.deepEqual(page.errors, []);
  await page.close();
});
