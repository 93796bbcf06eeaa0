#!/usr/bin/python3
# chromium_probe.py JOB OUT   (JOB "-": read from standard input once the browser is up)
# One headless Chromium for many pages, driven over its DevTools pipe. JOB is
# a JSON file {"pages": [{"file": PATH, "width": W, "height": H, "png": PATH}]}.
# Each page is loaded offline at a viewport of W x H, shot to its PNG, and
# measured: every element whose class is a word and a number ("text3") gives
# its box, its text and its lines (top and first word of each). OUT gets
#   {"pages": [{"file": ..., "elements": [{"cls", "rect": [x, y, w, h],
#                 "text", "lines": [{"top", "bottom", "first", "left", "right"}]}]}]}
# Exit 2 when Chromium does not answer.
import base64
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium_pipe import Browser  # noqa: E402

MEASURE = r"""
(function () {
  var out = [];
  var all = document.querySelectorAll('[class]');
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    var cls = null;
    for (var k = 0; k < e.classList.length; ++k)
      if (/^[A-Za-z_]+[0-9]+$/.test(e.classList[k])) { cls = e.classList[k]; break; }
    if (!cls) continue;
    var r = e.getBoundingClientRect();
    var lines = [];
    var walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT, null);
    var node, range = document.createRange();
    while ((node = walker.nextNode())) {
      var s = node.data, re = /\S+/g, m;
      while ((m = re.exec(s))) {
        range.setStart(node, m.index);
        range.setEnd(node, m.index + m[0].length);
        var rects = range.getClientRects();
        if (!rects.length) continue;
        var w = rects[0];
        if (w.width <= 0) continue;
        var last = lines[lines.length - 1];
        if (!last || w.top >= last.bottom - 1) {
          lines.push({top: w.top, bottom: w.bottom, first: m[0], left: w.left, right: w.right});
        } else {
          last.right = Math.max(last.right, w.right);
          last.left = Math.min(last.left, w.left);
        }
        // A word broken over lines starts each line it runs on to.
        for (var j = 1; j < rects.length; ++j) {
          var n = rects[j], prev = lines[lines.length - 1];
          if (n.width > 0 && n.top >= prev.bottom - 1)
            lines.push({top: n.top, bottom: n.bottom, first: m[0], left: n.left, right: n.right});
        }
      }
    }
    out.push({cls: cls, rect: [r.left, r.top, r.width, r.height], text: e.innerText || '', lines: lines});
  }
  return JSON.stringify(out);
})()
"""


def main():
    # JOB "-": the browser starts at once and the job follows on standard
    # input, so a test can start it before its pages are written.
    job = None if sys.argv[1] == '-' else json.load(open(sys.argv[1]))
    browser = Browser(['--font-render-hinting=none'], prefix='zib-probe-')
    pipe = browser.pipe
    result = {'pages': []}
    try:
        target = pipe.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        session = pipe.call('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        pipe.call('Page.enable', session=session)
        if job is None:
            text = sys.stdin.read()
            if not text.strip():
                # The test gave up before it had pages.
                sys.stderr.write('chromium_probe: no job on standard input\n')
                browser.close()
                sys.exit(3)
            job = json.loads(text)
        for page in job['pages']:
            w, h = int(page['width']), int(page['height'])
            pipe.call('Emulation.setDeviceMetricsOverride',
                      {'width': w, 'height': h, 'deviceScaleFactor': 1, 'mobile': False}, session)
            pipe.events = [e for e in pipe.events if e.get('method') != 'Page.loadEventFired']
            pipe.call('Page.navigate', {'url': 'file://' + os.path.abspath(page['file'])}, session)
            pipe.wait_event('Page.loadEventFired', session)
            pipe.call('Runtime.evaluate', {'expression': 'document.fonts.ready.then(function () { return 1; })',
                                           'awaitPromise': True}, session)
            measured = pipe.call('Runtime.evaluate', {'expression': MEASURE, 'returnByValue': True}, session)
            elements = json.loads(measured['result']['value'])
            shot = pipe.call('Page.captureScreenshot',
                             {'format': 'png', 'clip': {'x': 0, 'y': 0, 'width': w, 'height': h, 'scale': 1},
                              'captureBeyondViewport': True}, session)
            with open(page['png'], 'wb') as f:
                f.write(base64.b64decode(shot['data']))
            result['pages'].append({'file': page['file'], 'elements': elements})
    except (TimeoutError, EOFError, RuntimeError) as e:
        sys.stderr.write('chromium_probe: %s\n' % e)
        browser.kill()
        sys.exit(2)
    browser.close()
    with open(sys.argv[2], 'w') as f:
        json.dump(result, f)


if __name__ == '__main__':
    main()
