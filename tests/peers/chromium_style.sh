#!/bin/sh
# chromium_style.sh PAGE PROPERTY SELECTOR...
# Loads PAGE (a file) in headless Chromium, offline, and prints one JSON line:
#   {"styles":{"sel":["value",...]}}
# with the computed value of the CSS PROPERTY of every element each SELECTOR
# matches. Exit 2 when no result came back.
set -eu
src=$1; prop=$2; shift 2
UD=$(mktemp -d)
dir=$(dirname "$(realpath "$src")")
copy="$dir/.style-$$.html"
trap 'rm -rf "$UD" "$copy"' EXIT
args=$(/usr/bin/python3 -c 'import json,sys; print(json.dumps(sys.argv[1:]))' "$@")
propjs=$(/usr/bin/python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$prop")
{ cat "$src"; cat <<JS
<script>addEventListener('load', function () { var o = {styles: {}};
  $args.forEach(function (s) { o.styles[s] = [].map.call(document.querySelectorAll(s), function (e) {
    return getComputedStyle(e).getPropertyValue($propjs); }); });
  var p = document.createElement('pre'); p.id = '__style'; p.textContent = JSON.stringify(o);
  document.body.appendChild(p); });</script>
JS
} > "$copy"
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$UD" --virtual-time-budget=2000 \
  --dump-dom "file://$copy" 2>/dev/null |
  /usr/bin/python3 -c '
import sys, re, html
m = re.search(r"<pre id=\"__style\">(.*?)</pre>", sys.stdin.read(), re.S)
if not m:
    print("NO RESULT"); sys.exit(2)
print(html.unescape(m.group(1)))'
