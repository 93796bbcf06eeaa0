#!/usr/bin/python3
# cloud_peer.py ROOT [--token TOKEN] [--fail-upload] [--code CODE] [--hold-token FILE]
# A loopback stand-in for the cloud storage HTTP API: upload, shared links
# (a second request for the same path answers "already exists"), listing of
# links, the token exchange, and direct downloads of stored files. Prints its
# port, then serves on 127.0.0.1 until killed. Every token request's form is
# kept in ROOT/token-request.json. With --hold-token the token answer waits
# until FILE exists (at most 60 s), so a client's wait can be observed.
import argparse, json, os, secrets, sys, time, urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
ap = argparse.ArgumentParser(); ap.add_argument('root')
ap.add_argument('--token', default='tok-1'); ap.add_argument('--fail-upload', action='store_true')
ap.add_argument('--code', default='code-1'); ap.add_argument('--hold-token')
a = ap.parse_args()
links = {}   # path -> url
class H(BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def answer(self, status, obj=None, body=None, ctype='application/json'):
        data = body if body is not None else json.dumps(obj).encode()
        self.send_response(status); self.send_header('Content-Type', ctype)
        self.send_header('Content-Length', str(len(data))); self.end_headers(); self.wfile.write(data)
    def authorised(self):
        if self.headers.get('Authorization') != 'Bearer ' + a.token:
            self.answer(401, {'error_summary': 'invalid_access_token/'}); return False
        return True
    def local(self, path):
        name = path.lstrip('/')
        if not name or '/' in name or name in ('.', '..'): return None
        return os.path.join(a.root, 'files', name)
    def do_GET(self):
        u = urllib.parse.urlparse(self.path)
        parts = u.path.split('/')
        if len(parts) == 4 and parts[1] == 's':
            f = self.local(parts[3])
            if f and os.path.exists(f) and urllib.parse.parse_qs(u.query).get('dl') == ['1']:
                return self.answer(200, body=open(f, 'rb').read(), ctype='image/png')
        self.answer(404, {'error_summary': 'not_found/'})
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        u = urllib.parse.urlparse(self.path).path
        if u == '/oauth2/token':
            form = dict(urllib.parse.parse_qsl(body.decode()))
            json.dump(form, open(os.path.join(a.root, 'token-request.json'), 'w'))
            if form.get('code') != a.code or form.get('grant_type') != 'authorization_code' or not form.get('code_verifier'):
                return self.answer(400, {'error': 'invalid_grant', 'error_description': 'code doesn\'t exist or has expired'})
            if a.hold_token:
                end = time.monotonic() + 60
                while not os.path.exists(a.hold_token) and time.monotonic() < end: time.sleep(0.02)
            return self.answer(200, {'access_token': a.token, 'token_type': 'bearer'})
        if not self.authorised(): return
        if u == '/2/files/upload':
            arg = json.loads(self.headers.get('Dropbox-API-Arg', '{}'))
            f = self.local(arg.get('path', ''))
            if a.fail_upload or not f:
                return self.answer(507, {'error_summary': 'path/insufficient_space/'})
            os.makedirs(os.path.dirname(f), exist_ok=True); open(f, 'wb').write(body)
            return self.answer(200, {'name': os.path.basename(f), 'path_display': arg['path'], 'id': 'id:' + secrets.token_hex(4), 'size': len(body)})
        req = json.loads(body or b'{}'); path = req.get('path', '')
        if u == '/2/sharing/create_shared_link_with_settings':
            f = self.local(path)
            if not f or not os.path.exists(f):
                return self.answer(409, {'error_summary': 'path/not_found/', 'error': {'.tag': 'path'}})
            if path in links:
                return self.answer(409, {'error_summary': 'shared_link_already_exists/', 'error': {'.tag': 'shared_link_already_exists'}})
            port = self.server.server_address[1]
            links[path] = 'http://127.0.0.1:%d/s/%s/%s?dl=0' % (port, secrets.token_hex(4), path.lstrip('/'))
            return self.answer(200, {'url': links[path], 'path_lower': path.lower()})
        if u == '/2/sharing/list_shared_links':
            return self.answer(200, {'links': [{'url': links[path]}] if path in links else [], 'has_more': False})
        self.answer(404, {'error_summary': 'unknown_endpoint/'})
os.makedirs(os.path.join(a.root, 'files'), exist_ok=True)
srv = ThreadingHTTPServer(('127.0.0.1', 0), H)
print(srv.server_address[1], flush=True)
srv.serve_forever()
