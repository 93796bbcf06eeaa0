#!/bin/sh
# chromium_load.sh PAGE
# Loads PAGE (a file) in headless Chromium with every host name unresolvable
# (so nothing reaches the network), and prints one JSON line
#   {"loaded":true,"errors":[...]}
# "errors" holds uncaught script errors, console.error calls and every
# picture, script or style sheet that failed to load. Exit 2 when no result
# came back.
set -eu
src=$1
UD=$(mktemp -d)
dir=$(dirname "$(realpath "$src")")
copy="$dir/.load-$$.html"
trap 'rm -rf "$UD" "$copy"' EXIT
probe='<script>(function () { var errs = [];
  addEventListener("error", function (e) { var t = e.target;
    if (t && t !== window) errs.push("failed: " + (t.src || t.href || t.tagName)); else errs.push("error: " + e.message); }, true);
  var ce = console.error; console.error = function () { errs.push("console: " + [].join.call(arguments, " ")); return ce.apply(console, arguments); };
  addEventListener("load", function () { setTimeout(function () { var p = document.createElement("pre"); p.id = "__load";
    p.textContent = JSON.stringify({loaded: true, errors: errs}); document.body.appendChild(p); }, 200); });
})();</script>'
# The probe goes first in the head so it sees every later load.
/usr/bin/python3 - "$src" "$copy" "$probe" <<'PY'
import sys, re
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
m = re.search(r"<head[^>]*>", text, re.I)
at = m.end() if m else 0
open(sys.argv[2], "w", encoding="utf-8").write(text[:at] + sys.argv[3] + text[at:])
PY
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$UD" --window-size=1280,1024 \
  --host-resolver-rules="MAP * ~NOTFOUND" --virtual-time-budget=3000 --dump-dom "file://$copy" 2>/dev/null |
  /usr/bin/python3 -c '
import sys, re, html
m = re.search(r"<pre id=\"__load\">(.*?)</pre>", sys.stdin.read(), re.S)
if not m:
    print("NO RESULT"); sys.exit(2)
print(html.unescape(m.group(1)))'
