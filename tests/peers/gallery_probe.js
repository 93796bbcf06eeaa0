// node gallery_probe.js PHOTO_PAGE VIDEO_PAGE HOST_RULES
// Loads a photo grid page and a video grid page in headless Chromium (over a
// pipe: no port), with the library hosts mapped by HOST_RULES, and prints one
// JSON line: failed requests, script errors, pictures that did not decode,
// video sources with no file, bold elements, theme colours, and the viewer's
// picture after a thumbnail click and each next / previous click.
const { chromium } = require('playwright-core');
const fs = require('fs');
const { fileURLToPath, pathToFileURL } = require('url');

(async () => {
  const [photoPage, videoPage, rules] = process.argv.slice(2);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--ignore-certificate-errors', '--host-resolver-rules=' + rules],
  });
  const out = { errors: [] };
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, ignoreHTTPSErrors: true });
  const watch = (page) => {
    page.on('console', m => { if (m.type() === 'error') out.errors.push('console: ' + m.text()); });
    page.on('pageerror', e => out.errors.push('pageerror: ' + e.message));
    page.on('requestfailed', r => out.errors.push('requestfailed: ' + r.url()));
    page.on('response', r => { if (r.status() >= 400) out.errors.push('status ' + r.status() + ': ' + r.url()); });
  };

  const photo = await context.newPage();
  watch(photo);
  await photo.goto(pathToFileURL(photoPage).href, { waitUntil: 'load' });
  await photo.waitForFunction(() => window.jQuery && jQuery.fn.modal);
  out.photo = await photo.evaluate(() => {
    const imgs = [...document.querySelectorAll('ul.row li img')];
    const style = (sel) => { const s = getComputedStyle(document.querySelector(sel)); return [s.backgroundColor, s.color]; };
    return {
      jquery: jQuery.fn.jquery,
      thumbnails: imgs.map(i => i.getAttribute('src')),
      undecoded: imgs.filter(i => !(i.complete && i.naturalWidth > 0)).map(i => i.src),
      bold: document.querySelectorAll('b').length,
      captions: [...document.querySelectorAll('ul.row li center')].map(c => c.textContent),
      band: style('.jumbotron'),
      body: style('body'),
    };
  });
  const viewer = async () => photo.evaluate(() => {
    const shown = (sel) => { const e = document.querySelector(sel); return !!e && e.offsetParent !== null; };
    const img = document.querySelector('#myModal .modal-body img');
    return { src: img ? img.getAttribute('src') : null, next: shown('#myModal .controls.next'),
      prev: shown('#myModal .controls.previous'), url: location.href };
  });
  const steps = [];
  await photo.click('ul.row li:nth-child(2) img');
  await photo.waitForSelector('#myModal .modal-body img', { state: 'visible' });
  steps.push(await viewer());
  await photo.click('#myModal .controls.next');
  steps.push(await viewer());
  await photo.click('#myModal .controls.previous');
  steps.push(await viewer());
  await photo.click('#myModal .controls.previous');
  steps.push(await viewer());
  out.viewer = steps;

  const video = await context.newPage();
  watch(video);
  await video.goto(pathToFileURL(videoPage).href, { waitUntil: 'load' });
  out.video = await video.evaluate(() => ({
    sources: [...document.querySelectorAll('video source')].map(s => s.src),
    paths: [...document.querySelectorAll('button[data-toggle=popover]')].map(b => b.getAttribute('data-content')),
    bold: document.querySelectorAll('b').length,
  }));
  out.video.missing = out.video.sources.filter(s => !fs.existsSync(fileURLToPath(s)));
  await video.click('button[data-toggle=popover]');
  out.video.popover = await video.evaluate(() => {
    const p = document.querySelector('.popover-content');
    return p ? { text: p.textContent, bold: p.querySelectorAll('b').length } : null;
  });
  console.log(JSON.stringify(out));
  await browser.close();
})().catch(e => { console.error(String(e && e.stack || e)); process.exit(1); });
