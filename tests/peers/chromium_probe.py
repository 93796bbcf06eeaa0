#!/usr/bin/python3
# chromium_probe.py JOB OUT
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
import shutil
import subprocess
import sys
import tempfile
import time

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
        // A word broken over two lines starts a line of its own.
        if (rects.length > 1) {
          var n = rects[rects.length - 1];
          lines.push({top: n.top, bottom: n.bottom, first: m[0], left: n.left, right: n.right});
        }
      }
    }
    out.push({cls: cls, rect: [r.left, r.top, r.width, r.height], text: e.innerText || '', lines: lines});
  }
  return JSON.stringify(out);
})()
"""


class Pipe:
    def __init__(self, write_fd, read_fd):
        self.w = write_fd
        self.r = read_fd
        self.buf = b''
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        msg = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session:
            msg['sessionId'] = session
        os.write(self.w, json.dumps(msg).encode() + b'\0')
        return self.next_id

    def read_message(self, deadline):
        while b'\0' not in self.buf:
            if time.time() > deadline:
                raise TimeoutError('no answer from Chromium')
            chunk = os.read(self.r, 1 << 20)
            if not chunk:
                raise EOFError('Chromium closed its pipe')
            self.buf += chunk
        raw, self.buf = self.buf.split(b'\0', 1)
        return json.loads(raw)

    def call(self, method, params=None, session=None, timeout=30):
        mid = self.send(method, params, session)
        deadline = time.time() + timeout
        while True:
            msg = self.read_message(deadline)
            if msg.get('id') == mid:
                if 'error' in msg:
                    raise RuntimeError('%s: %s' % (method, msg['error']))
                return msg.get('result', {})
            self.events.append(msg)

    def wait_event(self, name, session, timeout=30):
        deadline = time.time() + timeout
        while True:
            for i, e in enumerate(self.events):
                if e.get('method') == name and e.get('sessionId') == session:
                    del self.events[i]
                    return e
            self.events.append(self.read_message(deadline))


def main():
    job = json.load(open(sys.argv[1]))
    ud = tempfile.mkdtemp(prefix='zib-probe-')
    to_chrome_r, to_chrome_w = os.pipe()
    from_chrome_r, from_chrome_w = os.pipe()

    def child_fds():
        a, b = os.dup(to_chrome_r), os.dup(from_chrome_w)
        os.dup2(a, 3)
        os.dup2(b, 4)

    proc = subprocess.Popen(
        ['chromium', '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--hide-scrollbars', '--force-device-scale-factor=1', '--font-render-hinting=none',
         '--remote-debugging-pipe', '--user-data-dir=' + ud, 'about:blank'],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=child_fds, pass_fds=(3, 4))
    os.close(to_chrome_r)
    os.close(from_chrome_w)
    pipe = Pipe(to_chrome_w, from_chrome_r)
    result = {'pages': []}
    try:
        target = pipe.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        session = pipe.call('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        pipe.call('Page.enable', session=session)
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
        try:
            pipe.call('Browser.close', timeout=5)
        except Exception:
            pass
    except (TimeoutError, EOFError, RuntimeError) as e:
        sys.stderr.write('chromium_probe: %s\n' % e)
        proc.kill()
        shutil.rmtree(ud, ignore_errors=True)
        sys.exit(2)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    shutil.rmtree(ud, ignore_errors=True)
    with open(sys.argv[2], 'w') as f:
        json.dump(result, f)


if __name__ == '__main__':
    main()
