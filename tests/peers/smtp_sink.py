#!/usr/bin/python3
# smtp_sink.py PORT OUTDIR [--auth USER:PASS [--auth-optional]] [--starttls CERT KEY] [--smtps CERT KEY]
#              [--refuse ADDRESS]... [--rcpt-delay-ms N] [--max-rcpt N] [--pipelining]
#              [--stall-data BYTES [--stall-after N] | --drop-after-data] [--close-after N]
#              [--busy-after N] [--drop-data-at N] [--hold-after N]
# A loopback SMTP sink: each message becomes NNNN.eml (raw DATA) and NNNN.json
# (envelope, the authenticated user and whether TLS was on). Prints READY when
# listening. --auth offers AUTH and requires it (530 to MAIL without it), or
# with --auth-optional offers it and serves a client that does not log in.
# --refuse answers 550 to RCPT for that address; --rcpt-delay-ms waits that
# long before answering each RCPT. --max-rcpt answers 452 (too many
# recipients) to each RCPT beyond N in one message. The two faults speak
# plain SMTP without aiosmtpd: --stall-data reads BYTES of the message, then
# holds the connection without reading or answering (--stall-after N: stores
# and answers the first N messages of a connection first); --drop-after-data
# stores the whole message, then closes the connection before its reply.
# --close-after N closes each connection once it has carried N messages (after
# the reply to the last). Each NNNN.json also names the client's port, which
# tells the connections apart. --pipelining offers PIPELINING (RFC 2920) in the
# EHLO reply, as real servers do; commands are taken in order and answered one
# by one either way. NNNN.json's "rcpt_behind" counts the RCPTs that found the
# client's next command already waiting behind them: 0 for a client that
# awaits each reply. --busy-after N: once N messages are stored, the next MAIL
# is answered 421 (a server's sending limit) and the connection closed, once;
# later sessions are served again. --drop-data-at N: the Nth message is stored,
# then the connection is cut before its reply, once. --hold-after N: once N
# messages are stored, the next MAIL gets no answer at all (OUTDIR/held marks
# it), once: a client between two messages of a mailing waits there.
import argparse, asyncio, itertools, json, os, signal, socket, ssl, threading
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
ap = argparse.ArgumentParser(); ap.add_argument('port', type=int); ap.add_argument('outdir')
ap.add_argument('--auth'); ap.add_argument('--auth-optional', action='store_true'); ap.add_argument('--starttls', nargs=2); ap.add_argument('--smtps', nargs=2)
ap.add_argument('--refuse', action='append', default=[]); ap.add_argument('--rcpt-delay-ms', type=int, default=0)
ap.add_argument('--max-rcpt', type=int, default=0); ap.add_argument('--pipelining', action='store_true')
ap.add_argument('--stall-data', type=int, default=0); ap.add_argument('--drop-after-data', action='store_true')
ap.add_argument('--close-after', type=int, default=0); ap.add_argument('--stall-after', type=int, default=0)
ap.add_argument('--busy-after', type=int, default=0); ap.add_argument('--drop-data-at', type=int, default=0)
ap.add_argument('--hold-after', type=int, default=0)
a = ap.parse_args(); counter = itertools.count(1)
stored = [0]; busy_said = [False]; held = [False]

def faulty_session(conn):
    f = conn.makefile('rb'); rcpts = []; mail_from = None; carried = 0
    def say(line): conn.sendall(line.encode() + b'\r\n')
    say('220 fault sink')
    while True:
        line = f.readline()
        if not line: return
        cmd = line.strip().decode(errors='replace'); verb = cmd[:4].upper()
        if verb in ('EHLO', 'HELO'): say('250-fault sink'); say('250 8BITMIME')
        elif verb == 'MAIL': mail_from = cmd[10:].strip('<> '); say('250 OK')
        elif verb == 'RCPT': rcpts.append(cmd[8:].strip('<> ')); say('250 OK')
        elif verb == 'QUIT': say('221 Bye'); return
        elif verb == 'DATA':
            say('354 go ahead')
            if a.stall_data and carried >= a.stall_after:
                got = 0
                while got < a.stall_data:
                    chunk = conn.recv(min(4096, a.stall_data - got))
                    if not chunk: return
                    got += len(chunk)
                open(os.path.join(a.outdir, 'stalled'), 'w').close()
                threading.Event().wait()  # never reads or answers again
            data = b''
            while not data.endswith(b'\r\n.\r\n'):
                chunk = f.readline()
                if not chunk: return
                data += chunk
            base = os.path.join(a.outdir, '%04d' % next(counter))
            with open(base + '.json', 'w') as j: json.dump({'mail_from': mail_from, 'rcpt_tos': rcpts}, j)
            with open(base + '.eml', 'wb') as e: e.write(data[:-3])
            if a.stall_data:
                carried += 1; rcpts = []; say('250 OK'); continue
            conn.shutdown(socket.SHUT_RDWR); conn.close(); return
        else: say('250 OK')

if a.stall_data or a.drop_after_data:
    srv = socket.create_server(('127.0.0.1', a.port)); print('READY', flush=True)
    for s_ in (signal.SIGTERM, signal.SIGINT): signal.signal(s_, lambda *_: os._exit(0))
    while True:
        c, _ = srv.accept()
        threading.Thread(target=faulty_session, args=(c,), daemon=True).start()
refused = {r.lower() for r in a.refuse}
class Sink:
    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if a.busy_after and stored[0] >= a.busy_after and not busy_said[0]:
            busy_said[0] = True
            asyncio.get_running_loop().call_soon(server.transport.close)  # after the reply
            return '421 4.7.0 Too many messages from you, try again later'
        if a.hold_after and stored[0] >= a.hold_after and not held[0]:
            held[0] = True
            open(os.path.join(a.outdir, 'held'), 'w').close()
            await asyncio.sleep(3600)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return '250 OK'
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if a.pipelining:
            responses.insert(len(responses) - 1, '250-PIPELINING')
        return responses
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        # The next command came before this reply (the reader's own buffer).
        if len(getattr(getattr(server, '_reader', None), '_buffer', b'')):
            session.rcpt_behind = getattr(session, 'rcpt_behind', 0) + 1
        if a.rcpt_delay_ms:
            await asyncio.sleep(a.rcpt_delay_ms / 1000.0)
        if a.max_rcpt and len(envelope.rcpt_tos) >= a.max_rcpt:
            return '452 4.5.3 Too many recipients'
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
                       'tls': server.transport.get_extra_info('ssl_object') is not None,
                       'client_port': session.peer[1] if session.peer else None,
                       'rcpt_behind': getattr(session, 'rcpt_behind', 0)}, f)
        session.rcpt_behind = 0
        os.rename(base + '.eml.tmp', base + '.eml')          # .eml appears only when complete
        stored[0] += 1
        if a.drop_data_at and stored[0] == a.drop_data_at:
            server.transport.abort()  # stored, and no reply ever goes out
            return '250 OK'
        carried = getattr(session, 'carried', 0) + 1; session.carried = carried
        if a.close_after and carried >= a.close_after:
            # after the reply below has been written
            asyncio.get_running_loop().call_soon(server.transport.close)
        return '250 OK'
def authenticator(server, session, envelope, mechanism, auth_data):
    user, pw = a.auth.split(':', 1)
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user and auth_data.password.decode() == pw
    return AuthResult(success=ok, handled=False, auth_data=auth_data)
kw = {}
if a.auth: kw.update(authenticator=authenticator, auth_require_tls=bool(a.starttls), auth_required=not a.auth_optional)
if a.starttls:
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH); ctx.load_cert_chain(*a.starttls)
    kw.update(tls_context=ctx, require_starttls=True)
sctx = None
if a.smtps: sctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH); sctx.load_cert_chain(*a.smtps)
# A port another server holds fails at once, not after the controller's wait.
try: socket.create_server(('127.0.0.1', a.port)).close()
except OSError as e: raise SystemExit('port %d: %s' % (a.port, e))
ctl = Controller(Sink(), hostname='127.0.0.1', port=a.port, ssl_context=sctx, server_hostname='localhost', **kw)
ctl.start(); print('READY', flush=True)
stop = threading.Event()
for s in (signal.SIGTERM, signal.SIGINT): signal.signal(s, lambda *_: stop.set())
stop.wait(); ctl.stop()
