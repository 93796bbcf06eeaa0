#!/bin/sh
# chromium_bbox.sh PAGE WIDTH HEIGHT SELECTOR...
# Loads PAGE (a file) in headless Chromium inside an iframe of WIDTHxHEIGHT,
# offline, and prints one JSON line:
#   {"viewport":[w,h],"boxes":{"sel":[[x,y,w,h],...]},"errors":[...]}
# "errors" holds the console lines Chromium logged (uncaught exceptions and
# console calls). Exit 2 when no result came back.
set -eu
src=$1; w=$2; h=$3; shift 3
UD=$(mktemp -d)
dir=$(dirname "$(realpath "$src")")
copy="$dir/.bbox-$$.html"; wrap="$dir/.bbox-wrap-$$.html"; log="$UD/stderr.log"
trap 'rm -rf "$UD" "$copy" "$wrap"' EXIT
sels=$(/usr/bin/python3 -c 'import json,sys; print(json.dumps(sys.argv[1:]))' "$@")
{ cat "$src"; cat <<JS
<script>addEventListener('load', function () { var o = {viewport: [innerWidth, innerHeight], boxes: {}};
  $sels.forEach(function (s) { o.boxes[s] = [].map.call(document.querySelectorAll(s), function (e) {
    var r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }); });
  parent.postMessage(JSON.stringify(o), '*'); });</script>
JS
} > "$copy"
cat > "$wrap" <<HTML
<!doctype html><body style="margin:0"><iframe src="$(basename "$copy")" style="border:0;width:${w}px;height:${h}px;display:block"></iframe>
<script>addEventListener('message', function (e) { var p = document.createElement('pre'); p.id = '__bbox';
  p.textContent = e.data; document.body.appendChild(p); });</script></body>
HTML
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$UD" --window-size=1280,1024 \
  --virtual-time-budget=2000 --enable-logging=stderr --v=0 --dump-dom "file://$wrap" 2>"$log" |
  /usr/bin/python3 -c '
import sys, re, html, json
m = re.search(r"<pre id=\"__bbox\">(.*?)</pre>", sys.stdin.read(), re.S)
if not m:
    print("NO RESULT"); sys.exit(2)
o = json.loads(html.unescape(m.group(1)))
errs = [l.strip() for l in open(sys.argv[1], errors="replace") if ":CONSOLE" in l and ".bbox-wrap-" not in l]
o["errors"] = errs
print(json.dumps(o))' "$log"
