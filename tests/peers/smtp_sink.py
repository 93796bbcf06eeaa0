#!/usr/bin/python3
# smtp_sink.py PORT OUTDIR [--auth USER:PASS] [--starttls CERT KEY] [--smtps CERT KEY]
#              [--refuse ADDRESS]... [--rcpt-delay-ms N]
# A loopback SMTP sink: each message becomes NNNN.eml (raw DATA) and NNNN.json
# (envelope, the authenticated user and whether TLS was on). Prints READY when
# listening. --refuse answers 550 to RCPT for that address; --rcpt-delay-ms
# waits that long before answering each RCPT.
import argparse, asyncio, itertools, json, os, signal, ssl, threading
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
ap = argparse.ArgumentParser(); ap.add_argument('port', type=int); ap.add_argument('outdir')
ap.add_argument('--auth'); ap.add_argument('--starttls', nargs=2); ap.add_argument('--smtps', nargs=2)
ap.add_argument('--refuse', action='append', default=[]); ap.add_argument('--rcpt-delay-ms', type=int, default=0)
a = ap.parse_args(); counter = itertools.count(1)
refused = {r.lower() for r in a.refuse}
class Sink:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if a.rcpt_delay_ms:
            await asyncio.sleep(a.rcpt_delay_ms / 1000.0)
        if address.lower() in refused:
            return '550 5.1.1 <%s>: Recipient address rejected: User unknown' % address
        envelope.rcpt_tos.append(address)
        return '250 OK'
    async def handle_DATA(self, server, session, envelope):
        base = os.path.join(a.outdir, '%04d' % next(counter))
        with open(base + '.eml.tmp', 'wb') as f: f.write(envelope.original_content or envelope.content)
        with open(base + '.json', 'w') as f:
            json.dump({'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos,
                       'auth_user': session.auth_data.login.decode() if session.authenticated else None,
                       'tls': server.transport.get_extra_info('ssl_object') is not None}, f)
        os.rename(base + '.eml.tmp', base + '.eml')          # .eml appears only when complete
        return '250 OK'
def authenticator(server, session, envelope, mechanism, auth_data):
    user, pw = a.auth.split(':', 1)
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user and auth_data.password.decode() == pw
    return AuthResult(success=ok, handled=False, auth_data=auth_data)
kw = {}
if a.auth: kw.update(authenticator=authenticator, auth_require_tls=bool(a.starttls), auth_required=True)
if a.starttls:
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH); ctx.load_cert_chain(*a.starttls)
    kw.update(tls_context=ctx, require_starttls=True)
sctx = None
if a.smtps: sctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH); sctx.load_cert_chain(*a.smtps)
ctl = Controller(Sink(), hostname='127.0.0.1', port=a.port, ssl_context=sctx, server_hostname='localhost', **kw)
ctl.start(); print('READY', flush=True)
stop = threading.Event()
for s in (signal.SIGTERM, signal.SIGINT): signal.signal(s, lambda *_: stop.set())
stop.wait(); ctl.stop()
