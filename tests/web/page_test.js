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
};

// Serves the site folder's files, and nothing outside it.
function serveSite(request, response) {
  const requested = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const relative = path.normalize(requested === '/' ? '/index.html' : requested).slice(1);
  const file = path.join(siteDir, relative);
  if (!file.startsWith(siteDir + path.sep) || !fs.existsSync(file)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, {'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream'});
  fs.createReadStream(file).pipe(response);
}

let server;
let siteUrl;
let context;
let userDataDir;

before(async () => {
  server = http.createServer(serveSite);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  siteUrl = `http://127.0.0.1:${server.address().port}/`;
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'grolk-chromium-'));
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath,
    headless: true,
    // Chromium's sandbox cannot run as root; otherwise it stays on.
    chromiumSandbox: !isRoot,
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
    ],
  });
});

after(async () => {
  await context?.close();
  server?.close();
  if (userDataDir) fs.rmSync(userDataDir, {recursive: true, force: true});
});

// Opens the page with the given query, keeping every script error it
// raises; with `clock`, the page's time of day reads that moment.
async function openPage(query = '', clock = null) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  if (clock) await page.addInitScript(fixTimeOfDay, clock);
  await page.addInitScript(recordWrites);
  await page.goto(siteUrl + query);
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
  await page.waitForTimeout(50);  // the last line's end follows its last character's delay
  // The opening line and the stanza typed at 10.5 ms a character.
  const lines = typedLines(await page.evaluate(() => window.grolkWrites));
  assert.equal(lines.length, 5);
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

// Asserts that each typed line took its characters times `msPerCharacter`,
// within `tolerance` of that (a share); tells the test `t`, if given, each
// line's figures.
function assertLinesPaced(lines, msPerCharacter, tolerance, t) {
  for (const {characters, durationMs} of lines) {
    const nominalMs = characters * msPerCharacter;
    t?.diagnostic(`${characters} characters: ${durationMs.toFixed(1)} ms, ` +
                  `${(100 * durationMs / nominalMs - 100).toFixed(2)} % from ${nominalMs} ms`);
    assert.ok(Math.abs(durationMs - nominalMs) <= tolerance * nominalMs,
              `${characters} characters took ${durationMs} ms, not ${nominalMs}`);
  }
}

// The lines typed a character at a time: for each, its number of
// characters and the time from its first character to the line end that
// follows its last character's delay.
function typedLines(writes) {
  const lines = [];
  let line = null;
  for (const {at, text} of writes) {
    const printable = text.replace(/\x1b\[[0-9;?]*[ -\/]*[@-~]/g, '');
    if (printable.includes('\n')) {
      if (line?.typed) lines.push({characters: line.characters, durationMs: at - line.startedAt});
      line = null;
    } else if (printable.length > 0) {
      line = line || {characters: 0, startedAt: at, typed: true};
      line.characters += printable.length;
      line.typed &&= printable.length === 1;
    }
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
  await page.waitForTimeout(100);  // the last line's end follows its last character's delay
  const writes = await page.evaluate(() => window.grolkWrites);
  // The opening line and the first stanza's four lines.
  const lines = typedLines(writes).slice(0, 5);
  assert.equal(lines.length, 5);
  assertLinesPaced(lines, 30, 0.03, t);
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
