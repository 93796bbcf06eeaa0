#!/usr/bin/env bash
# Installs the npm packages of package-lock.json into node_modules (npm ci,
# integrity-checked, no install scripts). Quick when they are there already.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stamp="$root/node_modules/.zib-lock.sha256"
want=$(sha256sum "$root/package-lock.json" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm
fi
cd "$root"
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
echo "$want" > "$stamp"
