#!/usr/bin/python3
"""A loopback HTTP peer for the tests: serves a folder, plus a few paths
that misbehave on purpose.

  /slow/<secs>/<path>    waits <secs> seconds, then serves <path>
  /trickle/<n>           sends n bytes, one a tenth of a second, no length
  /endless               sends bytes until the client goes away, no length
  /redirect?to=<url>     302 to <url>

Binds 127.0.0.1 on a port the system chooses and prints the port on the
first line of standard output.
"""
import argparse
import functools
import http.server
import sys
import time
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        sys.stderr.write("%s\n" % (fmt % args))

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        parts = parsed.path.split("/")
        try:
            if len(parts) > 3 and parts[1] == "slow":
                time.sleep(float(parts[2]))
                self.path = "/" + "/".join(parts[3:])
                return super().do_GET()
            if len(parts) == 3 and parts[1] == "trickle":
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.end_headers()
                for _ in range(int(parts[2])):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.1)
                return None
            if parsed.path == "/endless":
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.end_headers()
                chunk = b"<p>" + b"x" * 65536 + b"</p>\n"
                while True:
                    self.wfile.write(chunk)
            if parsed.path == "/redirect":
                target = urllib.parse.parse_qs(parsed.query).get("to", [""])[0]
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return None
        except (BrokenPipeError, ConnectionResetError):
            return None
        return super().do_GET()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    args = ap.parse_args()
    handler = functools.partial(Handler, directory=args.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
