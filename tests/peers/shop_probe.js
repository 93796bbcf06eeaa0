// node shop_probe.js HOME_URL LOOKUP_URL CODES_JSON
// Walks a published shop in one headless Chromium (over a pipe: no port)
// that resolves no host but 127.0.0.1, as on a machine without the
// internet. The buy button's request to the payment service is caught in
// the browser and answered there; every other request for another host is
// refused and listed in "outside". From the home page it follows each
// product link, reads the product's name as shown, its pictures and how the
// page is styled, presses "Buy Now" and keeps the fields the request
// carried, then goes back. Then it loads LOOKUP_URL with each code of
// CODES_JSON as "product_code" and keeps the text shown.
// Prints one JSON line:
// {"errors": [...], "outside": [...], "links": [...], "home": STYLE, "products": [{"href", "title", "nameText",
//   "nameMarkup", "photos": [{"src", "width"}], "style": STYLE, "buy": {"url", "method", "fields"}}],
//   "lookups": {code: text}}
// STYLE: {"bodyMargin", "bodyLineHeight", "bodyFontFamily", "fonts": [families whose faces loaded]}
const { chromium } = require('playwright-core');

(async () => {
  const [homeUrl, lookupUrl, codesJson] = process.argv.slice(2);
  const local = new URL(homeUrl).origin;
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
  });
  const out = { errors: [], outside: [], links: [], home: null, products: [], lookups: {} };
  try {
    const context = await browser.newContext({ viewport: { width: 1024, height: 900 } });
    let buyWaiter = null;
    await context.route('**/*', async (route) => {
      const request = route.request();
      if (request.url().startsWith(local + '/'))
        return route.continue();
      if (request.method() === 'POST' && request.isNavigationRequest()) {
        const fields = Object.fromEntries(new URLSearchParams(request.postData() || ''));
        if (buyWaiter)
          buyWaiter({ url: request.url(), method: request.method(), fields });
        return route.fulfill({ status: 200, contentType: 'text/html', body: '<p>payment caught</p>' });
      }
      out.outside.push(request.method() + ' ' + request.url());
      return route.abort();
    });
    const page = await context.newPage();
    page.on('pageerror', e => out.errors.push('pageerror: ' + e.message));
    page.on('requestfailed', r => { if (r.url().startsWith(local + '/')) out.errors.push('requestfailed: ' + r.url()); });
    page.on('response', r => { if (r.status() >= 400 && !r.url().endsWith('/favicon.ico')) out.errors.push('status ' + r.status() + ': ' + r.url()); });

    // How the page in front is styled, once its fonts have loaded.
    const style = () => page.evaluate(async () => {
      await document.fonts.ready;
      const body = getComputedStyle(document.body);
      return { bodyMargin: body.margin, bodyLineHeight: body.lineHeight, bodyFontFamily: body.fontFamily,
        fonts: [...new Set([...document.fonts].filter(f => f.status === 'loaded').map(f => f.family.replace(/"/g, '')))] };
    });
    await page.goto(homeUrl, { waitUntil: 'load' });
    out.home = await style();
    out.links = await page.$$eval('ul li a', as => as.map(a => a.getAttribute('href')));
    for (let i = 0; i < out.links.length; ++i) {
      const link = page.locator('ul li a').nth(i);
      const title = await link.innerText();
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), link.click()]);
      const shown = await page.evaluate(() => {
        const name = document.querySelector('[id*="_text"]');
        return {
          href: location.href,
          nameText: name ? name.innerText : null,
          nameMarkup: name ? name.querySelectorAll('*').length : -1,
          photos: [...document.querySelectorAll('img')].map(img => ({ src: img.getAttribute('src'),
            width: img.complete ? img.naturalWidth : 0 })),
        };
      });
      shown.style = await style();
      const caught = new Promise((resolve, reject) => {
        buyWaiter = resolve;
        setTimeout(() => reject(new Error('no payment request within 10 s from ' + shown.href)), 10000);
      });
      await page.click('#download-button button[type=submit]', { timeout: 10000 });
      const buy = await caught;
      buyWaiter = null;
      for (const p of context.pages())
        if (p !== page)
          await p.close();
      out.products.push({ title, ...shown, buy });
      await page.goBack({ waitUntil: 'load' });
    }
    for (const code of JSON.parse(codesJson)) {
      await page.goto(lookupUrl + '?product_code=' + encodeURIComponent(code), { waitUntil: 'load' });
      out.lookups[code] = await page.evaluate(() => {
        const e = document.getElementById('name');
        return e ? e.innerText : null;
      });
    }
  } finally {
    await browser.close();
  }
  console.log(JSON.stringify(out));
})().catch(e => { console.error(String(e && e.stack || e)); process.exit(1); });
