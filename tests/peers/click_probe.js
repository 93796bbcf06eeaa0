// node click_probe.js PAGE HOST_RULES STEPS_JSON
// Loads PAGE (a file) in headless Chromium over a pipe (no port), library
// hosts mapped by HOST_RULES, then runs the steps in the one page:
//   [{"click": "sel", "waitVisible": "sel", "src": "sel", "list": "sel", "shown": ["sel", ...]}, ...]
// After each step it records the `src` attribute of the first element of
// "src", the `src` attributes of every element of "list", and whether each
// "shown" selector has a visible element. Prints one JSON line
// {"errors": [...], "steps": [{"src": ..., "list": [...], "shown": {sel: bool}}, ...]}.
const { chromium } = require('playwright-core');
const { pathToFileURL } = require('url');

(async () => {
  const [file, rules, stepsJson] = process.argv.slice(2);
  const steps = JSON.parse(stepsJson);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--ignore-certificate-errors', '--host-resolver-rules=' + rules],
  });
  const out = { errors: [], steps: [] };
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, ignoreHTTPSErrors: true });
    page.on('console', m => { if (m.type() === 'error') out.errors.push('console: ' + m.text()); });
    page.on('pageerror', e => out.errors.push('pageerror: ' + e.message));
    page.on('requestfailed', r => out.errors.push('requestfailed: ' + r.url()));
    await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
    for (const step of steps) {
      if (step.click)
        await page.click(step.click, { timeout: 10000 });
      if (step.waitVisible)
        await page.waitForSelector(step.waitVisible, { state: 'visible', timeout: 10000 });
      out.steps.push(await page.evaluate((s) => {
        const visible = (sel) => [...document.querySelectorAll(sel)].some(e => e.offsetParent !== null
          && getComputedStyle(e).display !== 'none' && getComputedStyle(e).visibility !== 'hidden');
        const img = s.src ? document.querySelector(s.src) : null;
        const list = s.list ? [...document.querySelectorAll(s.list)].map(e => e.getAttribute('src')) : [];
        return { src: img ? img.getAttribute('src') : null, list,
          shown: Object.fromEntries((s.shown || []).map(sel => [sel, visible(sel)])) };
      }, step));
    }
  } finally {
    await browser.close();
  }
  console.log(JSON.stringify(out));
})().catch(e => { console.error(String(e && e.stack || e)); process.exit(1); });
