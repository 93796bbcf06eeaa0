#!/usr/bin/python3
# smtp_sink.py PORT OUTDIR [--auth USER:PASS]
# A loopback SMTP sink: each message becomes NNNN.eml (raw DATA) and NNNN.json
# (envelope and the authenticated user). Prints READY when listening.
import argparse, itertools, json, os, signal, threading
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
ap = argparse.ArgumentParser(); ap.add_argument('port', type=int); ap.add_argument('outdir')
ap.add_argument('--auth')
a = ap.parse_args(); counter = itertools.count(1)
class Sink:
    async def handle_DATA(self, server, session, envelope):
        base = os.path.join(a.outdir, '%04d' % next(counter))
        with open(base + '.eml.tmp', 'wb') as f: f.write(envelope.original_content or envelope.content)
        with open(base + '.json', 'w') as f:
            json.dump({'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos,
                       'auth_user': session.auth_data.login.decode() if session.authenticated else None}, f)
        os.rename(base + '.eml.tmp', base + '.eml')
        return '250 OK'
def authenticator(server, session, envelope, mechanism, auth_data):
    user, pw = a.auth.split(':', 1)
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user and auth_data.password.decode() == pw
    return AuthResult(success=ok, handled=False, auth_data=auth_data)
kw = {}
if a.auth: kw.update(authenticator=authenticator, auth_require_tls=False, auth_required=True)
ctl = Controller(Sink(), hostname='127.0.0.1', port=a.port, **kw)
ctl.start(); print('READY', flush=True)
stop = threading.Event()
for s in (signal.SIGTERM, signal.SIGINT): signal.signal(s, lambda *_: stop.set())
stop.wait(); ctl.stop()
