#!/usr/bin/python3
# chromium_pages.py JOB OUT
# One headless Chromium for every page and width of a test, driven over its
# DevTools pipe, with every host name unresolvable (nothing reaches the
# network). JOB is a JSON file
#   {"pages": [{"file": PATH, "width": W, "height": H, "selectors": [CSS, ...],
#               "styleOf": CSS, "properties": [NAME, ...], "fontsOf": CSS, "linesOf": TEXT, "dom": bool}]}
# A page may give "url" (http://127.0.0.1:PORT/...) instead of "file": the
# loopback address alone is then reachable.
# Each page is loaded at a viewport of W x H. OUT gets, per page in order,
#   {"file", "loaded": true, "errors": [...], "boxes": {CSS: [[x, y, w, h], ...]},
#    "found": bool, "style": {NAME: computed value}, "fonts": [FAMILY, ...], "dom": HTML}
# where "style" is of the first element "styleOf" matches, "fonts" the
# families of the faces Chromium drew the text of the first element
# "fontsOf" matches with, and "dom" the document after its scripts ran.
# With "linesOf" (a text), "lines" holds the words of each drawn line of the
# deepest element whose text holds it (null when none does); that element
# is then marked "data-zib-probe", so "fontsOf" can name it.
# A page may list "clicks": [[x, y], ...], points in its viewport (or, with
# "clickIn": CSS, offsets from the top left of the first element it matches). Each is
# clicked with the mouse on a fresh load of the page; "followed" then holds,
# per click, the address of the http(s) document the click navigated to (the
# request is stopped before it leaves), or null when it went nowhere.
# A page may list "steps", run one by one in the one load after everything
# above was read:
#   {"click": CSS, "waitVisible": CSS, "waitFor": JS, "src": CSS, "href": CSS,
#    "list": CSS, "shown": [CSS, ...], "boxes": [CSS, ...], "value": JS}
# "click" clicks the middle of the first element it matches with the mouse,
# once it is visible, still and on top; "waitVisible" and "waitFor" (an
# expression) then wait until it holds. "steps" in the result holds, per
# step, {"clicked", "waited", "src" (the src attribute of the first element of
# "src"), "href" (the href attribute of the first element of "href"), "list"
# (the src attributes of every element of "list"), "shown": {CSS: whether
# an element of it is visible}, "boxes", "value" (what the expression
# "value" gives, awaited), "errors" (as below, so far)}.
# The job may give "hostRules" (mapping library hosts to a loopback stand-in,
# whose certificate is then not checked) instead of "nothing resolves".
# "errors" holds uncaught script errors, every picture, script, style sheet
# or web font ("failed font: FAMILY") that failed to load and console.error calls, as chromium_load.sh reports
# them, every dialog a script opened ("dialog: alert ..."), and the page's other console lines ("console.log: ..."). Exit 2 when Chromium does not answer.
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium_pipe import Browser  # noqa: E402

# Runs before any script of the page, so it sees every later load.
WATCH = r"""
(function () { var errs = []; window.__zibErrors = errs;
  addEventListener("error", function (e) { var t = e.target;
    if (t && t !== window) errs.push("failed: " + (t.src || t.href || t.tagName)); else errs.push("error: " + e.message); }, true);
  ["alert", "confirm", "prompt"].forEach(function (m) {
    window[m] = function (x) { errs.push("dialog: " + m + " " + x); return null; }; });
  ["error", "warn", "log", "info", "debug"].forEach(function (m) { var f = console[m];
    console[m] = function () { errs.push((m === "error" ? "console: " : "console." + m + ": ") + [].join.call(arguments, " ")); return f.apply(console, arguments); }; });
})();
"""

BOXES = r"""
(function (sels, styleOf, props) { var o = {}; sels.forEach(function (s) { o[s] = [].map.call(document.querySelectorAll(s), function (e) {
  var r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }); });
  var e = styleOf ? document.querySelector(styleOf) : null, style = {};
  if (e) { var cs = getComputedStyle(e); props.forEach(function (p) { style[p] = cs.getPropertyValue(p); }); }
  return JSON.stringify({errors: window.__zibErrors || [], boxes: o, found: !!e, style: style}); })(%s, %s, %s)
"""


# Resolves, once the element is visible, has kept its box for a few frames
# and is the one a click in its middle reaches, to that middle point; null
# when it never is within the limit.
TARGET = r"""
new Promise(function (done) { var last = null, still = 0, end = Date.now() + %d;
  (function look() { var e = document.querySelector(%s), at = null;
    if (e) { if (still === 0) e.scrollIntoView({block: "center", inline: "center"});
      var r = e.getBoundingClientRect(), s = getComputedStyle(e);
      if (r.width > 0 && r.height > 0 && s.visibility !== "hidden") {
        var key = [r.left, r.top, r.width, r.height].join();
        still = key === last ? still + 1 : 1; last = key;
        var x = r.left + r.width / 2, y = r.top + r.height / 2, hit = document.elementFromPoint(x, y);
        if (still >= 3 && hit && (hit === e || e.contains(hit))) at = [x, y]; } }
    if (at || Date.now() > end) done(JSON.stringify(at)); else requestAnimationFrame(look); })(); })
"""

# Resolves to true once the expression holds, false when the limit passed.
UNTIL = r"""
new Promise(function (done) { var end = Date.now() + %d;
  (function look() { var ok = false; try { ok = !!(%s); } catch (e) {}
    if (ok || Date.now() > end) done(ok); else setTimeout(look, 30); })(); })
"""

READ = r"""
(function (s) { function visible(sel) { return [].some.call(document.querySelectorAll(sel), function (e) {
    var cs = getComputedStyle(e); return e.offsetParent !== null && cs.display !== "none" && cs.visibility !== "hidden"; }); }
  var img = s.src ? document.querySelector(s.src) : null, shown = {}, boxes = {};
  (s.shown || []).forEach(function (sel) { shown[sel] = visible(sel); });
  (s.boxes || []).forEach(function (sel) { boxes[sel] = [].map.call(document.querySelectorAll(sel), function (e) {
    var r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }); });
  var link = s.href ? document.querySelector(s.href) : null;
  return JSON.stringify({src: img ? img.getAttribute("src") : null, href: link ? link.getAttribute("href") : null,
    list: s.list ? [].map.call(document.querySelectorAll(s.list), function (e) { return e.getAttribute("src"); }) : [],
    shown: shown, boxes: boxes, errors: window.__zibErrors || []}); })(%s)
"""


# The drawn lines of the deepest element whose text holds the snippet: the
# words of each line, joined by one space; null when no element holds it.
# The element is marked "data-zib-probe" for "fontsOf".
LINES = r"""
(function (snippet) { function norm(s) { return s.replace(/\s+/g, " ").trim(); }
  var best = null;
  [].forEach.call(document.querySelectorAll("body *"), function (e) { if (norm(e.textContent).indexOf(snippet) >= 0) best = e; });
  if (!best) return JSON.stringify(null);
  best.setAttribute("data-zib-probe", "");
  var lines = [], top = null, walker = document.createTreeWalker(best, NodeFilter.SHOW_TEXT), n, range = document.createRange();
  while ((n = walker.nextNode())) { var re = /\S+/g, m;
    while ((m = re.exec(n.data))) { range.setStart(n, m.index); range.setEnd(n, m.index + m[0].length);
      var rects = range.getClientRects(); if (!rects.length) continue;
      if (top === null || rects[0].top > top + 2) { lines.push(m[0]); top = rects[0].top; }
      else lines[lines.length - 1] += " " + m[0]; } }
  return JSON.stringify(lines); })(%s)
"""

# Web fonts of the page's style sheets that failed to load.
FONT_ERRORS = r"""
JSON.stringify([].filter.call(Array.from(document.fonts), function (f) { return f.status === "error"; })
  .map(function (f) { return "failed font: " + f.family; }))
"""


def evaluate(pipe, session, expression, limit):
    got = pipe.call('Runtime.evaluate', {'expression': expression, 'awaitPromise': True, 'returnByValue': True},
                    session, timeout=limit + 5)
    return got['result'].get('value')


def run_steps(pipe, session, steps, limit):
    """Runs the steps in the loaded page and answers what each found."""
    done = []
    ms = int(limit * 1000)
    for step in steps:
        clicked = False
        if step.get('click'):
            at = json.loads(evaluate(pipe, session, TARGET % (ms, json.dumps(step['click'])), limit))
            if at is not None:
                for kind in ('mouseMoved', 'mousePressed', 'mouseReleased'):
                    pipe.call('Input.dispatchMouseEvent', {'type': kind, 'x': at[0], 'y': at[1], 'button': 'left',
                                                           'buttons': 1 if kind == 'mousePressed' else 0,
                                                           'clickCount': 0 if kind == 'mouseMoved' else 1},
                              session, timeout=limit)
                clicked = True
        waited = True
        if step.get('waitVisible'):
            waited = json.loads(evaluate(pipe, session, TARGET % (ms, json.dumps(step['waitVisible'])), limit)) is not None
        if step.get('waitFor'):
            waited = bool(evaluate(pipe, session, UNTIL % (ms, step['waitFor']), limit)) and waited
        got = json.loads(evaluate(pipe, session, READ % json.dumps(step), limit))
        got.update({'clicked': clicked, 'waited': waited})
        if step.get('value'):
            got['value'] = evaluate(pipe, session, step['value'], limit)
        done.append(got)
    return done


def click(pipe, session, path, x, y, within, limit):
    """Loads the page afresh, clicks at (x, y) and answers where it led."""
    pipe.events = [e for e in pipe.events if e.get('method') not in ('Page.loadEventFired', 'Fetch.requestPaused')]
    click.count = getattr(click, 'count', 0) + 1
    # A query of its own: a new load, never the same document again.
    pipe.call('Page.navigate', {'url': 'file://%s?click=%d' % (os.path.abspath(path), click.count)}, session, timeout=limit)
    pipe.wait_event('Page.loadEventFired', session, timeout=limit)
    if within:
        box = pipe.call('Runtime.evaluate', {'expression': 'JSON.stringify((function (e) { if (!e) return null; '
                                                           'var r = e.getBoundingClientRect(); return [r.left, r.top]; })'
                                                           '(document.querySelector(%s)))' % json.dumps(within),
                                             'returnByValue': True}, session, timeout=limit)
        origin = json.loads(box['result']['value'])
        if origin is None:
            return None
        x, y = x + origin[0], y + origin[1]
    pipe.call('Fetch.enable', {'patterns': [{'urlPattern': 'http*', 'resourceType': 'Document'}]}, session, timeout=limit)
    try:
        for kind in ('mouseMoved', 'mousePressed', 'mouseReleased'):
            pipe.call('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y, 'button': 'left',
                                                   'buttons': 1 if kind == 'mousePressed' else 0,
                                                   'clickCount': 0 if kind == 'mouseMoved' else 1}, session, timeout=limit)
        # A click that follows no link sends nothing: a short wait, scaled.
        try:
            paused = pipe.wait_event('Fetch.requestPaused', session, timeout=min(limit, 5 * limit / 30))
        except TimeoutError:
            return None
        pipe.call('Fetch.failRequest', {'requestId': paused['params']['requestId'], 'errorReason': 'Aborted'},
                  session, timeout=limit)
        return paused['params']['request']['url']
    finally:
        pipe.call('Fetch.disable', session=session, timeout=limit)


def main():
    job = json.load(open(sys.argv[1]))
    rules = job.get('hostRules') or 'MAP * ~NOTFOUND'
    if any(page.get('url', '').startswith('http://127.0.0.1:') for page in job['pages']):
        rules += ', EXCLUDE 127.0.0.1'
    flags = ['--host-resolver-rules=' + rules]
    if job.get('hostRules'):
        flags.append('--ignore-certificate-errors')
    browser = Browser(flags, prefix='zib-pages-')
    pipe = browser.pipe
    # Limits for an idle machine, scaled as the tests scale theirs.
    scale = float(os.environ.get('ZIB_TEST_TIME_SCALE') or 0) or max(1.0, min(10.0, os.getloadavg()[0] / (os.cpu_count() or 1)))
    limit = 30 * scale
    result = {'pages': []}
    try:
        for page in job['pages']:
            # A fresh tab per page: nothing of the one before stays.
            target = pipe.call('Target.createTarget', {'url': 'about:blank'}, timeout=limit)['targetId']
            session = pipe.call('Target.attachToTarget', {'targetId': target, 'flatten': True}, timeout=limit)['sessionId']
            pipe.call('Page.enable', session=session, timeout=limit)
            pipe.call('Page.addScriptToEvaluateOnNewDocument', {'source': WATCH}, session, timeout=limit)
            w, h = int(page['width']), int(page['height'])
            pipe.call('Emulation.setDeviceMetricsOverride',
                      {'width': w, 'height': h, 'deviceScaleFactor': 1, 'mobile': False}, session, timeout=limit)
            pipe.events = [e for e in pipe.events if e.get('method') != 'Page.loadEventFired']
            url = page.get('url') or 'file://' + os.path.abspath(page['file'])
            pipe.call('Page.navigate', {'url': url}, session, timeout=limit)
            pipe.wait_event('Page.loadEventFired', session, timeout=limit)
            pipe.call('Runtime.evaluate', {'expression': 'document.fonts.ready.then(function () { return 1; })',
                                           'awaitPromise': True}, session, timeout=limit)
            # Scripts that run on load (and errors they raise) have had their turn.
            pipe.call('Runtime.evaluate', {'expression': 'new Promise(function (r) { setTimeout(r, 200); })',
                                           'awaitPromise': True}, session, timeout=limit)
            measured = pipe.call('Runtime.evaluate',
                                 {'expression': BOXES % (json.dumps(page.get('selectors', [])), json.dumps(page.get('styleOf', '')),
                                                        json.dumps(page.get('properties', []))),
                                  'returnByValue': True},
                                 session, timeout=limit)
            got = json.loads(measured['result']['value'])
            got['errors'] += json.loads(evaluate(pipe, session, FONT_ERRORS, limit))
            lines = None
            if page.get('linesOf'):
                lines = json.loads(evaluate(pipe, session, LINES % json.dumps(page['linesOf']), limit))
            fonts = []
            if page.get('fontsOf'):
                pipe.call('DOM.enable', session=session, timeout=limit)
                pipe.call('CSS.enable', session=session, timeout=limit)
                root = pipe.call('DOM.getDocument', {'depth': 0}, session, timeout=limit)['root']['nodeId']
                # The element and everything inside it, most glyphs first.
                sel = page['fontsOf']
                nodes = pipe.call('DOM.querySelectorAll', {'nodeId': root, 'selector': '%s, %s *' % (sel, sel)}, session,
                                  timeout=limit)['nodeIds']
                glyphs = {}
                for node in nodes:
                    used = pipe.call('CSS.getPlatformFontsForNode', {'nodeId': node}, session, timeout=limit)
                    for f in used.get('fonts', []):
                        glyphs[f['familyName']] = glyphs.get(f['familyName'], 0) + f.get('glyphCount', 0)
                fonts = sorted(glyphs, key=lambda name: (-glyphs[name], name))
            dom = ''
            if page.get('dom'):
                dom = pipe.call('Runtime.evaluate', {'expression': 'document.documentElement.outerHTML',
                                                     'returnByValue': True}, session, timeout=limit)['result']['value']
            steps = run_steps(pipe, session, page.get('steps', []), limit)
            # Clicks load the page afresh: after everything read from this load.
            followed = [click(pipe, session, page['file'], x, y, page.get('clickIn', ''), limit)
                        for x, y in page.get('clicks', [])]
            result['pages'].append({'file': page.get('file', ''), 'url': page.get('url', ''), 'loaded': True,
                                    'errors': got['errors'], 'boxes': got['boxes'], 'found': got['found'],
                                    'style': got['style'], 'fonts': fonts, 'dom': dom, 'followed': followed,
                                    'steps': steps, 'lines': lines})
            pipe.call('Target.closeTarget', {'targetId': target}, timeout=limit)
    except (TimeoutError, EOFError, RuntimeError) as e:
        sys.stderr.write('chromium_pages: %s (page %d of %d)\n' % (e, len(result['pages']) + 1, len(job['pages'])))
        browser.kill()
        sys.exit(2)
    browser.close()
    with open(sys.argv[2], 'w') as f:
        json.dump(result, f)


if __name__ == '__main__':
    main()
