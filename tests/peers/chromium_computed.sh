#!/bin/sh
# chromium_computed.sh PAGE SELECTOR PROPERTY...
# Loads PAGE (a file) in headless Chromium, offline, and prints one JSON line
# with the computed style of the first element SELECTOR matches and the
# href of the first link inside or around it:
#   {"found":true,"style":{"prop":"value",...},"href":"..."}
# Exit 2 when no result came back.
set -eu
src=$1; sel=$2; shift 2
UD=$(mktemp -d)
dir=$(dirname "$(realpath "$src")")
copy="$dir/.computed-$$.html"
trap 'rm -rf "$UD" "$copy"' EXIT
args=$(/usr/bin/python3 -c 'import json,sys; print(json.dumps(sys.argv[1:]))' "$sel" "$@")
{ cat "$src"; cat <<JS
<script>addEventListener('load', function () { var a = $args, e = document.querySelector(a[0]), o = {found: !!e, style: {}, href: null};
  if (e) { var cs = getComputedStyle(e); a.slice(1).forEach(function (p) { o.style[p] = cs.getPropertyValue(p); });
    var l = e.querySelector('a') || e.closest('a'); if (l) o.href = l.getAttribute('href'); }
  var p = document.createElement('pre'); p.id = '__style'; p.textContent = JSON.stringify(o); document.body.appendChild(p); });</script>
JS
} > "$copy"
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$UD" --window-size=1280,1024 \
  --virtual-time-budget=2000 --dump-dom "file://$copy" 2>/dev/null |
  /usr/bin/python3 -c '
import sys, re, html
m = re.search(r"<pre id=\"__style\">(.*?)</pre>", sys.stdin.read(), re.S)
if not m:
    print("NO RESULT"); sys.exit(2)
print(html.unescape(m.group(1)))'
