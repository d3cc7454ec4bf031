// Draws icon.svg as the PNG icons that the manifest offers (192 and 512
// pixels), with headless Chromium: `node render_icons.js` in this folder.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {chromium} = require('playwright-core');

(async () => {
  const browser = await chromium.launch({executablePath: process.env.GROLK_CHROMIUM || '/usr/bin/chromium'});
  const svg = fs.readFileSync(path.join(__dirname, 'icon.svg'), 'utf8');
  for (const size of [192, 512]) {
    const page = await browser.newPage({viewport: {width: size, height: size}});
    await page.setContent(`<body style="margin:0">${svg.replace('<svg ', `<svg width="${size}" height="${size}" `)}</body>`);
    await page.screenshot({path: path.join(__dirname, `icon-${size}.png`), omitBackground: true});
    await page.close();
  }
  await browser.close();
})();
