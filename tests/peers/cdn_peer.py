#!/usr/bin/python3
"""A loopback stand-in for the content-delivery hosts that published pages
link jQuery 2.2.2 or 1.11.1 and Bootstrap 3.3.4 from, for headless Chromium on a
machine without the internet.

  cdn_peer.py LIBRARY_FOLDER

Serves HTTPS on 127.0.0.1 (a port the system chooses, a fresh self-signed
certificate) and prints the port on the first line of standard output.
Answers the libraries' CDN paths from LIBRARY_FOLDER (jquery-2.2.2.min.js,
bootstrap.min.css, bootstrap.min.js) and 404 to everything else. Chromium
reaches it with
  --host-resolver-rules="MAP code.jquery.com 127.0.0.1:PORT,
    MAP maxcdn.bootstrapcdn.com 127.0.0.1:PORT, MAP * ~NOTFOUND"
  --ignore-certificate-errors
"""
import http.server
import os
import ssl
import subprocess
import sys
import tempfile

folder = sys.argv[1]
FILES = {
    "/jquery-2.2.2.min.js": ("jquery-2.2.2.min.js", "application/javascript"),
    "/jquery-1.11.1.min.js": ("jquery-1.11.1.min.js", "application/javascript"),
    "/bootstrap/3.3.4/css/bootstrap.min.css": ("bootstrap.min.css", "text/css"),
    "/bootstrap/3.3.4/js/bootstrap.min.js": ("bootstrap.min.js", "application/javascript"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, fmt, *args):
        sys.stderr.write("%s\n" % (fmt % args))

    def do_GET(self):
        entry = FILES.get(self.path.split("?")[0])
        if not entry:
            self.send_error(404)
            return
        with open(os.path.join(folder, entry[0]), "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", entry[1])
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(body)


with tempfile.TemporaryDirectory() as work:
    key, cert = os.path.join(work, "key.pem"), os.path.join(work, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
