// The page's pacing benchmark: grolk's page in headless Chromium beside
// the floor typist (floor.html), in turn, round after round, at speeds 1,
// 35, 100 and 600. Prints, as ratios within the run, the characters per
// second against nominal, the main thread's busy time against the floor's,
// and the median interval between characters against nominal.
//
//   NODE_PATH=web/node_modules node bench/web/pace.js build/web/site [rounds]
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {chromium} = require('playwright-core');

const siteDir = path.resolve(process.argv[2] || 'build/web/site');
const rounds = Number(process.argv[3] || 3);
const benchFiles = {
  '/floor.html': path.join(__dirname, 'floor.html'),
  '/floor.js': path.join(__dirname, 'floor.js'),
  '/seeded_poem.txt': path.join(__dirname, '..', '..', 'tests', 'seeded_poem.txt'),
};
const contentTypes = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                      '.wasm': 'application/wasm', '.woff2': 'font/woff2', '.txt': 'text/plain'};
// How long each run is watched, once the poem has begun, in milliseconds.
const watchMs = {1: 5000, 35: 5000, 100: 5000, 600: 12000};
const warmUpMs = 1000;

function serve(request, response) {
  const name = new URL(request.url, 'http://localhost').pathname;
  const file = benchFiles[name] || path.join(siteDir, name === '/' ? 'index.html' : name);
  if (!file.startsWith(siteDir) && !Object.values(benchFiles).includes(file) || !fs.existsSync(file)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, {'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream'});
  fs.createReadStream(file).pipe(response);
}

// In either page: keeps each write to xterm.js with its moment, the same
// way for both, from the moment xterm.js defines its Terminal.
function recordWrites() {
  window.benchWrites = [];
  const decoder = new TextDecoder();
  let terminalClass;
  Object.defineProperty(window, 'Terminal', {
    configurable: true,
    get: () => terminalClass,
    set: (given) => {
      terminalClass = given;
      const write = given.prototype.write;
      given.prototype.write = function(data, callback) {
        if (data.length > 0) {
          window.benchWrites.push({at: performance.now(), text: typeof data === 'string' ? data : decoder.decode(data)});
        }
        return write.call(this, data, callback);
      };
    },
  });
}

const printable = (text) => text.replace(/\x1b\[[0-9;?]*[ -\/]*[@-~]/g, '').replace(/\r/g, '');

// The figures of one run from its writes within [fromMs, toMs): the share
// of the nominal rate kept (the schedule's time for what was written over
// the time it took), and the median interval between single characters.
function runFigures(writes, fromMs, toMs, speed) {
  const charDelayMs = Math.floor(speed * 300) / 1000;
  const linePauseMs = Math.floor(charDelayMs * 1000 / 4) / 1000;
  const watched = writes.filter(({at}) => at >= fromMs && at < toMs);
  let nominalMs = 0;
  let lineHasText = false;
  for (const {text} of watched.slice(1)) {
    for (const character of printable(text)) {
      if (character === '\n') {
        if (lineHasText) nominalMs += linePauseMs;
        lineHasText = false;
      } else {
        nominalMs += charDelayMs;
        lineHasText = true;
      }
    }
  }
  const singles = watched.filter(({text}) => /^[^\x1b\r\n]$/.test(text)).map(({at}) => at);
  const intervals = singles.slice(1).map((at, i) => at - singles[i]).sort((a, b) => a - b);
  return {
    rate: nominalMs / (watched.at(-1).at - watched[0].at),
    medianInterval: intervals.length ? intervals[Math.floor(intervals.length / 2)] / charDelayMs : NaN,
    writesPerSecond: 1000 * watched.length / (watched.at(-1).at - watched[0].at),
  };
}

// The main thread's busy time, in seconds of its own CPU time (so that
// other work on a busy machine does not count), as Chromium counts it.
async function busySeconds(session) {
  const {metrics} = await session.send('Performance.getMetrics');
  return metrics.find(({name}) => name === 'TaskDuration').value;
}

// Runs one page for the watch time; returns its figures.
async function runPage(browser, url, speed, isGrolk) {
  const page = await browser.newPage({viewport: {width: 1280, height: 800}});
  await page.addInitScript(recordWrites);
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable', {timeDomain: 'threadTicks'});
  await page.goto(url);
  await page.waitForFunction(() => window.benchWrites && window.benchWrites.length > 3);
  await page.waitForTimeout(warmUpMs);
  const [fromMs, busyBefore] = [await page.evaluate(() => performance.now()), await busySeconds(session)];
  await page.waitForTimeout(watchMs[speed]);
  const [toMs, busyAfter] = [await page.evaluate(() => performance.now()), await busySeconds(session)];
  const writes = await page.evaluate(() => window.benchWrites);
  const fontSize = isGrolk ? await page.evaluate(() => grolkPage.terminal.options.fontSize) : null;
  await page.close();
  return {...runFigures(writes, fromMs, toMs, speed), busy: (busyAfter - busyBefore) * 1000 / (toMs - fromMs), fontSize};
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fixed = (value, digits = 3) => (Number.isFinite(value) ? value.toFixed(digits) : '-');

(async () => {
  const server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const site = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.GROLK_CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update'],
  });
  console.log(`Chromium ${browser.version()}, ${rounds} rounds, each grolk's run followed by the floor's`);
  console.log('| speed | page | characters/s vs nominal | main thread busy | busy vs floor (range) | median interval vs nominal | writes/s |');
  console.log('|---|---|---|---|---|---|---|');
  for (const speed of [1, 35, 100, 600]) {
    const grolk = [];
    const floor = [];
    for (let round = 0; round < rounds; ++round) {
      grolk.push(await runPage(browser, `${site}?speed=${speed}&seed=45296.78`, speed, true));
      floor.push(await runPage(browser, `${site}floor.html?speed=${speed}&font=${grolk.at(-1).fontSize}`, speed, false));
    }
    const busyRatios = grolk.map(({busy}, i) => busy / floor[i].busy);
    for (const [name, runs] of [['grolk', grolk], ['floor', floor]]) {
      const ratio = name === 'grolk'
        ? `${fixed(median(busyRatios), 2)} (${fixed(Math.min(...busyRatios), 2)}–${fixed(Math.max(...busyRatios), 2)})`
        : '';
      console.log(`| ${speed} | ${name} | ${fixed(median(runs.map((r) => r.rate)))} | ` +
                  `${fixed(100 * median(runs.map((r) => r.busy)), 1)} % | ${ratio} | ` +
                  `${fixed(median(runs.map((r) => r.medianInterval)))} | ${fixed(median(runs.map((r) => r.writesPerSecond)), 0)} |`);
    }
  }
  await browser.close();
  server.close();
})();
