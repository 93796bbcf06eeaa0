#!/bin/sh
# chromium_click.sh PAGE WIDTH HEIGHT CLICK_SELECTOR SELECTOR...
# Loads PAGE (a file) in headless Chromium inside an iframe of WIDTHxHEIGHT,
# offline, measures the boxes of the SELECTORs, clicks the first element
# matching CLICK_SELECTOR, waits a second and measures again. Prints one
# JSON line
#   {"viewport":[w,h],"clicked":true,"before":{"sel":[[x,y,w,h],...]},"after":{...}}
# Exit 2 when no result came back. Nothing reaches the network, unless
# ZIB_CHROMIUM_HOST_RULES maps host names (to a local stand-in, whose
# certificate is then not checked).
set -eu
src=$1; w=$2; h=$3; click=$4; shift 4
UD=$(mktemp -d)
dir=$(dirname "$(realpath "$src")")
copy="$dir/.click-$$.html"; wrap="$dir/.click-wrap-$$.html"
trap 'rm -rf "$UD" "$copy" "$wrap"' EXIT
sels=$(/usr/bin/python3 -c 'import json,sys; print(json.dumps(sys.argv[1:]))' "$@")
clk=$(/usr/bin/python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$click")
{ cat "$src"; cat <<JS
<script>addEventListener('load', function () {
  function boxes() { var o = {}; $sels.forEach(function (s) { o[s] = [].map.call(document.querySelectorAll(s), function (e) {
    var r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }); }); return o; }
  var o = {viewport: [innerWidth, innerHeight], before: boxes()};
  var target = document.querySelector($clk); o.clicked = !!target;
  if (target) target.click();
  setTimeout(function () { o.after = boxes(); parent.postMessage(JSON.stringify(o), '*'); }, 1000); });</script>
JS
} > "$copy"
cat > "$wrap" <<HTML
<!doctype html><body style="margin:0"><iframe src="$(basename "$copy")" style="border:0;width:${w}px;height:${h}px;display:block"></iframe>
<script>addEventListener('message', function (e) { var p = document.createElement('pre'); p.id = '__click';
  p.textContent = e.data; document.body.appendChild(p); });</script></body>
HTML
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$UD" --window-size=1280,1024 \
  --host-resolver-rules="${ZIB_CHROMIUM_HOST_RULES:-MAP * ~NOTFOUND}" ${ZIB_CHROMIUM_HOST_RULES:+--ignore-certificate-errors} \
  --virtual-time-budget=5000 --dump-dom "file://$wrap" 2>/dev/null |
  /usr/bin/python3 -c '
import sys, re, html
m = re.search(r"<pre id=\"__click\">(.*?)</pre>", sys.stdin.read(), re.S)
if not m:
    print("NO RESULT"); sys.exit(2)
print(html.unescape(m.group(1)))'
