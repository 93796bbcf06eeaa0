#!/usr/bin/python3
# One headless Chromium driven over its DevTools pipe (fds 3 and 4), shared by
# chromium_probe.py and chromium_pages.py.
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

# The flags every test browser runs with: no sandbox (root in CI), no GPU,
# nothing fetched in the background, scroll bars hidden, one pixel a point.
BASE_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--hide-scrollbars', '--force-device-scale-factor=1']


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
            # Never block past the deadline: a wait for an event that does not come ends.
            ready, _, _ = select.select([self.r], [], [], max(0.0, deadline - time.time()))
            if not ready:
                continue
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


class Browser:
    """Chromium started with BASE_FLAGS and `extra_flags`, in a user data
    folder of its own; `pipe` talks to it."""

    def __init__(self, extra_flags=(), prefix='zib-chromium-'):
        self.user_data = tempfile.mkdtemp(prefix=prefix)
        to_chrome_r, to_chrome_w = os.pipe()
        from_chrome_r, from_chrome_w = os.pipe()

        def child_fds():
            a, b = os.dup(to_chrome_r), os.dup(from_chrome_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.proc = subprocess.Popen(
            ['chromium'] + BASE_FLAGS + list(extra_flags)
            + ['--remote-debugging-pipe', '--user-data-dir=' + self.user_data, 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=child_fds, pass_fds=(3, 4))
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.pipe = Pipe(to_chrome_w, from_chrome_r)

    def close(self):
        """Asks Chromium to quit and waits for it. SIGTERM is its orderly
        shutdown too (every child gone, exit code 0), and under load it ends
        in about a second where Browser.close took four to six."""
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.user_data, ignore_errors=True)

    def kill(self):
        self.proc.kill()
        shutil.rmtree(self.user_data, ignore_errors=True)
