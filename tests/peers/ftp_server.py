#!/usr/bin/python3
"""A loopback FTP(S) peer for the tests (pyftpdlib).

  ftp_server.py ROOT USER PASS [--port P] [--tls CERT KEY] [--tls-required]
                [--readonly DIR ...] [--throttle BYTES_PER_SECOND] [--no-rename]
                [--drop-rename-reply NAME [--busy-after-drop] [--hang-up-after-drop]]

Binds 127.0.0.1 (port 0: the system chooses) and prints the port on the
first line of standard output. The log (logins, commands) goes to standard
error. --readonly makes a folder below ROOT list-only for USER. --throttle slows uploads to the server.
--drop-rename-reply renames a file over NAME but never answers that RNTO (the
reply is lost as on a cut connection); it says "RNTO NAME done, no reply" on
standard error once the file is under its name. --busy-after-drop then turns
every new connection away with "421" (a server that cannot be asked).
--hang-up-after-drop closes that connection instead of leaving it silent
(a connection lost before the answer).
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import FTPServer

ap = argparse.ArgumentParser()
for n in ("root", "user", "password"):
    ap.add_argument(n)
ap.add_argument("--port", type=int, default=0)
ap.add_argument("--tls", nargs=2)
ap.add_argument("--tls-required", action="store_true")
ap.add_argument("--readonly", action="append", default=[])
ap.add_argument("--throttle", type=int, default=0)
ap.add_argument("--no-rename", action="store_true")
ap.add_argument("--drop-rename-reply")
ap.add_argument("--busy-after-drop", action="store_true")
ap.add_argument("--hang-up-after-drop", action="store_true")
a = ap.parse_args()
logging.basicConfig(level=logging.INFO, stream=sys.stderr)

auth = DummyAuthorizer()
# --no-rename: a server that refuses RNFR/RNTO.
auth.add_user(a.user, a.password, a.root, perm="elradmwMT" if a.no_rename else "elradfmwMT")
for d in a.readonly:
    auth.override_perm(a.user, os.path.join(a.root, d), perm="el", recursive=True)

if a.tls:
    class DTP(TLS_DTPHandler):
        # pyftpdlib 1.5.7 drops a TLS data connection that is readable
        # before STOR (the client starts the handshake at once).
        def readable(self):
            return True if self._ssl_accepting else super().readable()

    class H(TLS_FTPHandler):
        pass
    H.dtp_handler = DTP
    H.certfile, H.keyfile = a.tls
    H.tls_control_required = H.tls_data_required = a.tls_required
else:
    class H(FTPHandler):
        pass
H.authorizer = auth
if a.drop_rename_reply:
    dropped = []

    class Mute(H):
        def handle(self):
            if dropped and a.busy_after_drop:
                self.push("421 Too busy, try again later.\r\n")
                self.close_when_done()
                return
            super().handle()

        def ftp_RNTO(self, path):
            if os.path.basename(path) != a.drop_rename_reply:
                return super().ftp_RNTO(path)
            answer = self.respond
            self.respond = lambda *args, **kwargs: None
            try:
                done = super().ftp_RNTO(path)
            finally:
                self.respond = answer
            if done:
                dropped.append(path)
                print("RNTO %s done, no reply" % a.drop_rename_reply, file=sys.stderr, flush=True)
                if a.hang_up_after_drop:
                    self.close()
            return done
    H = Mute
if a.throttle and not a.tls:
    from pyftpdlib.handlers import ThrottledDTPHandler

    class Slow(ThrottledDTPHandler):
        read_limit = a.throttle
    H.dtp_handler = Slow
H.permit_foreign_addresses = False
srv = FTPServer(("127.0.0.1", a.port), H)
srv.max_cons = 256
print(srv.socket.getsockname()[1], flush=True)
srv.serve_forever()
